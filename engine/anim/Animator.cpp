/*
 * Runs a state machine for one object: it stores parameter values, moves between states and poses
 * the object from the current state's clip. Binding is lazy: parameter access, state queries and
 * Evaluate go through Bind(), which starts over only when the state machine under the controller
 * has changed. Setters write m_Values, and Evaluate reads them each frame through a world hook
 * held while the animator is enabled. m_Values runs parallel to the bound parameters, and m_State
 * indexes both the authored and the compiled states, so all of these must change together.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
// Empty results with static lifetime, for the getters that return a reference.
const std::vector<AnimatorControllerParameter> kNoParameters;
const std::string kNoName;
const AssetRef<AnimationClip> kNoClip;
// Enough for every clip a character meets in a level; older bindings are rebuilt on demand.
constexpr size_t kMaxCachedClips = 64;

// The text is also part of the key in m_Warned, so one missing name asked for as two types is
// reported twice.
std::string_view ParameterKind(AnimatorControllerParameterType type) {
    switch (type) {
        case AnimatorControllerParameterType::Float:
            return "Float parameter";
        case AnimatorControllerParameterType::Int:
            return "Int parameter";
        case AnimatorControllerParameterType::Bool:
            return "Bool parameter";
        case AnimatorControllerParameterType::Trigger:
            return "Trigger parameter";
    }
    return "parameter";
}

}  // namespace

// The hook's lambda holds this, so it must be gone before the object is. m_HookWorld is set only
// while a hook is registered.
Animator::~Animator() {
    if (m_HookWorld) m_HookWorld->RemoveFrameHook(m_HookId);
}

void Animator::Awake() { Bind(); }

void Animator::OnEnable() {
    // A second hook would advance the state twice per frame, so a repeated call does nothing.
    if (m_HookWorld || !World::Current()) return;
    // Remembered because the id belongs to this world, and World::Current() may differ by the time
    // the hook is removed.
    m_HookWorld = World::Current();
    m_HookId = m_HookWorld->AddFrameHook(FramePhase::Animation, [this](float dt) { Evaluate(dt); });
}

// Clearing m_HookWorld lets OnEnable register again and keeps the destructor from removing the
// hook twice. State, time and parameters stay, so enabling again resumes where it stopped.
void Animator::OnDisable() {
    if (!m_HookWorld) return;
    m_HookWorld->RemoveFrameHook(m_HookId);
    m_HookWorld = nullptr;
}

// ---------------------------------------------------------------- controller

void Animator::SetRuntimeAnimatorController(AssetRef<RuntimeAnimatorController> controller) {
    m_Controller = std::move(controller);
    Bind();
}

bool Animator::hasController() const {
    Bind();
    return m_Bound != nullptr;
}

// Const because the getters call it; what it changes is mutable. It compares state machines and
// not controllers, so putting an override layer over the same machine does not restart it.
void Animator::Bind() const {
    const AnimatorController* sm = m_Controller ? m_Controller->stateMachine() : nullptr;
    if (sm == m_Bound) return;
    m_Bound = sm;
    ResetToDefaults();
}

// Pushes one value per parameter in authored order, so an index from FindParameter fits m_Values.
// Without a state machine it leaves no values and state -1, which the other methods test for.
void Animator::ResetToDefaults() const {
    m_Values.clear();
    m_State = -1;
    m_StateTime = 0;
    if (!m_Bound) return;
    for (const AnimatorControllerParameter& p : m_Bound->parameters()) {
        ParameterValue v;
        v.f = p.m_DefaultFloat;
        v.i = p.m_DefaultInt;
        // A trigger starts unset whatever its authored default, so no transition fires on it
        // before SetTrigger.
        v.b = p.m_Type == AnimatorControllerParameterType::Trigger ? false : p.m_DefaultBool;
        m_Values.push_back(v);
    }
    m_State = m_Bound->compiled().defaultState;
}

// Bind() does nothing while the machine is unchanged, hence the explicit reset.
void Animator::Rebind() {
    Bind();
    ResetToDefaults();
}

// ---------------------------------------------------------------- parameters

const std::vector<AnimatorControllerParameter>& Animator::parameters() const {
    Bind();
    return m_Bound ? m_Bound->parameters() : kNoParameters;
}

void Animator::WarnMissing(std::string_view kind, std::string_view name, int id) const {
    // Checked without building text, so a missing name asked for every frame costs nothing.
    for (const Warned& w : m_Warned) {
        if (w.kind == kind && w.name == name && w.id == id) return;
    }
    // Entries are not cleared when the controller changes, so a name reported once stays silent
    // under the next one too.
    m_Warned.push_back({std::string(kind), std::string(name), id});
    const std::string controller = m_Controller ? "'" + m_Controller->name() + "'" : "no controller";
    const std::string what = name.empty() ? std::string(kind) + " with id " + std::to_string(id)
                                          : std::string(kind) + " '" + std::string(name) + "'";
    Log::Warning("Animator on '" + GetName() + "' (" + controller + "): no " + what +
                 "; the call does nothing");
}

// Name and type must both match: asking for a Float that is authored as an Int warns and gives -1.
// Bind() comes first so that the index belongs to the current m_Values.
int Animator::FindParameter(std::string_view name, AnimatorControllerParameterType type) const {
    Bind();
    if (m_Bound) {
        const auto& params = m_Bound->parameters();
        for (size_t i = 0; i < params.size(); ++i) {
            if (params[i].m_Type == type && params[i].m_Name == name) return static_cast<int>(i);
        }
    }
    WarnMissing(ParameterKind(type), name, 0);
    return -1;
}

int Animator::FindParameter(int id, AnimatorControllerParameterType type) const {
    Bind();
    if (m_Bound) {
        const auto& params = m_Bound->parameters();
        // Parallel to the parameters, so hashes[i] belongs to params[i].
        const auto& hashes = m_Bound->compiled().parameterHashes;
        for (size_t i = 0; i < params.size(); ++i) {
            if (params[i].m_Type == type && hashes[i] == id) return static_cast<int>(i);
        }
    }
    WarnMissing(ParameterKind(type), {}, id);
    return -1;
}

// The flag stays set until a transition testing it is taken, ResetTrigger clears it or the values
// are reset. Setting it twice before that still counts once.
void Animator::SetTrigger(std::string_view name) {
    const int i = FindParameter(name, AnimatorControllerParameterType::Trigger);
    if (i >= 0) m_Values[static_cast<size_t>(i)].b = true;
}
void Animator::SetTrigger(int id) {
    const int i = FindParameter(id, AnimatorControllerParameterType::Trigger);
    if (i >= 0) m_Values[static_cast<size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    const int i = FindParameter(name, AnimatorControllerParameterType::Trigger);
    if (i >= 0) m_Values[static_cast<size_t>(i)].b = false;
}
void Animator::ResetTrigger(int id) {
    const int i = FindParameter(id, AnimatorControllerParameterType::Trigger);
    if (i >= 0) m_Values[static_cast<size_t>(i)].b = false;
}

// Searches by itself because two types are accepted here, while FindParameter matches exactly one.
// The first match in authored order wins.
bool Animator::GetBool(std::string_view name) const {
    Bind();
    if (m_Bound) {
        const auto& params = m_Bound->parameters();
        for (size_t i = 0; i < params.size(); ++i) {
            if (params[i].m_Name == name && (params[i].m_Type == AnimatorControllerParameterType::Bool ||
                                             params[i].m_Type == AnimatorControllerParameterType::Trigger)) {
                return m_Values[i].b;
            }
        }
    }
    WarnMissing(ParameterKind(AnimatorControllerParameterType::Bool), name, 0);
    return false;
}
bool Animator::GetBool(int id) const {
    Bind();
    if (m_Bound) {
        const auto& params = m_Bound->parameters();
        const auto& hashes = m_Bound->compiled().parameterHashes;
        for (size_t i = 0; i < params.size(); ++i) {
            if (hashes[i] == id && (params[i].m_Type == AnimatorControllerParameterType::Bool ||
                                    params[i].m_Type == AnimatorControllerParameterType::Trigger)) {
                return m_Values[i].b;
            }
        }
    }
    WarnMissing(ParameterKind(AnimatorControllerParameterType::Bool), {}, id);
    return false;
}
void Animator::SetBool(std::string_view name, bool value) {
    const int i = FindParameter(name, AnimatorControllerParameterType::Bool);
    if (i >= 0) m_Values[static_cast<size_t>(i)].b = value;
}
void Animator::SetBool(int id, bool value) {
    const int i = FindParameter(id, AnimatorControllerParameterType::Bool);
    if (i >= 0) m_Values[static_cast<size_t>(i)].b = value;
}
int Animator::GetInteger(std::string_view name) const {
    const int i = FindParameter(name, AnimatorControllerParameterType::Int);
    return i >= 0 ? m_Values[static_cast<size_t>(i)].i : 0;
}
int Animator::GetInteger(int id) const {
    const int i = FindParameter(id, AnimatorControllerParameterType::Int);
    return i >= 0 ? m_Values[static_cast<size_t>(i)].i : 0;
}
void Animator::SetInteger(std::string_view name, int value) {
    const int i = FindParameter(name, AnimatorControllerParameterType::Int);
    if (i >= 0) m_Values[static_cast<size_t>(i)].i = value;
}
void Animator::SetInteger(int id, int value) {
    const int i = FindParameter(id, AnimatorControllerParameterType::Int);
    if (i >= 0) m_Values[static_cast<size_t>(i)].i = value;
}
float Animator::GetFloat(std::string_view name) const {
    const int i = FindParameter(name, AnimatorControllerParameterType::Float);
    return i >= 0 ? m_Values[static_cast<size_t>(i)].f : 0.f;
}
float Animator::GetFloat(int id) const {
    const int i = FindParameter(id, AnimatorControllerParameterType::Float);
    return i >= 0 ? m_Values[static_cast<size_t>(i)].f : 0.f;
}
void Animator::SetFloat(std::string_view name, float value) {
    const int i = FindParameter(name, AnimatorControllerParameterType::Float);
    if (i >= 0) m_Values[static_cast<size_t>(i)].f = value;
}
void Animator::SetFloat(int id, float value) {
    const int i = FindParameter(id, AnimatorControllerParameterType::Float);
    if (i >= 0) m_Values[static_cast<size_t>(i)].f = value;
}

// ---------------------------------------------------------------- states

const AssetRef<AnimationClip>& Animator::CurrentClip() const {
    // Does not bind, so callers run Bind() first.
    if (!m_Bound || m_State < 0) return kNoClip;
    const int clipIndex = m_Bound->compiled().states[static_cast<size_t>(m_State)].clipIndex;
    // Asks m_Controller and not m_Bound, so that an override layer can supply its own clip for the
    // index. A negative index marks a state without a clip.
    return clipIndex < 0 ? kNoClip : m_Controller->ResolveClip(clipIndex);
}

float Animator::StateLength(const AnimationClip* clip) const {
    // A state without a clip (or with an empty one) takes a second per pass, so exit
    // times still mean something.
    const float len = clip ? clip->length() : 0.f;
    // Callers divide by this, so it must stay above zero.
    return len > 0 ? len : 1.f;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const {
    Bind();
    AnimatorStateInfo info;
    if (!m_Bound || m_State < 0) return info;
    const AnimationClip* clip = CurrentClip().Get();
    info.shortNameHash = m_Bound->compiled().states[static_cast<size_t>(m_State)].nameHash;
    info.length = StateLength(clip);
    // Not wrapped, even for a clip that does not loop: 3 seconds in a clip of 2 gives 1.5.
    info.normalizedTime = static_cast<float>(m_StateTime / info.length);
    info.loop = clip && clip->isLooping();
    return info;
}

const std::string& Animator::currentStateName() const {
    Bind();
    if (!m_Bound || m_State < 0) return kNoName;
    return m_Bound->states()[static_cast<size_t>(m_State)].m_Name;
}

// Jumps without looking at transitions or exit times. Parameter values and pending triggers stay
// as they are.
void Animator::Play(std::string_view stateName, float normalizedTime) {
    Bind();
    const int state = m_Bound ? m_Bound->FindState(stateName) : -1;
    if (state < 0) {
        WarnMissing("state", stateName, 0);
        return;
    }
    // Set before CurrentClip() is asked below, since the start time is measured in the new state's
    // clip: 0.25 passes of a 2 second clip start at 0.5 seconds.
    m_State = state;
    m_StateTime = 0;
    // NaN, infinite and negative values start the state at 0.
    const float n = std::isfinite(normalizedTime) && normalizedTime > 0 ? normalizedTime : 0.f;
    m_StateTime = static_cast<double>(n) * StateLength(CurrentClip().Get());
}

void Animator::EnterState(int state, float time) {
    m_State = state;
    m_StateTime = time;
}

// All conditions must hold. An empty list holds too, which is how a transition with only an exit
// time passes.
bool Animator::ConditionsHold(const AnimatorController::Compiled::Transition& t) const {
    for (const auto& c : t.conditions) {
        // The parameter was not found when the controller was compiled, so the transition can
        // never be taken.
        if (c.parameter < 0) return false;
        const auto type = m_Bound->parameters()[static_cast<size_t>(c.parameter)].m_Type;
        const ParameterValue& v = m_Values[static_cast<size_t>(c.parameter)];
        const bool isNumber =
            type == AnimatorControllerParameterType::Int || type == AnimatorControllerParameterType::Float;
        // For a Bool or Trigger this number means nothing; the modes that read it also require a
        // numeric type.
        const float value = type == AnimatorControllerParameterType::Int ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = !isNumber && v.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !isNumber && !v.b;
                break;
            case AnimatorConditionMode::Greater:
                ok = isNumber && value > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = isNumber && value < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // Equality is for Int only: with a Float, neither Equals nor NotEqual ever holds.
                ok = type == AnimatorControllerParameterType::Int && value == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = type == AnimatorControllerParameterType::Int && value != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::ExitTimeReached(const AnimatorController::Compiled::Transition& t, float prevNorm,
                               float norm) const {
    if (!t.hasExitTime) return true;
    // For example, with exit time 0.75 a step from 1.7 to 1.8 passes: ceil(1.05) is 2 and
    // ceil(0.95) is 1. A step from 1.8 to 1.9 gives 2 both times and does not.
    const float e = t.exitTime;
    // From one pass up there is a single exit point, and it stays reached, so the conditions may
    // come true at any later time.
    if (e >= 1) return norm >= e;
    // Below one pass the exit point recurs each pass: reached when some e + k lies in
    // [prevNorm, norm).
    return std::ceil(norm - e) > std::ceil(prevNorm - e);
}

// Call it only after ConditionsHold accepted the transition, which guarantees that every parameter
// index is valid. Triggers the transition does not test stay pending.
void Animator::ConsumeTriggers(const AnimatorController::Compiled::Transition& t) {
    for (const auto& c : t.conditions) {
        if (m_Bound->parameters()[static_cast<size_t>(c.parameter)].m_Type ==
            AnimatorControllerParameterType::Trigger) {
            m_Values[static_cast<size_t>(c.parameter)].b = false;
        }
    }
}

// The order matters: time advances first, so that exit times see this step, then at most one
// transition is taken, then the resulting state is sampled.
void Animator::Evaluate(float dt) {
    Bind();
    if (!m_Bound || m_State < 0) return;
    const auto& compiled = m_Bound->compiled();

    // Measured before any transition, so both normalized times refer to the same state. At 0.9
    // seconds in a 2 second clip, a step of 0.2 goes from 0.45 to 0.55 and crosses an exit time of
    // 0.5.
    const float len = StateLength(CurrentClip().Get());
    const float prevNorm = static_cast<float>(m_StateTime / len);
    // The two factors multiply: an animator speed of 2 and a state speed of 0.5 play at normal
    // rate.
    const float rate = m_Speed * m_Bound->states()[static_cast<size_t>(m_State)].m_Speed;
    const double step = static_cast<double>(dt) * rate;
    if (step > 0) m_StateTime += step;  // negative or NaN rates hold the state
    const float norm = static_cast<float>(m_StateTime / len);

    const AnimatorController::Compiled::Transition* taken = nullptr;
    // These come before the state's own transitions, and in both lists the first match in authored
    // order wins.
    for (const auto& t : compiled.anyState) {
        // Without the self check, a condition that stays true would restart its own destination
        // every frame.
        if (t.destination < 0 || (t.destination == m_State && !t.canTransitionToSelf)) continue;
        if (ConditionsHold(t)) {
            taken = &t;
            break;
        }
    }
    if (!taken) {
        for (const auto& t : compiled.states[static_cast<size_t>(m_State)].transitions) {
            // For an exit time below 1 the window is this step alone; if the conditions fail now,
            // the transition waits for the next pass.
            if (t.destination < 0 || !ExitTimeReached(t, prevNorm, norm)) continue;
            if (ConditionsHold(t)) {
                taken = &t;
                break;
            }
        }
    }
    if (taken) {
        // Triggers are used up only here, so one whose transition fails on another condition stays
        // pending.
        ConsumeTriggers(*taken);
        // The new state starts at exactly 0; the part of the step beyond the exit point is not
        // carried over.
        EnterState(taken->destination, 0);
    }

    // Asked again because m_State may have changed; the new state's first pose then shows in this
    // same frame. A state without a clip samples nothing.
    const AssetRef<AnimationClip>& clipRef = CurrentClip();
    if (const AnimationClip* clip = clipRef.Get()) {
        if (const BoundClip* bound = BindClip(clipRef)) bound->Sample(clip->WrapTime(m_StateTime));
    }
}

// Needs a non-null clip. Entries are compared by address, which works because each one holds a
// reference that keeps its clip alive.
const BoundClip* Animator::BindClip(const AssetRef<AnimationClip>& clip) {
    const AnimationClip* raw = clip.Get();
    for (const CachedClip& c : m_Clips) {
        if (c.clip.Get() == raw) return &c.bound;
    }
    // Drops the entry added first, even if it was used recently.
    if (m_Clips.size() >= kMaxCachedClips) m_Clips.erase(m_Clips.begin());
    m_Clips.push_back({clip, BoundClip(*raw, transform())});
    // Points into m_Clips, so use it before the next BindClip call, which may move the entries.
    return &m_Clips.back().bound;
}

}  // namespace engine
