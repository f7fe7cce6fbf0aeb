// Materials: properties by name and id, the warning for missing ones, shared materials and the
// per-renderer copies.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// Setters only reach properties that were added, so the texture is declared here with an empty
// reference; that makes the property exist before a texture is assigned.
std::shared_ptr<Material> FaceMaterial() {
    auto m = std::make_shared<Material>();
    m->SetName("QuilloFace");
    m->AddColor("_BaseColor", Color::white);
    m->AddColor("_EmissionColor", Color::black);
    m->AddTexture("_BaseMap", {});
    m->AddFloat("_Smoothness", 0.5f);
    return m;
}

TEST(MaterialTest, PropertyIdsAreStableAndNamed) {
    // Ids come from a static call with no material involved, so one id serves every material. An
    // id that was not handed out, such as -1, has an empty name.
    const int base = Material::PropertyToID("_BaseColor");
    EXPECT_EQ(Material::PropertyToID("_BaseColor"), base);
    EXPECT_NE(Material::PropertyToID("_EmissionColor"), base);
    EXPECT_EQ(Material::PropertyName(base), "_BaseColor");
    EXPECT_EQ(Material::PropertyName(-1), "");
}

TEST(MaterialTest, PropertiesByNameAndById) {
    auto m = FaceMaterial();
    const int emission = Material::PropertyToID("_EmissionColor");
    // Writing by id and reading by name, then the other way round, shows that both routes end at
    // the same stored value.
    m->SetColor(emission, Color::red);
    EXPECT_EQ(m->GetColor("_EmissionColor"), Color::red);
    m->SetColor("_BaseColor", Color::green);
    EXPECT_EQ(m->GetColor(Material::PropertyToID("_BaseColor")), Color::green);
    m->SetFloat("_Smoothness", 0.25f);
    EXPECT_EQ(m->GetFloat("_Smoothness"), 0.25f);

    auto tex = std::make_shared<Texture>(1, 1, std::vector<Color32>{{1, 2, 3, 4}});
    m->SetTexture(Material::PropertyToID("_BaseMap"), AssetRef<Texture>(tex));
    EXPECT_EQ(m->GetTexture("_BaseMap").Get(), tex.get());

    EXPECT_TRUE(m->HasProperty("_BaseMap"));
    EXPECT_TRUE(m->HasProperty(emission));
    EXPECT_FALSE(m->HasProperty("_Cutoff"));
}

TEST(MaterialTest, MissingPropertyWarnsOnceNamingMaterialAndProperty) {
    auto m = FaceMaterial();
    LogCapture log;
    // The material has to remember what it has already warned about, or a setter called every
    // frame would flood the log.
    for (int frame = 0; frame < 10; ++frame) m->SetColor("_BaseColour", Color::red);  // a typo, every frame
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "'QuilloFace'"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "'_BaseColour'"));
    EXPECT_EQ(m->GetColor("_BaseColor"), Color::white) << "nothing else changed";

    // A missing colour reads as clear and adds the second warning.
    EXPECT_EQ(m->GetColor("_Tint"), Color::clear);
    // Lookup goes by kind as well as name: the property exists as a colour, yet as a texture it
    // counts as missing. That is the third warning.
    m->SetTexture("_BaseColor", {});  // a colour, not a texture
    EXPECT_EQ(log.Count(LogLevel::Warning), 3) << "each missing property warns for itself";
    EXPECT_EQ(log.Count(LogLevel::Warning, "texture property '_BaseColor'"), 1);
}

TEST(MaterialTest, SharedMaterialChangesEveryUserAndCopiesStayApart) {
    World world;
    auto shared = FaceMaterial();
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(AssetRef<Material>(shared));
    b->SetSharedMaterial(AssetRef<Material>(shared));

    shared->SetColor("_BaseColor", Color::blue);
    EXPECT_EQ(a->sharedMaterial()->GetColor("_BaseColor"), Color::blue);
    EXPECT_EQ(b->sharedMaterial()->GetColor("_BaseColor"), Color::blue);

    // The first call to material() clones the shared material for this renderer, adds the suffix
    // to the name and puts the clone in the renderer's slot. Code that only wants to look should
    // use sharedMaterial(), which makes no copy.
    Material* own = a->material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(own->name(), "QuilloFace (Instance)");
    EXPECT_EQ(a->material(), own) << "the copy is made once";
    EXPECT_EQ(a->sharedMaterial(), own) << "the renderer draws with its copy from then on";

    // Each side changes a different property, so a link left in either direction would show up in
    // the checks below.
    own->SetColor("_BaseColor", Color::red);
    shared->SetColor("_EmissionColor", Color::yellow);
    EXPECT_EQ(shared->GetColor("_BaseColor"), Color::blue);
    EXPECT_EQ(b->sharedMaterial()->GetColor("_BaseColor"), Color::blue);
    EXPECT_EQ(own->GetColor("_EmissionColor"), Color::black) << "the copy no longer follows the shared one";

    // The pointer in own is not used after this line, because the renderer lets go of that copy
    // here. The next material() call clones again, and so picks up the shared blue instead of the
    // red set on the old copy.
    a->SetSharedMaterial(AssetRef<Material>(shared));  // drops the copy
    EXPECT_EQ(a->sharedMaterial(), shared.get());
    EXPECT_EQ(a->material()->GetColor("_BaseColor"), Color::blue) << "a fresh copy of the shared one";

    LogCapture log;
    // An index beyond the renderer's slots gives null and a warning naming the object.
    EXPECT_EQ(a->GetMaterial(3), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "'A'"));
    auto* bare = GameObject::Create("Bare")->AddComponent<MeshRenderer>();
    // Having no material at all is not an error: the result is null and the warning count stays at
    // 1.
    EXPECT_EQ(bare->material(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace
