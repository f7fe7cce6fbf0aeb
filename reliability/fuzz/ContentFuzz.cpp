// The content loader with instantiation: any text as a content file, loaded the way the game
// loads one (by path, through Resources) and, when it is a template or a scene, built into a
// world of the game's types and stepped a few frames. The file sits in a copy of the bundled
// content, so real assets and templates are reachable from the input.
#include <fstream>

#include "engine/content/Instantiate.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Resources.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "reliability/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = [] {
        quillo_fuzz::QuietLog();
        RegisterGameTypes();
        const std::filesystem::path copy = quillo_fuzz::ScratchDir() / "content";
        std::filesystem::copy(QUILLO_SOURCE_DIR "/content", copy, std::filesystem::copy_options::recursive);
        engine::Resources::SetRoot(copy);
        return copy;
    }();
    {
        std::ofstream out(root / "Fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        std::shared_ptr<const engine::Asset> asset = engine::Resources::LoadAsset("Fuzz", nullptr);
        engine::World world;
        if (const auto* tmpl = dynamic_cast<const engine::ObjectTemplate*>(asset.get()))
            engine::Instantiate(*tmpl);
        else if (const auto* scene = dynamic_cast<const engine::SceneAsset*>(asset.get()))
            scene->tree().Build(nullptr);
        for (int i = 0; i < 4; ++i) world.Step(0.25f);
        world.DestroyAll();
    }
    // Nothing holds the file's asset now: the next input is read afresh.
    engine::Resources::UnloadUnusedAssets();
    return 0;
}
