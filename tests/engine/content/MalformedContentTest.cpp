// One malformed file per kind of fault: each gives its own message with the right file and
// pointer. Faults inside a file that can load are warnings and keep the default; faults that
// stop a file from loading are errors and the load answers nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/content/Checker.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/runtime/Log.h"
#include "tests/engine/content/ContentTestTypes.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// Nested empty arrays as JSON text: Deep(3) is "[[[]]]".
std::string Deep(int levels) {
    return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
}

// Where the first array too deep for the cap sits inside m_Slots.
std::string DeepPointer() {
    // The file object, root, the components list, the component and m_Slots itself are levels 1 to
    // 5. Each "/0" goes one level further in, so 60 of them point at level 65, the first one past
    // the cap of 64.
    std::string p = "/root/components/0/m_Slots";
    for (int i = 0; i < 60; ++i) p += "/0";
    return p;
}

// A template with one object "A" holding one TestMover. `fields` is pasted in as raw JSON members
// right after a comma, so it must not be empty, and it may be broken on purpose.
std::string Component(const std::string& fields) {
    return R"({"type": "Template", "root": {"name": "A", "components": [{"type": "TestMover", )" + fields +
           "}]}}";
}

// One faulty Bad.json and the problem it must give. `what` also becomes part of the test's name,
// so it must stay distinct from the others.
struct Case {
    const char* what;
    std::string text;     // content of Bad.json
    bool loads;           // the template still loads (the fault is a warning)
    std::string pointer;  // expected pointer of the file's first problem
    const char* message;  // expected part of its message
};

// GoogleTest finds this overload by argument lookup and prints the description in its output
// instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Sets up a content folder with the helper files that the cases refer to: a cycle, a data asset, a
// long chain of templates and a link that leads outside. Each case then adds its own Bad.json. The
// root of Resources is shared state, so it is set before each test and cleared after it.
class MalformedContentTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        RegisterTestTypes();
        Resources::SetRoot(m_Dir.Path());
        // A is placed from B and B has A as a child, so loading either one comes back to itself.
        WriteFile(m_Dir.Path() / "Cycle/A.json", R"({"type": "Template", "root": {"template": "Cycle/B"}})");
        WriteFile(m_Dir.Path() / "Cycle/B.json",
                  R"({"type": "Template", "root": {"name": "B", "children": [{"template": "Cycle/A"}]}})");
        WriteFile(m_Dir.Path() / "Data/D.json", R"({"type": "TestData", "m_Value": 1})");
        // A chain of templates each placing the next, deeper than the cap.
        for (int i = 0; i < 20; ++i) {
            // T0 places T1 and so on up to T19, which places nothing. Loading from T0 passes the
            // cap of 16, while T19 alone is a valid template that other cases use.
            WriteFile(m_Dir.Path() / ("Chain/T" + std::to_string(i) + ".json"),
                      i == 19 ? std::string(R"({"type": "Template", "root": {"name": "End"}})")
                              : R"({"type": "Template", "root": {"template": "Chain/T)" +
                                    std::to_string(i + 1) + "\"}}");
        }
        fs::create_directories(m_Outside.Path());
        // The target is a valid TestData of the type m_Data expects, so a refusal can only come
        // from where the file lies and not from what it holds.
        WriteFile(m_Outside.Path() / "Secret.json", R"({"type": "TestData", "m_Value": 99})");
        fs::create_symlink(m_Outside.Path() / "Secret.json", m_Dir.Path() / "Data/Link.json");
    }
    // Runs before the TempDir members are destroyed, so Resources does not keep a root whose
    // folder is gone.
    void TearDown() override { Resources::SetRoot({}); }

    TempDir m_Dir;
    TempDir m_Outside;
};

// Loads Bad.json and checks the first problem logged for it, then runs the content checker over
// the same folder and expects the same file, pointer and message. The two paths must agree, so a
// new kind of fault has to be reported by both.
TEST_P(MalformedContentTest, NamesFileAndPointer) {
    const Case& c = GetParam();
    WriteFile(m_Dir.Path() / "Bad.json", c.text);
    LogCapture log;
    AssetRef<ObjectTemplate> t = Resources::Load<ObjectTemplate>("Bad");
    EXPECT_EQ(static_cast<bool>(t), c.loads);
    // Problems of files it places come first; this file's own first problem is the one.
    const std::string file = (m_Dir.Path() / "Bad.json").generic_string();
    // The log shows an empty pointer, meaning the whole document, as "/". The Problem compared
    // further down keeps it empty, so only this prefix needs the substitution.
    const std::string prefix = file + ": " + (c.pointer.empty() ? "/" : c.pointer) + ": ";
    const LogCapture::Line* first = nullptr;
    for (const LogCapture::Line& line : log.Lines()) {
        // Matching on the file name skips lines about placed files, such as those in Cycle or
        // Chain, which may be logged earlier.
        if (!first && line.msg.starts_with(file + ": ")) first = &line;
    }
    // Must be an ASSERT, since the checks below dereference `first`.
    ASSERT_NE(first, nullptr) << c.what;
    // The level follows from the outcome: a fault that still lets the template load is a warning,
    // one that stops it is an error.
    EXPECT_EQ(first->level, c.loads ? LogLevel::Warning : LogLevel::Error);
    EXPECT_EQ(first->msg.substr(0, prefix.size()), prefix) << first->msg;
    EXPECT_NE(first->msg.find(c.message), std::string::npos) << first->msg;

    // The checker finds the same problem.
    WriteFile(m_Dir.Path() / "project.json",
              R"({"type": "Project", "scenes": [{"name": "S", "path": "S"}]})");
    // The only scene is empty and does not mention Bad, so the checker has to find Bad.json in the
    // folder by itself and not by following references from the project.
    WriteFile(m_Dir.Path() / "S.json", R"({"type": "Scene"})");
    const std::vector<Problem> problems = CheckContent(m_Dir.Path());
    bool found = false;
    for (const Problem& p : problems) {
        // File and pointer must match exactly, the message only in part. Other problems in the
        // folder, such as those of the Cycle and Chain files, are allowed and do not fail the
        // test.
        found |= p.file == file && p.pointer == c.pointer && p.message.find(c.message) != std::string::npos;
    }
    EXPECT_TRUE(found) << c.what;
    Resources::SetRoot(m_Dir.Path());
}

// A bad field value or asset reference leaves the template loadable, while broken JSON, a missing
// root or a nested template that cannot be placed does not. For faults that lie deeper in nested
// files, the pointer names the place in Bad.json where the nesting starts: the cycle is reported
// at /root/template. Numbers are chosen just past a limit: 3000000000 exceeds the 32-bit maximum
// of 2147483647, and 1e39 the float maximum of about 3.4e38. The chain of 20 files likewise
// exceeds 16 levels.
const Case kCases[] = {
    {"not JSON", R"({"type": "Template", "root": {"name": "A",}})", false, "/root/name",
     "not valid JSON: parse error at line 1"},
    {"not an object", R"([1, 2])", false, "", "expected an object with a \"type\""},
    {"no type", R"({"root": {}})", false, "/type", "needs a \"type\""},
    {"unknown file type", R"({"type": "Templet"})", false, "/type", "unknown type 'Templet'"},
    {"nested too deep", Component("\"m_Slots\": " + Deep(70)), false, DeepPointer(),

     "nested deeper than 64 levels"},
    {"no root", R"({"type": "Template"})", false, "/root", "needs a \"root\""},
    {"wrong type", Component(R"("m_Speed": "fast")"), true, "/root/components/0/m_Speed",
     "object 'A': TestMover.m_Speed: expected a number, got the text \"fast\""},
    {"integer out of range", Component(R"("m_Count": 3000000000)"), true, "/root/components/0/m_Count",
     "out of range"},
    {"fraction for an integer", Component(R"("m_Count": 2.5)"), true, "/root/components/0/m_Count",
     "expected an integer"},
    {"unknown enum name", Component(R"("m_Mode": "Swim")"), true, "/root/components/0/m_Mode",
     "unknown name \"Swim\" (one of: Walk, Run, Fly)"},
    {"enum value not named", Component(R"("m_Mode": 2)"), true, "/root/components/0/m_Mode", "no value 2"},
    {"bad colour", Component(R"("m_Tint": "#12345")"), true, "/root/components/0/m_Tint", "#RRGGBB(AA)"},
    {"bad key in a curve", Component(R"("m_Curve": [[0, 1], [2]])"), true, "/root/components/0/m_Curve/1",
     "expected a key"},
    {"array of the wrong size", Component(R"("m_Slots": [1, 2])"), true, "/root/components/0/m_Slots",
     "list of 3"},
    {"bad element in a list", Component(R"("m_Pivots": [{"m_Wait": 1}, {"m_Wait": "x"}])"), true,
     "/root/components/0/m_Pivots/1/m_Wait", "expected a number"},
    {"unknown field", Component(R"("m_Sped": 2)"), true, "/root/components/0/m_Sped",
     "unknown field 'm_Sped' of TestMover (did you mean 'm_Speed'?)"},
    {"unknown component type",
     R"({"type": "Template", "root": {"name": "A", "components": [{"type": "TestMuver"}]}})", true,
     "/root/components/0/type", "unknown component type 'TestMuver' (did you mean 'TestMover'?)"},
    {"vector with a number beyond float range", Component(R"("m_Axis": [0, 1e39, 0])"), true,
     "/root/components/0/m_Axis", "got a list whose item 1 is the number 1e+39, beyond float range"},
    {"second Transform",
     R"({"type": "Template", "root": {"name": "A", "components": [{"type": "Transform"}]}})", true,
     "/root/components/0/type", "a second Transform"},
    {"unknown object member", R"({"type": "Template", "root": {"name": "A", "positon": [0, 0, 0]}})", true,
     "/root/positon", "unknown member 'positon'"},
    {"dangling id", Component(R"("m_Target": "#nope")"), true, "/root/components/0/m_Target",
     "no object or component with id 'nope'"},
    {"dangling path", Component(R"("m_Target": "A/Missing")"), true, "/root/components/0/m_Target",
     "no object 'Missing' under 'A'"},
    {"reference of the wrong kind", Component(R"("m_Buddy": "A:Transform")"), true,
     "/root/components/0/m_Buddy", "has no Transform that fits this field"},
    {"unknown operation", Component(R"("m_OnPress": [{"target": "A", "operation": "Jump"}])"), true,
     "/root/components/0/m_OnPress/0", "has an operation 'Jump'"},
    {"operation argument of the wrong kind",
     Component(R"("m_OnPress": [{"target": "A", "operation": "Add", "arg": "x"}])"), true,
     "/root/components/0/m_OnPress/0/arg", "takes an integer"},
    {"missing asset", Component(R"("m_Data": "Data/Nope")"), true, "/root/components/0/m_Data",
     "no asset file at 'Data/Nope'"},
    {"asset of the wrong type", Component(R"("m_Data": "Chain/T19")"), true, "/root/components/0/m_Data",
     "holds a Template, not a TestData"},
    {"absolute asset path", Component(R"("m_Data": "/etc/passwd")"), true, "/root/components/0/m_Data",
     "must be relative"},
    {"asset path going up", Component(R"("m_Data": "Data/../../x")"), true, "/root/components/0/m_Data",
     "'..' parts"},
    {"symlink out of the folder", Component(R"("m_Data": "Data/Link")"), true, "/root/components/0/m_Data",
     "leads out of the content folder"},
    {"missing nested template",
     R"({"type": "Template", "root": {"name": "A", "children": [{"template": "Nope"}]}})", false,
     "/root/children/0/template", "cannot place template 'Nope': no asset file at 'Nope'"},
    {"cycle of nested templates", R"({"type": "Template", "root": {"template": "Cycle/A"}})", false,
     "/root/template", "cycle of nested files: Cycle/A.json -> Cycle/B.json -> Cycle/A.json"},
    {"templates nested too deep", R"({"type": "Template", "root": {"template": "Chain/T0"}})", false,
     "/root/template", "files nested deeper than 16 levels"},
    {"template path going up", R"({"type": "Template", "root": {"template": "Data/../x"}})", false,
     "/root/template", "'..' parts"},
    {"override path not in the template",
     R"({"type": "Template", "root": {"name": "A", "children": [{"template": "Chain/T19", "overrides": {"Nope": {}}}]}})",
     true, "/root/children/0/overrides/Nope", "has no object at 'Nope'"},
};

INSTANTIATE_TEST_SUITE_P(Faults, MalformedContentTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& c) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "not JSON" becomes "not_JSON". Two descriptions that
                             // differ only in punctuation would collide, and names must be unique
                             // within the suite.
                             std::string name;
                             for (const char* p = c.param.what; *p; ++p) name += std::isalnum(*p) ? *p : '_';
                             return name;
                         });

TEST(ProblemTest, ControlCharactersAreEscapedSoAProblemStaysOneLine) {
    const Problem p{ProblemLevel::Error, "Levels/a\nb.json", "/root/x\ty", "unknown member 'x\ty\x01'\r"};
    EXPECT_EQ(p.ToString(), "Levels/a\\nb.json: /root/x\\ty: unknown member 'x\\ty\\u0001'\\r");
}

// T.json has the fault. The scene places it twice and U.json once, and it also lies in the folder
// as a file of its own, yet its problem must appear a single time in the list.
TEST(CheckerTest, AProblemOfAFileSeveralOthersLoadIsSaidOnce) {
    RegisterTestTypes();
    TempDir dir;
    WriteFile(dir.Path() / "project.json", R"({"type": "Project", "scenes": [{"name": "S", "path": "S"}]})");
    WriteFile(dir.Path() / "S.json",
              R"({"type": "Scene", "objects": [{"template": "T"}, {"template": "T"}]})");
    WriteFile(dir.Path() / "T.json", Component(R"("m_Speed": "fast")"));
    WriteFile(dir.Path() / "U.json",
              R"({"type": "Template", "root": {"name": "U", "children": [{"template": "T"}]}})");
    const std::vector<Problem> problems = CheckContent(dir.Path());
    int said = 0;
    // The comparison adds 1 for each problem that mentions the field, so duplicates would raise
    // the count above 1.
    for (const Problem& p : problems) said += p.message.find("m_Speed") != std::string::npos;
    EXPECT_EQ(said, 1);
    Resources::SetRoot({});
}

// A data asset with two faulty fields still loads: the good field is read, the bad colour keeps
// its default and each fault gives one log line.
TEST(MalformedDataAssetTest, ReferencesToSceneObjectsAreRefused) {
    RegisterTestTypes();
    TempDir dir;
    Resources::SetRoot(dir.Path());
    WriteFile(dir.Path() / "D.json",
              R"({"type": "TestData", "m_Value": 3, "m_Owner": "Somebody", "m_Color": [2]})");
    LogCapture log;
    AssetRef<TestData> d = Resources::Load<TestData>("D");
    // Stops here if the load failed, because the lines below dereference the asset.
    ASSERT_TRUE(d);
    EXPECT_EQ(d->m_Value, 3);
    EXPECT_EQ(d->m_Color, Color(1, 1, 1, 1));  // the default stays
    // The exact count guards the indexing below and rules out extra messages. The colour's line
    // comes first even though m_Owner stands before m_Color in the file.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].msg,
              (dir.Path() / "D.json").generic_string() +
                  ": /m_Color: asset 'D': TestData.m_Color: expected [r, g, b], [r, g, b, a] or "
                  "\"#RRGGBB(AA)\", got a list of 1");
    EXPECT_NE(log.Lines()[1].msg.find(
                  "/m_Owner: asset 'D': TestData.m_Owner: data assets cannot refer to scene objects"),
              std::string::npos);
    // Clears the shared root, which would otherwise still name this test's temporary folder when
    // later tests run.
    Resources::SetRoot({});
}

}  // namespace
}  // namespace engine::test
