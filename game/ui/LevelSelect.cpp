/*
 * Fills the level grid with buttons and keeps their locks and the current-level label in step with
 * the game's events. The populator copies a template, parents each copy under the content area and
 * gives it a level index. The button's Start then hooks up its click, listens for OnNextLevel and
 * works out its lock. A click on an open button raises OnSelectLevel with the index, and the label
 * is rewritten at each OnLevelPostload.
 */
#include "game/ui/LevelSelect.h"

#include <string>

#include "engine/content/Instantiate.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/LevelAux.h"
#include "game/core/LevelManager.h"

using ESM = EventSubscriptionManager;

void UILevelSelectPopulator::PopulateLevelSelection() {
    if (m_Populated) {
        engine::Log::Warning("UILevelSelectPopulator: the level grid is filled already");
        return;
    }
    // Set before the checks, so a second call cannot add duplicate buttons, even after a run that
    // stopped partway.
    m_Populated = true;
    LevelManager* lm = LevelManager::Instance();
    const int n = lm ? lm->GetMaxLevels() : 0;
    engine::RectTransform* content = m_ContentCanvas.Get();
    if (n > 0 && (!m_Button || !content)) {
        engine::Log::Error(gameObject().GetName() + ": UILevelSelectPopulator needs m_Button and m_ContentCanvas");
        return;
    }
    for (int i = 0; i < n; ++i) {
        engine::GameObject* copy = engine::Instantiate(m_Button);
        ButtonLevelLoad* button = copy ? copy->GetComponent<ButtonLevelLoad>() : nullptr;
        if (!button) {
            engine::Log::Error(gameObject().GetName() + ": the level button template has no ButtonLevelLoad");
            if (copy) engine::Object::Destroy(copy);
            return;
        }
        copy->SetName("LevelButton" + std::to_string(i + 1));  // distinct names for scripted presses
        button->SetParent(content);
        button->SetLevelToLoad(i);
    }
    if (!content) return;
    // Rounds up to whole rows: 12 levels give (12 + 4) / 5 = 3 rows, 10 give 2, and 0 give a
    // height of zero.
    const int rows = (n + kButtonsPerRow - 1) / kButtonsPerRow;
    content->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, static_cast<float>(rows) * kRowHeight);
}

void ButtonLevelLoad::SetLevelToLoad(int _level) {
    m_LevelToLoad = _level;
    // Widened to 64 bits before the addition, so the largest int cannot overflow. The lock is not
    // recomputed here; Start and OnNextLevel do that.
    if (engine::Text* label = m_LevelText.Get()) label->SetText(std::to_string(static_cast<int64_t>(_level) + 1));
}

void ButtonLevelLoad::SetParent(engine::RectTransform* _parent) {
    if (!_parent) return;
    gameObject().transform().SetParent(&_parent->gameObject().transform());
    // Comes after the parenting, so the button ends at scale 1 whatever the new parent did to it.
    gameObject().transform().SetLocalScale({1, 1, 1});
}

void ButtonLevelLoad::Start() {
    m_Button = gameObject().GetComponent<engine::Button>();
    if (engine::Button* b = m_Button.Get())
        b->onClick += {this, &ButtonLevelLoad::LoadLevel};
    else
        engine::Log::Warning(gameObject().GetName() + ": ButtonLevelLoad needs a Button on its object");
    if (ESM* hub = ESM::Instance()) hub->OnNextLevel += {this, &ButtonLevelLoad::DetermineLockedLevel};
    DetermineLockedLevel();
}

void ButtonLevelLoad::DetermineLockedLevel() {
    LevelCarrierAux* carrier = LevelCarrierAux::Instance();
    const int open = carrier ? carrier->GetMaxLevel() : 0;
    // The carrier's value acts as a count of open levels: with 3, indices 0 to 2 are open and 3 is
    // locked. Without a carrier it is 0, which locks even the first level.
    m_IsLocked = m_LevelToLoad >= open;
    if (engine::Image* lock = m_Lock.Get()) lock->SetEnabled(m_IsLocked);
}

void ButtonLevelLoad::LoadLevel() {
    if (m_IsLocked) return;
    ESM::Raise(&ESM::OnSelectLevel, m_LevelToLoad);
}

void UICurrentLevelDisplay::Awake() {
    if (ESM* hub = ESM::Instance()) hub->OnLevelPostload += {this, &UICurrentLevelDisplay::SetLevelDisplay};
}

void UICurrentLevelDisplay::SetLevelDisplay() {
    LevelManager* lm = LevelManager::Instance();
    const int level = lm ? lm->CurrentLevel() : 0;
    if (engine::Text* label = m_LevelDisplay.Get())
        label->SetText(std::string(AUX::Constants::SHORTENED_LEVEL_DISPLAY) + std::to_string(static_cast<int64_t>(level) + 1));
}
