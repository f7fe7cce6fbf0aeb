/*
 * Builds timelines in code by appending tracks and clips, and answers how long a timeline lasts
 * and which track sits at an index.
 */
#include "engine/anim/TimelineAsset.h"

#include <algorithm>

namespace engine {

// The returned reference points into m_Clips, so a later AddClip on this track may leave it
// dangling.
TimelineClip& TrackAsset::AddClip(float start, float duration) {
    TimelineClip& c = m_Clips.emplace_back();
    c.m_Start = start;
    c.m_Duration = duration;
    return c;
}

double TimelineAsset::duration() const {
    if (m_Duration > 0) return m_Duration;
    double end = 0;
    for (const TrackAsset& t : m_Tracks) {
        for (const TimelineClip& c : t.m_Clips) end = std::max(end, c.end());
    }
    return end;
}

const TrackAsset* TimelineAsset::GetOutputTrack(int index) const {
    return index >= 0 && index < outputTrackCount() ? &m_Tracks[static_cast<size_t>(index)] : nullptr;
}

TrackAsset& TimelineAsset::AddTrack(std::string name, TrackType type) {
    TrackAsset& t = m_Tracks.emplace_back();
    t.m_Name = std::move(name);
    t.m_Type = type;
    return t;
}

}  // namespace engine
