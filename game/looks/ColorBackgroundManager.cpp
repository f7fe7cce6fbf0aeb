/*
 * Carries the level's colours from the tuning object to the scene: the hub's postload event runs
 * SetBackgroundColor, which looks up both colours by level number. The level-end event runs
 * ResetLight, and both paths reach the light through SetLightColor. A missing camera or light
 * skips just its own part.
 */
#include "game/looks/ColorBackgroundManager.h"

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/LevelAux.h"
#include "game/core/LevelManager.h"

using ESM = EventSubscriptionManager;

void ColorBackgroundManager::Awake() {
    if (ESM* hub = ESM::Instance()) hub->OnLevelEnd += {this, &ColorBackgroundManager::ResetLight};
}

void ColorBackgroundManager::Start() {
    if (ESM* hub = ESM::Instance())
        hub->OnLevelPostload += {this, &ColorBackgroundManager::SetBackgroundColor};
    // A light set in the field wins; the tag search runs only when it is unset.
    if (!m_MainLight)
        if (engine::GameObject* lightObject = engine::GameObject::FindWithTag("MainLight"))
            m_MainLight = lightObject->GetComponent<engine::Light>();
    // Said once here; every postload would say it again.
    if (!m_MainLight)
        engine::Log::Warning("ColorBackgroundManager on '" + gameObject().name() +
                             "': no light tagged \"MainLight\"; the level's light colour is not shown");
    if (!m_MainCamera)
        engine::Log::Warning("ColorBackgroundManager on '" + gameObject().name() +
                             "': no m_MainCamera set; the level's sky colour is not shown");
    // The first level may have been loaded before this first frame; give it its colours too.
    SetBackgroundColor();
}

void ColorBackgroundManager::SetBackgroundColor() {
    LevelNameAndTuningAux* tuning = LevelNameAndTuningAux::Instance();
    LevelManager* lm = LevelManager::Instance();
    // Without a level manager the colours of level 0 are used; without tuning the sky becomes
    // opaque black and the light takes the default colour.
    const int level = lm ? lm->CurrentLevel() : 0;
    if (engine::Camera* cam = m_MainCamera.Get())
        cam->SetBackgroundColor(tuning ? tuning->GetSkyboxColor(level) : engine::Color{0, 0, 0, 1});
    SetLightColor(tuning ? tuning->GetLightColor(level) : LevelNameAndTuningAux::m_DefaultColor());
}

// Touches the light alone; the sky stays as SetBackgroundColor left it.
void ColorBackgroundManager::ResetLight() { SetLightColor(LevelNameAndTuningAux::m_DefaultColor()); }

void ColorBackgroundManager::SetLightColor(engine::Color _color) {
    if (engine::Light* light = m_MainLight.Get()) light->SetColor(_color);
}
