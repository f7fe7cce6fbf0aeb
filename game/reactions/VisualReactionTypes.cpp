// Registration of the animator-driven and visual-state reaction kinds for content files.
#include "engine/content/Registry.h"
#include "game/reactions/AnimatorReactions.h"
#include "game/reactions/VisualReactions.h"

// Ties each kind to the string that content uses for it. The strings are separate from the class
// names, so renaming a class must leave its string alone, or existing content no longer finds the
// kind.
void RegisterVisualReactionTypes() {
    using engine::RegisterComponent;
    using engine::RegisterOperation;
    using Base = AnimationEventDelegate;

    // Kinds register with the reaction base, so the base's "Execute" is found by name.
    RegisterComponent<DelegateTriggerAnimator, Base>("DelegateTriggerAnimator");
    RegisterComponent<PropAnimationMgr, Base>("PropAnimationMgr");
    // This registration and the next name no base, so the reaction base's operations are not
    // attached to them here.
    RegisterComponent<SimpleAnimatorEventDelegate>("SimpleAnimatorEventDelegate");
    RegisterComponent<AnimatorInterface>("AnimatorInterface");

    RegisterComponent<DelegateToggleObject, Base>("DelegateToggleObject");
    RegisterComponent<DelegateLightColor, Base>("DelegateLightColor");
    RegisterComponent<DelegateSkyboxColor, Base>("DelegateSkyboxColor");
    RegisterComponent<DelegateChangeCharTextures, Base>("DelegateChangeCharTextures");
    RegisterComponent<DelegateChangeQuilloFaceColor, Base>("DelegateChangeQuilloFaceColor");
    RegisterComponent<DelegatePlayParticles, Base>("DelegatePlayParticles");
    RegisterComponent<DelegateStopParticles, Base>("DelegateStopParticles");
    RegisterComponent<DelegateExplosion, Base>("DelegateExplosion");
    RegisterComponent<DelegateApplyGravity, Base>("DelegateApplyGravity");
    RegisterComponent<DelegateDestroyObject, Base>("DelegateDestroyObject");
    RegisterComponent<DelegatePlayOneShot, Base>("DelegatePlayOneShot");
    RegisterComponent<DelegateCameraTimelineSetter, Base>("DelegateCameraTimelineSetter");
    // The returned registration is kept because HideDialog has to be added to this very type.
    // HideDialog is the kind's own method, so it does not come with the base and needs its own
    // entry to be callable by name.
    auto& dialogue = RegisterComponent<DelegateDialogue, Base>("DelegateDialogue");
    RegisterOperation(dialogue, "HideDialog", &DelegateDialogue::HideDialog);
    RegisterComponent<DelegateResetter, Base>("DelegateResetter");
}
