// Render and physics types read from content files, and the one warning for a texture that
// cannot be decoded.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "tests/engine/platform/TempDir.h"

using namespace engine;

namespace {

// Each test gets its own fixture object, so its files live in a directory of their own and one
// test cannot load another's content.
class RenderContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        RegisterPhysicsTypes();
        Resources::SetRoot(dir.Path());
    }
    // Clears the root while the directory member still exists, since members are destroyed only
    // after TearDown has run.
    void TearDown() override { Resources::SetRoot({}); }

    void Write(const std::string& rel, const std::string& text) {
        // An ofstream does not create missing directories, so the parents of a path such as
        // Textures/Face.png are made first.
        std::filesystem::create_directories((dir.Path() / rel).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it.
        std::ofstream(dir.Path() / rel, std::ios::binary) << text;
    }

    test::TempDir dir;
};

TEST_F(RenderContentTest, UndecodableTextureWarnsOnceAndLoadsAsThePlaceholder) {
    Write("Textures/Face.png", "this is not a PNG");
    Write("Materials/Face.json", R"({"type": "Material", "m_Shader": "Lit",
        "m_Colors": [{"m_Name": "_BaseColor", "m_Value": "#FF000080"}],
        "m_Textures": [{"m_Name": "_BaseMap", "m_Texture": "Textures/Face.png"},
                       {"m_Name": "_EmissionMap", "m_Texture": "Textures/Face.png"}]})");
    LogCapture log;
    AssetRef<Material> face = Resources::Load<Material>("Materials/Face");
    ASSERT_TRUE(face);
    // The total comes first; the two filtered counts then show that this one warning carries both
    // the path and the reason.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "one file, one warning, though two slots use it";
    EXPECT_EQ(log.Count(LogLevel::Warning, "Textures/Face.png"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "cannot be decoded"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    const AssetRef<Texture> map = face->GetTexture("_BaseMap");
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->isPlaceholder());
    // Both slots name the same file, so they must compare equal.
    EXPECT_EQ(face->GetTexture("_EmissionMap"), map);
    // The last byte of #FF000080 is alpha: 0x80 is 128, hence 128 / 255.
    EXPECT_EQ(face->GetColor("_BaseColor"), Color(1, 0, 0, 128.0f / 255));

    face->SetColor("_EmissionColor", Color::white);  // not in the file
    // Matching the whole message keeps the earlier decode warning out of this count.
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "Material 'Face' (Materials/Face.json) has no colour property '_EmissionColor'"),
              1);
}

TEST_F(RenderContentTest, ComponentsReadTheirFields) {
    World world;
    GameObject* go = GameObject::Create("Props");
    auto* ps = go->AddComponent<ParticleSystem>();
    auto* rb = go->AddComponent<Rigidbody>();
    std::string error;
    EXPECT_TRUE(SetFieldValue(*ps, "m_Shape", "Sphere", &error)) << error;
    EXPECT_TRUE(SetFieldValue(*ps, "m_Bursts", Json::parse(R"([{"m_Time": 0.5, "m_Count": 12}])"), &error))
        << error;
    EXPECT_TRUE(SetFieldValue(*rb, "m_IsKinematic", true, &error)) << error;
    EXPECT_EQ(ps->shape(), ParticleShape::Sphere);
    ASSERT_EQ(ps->bursts().size(), 1u);
    EXPECT_EQ(ps->bursts()[0].m_Count, 12);
    EXPECT_TRUE(rb->isKinematic());
    // Nothing set the mass, so this reads its default.
    EXPECT_EQ(GetFieldValue(*rb, "m_Mass"), Json(1.0));
}

}  // namespace
