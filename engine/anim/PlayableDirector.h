#pragma once
// Plays a timeline asset on the scene: owns the time, evaluates every track against the
// object bound to it each frame in the animation phase.
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/BoundClip.h"
#include "engine/anim/TimelineAsset.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {

class CameraBrain;
class VirtualCamera;
class World;

// What happens when the time reaches the end of the timeline.
enum class DirectorWrapMode {
    Hold,  // keep showing the last moment, still playing
    Loop,  // start again from 0
    None,  // stop (the time goes back to the initial time)
};

template <>
struct EnumNames<DirectorWrapMode> {
    static constexpr std::pair<DirectorWrapMode, const char*> entries[] = {
        {DirectorWrapMode::Hold, "Hold"}, {DirectorWrapMode::Loop, "Loop"}, {DirectorWrapMode::None, "None"}};
};

enum class PlayState { Stopped, Playing, Paused };

// An authored binding of the track named m_Track to an object.
struct DirectorBinding {
    std::string m_Track;
    Ref<GameObject> m_Object;

    template <class V>
    void Fields(V& v) {
        v("m_Track", m_Track);
        v("m_Object", m_Object);
    }
};

// A scene object a timeline clip names (camera clips name their virtual camera).
struct ExposedReference {
    std::string m_Name;
    Ref<GameObject> m_Object;

    template <class V>
    void Fields(V& v) {
        v("m_Name", m_Name);
        v("m_Object", m_Object);
    }
};

class PlayableDirector : public Component {
public:
    ~PlayableDirector() override;

    template <class V>
    void Fields(V& v) {
        v("m_PlayableAsset", m_PlayableAsset);
        v("m_PlayOnAwake", m_PlayOnAwake);
        v("m_WrapMode", m_WrapMode);
        v("m_InitialTime", m_InitialTime);
        v("m_Bindings", m_Bindings);
        v("m_References", m_References);
    }

    // Starts at the initial time, binds the authored bindings and plays when asked to on awake;
    // the director steps in the animation phase while enabled.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    const AssetRef<TimelineAsset>& playableAsset() const { return m_PlayableAsset; }
    // Plays `asset` from now on. Bindings made for tracks of another asset are dropped; the
    // authored bindings are matched to the new asset's tracks by name. Time and state stay.
    void SetPlayableAsset(AssetRef<TimelineAsset> asset);

    // Binds `track` (of the current asset) to `target`: a game object or any component of one
    // (camera tracks use its CameraBrain). Null unbinds.
    void SetGenericBinding(const TrackAsset* track, Object* target);
    // The object bound to `track`, or null.
    GameObject* GetGenericBinding(const TrackAsset* track) const;
    // Sets the object that reference name `name` stands for (null removes it).
    void SetReferenceValue(const std::string& name, GameObject* target);

    // Seconds into the timeline.
    double time() const { return m_Time; }
    void SetTime(double seconds);
    double duration() const { return m_PlayableAsset ? m_PlayableAsset->duration() : 0.0; }
    PlayState state() const { return m_State; }
    DirectorWrapMode extrapolationMode() const { return m_WrapMode; }
    void SetExtrapolationMode(DirectorWrapMode mode) { m_WrapMode = mode; }

    // Starts (or continues) playing from the current time; the time advances from the next
    // animation phase on.
    void Play();
    // Holds the current moment; Resume continues.
    void Pause();
    void Resume();
    // Stops driving the bound objects and puts the time back to the initial time.
    void Stop();
    // Applies every track at the current time now, whatever the state.
    void Evaluate();

    // One animation-phase step of `dt` seconds (the frame hook calls it).
    void Tick(float dt);

private:
    struct LiveBinding {
        const TrackAsset* track;
        Ref<GameObject> object;
    };
    struct CachedClip {
        const AnimationClip* clip;
        Ref<GameObject> root;
        BoundClip bound;
    };
    struct CachedCamera {
        const TimelineClip* clip;
        Ref<VirtualCamera> camera;
    };

    void EvaluateAt(double t);
    void EvaluateActivation(const TrackAsset& track, GameObject& target, double t, double end);
    void EvaluateAnimation(const TrackAsset& track, GameObject& target, double t, double end);
    void EvaluateCamera(const TrackAsset& track, GameObject& target, double t, double end);
    VirtualCamera* ResolveCamera(const TimelineClip& clip);
    const BoundClip* BindClip(const AnimationClip& clip, GameObject& root);
    void ApplyAuthoredBindings();
    // True the first time it is asked about `item` (a track, clip or binding).
    bool FirstWarning(const void* item);

    AssetRef<TimelineAsset> m_PlayableAsset;
    bool m_PlayOnAwake = true;
    DirectorWrapMode m_WrapMode = DirectorWrapMode::Hold;
    float m_InitialTime = 0;
    std::vector<DirectorBinding> m_Bindings;
    std::vector<ExposedReference> m_References;

    double m_Time = 0;
    PlayState m_State = PlayState::Stopped;
    std::vector<LiveBinding> m_Live;
    std::vector<CachedClip> m_Clips;
    std::vector<CachedCamera> m_Cameras;
    std::vector<const void*> m_Warned;

    World* m_HookWorld = nullptr;
    int m_HookId = 0;
};

}  // namespace engine
