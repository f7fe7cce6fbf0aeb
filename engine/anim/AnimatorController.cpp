/*
 * Turns an authored state machine into index tables that an animator can run without looking up
 * names. The Add methods fill the authored lists, and compiled() resolves them on first use and
 * keeps the result. Compiled states and parameter hashes keep the authored order, so one index
 * serves both forms. Mistakes in the data are logged while compiling and become -1 entries, which
 * the animator skips or treats as failing.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>

#include "engine/runtime/Log.h"

namespace engine {

namespace {
const std::vector<AssetRef<AnimationClip>> kNoClips;
const AssetRef<AnimationClip> kNoClip;
}  // namespace

// The xor comes before the multiplication, as in FNV-1a, so the order of the characters matters.
// Ids are compared with stored hashes, so both sides must use this same function.
int StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (const char c : name) {
        // The cast keeps bytes above 127 from being sign extended where char is signed, so the
        // hash is the same on every platform.
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);  // modular conversion: well defined since C++20
}

const std::vector<AssetRef<AnimationClip>>& RuntimeAnimatorController::animationClips() const {
    const AnimatorController* sm = stateMachine();
    return sm ? sm->compiled().clips : kNoClips;
}

// An index outside the list, such as the -1 of a state without a clip, gives the null reference.
const AssetRef<AnimationClip>& AnimatorController::ResolveClip(int index) const {
    const auto& clips = compiled().clips;
    return index >= 0 && index < static_cast<int>(clips.size()) ? clips[static_cast<size_t>(index)] : kNoClip;
}

AnimatorControllerParameter& AnimatorController::AddParameter(std::string name,
                                                              AnimatorControllerParameterType type) {
    AnimatorControllerParameter& p = m_Parameters.emplace_back();
    p.m_Name = std::move(name);
    p.m_Type = type;
    return p;
}

// The reference points into m_States, so finish with it before adding another state.
AnimatorState& AnimatorController::AddState(std::string name, AssetRef<AnimationClip> clip) {
    AnimatorState& s = m_States.emplace_back();
    s.m_Name = std::move(name);
    s.m_Clip = std::move(clip);
    return s;
}

// An empty source name means any state. An unknown one creates that state, so transitions may be
// added before their source; calling AddState for it afterwards would append a second state of
// that name, and FindState returns the first.
AnimatorStateTransition& AnimatorController::AddTransition(std::string_view from, std::string destination) {
    std::vector<AnimatorStateTransition>* list = &m_AnyStateTransitions;
    if (!from.empty()) {
        auto it = std::find_if(m_States.begin(), m_States.end(),
                               [&](const AnimatorState& s) { return s.m_Name == from; });
        if (it == m_States.end())
            it = m_States.insert(m_States.end(), AnimatorState{std::string(from)});  // clipless
        list = &it->m_Transitions;
    }
    AnimatorStateTransition& t = list->emplace_back();
    t.m_Destination = std::move(destination);
    return t;
}

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < m_States.size(); ++i) {
        if (m_States[i].m_Name == name) return static_cast<int>(i);
    }
    return -1;
}

AnimatorController::Compiled::Transition AnimatorController::CompileTransition(
    const AnimatorStateTransition& t, std::string_view from) const {
    Compiled::Transition out{
        FindState(t.m_Destination), t.m_HasExitTime, t.m_ExitTime, t.m_CanTransitionToSelf, {}};
    if (out.destination < 0) {
        Log::Warning("AnimatorController '" + name() + "': transition from '" + std::string(from) +
                     "' leads to missing state '" + t.m_Destination + "'; it is never taken");
    }
    for (const AnimatorCondition& c : t.m_Conditions) {
        // A missing parameter keeps its condition with index -1. Dropping the condition would
        // loosen the transition, while -1 makes it fail.
        int index = -1;
        for (size_t i = 0; i < m_Parameters.size(); ++i) {
            if (m_Parameters[i].m_Name == c.m_Parameter) {
                index = static_cast<int>(i);
                break;
            }
        }
        if (index < 0) {
            Log::Warning("AnimatorController '" + name() + "': transition from '" + std::string(from) +
                         "' to '" + t.m_Destination + "' tests missing parameter '" + c.m_Parameter +
                         "'; it is never taken");
        }
        out.conditions.push_back({index, c.m_Mode, c.m_Threshold});
    }
    if (out.conditions.empty() && !out.hasExitTime && out.destination >= 0) {
        Log::Warning("AnimatorController '" + name() + "': transition from '" + std::string(from) + "' to '" +
                     t.m_Destination + "' has neither conditions nor an exit time; it is never taken");
        // With nothing to wait for it would fire on every step; -1 makes Evaluate skip it.
        out.destination = -1;
    }
    return out;
}

// Later calls return the stored tables while m_IsCompiled stays set, so authoring should be
// finished before the first one.
const AnimatorController::Compiled& AnimatorController::compiled() const {
    if (m_IsCompiled) return m_Compiled;
    m_IsCompiled = true;
    Compiled& c = m_Compiled;
    c.parameterHashes.clear();
    for (const AnimatorControllerParameter& p : m_Parameters) c.parameterHashes.push_back(p.nameHash());

    c.states.clear();
    c.clips.clear();
    for (const AnimatorState& s : m_States) {
        Compiled::State cs{StringToHash(s.m_Name), -1, {}};
        if (const AnimationClip* clip = s.m_Clip.Get()) {
            auto it = std::find_if(c.clips.begin(), c.clips.end(),
                                   [clip](const AssetRef<AnimationClip>& r) { return r.Get() == clip; });
            // If the clip is new, this is the position it gets from the push_back below. States
            // using clips A, B, A get indices 0, 1, 0 and the list holds A and B.
            cs.clipIndex = static_cast<int>(it - c.clips.begin());
            if (it == c.clips.end()) c.clips.push_back(s.m_Clip);
        }
        for (const AnimatorStateTransition& t : s.m_Transitions)
            cs.transitions.push_back(CompileTransition(t, s.m_Name));
        c.states.push_back(std::move(cs));
    }
    c.anyState.clear();
    for (const AnimatorStateTransition& t : m_AnyStateTransitions) {
        // Works on a copy so that the authored transition keeps its setting. With the exit time
        // off, one without conditions is rejected by CompileTransition.
        AnimatorStateTransition copy = t;
        copy.m_HasExitTime = false;  // an exit time has no source state to measure it in
        c.anyState.push_back(CompileTransition(copy, "any state"));
    }

    // The first state is the fallback, and -1 means there are no states, so an animator stays
    // idle.
    c.defaultState = m_States.empty() ? -1 : 0;
    if (!m_DefaultState.empty()) {
        const int found = FindState(m_DefaultState);
        if (found >= 0) {
            c.defaultState = found;
        } else if (!m_States.empty()) {
            Log::Warning("AnimatorController '" + name() + "': default state '" + m_DefaultState +
                         "' is unknown; starting in '" + m_States.front().m_Name + "'");
        }
    }
    return c;
}

}  // namespace engine
