/*
 * Plays a timeline against scene objects. While enabled, a frame hook calls Tick in the animation
 * phase; Tick advances and wraps the time, and EvaluateAt then visits each unmuted track that has
 * a bound object and switches, poses or films it. Camera tracks do not move a camera themselves
 * but hand a shot to the bound object's CameraBrain. Live bindings, bound clips, resolved cameras
 * and given warnings are cached by the addresses of timeline items, so they are dropped when the
 * asset changes.
 */
#include "engine/anim/PlayableDirector.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/CameraBrain.h"
#include "engine/anim/VirtualCamera.h"
#include "engine/runtime/Log.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

// A clip runs over [start, end); clips that end with the timeline also run at its last
// moment, so holding the end keeps showing them.
bool Runs(const TimelineClip& c, double t, double timelineEnd) {
    if (t < c.m_Start) return false;
    const double end = c.end();
    // A clip over [2, 5) does not run at t = 5 in a timeline of length 8, but does in one of
    // length 5.
    return t < end || (end >= timelineEnd && t <= end);
}

}  // namespace

PlayableDirector::~PlayableDirector() {
    // The hook's callback captures this object, so it must not outlast it.
    if (m_HookWorld) m_HookWorld->RemoveFrameHook(m_HookId);
}

void PlayableDirector::Awake() {
    m_Time = m_InitialTime;
    // Bindings go in before Play so that the first tick already finds its targets.
    ApplyAuthoredBindings();
    if (m_PlayOnAwake && m_PlayableAsset) Play();
}

void PlayableDirector::OnEnable() {
    // A non-null m_HookWorld means the hook is registered, so enabling twice does not add a second
    // one.
    if (m_HookWorld || !World::Current()) return;
    m_HookWorld = World::Current();
    m_HookId = m_HookWorld->AddFrameHook(FramePhase::Animation, [this](float dt) { Tick(dt); });
}

void PlayableDirector::OnDisable() {
    if (!m_HookWorld) return;
    m_HookWorld->RemoveFrameHook(m_HookId);
    m_HookWorld = nullptr;
}

// ---------------------------------------------------------------- asset and bindings

void PlayableDirector::SetPlayableAsset(AssetRef<TimelineAsset> asset) {
    const bool same = asset.Get() == m_PlayableAsset.Get();
    m_PlayableAsset = std::move(asset);
    // Setting the same asset again keeps bindings made in code. A different asset discards them
    // and restores only the authored ones; time and play state carry over either way.
    if (same) return;
    m_Live.clear();
    m_Clips.clear();
    m_Cameras.clear();
    m_Warned.clear();
    ApplyAuthoredBindings();
}

void PlayableDirector::ApplyAuthoredBindings() {
    const TimelineAsset* timeline = m_PlayableAsset.Get();
    if (!timeline) return;
    for (const DirectorBinding& b : m_Bindings) {
        const auto& tracks = timeline->GetOutputTracks();
        auto it = std::find_if(tracks.begin(), tracks.end(),
                               [&](const TrackAsset& t) { return t.m_Name == b.m_Track; });
        if (it == tracks.end()) {
            if (FirstWarning(&b))
                Log::Warning("PlayableDirector on '" + GetName() + "': timeline '" + timeline->name() +
                             "' has no track '" + b.m_Track + "' to bind");
            continue;
        }
        // The track's address becomes the key of the live binding. When two entries name one track
        // the later replaces the earlier, and an entry with no object removes the binding.
        SetGenericBinding(&*it, b.m_Object.Get());
    }
}

void PlayableDirector::SetGenericBinding(const TrackAsset* track, Object* target) {
    if (!track) return;
    // A component stands for the object it sits on. A null target, or one that is neither object
    // nor component, ends as null and unbinds the track.
    GameObject* go = dynamic_cast<GameObject*>(target);
    if (!go) {
        if (auto* c = dynamic_cast<Component*>(target)) go = &c->gameObject();
    }
    auto it = std::find_if(m_Live.begin(), m_Live.end(),
                           [track](const LiveBinding& b) { return b.track == track; });
    if (!go) {
        if (it != m_Live.end()) m_Live.erase(it);
    } else if (it != m_Live.end()) {
        it->object = go;
    } else {
        m_Live.push_back({track, go});
    }
}

GameObject* PlayableDirector::GetGenericBinding(const TrackAsset* track) const {
    for (const LiveBinding& b : m_Live) {
        if (b.track == track) return b.object.Get();
    }
    return nullptr;
}

void PlayableDirector::SetReferenceValue(const std::string& name, GameObject* target) {
    // Removing the old entry first keeps one entry per name; a null target therefore just clears
    // the reference.
    std::erase_if(m_References, [&](const ExposedReference& r) { return r.m_Name == name; });
    if (target) m_References.push_back({name, target});
    // Cameras already resolved may have come from the old reference, so they are looked up again.
    m_Cameras.clear();
}

// ---------------------------------------------------------------- playback

void PlayableDirector::SetTime(double seconds) {
    // Negative, infinite and NaN times become 0. There is no upper limit here; a playing director
    // wraps the time on its next tick.
    m_Time = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

void PlayableDirector::Play() {
    if (!m_PlayableAsset) {
        Log::Warning("PlayableDirector on '" + GetName() + "': Play with no timeline asset");
        return;
    }
    // The time is not reset, so Play after Pause goes on from the same point, while Stop is what
    // rewinds.
    m_State = PlayState::Playing;
}

void PlayableDirector::Pause() {
    if (m_State == PlayState::Playing) m_State = PlayState::Paused;
}

void PlayableDirector::Resume() {
    if (m_State == PlayState::Paused) m_State = PlayState::Playing;
}

void PlayableDirector::Stop() {
    m_State = PlayState::Stopped;
    m_Time = m_InitialTime;
}

void PlayableDirector::Evaluate() { EvaluateAt(m_Time); }

void PlayableDirector::Tick(float dt) {
    if (m_State == PlayState::Paused) {
        EvaluateAt(m_Time);  // a paused timeline keeps holding its objects
        return;
    }
    if (m_State != PlayState::Playing || !m_PlayableAsset) return;
    if (dt > 0) m_Time += dt;
    const double end = duration();
    if (m_Time >= end) {
        switch (m_WrapMode) {
            case DirectorWrapMode::Hold:
                // The state stays Playing, so the last moment is evaluated again every frame and
                // the objects are held there.
                m_Time = end;
                break;
            case DirectorWrapMode::Loop:
                // With a length of 10, a time of 10.5 becomes 0.5, which keeps the overshoot. An
                // empty timeline takes 0, as fmod by zero gives NaN.
                m_Time = end > 0 ? std::fmod(m_Time, end) : 0.0;
                break;
            case DirectorWrapMode::None:
                Stop();
                return;
        }
    }
    EvaluateAt(m_Time);
}

// ---------------------------------------------------------------- tracks

void PlayableDirector::EvaluateAt(double t) {
    const TimelineAsset* timeline = m_PlayableAsset.Get();
    if (!timeline) return;
    const double end = timeline->duration();
    for (const TrackAsset& track : timeline->GetOutputTracks()) {
        if (track.m_Muted) continue;
        GameObject* target = GetGenericBinding(&track);
        // Tracks without a binding, or whose bound object is gone, are passed over silently.
        if (!target) continue;
        switch (track.m_Type) {
            case TrackType::Activation:
                EvaluateActivation(track, *target, t, end);
                break;
            case TrackType::Animation:
                EvaluateAnimation(track, *target, t, end);
                break;
            case TrackType::Camera:
                EvaluateCamera(track, *target, t, end);
                break;
        }
    }
}

void PlayableDirector::EvaluateActivation(const TrackAsset& track, GameObject& target, double t, double end) {
    bool active = false;
    // A gap between clips, or a track without clips, leaves this false and switches the object
    // off.
    for (const TimelineClip& c : track.m_Clips) active = active || Runs(c, t, end);
    if (target.activeSelf() != active) target.SetActive(active);
}

void PlayableDirector::EvaluateAnimation(const TrackAsset& track, GameObject& target, double t, double end) {
    // The latest clip that runs wins; there is no blending between animation clips.
    const TimelineClip* top = nullptr;
    for (const TimelineClip& c : track.m_Clips) {
        // On equal starts the clip later in the list wins, because of the >= comparison.
        if (c.m_Clip && Runs(c, t, end) && (!top || c.m_Start >= top->m_Start)) top = &c;
    }
    // In a gap nothing is written, so the target keeps its last pose.
    if (!top) return;
    const AnimationClip& clip = *top->m_Clip;
    if (const BoundClip* bound = BindClip(clip, target)) {
        // Timeline time becomes clip time: a clip starting at 4 with m_ClipIn 0.5 is sampled at
        // 2.5 when t = 6, before wrapping.
        bound->Sample(clip.WrapTime(t - top->m_Start + top->m_ClipIn));
    }
}

void PlayableDirector::EvaluateCamera(const TrackAsset& track, GameObject& target, double t, double end) {
    // The two latest clips that run: the later one blends in over their overlap.
    const TimelineClip* later = nullptr;
    const TimelineClip* earlier = nullptr;
    for (const TimelineClip& c : track.m_Clips) {
        if (!Runs(c, t, end)) continue;
        // A new latest clip pushes the former one down to second place, so the pair comes out
        // right whatever the list order.
        if (!later || c.m_Start >= later->m_Start) {
            earlier = later;
            later = &c;
        } else if (!earlier || c.m_Start >= earlier->m_Start) {
            earlier = &c;
        }
    }
    if (!later) return;
    VirtualCamera* to = ResolveCamera(*later);
    VirtualCamera* from = earlier ? ResolveCamera(*earlier) : nullptr;
    if (!to && !from) return;

    CameraBrain* brain = target.GetComponent<CameraBrain>();
    if (!brain) {
        if (FirstWarning(&track))
            Log::Warning("PlayableDirector on '" + GetName() + "': camera track '" + track.m_Name +
                         "' is bound to '" + target.name() + "', which has no CameraBrain");
        return;
    }
    if (to && from) {
        const double overlap = earlier->end() - later->m_Start;
        // For clips over [0, 5) and [3, 8) the overlap is 2, so t = 4 gives w = 0.5 and the later
        // camera already counts as the source. With no overlap the later shot is shown in full.
        const float w = overlap > 0 ? static_cast<float>((t - later->m_Start) / overlap) : 1.f;
        brain->SetTimelineShot(CameraShot::Lerp(from->shot(), to->shot(), w), w >= 0.5f ? to : from);
    } else {
        // When only one of the two cameras resolves, its shot is shown unblended.
        VirtualCamera* only = to ? to : from;
        brain->SetTimelineShot(only->shot(), only);
    }
}

VirtualCamera* PlayableDirector::ResolveCamera(const TimelineClip& clip) {
    auto it = std::find_if(m_Cameras.begin(), m_Cameras.end(),
                           [&](const CachedCamera& c) { return c.clip == &clip; });
    if (it != m_Cameras.end()) {
        // A cached camera that is null or has been destroyed falls through to a new search, so one
        // that appears later is still found.
        if (VirtualCamera* cam = it->camera.Get()) return cam;
    }
    GameObject* go = nullptr;
    // An exposed reference comes first, then a path under this object's root, then a search by
    // name through GameObject::Find.
    for (const ExposedReference& r : m_References) {
        if (r.m_Name == clip.m_Camera) {
            go = r.m_Object.Get();
            break;
        }
    }
    if (!go && !clip.m_Camera.empty()) {
        if (Transform* t = transform().root()->Find(clip.m_Camera)) go = &t->gameObject();
    }
    if (!go) go = GameObject::Find(clip.m_Camera);
    VirtualCamera* cam = go ? go->GetComponent<VirtualCamera>() : nullptr;
    if (it != m_Cameras.end()) {
        it->camera = cam;
    } else {
        m_Cameras.push_back({&clip, cam});
    }
    // The search repeats on each evaluation while it fails, but the warning comes once per clip.
    if (!cam && FirstWarning(&clip)) {
        Log::Warning("PlayableDirector on '" + GetName() + "': timeline '" + m_PlayableAsset->name() +
                     "' shows camera '" + clip.m_Camera + "', which is no virtual camera here");
    }
    return cam;
}

const BoundClip* PlayableDirector::BindClip(const AnimationClip& clip, GameObject& root) {
    // One bound clip is kept per pair of clip and root, which saves the path lookups on each frame
    // and stops their warnings from repeating.
    for (const CachedClip& c : m_Clips) {
        if (c.clip == &clip && c.root == &root) return &c.bound;
    }
    m_Clips.push_back({&clip, &root, BoundClip(clip, root.transform())});
    return &m_Clips.back().bound;
}

bool PlayableDirector::FirstWarning(const void* item) {
    // Items are told apart by address alone, so bindings, tracks and clips share one list.
    if (std::find(m_Warned.begin(), m_Warned.end(), item) != m_Warned.end()) return false;
    m_Warned.push_back(item);
    return true;
}

}  // namespace engine
