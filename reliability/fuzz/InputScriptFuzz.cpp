// The input-script parser and player: any text as an --input script; what parses is played
// for ten seconds of game time in a world with nothing to press.
#include "app/InputScript.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "reliability/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        quillo_fuzz::QuietLog();
        RegisterGameTypes();
        return true;
    }();
    (void)ready;
    std::vector<quillo::InputAction> actions;
    std::string error;
    if (!quillo::ParseInputScript(std::string(quillo_fuzz::Text(data, size)), actions, &error)) {
        if (error.empty() || error.find('\n') != std::string::npos)
            quillo_fuzz::Broken("a refused script needs one line");
        return 0;
    }
    engine::World world;
    engine::GameObject* object = engine::GameObject::Create("Input");
    object->AddComponent<quillo::InputPlayer>()->Configure(std::move(actions), {});
    for (int i = 0; i < 40; ++i) world.Step(0.25f);
    world.DestroyAll();
    return 0;
}
