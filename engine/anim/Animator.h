#pragma once
// Runs a state machine on its object: holds the parameter values, takes transitions and
// samples the current state's clip (through any override layers) every frame in the
// animation phase.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorOverrideController.h"
#include "engine/anim/BoundClip.h"
#include "engine/scene/Component.h"

namespace engine {

class World;

// The state an animator is in.
struct AnimatorStateInfo {
    int shortNameHash = 0;
    float normalizedTime = 0;  // passes of the clip played so far (1.5 = half way through the second)
    float length = 0;          // seconds of one pass
    bool loop = false;

    // True when the state is called `name`.
    bool IsName(std::string_view name) const { return StringToHash(name) == shortNameHash; }
};

class Animator : public Component {
public:
    ~Animator() override;

    template <class V>
    void Fields(V& v) {
        v("m_Controller", m_Controller);
        v("m_Speed", m_Speed);
    }

    // Binds the authored controller; evaluation joins the animation phase while enabled.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The controller or override layer run now (null when none).
    const AssetRef<RuntimeAnimatorController>& runtimeAnimatorController() const { return m_Controller; }
    // Runs `controller` from now on. One over the same state machine (a layer over the current
    // one, or the controller under it) keeps the state, its time and the parameter values;
    // another state machine starts over in its default state with default values.
    void SetRuntimeAnimatorController(AssetRef<RuntimeAnimatorController> controller);
    // True when a controller with a state machine is set.
    bool hasController() const;

    // Parameters of the state machine in authored order (empty without a controller).
    const std::vector<AnimatorControllerParameter>& parameters() const;
    int parameterCount() const { return static_cast<int>(parameters().size()); }

    // Parameter access by name or by StringToHash id. A name or id the state machine does not
    // have changes nothing and reads false / 0 (one warning per name and animator).
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    // Bools, and triggers (true while pending).
    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    int GetInteger(std::string_view name) const;
    int GetInteger(int id) const;
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);

    // The current state (all zero without a controller).
    AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
    // Name of the current state ("" without a controller).
    const std::string& currentStateName() const;
    // Jumps to state `stateName` at `normalizedTime` passes; an unknown name is warned about
    // (naming the controller and the state) and changes nothing.
    void Play(std::string_view stateName, float normalizedTime = 0);
    // Back to the default state with default parameter values.
    void Rebind();

    // Playback speed factor of every state.
    float speed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }

    // One step of `dt` seconds: advance the state, take at most one transition, sample the
    // clip. The animation phase calls it for every enabled animator; tests may call it too.
    void Evaluate(float dt);

private:
    struct ParameterValue {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct CachedClip {
        AssetRef<AnimationClip> clip;  // keeps the bound clip alive
        BoundClip bound;
    };

    // Sets up the runtime state for the controller's state machine if that changed.
    void Bind() const;
    void ResetToDefaults() const;
    int FindParameter(std::string_view name, AnimatorControllerParameterType type) const;
    int FindParameter(int id, AnimatorControllerParameterType type) const;
    // Warns once per animator about a missing state or parameter (by name, or by id when the
    // name is empty).
    void WarnMissing(std::string_view kind, std::string_view name, int id) const;
    void EnterState(int state, float time);
    bool ConditionsHold(const AnimatorController::Compiled::Transition& t) const;
    bool ExitTimeReached(const AnimatorController::Compiled::Transition& t, float prevNorm, float norm) const;
    void ConsumeTriggers(const AnimatorController::Compiled::Transition& t);
    const AssetRef<AnimationClip>& CurrentClip() const;
    float StateLength(const AnimationClip* clip) const;
    const BoundClip* BindClip(const AssetRef<AnimationClip>& clip);

    AssetRef<RuntimeAnimatorController> m_Controller;
    float m_Speed = 1;

    // Runtime state, rebuilt when the state machine underneath changes.
    mutable const AnimatorController* m_Bound = nullptr;
    mutable std::vector<ParameterValue> m_Values;
    mutable int m_State = -1;
    mutable double m_StateTime = 0;  // seconds in the current state

    std::vector<CachedClip> m_Clips;
    struct Warned {
        std::string kind, name;
        int id;
    };
    mutable std::vector<Warned> m_Warned;

    World* m_HookWorld = nullptr;
    int m_HookId = 0;
};

}  // namespace engine
