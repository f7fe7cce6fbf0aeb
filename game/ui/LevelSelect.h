#pragma once
// The level selection grid: one button per level of the tuning list, locked until the SDK
// counts the level as reachable; and the "Level N" label of the gameplay screen.
#include <cstdint>

#include "engine/content/AssetRef.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Singleton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class UILevelSelectPopulator : public engine::Behaviour, public engine::Singleton<UILevelSelectPopulator> {
public:
    static constexpr int kButtonsPerRow = 5;
    static constexpr float kRowHeight = 180;

    // Makes one button per level under the content area and sizes it to whole rows.
    void PopulateLevelSelection();

    template <class V>
    void Fields(V& v) {
        v("m_ContentCanvas", m_ContentCanvas);
        v("m_Button", m_Button);
    }

private:
    engine::Ref<engine::RectTransform> m_ContentCanvas;
    engine::AssetRef<engine::ObjectTemplate> m_Button;
    bool m_Populated = false;
};

class ButtonLevelLoad : public engine::Behaviour {
public:
    void Start() override;
    // The 0-based level this button plays; the label shows it from 1.
    void SetLevelToLoad(int _level);
    // Makes this button a child of `_parent` at scale 1.
    void SetParent(engine::RectTransform* _parent);
    void DetermineLockedLevel();
    // Raises OnSelectLevel unless locked.
    void LoadLevel();

    int LevelToLoad() const { return m_LevelToLoad; }
    bool IsLocked() const { return m_IsLocked; }

    template <class V>
    void Fields(V& v) {
        v("m_LevelToLoad", m_LevelToLoad);
        v("m_Lock", m_Lock);
        v("m_LevelText", m_LevelText);
    }

private:
    int32_t m_LevelToLoad = 0;
    engine::Ref<engine::Image> m_Lock;
    engine::Ref<engine::Text> m_LevelText;
    engine::Ref<engine::Button> m_Button;
    bool m_IsLocked = false;
};

class UICurrentLevelDisplay : public engine::Behaviour {
public:
    void Awake() override;
    // "Level " + (current level index + 1).
    void SetLevelDisplay();

    template <class V>
    void Fields(V& v) {
        v("m_LevelDisplay", m_LevelDisplay);
    }

private:
    engine::Ref<engine::Text> m_LevelDisplay;
};
