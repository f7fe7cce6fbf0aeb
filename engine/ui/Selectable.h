#pragma once
// Base of the widgets a press reaches (buttons, toggles): the interactable flag, the graphic
// they tint, and the tint of each state. A press reaches a selectable only when it is
// interactable: its own flag is set, it is enabled on an active object, and every canvas
// group above allows interaction.
#include "engine/content/EnumNames.h"
#include "engine/math/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Object.h"

namespace engine {

class Graphic;

// Tints of a selectable's target graphic.
struct ColorBlock {
    template <class V>
    void Fields(V& v) {
        v("m_NormalColor", m_NormalColor);
        v("m_DisabledColor", m_DisabledColor);
        v("m_ColorMultiplier", m_ColorMultiplier);
    }
    Color m_NormalColor = Color::white;
    Color m_DisabledColor{0.78431f, 0.78431f, 0.78431f, 0.50196f};
    float m_ColorMultiplier = 1;
};

class Selectable : public Behaviour {
public:
    enum class Transition { None, ColorTint };
    enum class VisualState { Normal, Disabled };

    template <class V>
    void Fields(V& v) {
        v("m_Interactable", m_Interactable);
        v("m_Transition", m_Transition);
        v("m_Colors", m_Colors);
        v("m_TargetGraphic", m_TargetGraphic);  // the graphic tinted; defaults to one on this object
    }

    bool interactable() const { return m_Interactable; }
    // Sets the own flag and refreshes the tint.
    void SetInteractable(bool interactable);
    // Own flag, enabled on an active object, and every canvas group above allows interaction.
    bool IsInteractable() const;

    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);
    Transition transition() const { return m_Transition; }
    void SetTransition(Transition t);
    const ColorBlock& colors() const { return m_Colors; }
    void SetColors(const ColorBlock& colors);

    // The state the tint shows now.
    VisualState visualState() const { return IsInteractable() ? VisualState::Normal : VisualState::Disabled; }
    // Puts the tint of the current state on the target graphic (a canvas group above calls
    // it when it changes).
    void RefreshVisualState();

    // Delivers a press as a player's would: nothing when not interactable.
    virtual void Press() = 0;

    // Takes the graphic on this object as the target when none is set.
    void Awake() override;
    void OnEnable() override { RefreshVisualState(); }
    void OnDisable() override { RefreshVisualState(); }

protected:
    Selectable() = default;

private:
    bool m_Interactable = true;
    Transition m_Transition = Transition::ColorTint;
    ColorBlock m_Colors;
    Ref<Graphic> m_TargetGraphic;
};

template <>
struct EnumNames<Selectable::Transition> {
    static constexpr std::pair<Selectable::Transition, const char*> entries[] = {
        {Selectable::Transition::None, "None"}, {Selectable::Transition::ColorTint, "ColorTint"}};
};

}  // namespace engine
