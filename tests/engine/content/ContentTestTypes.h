/*
 * Gives the content tests an enum, two asset types, a plain nested struct and two components to
 * load, save and describe. The Fields templates name each member once to a visitor, which is how
 * the content code reaches it by its JSON key. RegisterTestTypes has to run before a test loads
 * content or looks up these types by name. The component hooks write to one shared log, and the
 * helpers at the end find the fixture folder and write files for a test.
 */
#pragma once
// Small registered types and helpers shared by the content tests.
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/content/EngineTypes.h"
#include "engine/content/OperationCall.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/scene/Behaviour.h"
#include "tests/engine/platform/TempDir.h"

namespace engine::test {

// The values leave a gap on purpose of range: 2 and 3 lie between Run and Fly but name nothing, so
// a number read from JSON has to match an entry, not just fall below the largest.
enum class MoveMode { Walk = 0, Run = 1, Fly = 4 };

}  // namespace engine::test

template <>
struct engine::EnumNames<engine::test::MoveMode> {
    static constexpr std::pair<engine::test::MoveMode, const char*> entries[] = {
        {engine::test::MoveMode::Walk, "Walk"},
        {engine::test::MoveMode::Run, "Run"},
        {engine::test::MoveMode::Fly, "Fly"}};
};

namespace engine::test {

// Hook order seen by the tests ("Object.Awake", ...).
inline std::vector<std::string>& HookLog() {
    // One list per process, shared by every source file that includes this header. Nothing here
    // empties it, so entries from earlier tests remain until a test clears them.
    static std::vector<std::string> log;
    return log;
}

class TestData : public Asset {
public:
    template <class V>
    void Fields(V& v) {
        v("m_Value", m_Value);
        v("m_Label", m_Label);
        v("m_Next", m_Next);
        v("m_Color", m_Color);
        v("m_Owner", m_Owner);  // data assets may not use this: no scene objects here
    }
    int m_Value = 0;
    std::string m_Label;
    AssetRef<TestData> m_Next;
    Color m_Color{1, 1, 1, 1};
    Ref<GameObject> m_Owner;
};

// Loaded from ".tdat" files through a registered loader.
class TestBlob : public Asset {
public:
    std::string text;
};

struct TestPivot {
    template <class V>
    void Fields(V& v) {
        v("m_Point", m_Point);
        v("m_Wait", m_Wait);
    }
    Ref<Transform> m_Point;
    float m_Wait = 0;
};

class TestMover : public Behaviour {
public:
    template <class V>
    void Fields(V& v) {
        v("m_Speed", m_Speed);
        v("m_Count", m_Count);
        v("m_Label", m_Label);
        v("m_Axis", m_Axis);
        v("m_Turn", m_Turn);
        v("m_Tint", m_Tint);
        v("m_Curve", m_Curve);
        v("m_Mode", m_Mode);
        v("m_Range", m_Range);
        v("m_Slots", m_Slots);
        v("m_Target", m_Target);
        v("m_Owner", m_Owner);
        v("m_Buddy", m_Buddy);
        v("m_Pivots", m_Pivots);
        v("m_Data", m_Data);
        v("m_OnPress", m_OnPress);
    }
    void Awake() override { HookLog().push_back(GetName() + ".Awake"); }
    void OnEnable() override { HookLog().push_back(GetName() + ".OnEnable"); }
    void Bump() { ++m_Count; }
    void Add(int n) { m_Count += n; }
    void SetLabel(std::string s) { m_Label = std::move(s); }

    float m_Speed = 1;
    int m_Count = 0;
    std::string m_Label;
    Vector3 m_Axis{0, 1, 0};
    Quaternion m_Turn;
    Color m_Tint{1, 1, 1, 1};
    AnimationCurve m_Curve;
    MoveMode m_Mode = MoveMode::Walk;
    std::pair<int, int> m_Range{0, 0};
    std::array<int, 3> m_Slots{};
    Ref<Transform> m_Target;
    Ref<GameObject> m_Owner;
    Ref<TestMover> m_Buddy;
    std::vector<TestPivot> m_Pivots;
    AssetRef<TestData> m_Data;
    std::vector<OperationCall> m_OnPress;
};

class TestDerived : public TestMover {
public:
    template <class V>
    void Fields(V& v) {
        // The base goes first, so the field list starts with m_Speed and ends with m_Extra.
        // Without this call the inherited members would not be visited.
        TestMover::Fields(v);
        v("m_Extra", m_Extra);
    }
    int m_Extra = 0;
};

inline void RegisterTestTypes() {
    // Many tests call this, in whatever order they run; calls after the first return at once, so
    // nothing is registered twice.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterEngineTypes();
    auto& mover = RegisterComponent<TestMover>("TestMover");
    RegisterOperation(mover, "Bump", &TestMover::Bump);
    RegisterOperation(mover, "Add", &TestMover::Add);
    RegisterOperation(mover, "SetLabel", &TestMover::SetLabel);
    // Naming TestMover as the base lets operations such as Add be found through TestDerived
    // without registering them again.
    RegisterComponent<TestDerived, TestMover>("TestDerived");
    RegisterAsset<TestData>("TestData");
    RegisterAsset<TestBlob>("TestBlob");
    RegisterAssetLoader<TestBlob>({".tdat"}, [](const std::filesystem::path& file, std::string& warning) {
        auto blob = std::make_shared<TestBlob>();
        std::ifstream in(file);
        // Reads the first line only and drops its newline, so a file holding "hello\n" gives
        // "hello".
        std::getline(in, blob->text);
        // An empty file still yields a blob and only warns, while the text "broken" yields a null
        // pointer, which makes the load fail.
        if (blob->text.empty()) warning = "empty blob";
        if (blob->text == "broken") return std::shared_ptr<TestBlob>();
        return blob;
    });
}

// The fixture folder with good content.
inline std::filesystem::path GoodContent() {
    return std::filesystem::path(QUILLO_SOURCE_DIR) / "tests/data/content/good";
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when this
    // returns. An existing file is overwritten.
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace engine::test
