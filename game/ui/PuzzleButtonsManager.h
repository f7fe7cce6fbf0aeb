/*
 * Holds the state that links an offer, a press and its mark. The calls build on one another:
 * SetVisible makes the offer, an option method records the press, SetCheckmark or SetCrossmark
 * shows the mark for it, and the next SetVisible starts over. Between press and mark the choice
 * lives in m_ChoiceButton, while the group's interactable flag keeps further presses out.
 */
#pragma once
// The choice panel: option A, option B and, at some puzzles, a premium option unlocked by
// a rewarded video. Judges presses against the stage's button data, raises the outcome
// events, and marks the pressed button when the outcome's delay ends.
#include <cstdint>

#include "engine/content/EnumNames.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Singleton.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

class PuzzleButtonsManager : public engine::Behaviour, public engine::Singleton<PuzzleButtonsManager> {
public:
    enum class eChoiceButton : int32_t { OptionA = 0, OptionB = 1, Premium = 2 };

    void OptionA();
    void OptionB();
    void OptionPremium();
    // Takes the video's result. Success only unlocks the option; the player still has to press it
    // again to answer.
    void OptionPremiumReward(bool success);
    void SetVisible();
    void ResetButtons();
    void SetInvisible();
    // Relies on the choice recorded by the last press and does nothing when the stage has no
    // button data.
    void SetCheckmark();
    void SetCrossmark();
    void ToggleVideoRewardOptionVisuals(bool _showLockedVideoReward);

    // True only if the last offer included the premium option, so it is also false when the stage
    // has one but no video was ready.
    bool HasPremiumOption() const { return m_HasPremiumOption; }
    bool HasWatchedVideoReward() const { return m_HasWatchedVideoReward; }
    eChoiceButton ChoiceButton() const { return m_ChoiceButton; }
    engine::CanvasGroup* ButtonsGroup() const { return m_PuzzleButtonsGroup.Get(); }
    // The previews are destroyed at the next SetVisible, so callers should not keep these pointers
    // beyond the current offer. They are null when no preview was made.
    engine::GameObject* OptionAObject() const { return m_OptionAObject.Get(); }
    engine::GameObject* OptionBObject() const { return m_OptionBObject.Get(); }
    engine::GameObject* OptionPremiumObject() const { return m_OptionPremiumObject.Get(); }

    // Visits only the references to scene objects; the flags, previews, choice and fade are set up
    // while the game runs.
    template <class V>
    void Fields(V& v) {
        v("m_PremiumButtonObject", m_PremiumButtonObject);
        v("m_VideorewardIcon", m_VideorewardIcon);
        v("m_VideorewardText", m_VideorewardText);
        v("m_OptionPremium", m_OptionPremium);
        v("m_CheckmarkA", m_CheckmarkA);
        v("m_CheckmarkB", m_CheckmarkB);
        v("m_CheckmarkPremium", m_CheckmarkPremium);
        v("m_CrossmarkA", m_CrossmarkA);
        v("m_CrossmarkB", m_CrossmarkB);
        v("m_PuzzleButtonsGroup", m_PuzzleButtonsGroup);
        v("m_PivotOptionA", m_PivotOptionA);
        v("m_PivotOptionB", m_PivotOptionB);
        v("m_PivotOptionPremium", m_PivotOptionPremium);
    }

private:
    void Choose(eChoiceButton button);
    void HideAllMarks();
    void TryDestroyStaleReferences();
    void ReparentObjects();
    static void SetLayerRecursively(engine::GameObject* _obj, int _layer);
    static void Place(engine::GameObject* preview, engine::Transform* pivot, const char* layer);
    void StopFade();
    engine::Routine TurnInvisible();
    // Whether a press can be judged now (a choice is offered and the panel takes presses).
    bool CanChoose(const char* what) const;

    // The whole premium button, switched on or off per offer; m_OptionPremium below is just its
    // picture, shown once the reward is earned.
    engine::Ref<engine::GameObject> m_PremiumButtonObject;
    engine::Ref<engine::Image> m_VideorewardIcon;
    engine::Ref<engine::Text> m_VideorewardText;
    engine::Ref<engine::RawImage> m_OptionPremium;
    engine::Ref<engine::Image> m_CheckmarkA;
    engine::Ref<engine::Image> m_CheckmarkB;
    engine::Ref<engine::Image> m_CheckmarkPremium;
    engine::Ref<engine::Image> m_CrossmarkA;
    engine::Ref<engine::Image> m_CrossmarkB;
    // Alpha shows or hides the panel and interactable admits presses; the two are set separately.
    engine::Ref<engine::CanvasGroup> m_PuzzleButtonsGroup;
    bool m_HasPremiumOption = false;
    bool m_HasWatchedVideoReward = false;
    engine::Ref<engine::Transform> m_PivotOptionA;
    engine::Ref<engine::Transform> m_PivotOptionB;
    engine::Ref<engine::Transform> m_PivotOptionPremium;
    // Copies made for the current offer, which this class creates and destroys.
    engine::Ref<engine::GameObject> m_OptionAObject;
    engine::Ref<engine::GameObject> m_OptionBObject;
    engine::Ref<engine::GameObject> m_OptionPremiumObject;
    // Hold the outgoing previews while TryDestroyStaleReferences destroys them.
    engine::Ref<engine::GameObject> m_StaleOptionA;
    engine::Ref<engine::GameObject> m_StaleOptionB;
    engine::Ref<engine::GameObject> m_StaleOptionPremium;
    // Meaningful only after a press; until then it reads as OptionA.
    eChoiceButton m_ChoiceButton = eChoiceButton::OptionA;
    bool m_IsCorrect = false;
    // The running fade, kept so that a new offer or mark can stop it.
    engine::RoutineId m_Fade;
};

// Gives the choices their text names. A new choice needs an entry here and its own branch in
// SetCheckmark.
template <>
struct engine::EnumNames<PuzzleButtonsManager::eChoiceButton> {
    using E = PuzzleButtonsManager::eChoiceButton;
    static constexpr std::pair<E, const char*> entries[] = {
        {E::OptionA, "OptionA"}, {E::OptionB, "OptionB"}, {E::Premium, "Premium"}};
};
