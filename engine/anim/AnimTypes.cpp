/*
 * Enters the animation assets and components in the type registry under text names, and attaches
 * operations that can be invoked by name on a component. Assets go in first, with the controller
 * base ahead of the two controller types that list it as their base. Animator and PlayableDirector
 * then receive operations on the TypeInfo their registration returns. Text operations unpack a
 * variant argument before calling the member, while the others bind a member function directly.
 */
#include "engine/anim/AnimTypes.h"

#include <string>
#include <variant>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorOverrideController.h"
#include "engine/anim/CameraBrain.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/anim/TimelineAsset.h"
#include "engine/anim/VirtualCamera.h"
#include "engine/content/Registry.h"

namespace engine {

namespace {

// Animator operations take names as text; the member functions take views, so bind them here.
template <void (Animator::*Method)(std::string_view)>
void AddTextOperation(TypeInfo& info, const char* name) {
    // The method is a template parameter, so the lambda captures nothing. An argument that holds
    // no text becomes an empty string. The temporary string lives until the call returns, so the
    // view is valid only during the call. The downcast is unchecked, so this belongs only on
    // Animator's TypeInfo.
    info.operations.push_back({name, OperationArgKind::Text, [](Component& c, const OperationArg& arg) {
                                   const std::string* text = std::get_if<std::string>(&arg);
                                   (static_cast<Animator&>(c).*Method)(text ? *text : std::string());
                               }});
}

}  // namespace

void RegisterAnimTypes() {
    RegisterAsset<AnimationClip>("AnimationClip");
    // The common base, so a field can name a controller or an override layer.
    RegisterType<RuntimeAnimatorController>("RuntimeAnimatorController");
    RegisterAsset<AnimatorController, RuntimeAnimatorController>("AnimatorController");
    RegisterAsset<AnimatorOverrideController, RuntimeAnimatorController>("AnimatorOverrideController");
    RegisterAsset<TimelineAsset>("TimelineAsset");

    TypeInfo& animator = RegisterComponent<Animator>("Animator");
    // The cast selects the string_view overload; a bare member name would be ambiguous if
    // overloaded.
    AddTextOperation<static_cast<void (Animator::*)(std::string_view)>(&Animator::SetTrigger)>(animator,
                                                                                               "SetTrigger");
    AddTextOperation<static_cast<void (Animator::*)(std::string_view)>(&Animator::ResetTrigger)>(
        animator, "ResetTrigger");
    // A direct call, so ordinary overload resolution and default arguments apply, which a member
    // pointer would not offer. Missing text is again passed as an empty string.
    animator.operations.push_back({"Play", OperationArgKind::Text, [](Component& c, const OperationArg& arg) {
                                       const std::string* text = std::get_if<std::string>(&arg);
                                       static_cast<Animator&>(c).Play(text ? *text : std::string());
                                   }});
    RegisterOperation(animator, "Rebind", &Animator::Rebind);

    TypeInfo& director = RegisterComponent<PlayableDirector>("PlayableDirector");
    RegisterOperation(director, "Play", &PlayableDirector::Play);
    RegisterOperation(director, "Pause", &PlayableDirector::Pause);
    RegisterOperation(director, "Resume", &PlayableDirector::Resume);
    RegisterOperation(director, "Stop", &PlayableDirector::Stop);
    RegisterOperation(director, "Evaluate", &PlayableDirector::Evaluate);

    RegisterComponent<CameraBrain>("CameraBrain");
    RegisterComponent<VirtualCamera>("VirtualCamera");
}

}  // namespace engine
