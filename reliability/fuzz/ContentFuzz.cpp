// The content loader with instantiation: any text as a template (or a scene) file, built into
// a world of the game's types and stepped a few frames. References resolve against the
// bundled content, so real assets and templates are reachable from the input.
#include "engine/content/ContentFiles.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/Resources.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "reliability/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        quillo_fuzz::QuietLog();
        RegisterGameTypes();
        engine::Resources::SetRoot(QUILLO_SOURCE_DIR "/content");
        return true;
    }();
    (void)ready;
    engine::Json root;
    std::string pointer, message;
    if (!engine::detail::ParseJsonText(quillo_fuzz::Text(data, size), root, pointer, message)) return 0;
    const bool scene = root.is_object() && root.value("type", engine::Json()) == "Scene";
    std::vector<engine::Problem> problems;
    std::shared_ptr<engine::Asset> asset = engine::detail::CompileTree(scene, root, "Fuzz.json", problems);
    if (!asset) return 0;
    {
        engine::World world;
        if (scene)
            static_cast<const engine::SceneAsset&>(*asset).tree().Build(nullptr);
        else
            static_cast<const engine::ObjectTemplate&>(*asset).tree().Build(nullptr);
        for (int i = 0; i < 4; ++i) world.Step(0.25f);
        world.DestroyAll();
    }
    engine::Resources::UnloadUnusedAssets();
    return 0;
}
