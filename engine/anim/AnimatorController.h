#pragma once
// State machines for Animator: parameters, states that each play a clip, and transitions
// taken on conditions or at an exit time. RuntimeAnimatorController is what an animator
// runs: either a controller itself or a clip-override layer over one.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/content/Asset.h"
#include "engine/content/AssetRef.h"
#include "engine/content/EnumNames.h"

namespace engine {

class AnimatorController;

// Stable 32-bit hash of a parameter or state name (FNV-1a), the id the animator uses.
int StringToHash(std::string_view name);

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

template <>
struct EnumNames<AnimatorControllerParameterType> {
    static constexpr std::pair<AnimatorControllerParameterType, const char*> entries[] = {
        {AnimatorControllerParameterType::Float, "Float"},
        {AnimatorControllerParameterType::Int, "Int"},
        {AnimatorControllerParameterType::Bool, "Bool"},
        {AnimatorControllerParameterType::Trigger, "Trigger"},
    };
};

struct AnimatorControllerParameter {
    std::string m_Name;
    AnimatorControllerParameterType m_Type = AnimatorControllerParameterType::Trigger;
    float m_DefaultFloat = 0;
    int m_DefaultInt = 0;
    bool m_DefaultBool = false;

    template <class V>
    void Fields(V& v) {
        v("m_Name", m_Name);
        v("m_Type", m_Type);
        v("m_DefaultFloat", m_DefaultFloat);
        v("m_DefaultInt", m_DefaultInt);
        v("m_DefaultBool", m_DefaultBool);
    }

    const std::string& name() const { return m_Name; }
    AnimatorControllerParameterType type() const { return m_Type; }
    // The id the animator's setters accept in place of the name.
    int nameHash() const { return StringToHash(m_Name); }
};

enum class AnimatorConditionMode {
    If,        // trigger pending / bool true
    IfNot,     // bool false
    Greater,   // int or float above the threshold
    Less,      // int or float below the threshold
    Equals,    // int equal to the threshold
    NotEqual,  // int not equal to the threshold
};

template <>
struct EnumNames<AnimatorConditionMode> {
    static constexpr std::pair<AnimatorConditionMode, const char*> entries[] = {
        {AnimatorConditionMode::If, "If"},           {AnimatorConditionMode::IfNot, "IfNot"},
        {AnimatorConditionMode::Greater, "Greater"}, {AnimatorConditionMode::Less, "Less"},
        {AnimatorConditionMode::Equals, "Equals"},   {AnimatorConditionMode::NotEqual, "NotEqual"},
    };
};

struct AnimatorCondition {
    std::string m_Parameter;
    AnimatorConditionMode m_Mode = AnimatorConditionMode::If;
    float m_Threshold = 0;

    template <class V>
    void Fields(V& v) {
        v("m_Parameter", m_Parameter);
        v("m_Mode", m_Mode);
        v("m_Threshold", m_Threshold);
    }
};

// Taken when every condition holds and, with an exit time, once the source state has
// played that far. Transitions are immediate (no cross-fade).
struct AnimatorStateTransition {
    std::string m_Destination;  // state name
    std::vector<AnimatorCondition> m_Conditions;
    bool m_HasExitTime = false;
    // In passes of the source clip: 1 is the end of the first pass. Below 1 it recurs on every
    // pass (0.9 of each loop); from 1 on it holds from that point.
    float m_ExitTime = 1;
    bool m_CanTransitionToSelf = true;  // any-state transitions only: may restart the current state

    template <class V>
    void Fields(V& v) {
        v("m_Destination", m_Destination);
        v("m_Conditions", m_Conditions);
        v("m_HasExitTime", m_HasExitTime);
        v("m_ExitTime", m_ExitTime);
        v("m_CanTransitionToSelf", m_CanTransitionToSelf);
    }
};

struct AnimatorState {
    std::string m_Name;
    AssetRef<AnimationClip> m_Clip;  // none: the state holds the pose for one second per pass
    float m_Speed = 1;
    std::vector<AnimatorStateTransition> m_Transitions;  // checked in order

    template <class V>
    void Fields(V& v) {
        v("m_Name", m_Name);
        v("m_Clip", m_Clip);
        v("m_Speed", m_Speed);
        v("m_Transitions", m_Transitions);
    }
};

// What an animator runs. The clip played where the state machine names clip number `index`
// of its distinct clips is found through the layers, topmost override first.
class RuntimeAnimatorController : public Asset {
public:
    // The state machine at the bottom of the layers, or null when there is none.
    virtual const AnimatorController* stateMachine() const = 0;
    // The clip played in place of base clip `index` (a null ref when none is set).
    virtual const AssetRef<AnimationClip>& ResolveClip(int index) const = 0;
    // The distinct clips of the state machine, in state order (empty without one).
    const std::vector<AssetRef<AnimationClip>>& animationClips() const;
};

class AnimatorController : public RuntimeAnimatorController {
public:
    template <class V>
    void Fields(V& v) {
        v("m_Parameters", m_Parameters);
        v("m_States", m_States);
        v("m_DefaultState", m_DefaultState);
        v("m_AnyStateTransitions", m_AnyStateTransitions);
    }

    const AnimatorController* stateMachine() const override { return this; }
    const AssetRef<AnimationClip>& ResolveClip(int index) const override;

    // Parameters in authored order.
    const std::vector<AnimatorControllerParameter>& parameters() const { return m_Parameters; }
    // States and any-state transitions as authored.
    const std::vector<AnimatorState>& states() const { return m_States; }
    const std::vector<AnimatorStateTransition>& anyStateTransitions() const { return m_AnyStateTransitions; }

    // Authoring in code (tests, tools); a controller is read-only once an animator runs it.
    AnimatorControllerParameter& AddParameter(std::string name, AnimatorControllerParameterType type);
    AnimatorState& AddState(std::string name, AssetRef<AnimationClip> clip = {});
    // Transition from state `from` (added without a clip when missing), or from any state when
    // `from` is empty.
    AnimatorStateTransition& AddTransition(std::string_view from, std::string destination);
    void SetDefaultState(std::string name) { m_DefaultState = std::move(name); }

    // The checked form animators run, built on first use. Names that do not resolve were
    // reported then (one warning each, naming this controller) and are left out.
    struct Compiled {
        struct Condition {
            int parameter;  // index into parameters()
            AnimatorConditionMode mode;
            float threshold;
        };
        struct Transition {
            int destination;
            bool hasExitTime;
            float exitTime;
            bool canTransitionToSelf;
            std::vector<Condition> conditions;  // parameter -1 (unknown): never true
        };
        struct State {
            int nameHash;
            int clipIndex;  // into animationClips(), -1 for none
            std::vector<Transition> transitions;
        };
        std::vector<int> parameterHashes;
        std::vector<State> states;
        std::vector<Transition> anyState;
        std::vector<AssetRef<AnimationClip>> clips;
        int defaultState = -1;  // -1 only without states
    };
    const Compiled& compiled() const;
    // Index of the state named `name`, or -1.
    int FindState(std::string_view name) const;

private:
    Compiled::Transition CompileTransition(const AnimatorStateTransition& t, std::string_view from) const;

    std::vector<AnimatorControllerParameter> m_Parameters;
    std::vector<AnimatorState> m_States;
    std::string m_DefaultState;  // empty: the first state
    std::vector<AnimatorStateTransition> m_AnyStateTransitions;

    mutable Compiled m_Compiled;
    mutable bool m_IsCompiled = false;
};

}  // namespace engine
