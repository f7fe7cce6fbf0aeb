/*
 * Reports an UpdateButton call to the current GameApplication, if there is one, and logs that the
 * button was left unchanged.
 */
#include "sdk/CrossPromo.h"

#include <nlohmann/json.hpp>

#include "engine/runtime/Log.h"
#include "engine/scene/Object.h"
#include "sdk/GameApplication.h"

namespace sdk {

void CrossPromo::UpdateButton(engine::Object* button, bool allowNativeAds) {
    GameApplication* app = GameApplication::Get();
    const nlohmann::json name =
        button != nullptr ? nlohmann::json(button->GetName()) : nlohmann::json(nullptr);
    // Comes before the null check so that a call without a button is reported too, with null as
    // its name.
    if (app != nullptr)
        app->Report("CrossPromo.UpdateButton", nlohmann::json::array({name, allowNativeAds}), nullptr);
    if (button == nullptr) {
        engine::Log::Warning("sdk: CrossPromo.UpdateButton without a button");
    } else if (app != nullptr) {
        app->Info("cross-promotion button '" + button->GetName() + "' left as it is");
    }
}

}  // namespace sdk
