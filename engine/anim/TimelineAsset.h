#pragma once
// A timeline: output tracks of clips laid out in time. The director that plays it binds each
// track to an object of the scene.
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/content/Asset.h"
#include "engine/content/AssetRef.h"
#include "engine/content/EnumNames.h"

namespace engine {

enum class TrackType {
    Activation,  // the bound object is active exactly while a clip runs
    Animation,   // the bound object plays each clip's animation
    Camera,      // the bound camera brain shows each clip's virtual camera; overlaps blend
};

template <>
struct EnumNames<TrackType> {
    static constexpr std::pair<TrackType, const char*> entries[] = {{TrackType::Activation, "Activation"},
                                                                    {TrackType::Animation, "Animation"},
                                                                    {TrackType::Camera, "Camera"}};
};

struct TimelineClip {
    float m_Start = 0;               // seconds on the timeline
    float m_Duration = 1;            // seconds
    AssetRef<AnimationClip> m_Clip;  // animation tracks
    float m_ClipIn = 0;              // animation tracks: seconds into the clip at m_Start
    // Camera tracks: the virtual camera shown, by reference name of the director, else by path
    // from the director's root object, else by object name.
    std::string m_Camera;

    template <class V>
    void Fields(V& v) {
        v("m_Start", m_Start);
        v("m_Duration", m_Duration);
        v("m_Clip", m_Clip);
        v("m_ClipIn", m_ClipIn);
        v("m_Camera", m_Camera);
    }

    double end() const { return static_cast<double>(m_Start) + m_Duration; }
};

struct TrackAsset {
    std::string m_Name;
    TrackType m_Type = TrackType::Animation;
    bool m_Muted = false;
    std::vector<TimelineClip> m_Clips;

    template <class V>
    void Fields(V& v) {
        v("m_Name", m_Name);
        v("m_Type", m_Type);
        v("m_Muted", m_Muted);
        v("m_Clips", m_Clips);
    }

    // Name (what authored director bindings match) and kind.
    const std::string& name() const { return m_Name; }
    TrackType type() const { return m_Type; }
    // Adds a clip and returns it for filling in (authoring in code).
    TimelineClip& AddClip(float start, float duration);
};

class TimelineAsset : public Asset {
public:
    template <class V>
    void Fields(V& v) {
        v("m_Tracks", m_Tracks);
        v("m_Duration", m_Duration);
    }

    // Seconds: m_Duration when set above 0, else the end of the latest clip.
    double duration() const;
    // Tracks in authored order; every track is an output track.
    const std::vector<TrackAsset>& GetOutputTracks() const { return m_Tracks; }
    int outputTrackCount() const { return static_cast<int>(m_Tracks.size()); }
    // The track at `index`, or null when out of range.
    const TrackAsset* GetOutputTrack(int index) const;

    // Authoring in code (tests, tools); read-only once a director plays it. The returned
    // track stays valid until the next AddTrack.
    TrackAsset& AddTrack(std::string name, TrackType type);
    void SetDuration(float seconds) { m_Duration = seconds; }

private:
    std::vector<TrackAsset> m_Tracks;
    float m_Duration = 0;
};

}  // namespace engine
