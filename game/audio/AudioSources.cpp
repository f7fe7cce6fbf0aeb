/*
 * Plays music, one-shot effects and looping effects through pools of engine audio sources.
 * Initialize hands the clips to the tracks and sizes the slot tables, so it has to come before
 * play requests. A music request is checked by UsableTrack and LayerFits, starts the layers of its
 * track, schedules an end check unless the track loops, and either switches at once or lets
 * FadeProcess move the volumes over several frames. Shared state ties these together: the fade
 * flags, which make a new fade refuse while another runs, and m_CoroutineToken, whose change makes
 * older end checks lapse. Effects take the first free slot; SfxOnTick frees one-shot slots,
 * LoopSfxStop a looping one.
 */
#include "game/audio/AudioSources.h"

#include <algorithm>
#include <cstdio>

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioTrace.h"

using AudioCore::MusicID;
using AudioCore::MusicSwitchType;
using AudioCore::P_LoopID;
using AudioCore::P_SfxID;

namespace {
// Floats in log lines as a designer types them: 30, 0.5, 27.21.
std::string Num(double v) {
    char buf[32];
    // %g keeps six significant digits and drops trailing zeros, so a float 27.21 widened to double
    // still prints as 27.21 and not with its rounding tail. The longest such text is well under 32
    // characters.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// True when the id can index a list of that size. Callers rely on it before casting an id to
// size_t.
template <class E>
bool Fits(E id, size_t size) {
    const int32_t i = AudioCore::Index(id);
    // The sign is tested first, because a negative index cast to size_t would become a huge
    // number.
    return i >= 0 && static_cast<size_t>(i) < size;
}
}  // namespace

// --- MusicTracks ---

void AudioSources::MusicTracks::Initialize(bool _ignorePause) {
    // One slider per layer source, starting silent. The other methods bound their loops by this
    // array too, so a track that has no sliders yet starts nothing in PlayFromLayer.
    m_MusicVolumeSliders.assign(m_MusicSource.size(), 0.f);
    for (auto& source : m_MusicSource) {
        if (engine::AudioSource* s = source.Get()) s->SetIgnoreListenerPause(_ignorePause);
    }
    m_Initialized = true;
}

// Turns a layer's slider into a real source volume: with m_MaxVolume 0.4 and a slider of 0.5 the
// source gets 0.2. Sliders outside 0 to 1 are clamped here, not where they are stored.
void AudioSources::MusicTracks::ApplyLayerVolume(int _layer) {
    // A negative layer becomes a huge unsigned value, so the single upper-bound test below rejects
    // it as well.
    const auto k = static_cast<size_t>(_layer);
    if (k >= m_MusicSource.size() || k >= m_MusicVolumeSliders.size()) return;
    if (engine::AudioSource* s = m_MusicSource[k].Get())
        s->SetVolume(m_MaxVolume * std::clamp(m_MusicVolumeSliders[k], 0.f, 1.f));
}

float AudioSources::MusicTracks::Slider(int _layer) const {
    const auto k = static_cast<size_t>(_layer);
    return k < m_MusicVolumeSliders.size() ? m_MusicVolumeSliders[k] : 0.f;
}

// Starts all layers together, including the silent ones, so a higher layer can later be brought in
// just by raising its volume and is already in step. Starting a three-layer track from layer 1
// gives sliders 1, 1, 0; with _startMuted all are 0 and a fade raises them.
void AudioSources::MusicTracks::PlayFromLayer(int _layer, bool _startMuted) {
    for (size_t k = 0; k < m_MusicSource.size() && k < m_MusicVolumeSliders.size(); ++k) {
        m_MusicVolumeSliders[k] = (static_cast<int>(k) > _layer || _startMuted) ? 0.f : 1.f;
        ApplyLayerVolume(static_cast<int>(k));
        if (engine::AudioSource* s = m_MusicSource[k].Get()) {
            s->Stop();
            s->Play();
            // Rewinds after Play so that the layers share one starting position.
            s->SetTimeSamples(0);
        }
    }
    // SetVolumeSliders uses this as the highest audible layer, so the fade that follows a muted
    // start raises the layers up to _layer and no further.
    m_CurrentLayer = _layer;
}

// Restarts the sources. Without _fromLayer0 the sliders and m_CurrentLayer stay as they are, so
// the same layers are heard again; with it, the track falls back to layer 0 alone.
void AudioSources::MusicTracks::PlayAgain(bool _fromLayer0) {
    if (_fromLayer0) PlayFromLayer(0, false);
    for (auto& source : m_MusicSource) {
        if (engine::AudioSource* s = source.Get()) {
            s->Stop();
            s->Play();
        }
    }
}

// Brings in one more layer by volume alone; its source has been running silently since
// PlayFromLayer. Does nothing once the last layer is audible.
void AudioSources::MusicTracks::PlayNextLayer() {
    if (m_CurrentLayer + 1 >= LayerCount() || m_CurrentLayer < 0) return;
    ++m_CurrentLayer;
    const auto k = static_cast<size_t>(m_CurrentLayer);
    if (k < m_MusicVolumeSliders.size()) m_MusicVolumeSliders[k] = 1.f;
    // Equals what ApplyLayerVolume would set for a slider of 1.
    if (engine::AudioSource* s = m_MusicSource[k].Get()) s->SetVolume(m_MaxVolume);
}

// Reverse of PlayNextLayer: the top layer is silenced but keeps running, so it can return in step.
// Layer 0 is never removed this way.
void AudioSources::MusicTracks::ReturnToPreviousLayer() {
    if (m_CurrentLayer <= 0 || m_CurrentLayer >= LayerCount()) return;
    const auto k = static_cast<size_t>(m_CurrentLayer);
    if (k < m_MusicVolumeSliders.size()) m_MusicVolumeSliders[k] = 0.f;
    if (engine::AudioSource* s = m_MusicSource[k].Get()) s->SetVolume(0.f);
    // Lowered last, since the lines above still address the layer being removed.
    --m_CurrentLayer;
}

void AudioSources::MusicTracks::SetTimeSamples(int64_t _timeSample) {
    for (auto& source : m_MusicSource) {
        if (engine::AudioSource* s = source.Get()) s->SetTimeSamples(_timeSample);
    }
}

// Resets the layer and the sliders but does not write the source volumes; the next PlayFromLayer
// sets both before it plays.
void AudioSources::MusicTracks::StopAll() {
    m_CurrentLayer = 0;
    for (size_t k = 0; k < m_MusicSource.size(); ++k) {
        if (engine::AudioSource* s = m_MusicSource[k].Get()) s->Stop();
        if (k < m_MusicVolumeSliders.size()) m_MusicVolumeSliders[k] = 0.f;
    }
}

// Leaves sliders and volumes untouched, so a fade can go on under a mute and the level is right
// when the mute is lifted.
void AudioSources::MusicTracks::SetMute(bool _mute) {
    for (auto& source : m_MusicSource) {
        if (engine::AudioSource* s = source.Get()) s->SetMute(_mute);
    }
}

void AudioSources::MusicTracks::SetPitch(float _pitch) {
    for (auto& source : m_MusicSource) {
        if (engine::AudioSource* s = source.Get()) s->SetPitch(_pitch);
    }
}

// Moves the audible layers together and holds those above m_CurrentLayer at 0. With m_CurrentLayer
// 1 in a three-layer track, 0.4 gives 0.4, 0.4, 0. FadeProcess calls this each frame, so a layer
// added in mid-fade joins at the level of the fade.
void AudioSources::MusicTracks::SetVolumeSliders(float _sliderValue) {
    for (size_t k = 0; k < m_MusicVolumeSliders.size(); ++k) {
        m_MusicVolumeSliders[k] = static_cast<int>(k) > m_CurrentLayer ? 0.f : _sliderValue;
        ApplyLayerVolume(static_cast<int>(k));
    }
}

// Layer 0 stands for the whole track in this and the next three getters, because the layers are
// started and moved together. With no source they return 0.
int64_t AudioSources::MusicTracks::GetTimeSample() const {
    const engine::AudioSource* s = m_MusicSource.empty() ? nullptr : m_MusicSource[0].Get();
    return s ? s->timeSamples() : 0;
}

float AudioSources::MusicTracks::GetTrackTime() const {
    const engine::AudioSource* s = m_MusicSource.empty() ? nullptr : m_MusicSource[0].Get();
    return s ? s->time() : 0.f;
}

// A length of 0 also means that there is no clip; ScheduleEndCheck depends on that to skip the end
// check.
float AudioSources::MusicTracks::GetTrackLength() const {
    const engine::AudioSource* s = m_MusicSource.empty() ? nullptr : m_MusicSource[0].Get();
    return s && s->clip() ? s->clip()->length() : 0.f;
}

int64_t AudioSources::MusicTracks::GetTrackSamples() const {
    const engine::AudioSource* s = m_MusicSource.empty() ? nullptr : m_MusicSource[0].Get();
    return s && s->clip() ? s->clip()->samples() : 0;
}

// --- AudioSources ---

void AudioSources::Awake() { s_instance = this; }

// Pairs unit i of m_Music with track i of m_MusicTracks. If one of the two opening checks fails,
// the tracks are not set up, but the reset at the end still runs, so the effect slots are ready
// even without music.
void AudioSources::Initialize() {
    if (m_Music.empty()) {
        engine::Log::Warning("There are no clips on the Music array! Failure to initialize.");
    } else if (m_MusicTracks.size() < 7) {
        engine::Log::Warning(
            "There must be the same number of sources as music tracks! Failure to initialize.");
    } else {
        for (size_t i = 0; i < m_Music.size(); ++i) {
            const std::string name = AudioName(static_cast<MusicID>(i));
            if (i >= m_MusicTracks.size()) {
                engine::Log::Warning("AudioSources on '" + GetName() + "': music unit " + name +
                                     " has no track; it stays silent");
                // The remaining units are still visited, so each one without a track gets its own
                // warning.
                continue;
            }
            MusicTracks& track = m_MusicTracks[i];
            const AudioUnit& unit = m_Music[i];
            track.Initialize(unit.m_ignoreListenerPause);
            // The ceiling that the sliders scale: a master volume of 0.8 and a unit volume of 0.5
            // give 0.4.
            track.SetMaxVolume(m_MasterMusicVolume * unit.m_Volume);
            if (unit.m_MultipleClips) {
                if (unit.m_Clips.size() > track.m_MusicSource.size()) {
                    engine::Log::Warning("AudioSources on '" + GetName() + "': track " + name + " has " +
                                         std::to_string(unit.m_Clips.size()) + " clips but " +
                                         std::to_string(track.m_MusicSource.size()) +
                                         " layer sources; the extra clips are not played");
                }
                // Clip j goes to layer j. The loop stops at the shorter list, so surplus clips are
                // left out and surplus sources get no clip here.
                for (size_t j = 0; j < unit.m_Clips.size() && j < track.m_MusicSource.size(); ++j) {
                    if (engine::AudioSource* s = track.m_MusicSource[j].Get()) s->SetClip(unit.m_Clips[j]);
                }
            } else if (!track.m_MusicSource.empty()) {
                // A unit with a single clip uses layer 0 only.
                if (engine::AudioSource* s = track.m_MusicSource[0].Get()) s->SetClip(unit.m_Clip);
            }
            for (const auto& source : track.m_MusicSource) {
                if (!source) {
                    engine::Log::Warning("AudioSources on '" + GetName() + "': track " + name +
                                         " has a missing layer source; that layer stays silent");
                    // One warning per track is enough, however many of its layers are missing.
                    break;
                }
            }
        }
    }
    // Stop everything without a trace line: nothing sounded yet.
    AbortFade();
    for (MusicTracks& track : m_MusicTracks) track.StopAll();
    // Makes an end check still waiting from before this call lapse.
    ++m_CoroutineToken;
    MusicSourcesMute(false);

    // The three tables run parallel to their source lists: entry i describes source i. Sizing them
    // from the sources is what lets SfxPlay and the loop methods index a source with a slot found
    // in a table.
    m_SFX_Available.assign(m_SFX_Source.size(), true);
    m_SFX_PlayingID.assign(m_SFX_Source.size(), P_SfxID::None);
    m_LoopSFX_PlayingID.assign(m_SFX_LoopSource.size(), P_LoopID::None);
}

// The lookup for anything that changes a track: null for an id out of range or a track that
// Initialize did not set up. Callers treat null as nothing to do.
AudioSources::MusicTracks* AudioSources::TrackOf(MusicID _id) {
    if (!Fits(_id, m_MusicTracks.size())) return nullptr;
    MusicTracks& t = m_MusicTracks[static_cast<size_t>(_id)];
    return t.IsInitialized() ? &t : nullptr;
}

// Read-only lookup that checks the range but not whether the track is initialized;
// GetTimeToWaitForMusicEnd needs only its numbers.
const AudioSources::MusicTracks* AudioSources::Track(MusicID _id) const {
    if (!Fits(_id, m_MusicTracks.size())) return nullptr;
    return &m_MusicTracks[static_cast<size_t>(_id)];
}

// Stricter than TrackOf: the id must exist both as a track and as a unit in m_Music, and a refusal
// is logged with the action named by what. Null tells the caller to trace the request as ignored.
AudioSources::MusicTracks* AudioSources::UsableTrack(MusicID _id, const char* what) {
    if (!Fits(_id, m_MusicTracks.size()) || !Fits(_id, m_Music.size())) {
        engine::Log::Warning("AudioSources on '" + GetName() + "': " + what + " of music " + AudioName(_id) +
                             ", which is no authored track; ignored");
        return nullptr;
    }
    MusicTracks* t = TrackOf(_id);
    if (!t) {
        engine::Log::Warning("AudioSources on '" + GetName() + "': " + what + " of music " + AudioName(_id) +
                             ", whose track is not initialized; ignored");
    }
    return t;
}

// Valid layers are 0 to LayerCount() - 1, so a track without sources refuses every layer. It runs
// before anything is stopped, so a refused request leaves the current music playing.
bool AudioSources::LayerFits(const MusicTracks& _track, MusicID _id, int _layer, const char* what) {
    if (_layer >= 0 && _layer < _track.LayerCount()) return true;
    engine::Log::Warning("AudioSources on '" + GetName() + "': " + what + " of music " + AudioName(_id) +
                         " from layer " + std::to_string(_layer) + ", but it has " +
                         std::to_string(_track.LayerCount()) + " layers; ignored");
    return false;
}

void AudioSources::TraceMusic(MusicID _id, MusicSwitchType _type, bool _ignored, std::string_view _fade,
                              bool _stop) const {
    // Tested first to spare the name lookups when tracing is off.
    if (!AudioTrace::Enabled()) return;
    AudioReport r;
    r.kind = "music";
    r.id = AudioName(_id);
    r.swtch = engine::EnumToName(_type);
    r.ignored = _ignored;
    r.fade = _fade;
    r.stop = _stop;
    AudioTrace::Report(r);
}

// Ends a running fade at once, without its closing steps: m_CurrentActiveMusicSource stays what it
// was before a crossfade, and the outgoing track keeps its partial volume. The caller has to stop
// or restart that track itself.
void AudioSources::AbortFade() {
    if (!m_IsInFade && !m_HasFadeRoutine) return;
    if (m_HasFadeRoutine) StopRoutine(m_FadeRoutine);
    // Cleared here because a stopped routine does not reach the lines of FadeProcess that clear
    // it.
    m_HasFadeRoutine = false;
    // The track the fade was raising would otherwise go on at its partial volume.
    if (m_FadeTo != m_CurrentActiveMusicSource) {
        if (MusicTracks* t = TrackOf(m_FadeTo)) t->StopAll();
    }
    m_IsInFade = m_UsingFadeIn = m_UsingFadeOut = false;
    m_CurFadeETA = 0.f;
}

// Seconds until the follow-up should start: m_Rounds passes of the clip, less the completion
// offset, the fade duration and the fade offset, so that the next track can overlap the end. None
// measures m_CurrentActiveMusicSource, the crossfade types measure m_NextCurrentActiveMusicSource;
// the caller must have set the matching one first.
float AudioSources::GetTimeToWaitForMusicEnd(MusicID _toPlay, MusicSwitchType _type) const {
    const MusicTracks* track = Track(_toPlay);
    if (!track) return 0.f;
    const float c = m_MusicCompletionOffset;
    const auto R = static_cast<float>(track->m_Rounds);
    const float D = track->m_FadeDuration;
    const float O = track->m_FadeOffset;
    const MusicTracks* current = Track(m_CurrentActiveMusicSource);
    const MusicTracks* target = Track(m_NextCurrentActiveMusicSource);
    const float Lc = current ? current->GetTrackLength() : 0.f;
    const float Lt = target ? target->GetTrackLength() : 0.f;
    const float tt = target ? target->GetTrackTime() : 0.f;
    switch (_type) {
        case MusicSwitchType::None:
            engine::Log::Info("The track " + AudioName(_toPlay) + " has a main clip length of " + Num(Lc) +
                              ", and does " + Num(R) + " with a fade duration of " + Num(D) +
                              " and an offset of " + Num(O));
            // For a 30 s clip with 2 rounds, a completion offset of 0.5, a fade of 2 and no fade
            // offset: 29.5 + 30 - 2 = 57.5 s.
            return (Lc - c) + Lc * (R - 1) - D - O;
        case MusicSwitchType::Crossfade_Standard:
            return (Lt - c) + Lt * (R - 1) - D - O;
        case MusicSwitchType::Crossfade_Offset_Type1:
            // The first round is already partly over. At 10 s into a 30 s clip, with 1 round, a
            // completion offset of 0.5 and a fade of 2: 19.5 + 0 - 2 = 17.5 s.
            return (Lt - tt - c) + Lt * (R - 1) - D - O;
        case MusicSwitchType::Crossfade_Offset_Type2:
            // Used when the start lies so near the end that the rest of that pass is not counted
            // as a round; hence R and not R - 1. At 29.8 s in the same clip: -0.3 + 30 - 2 = 27.7
            // s.
            return (Lt - tt - c) + Lt * R - D - O;
    }
    return 0.f;
}

void AudioSources::ScheduleEndCheck(MusicID _toPlay, const MusicTracks& _track, MusicSwitchType _type) {
    const float wait = GetTimeToWaitForMusicEnd(_toPlay, _type);
    // Raised before the clip test, so the previous track's check lapses even when no new one is
    // started.
    ++m_CoroutineToken;
    if (_track.GetTrackLength() <= 0.f) {
        // Without a clip the follow-up would start at once, and again after it.
        engine::Log::Warning("AudioSources on '" + GetName() + "': music " + AudioName(_toPlay) +
                             " has no clip on its first layer; its follow-up never starts");
        return;
    }
    StartRoutine(CheckIfMusicEnded(wait, m_CoroutineToken), "CheckIfMusicEnded");
}

// Waits, then reports the end, unless a later request has changed the token meanwhile. The routine
// is never stopped from outside; an outdated one simply wakes and returns.
engine::Routine AudioSources::CheckIfMusicEnded(float _wait, uint8_t _token) {
    // The wait turns negative when fade and offsets exceed the playing time: a 2 s clip with 1
    // round, a completion offset of 0.5 and a fade of 3 gives -1.5, which becomes 0.
    co_await engine::WaitSeconds{std::max(0.f, _wait)};
    if (_token != m_CoroutineToken) co_return;
    // The id is read on waking, not when the check was scheduled, so it names the track that is
    // current by then.
    if (AudioManager* manager = AudioManager::Instance()) manager->MusicHasEnded(m_CurrentActiveMusicSource);
}

// Records the fade and starts its routine. m_FadeFrom and m_FadeTo let AbortFade know which track
// was being raised; the routine itself works on its own copies of the ids.
void AudioSources::StartFade(MusicID _from, MusicID _to, float _duration) {
    m_IsInFade = true;
    m_CurFadeETA = 0.f;
    m_FadeDuration = _duration;
    m_FadeFrom = _from;
    m_FadeTo = _to;
    // State and flag are set before StartRoutine, so a routine that finishes within that call, as
    // with a duration of 0, can clear them without being overwritten.
    m_HasFadeRoutine = true;
    m_FadeRoutine = StartRoutine(FadeProcess(_from, _to), "FadeProcess");
}

// Moves the sliders once per frame. In a 2 s fade, 0.5 s gives k = 0.25: the outgoing track at
// 0.75, the incoming one at 0.25. A side whose flag is off is left alone until the end, so without
// a fade-out the old track stays at its level and then drops at once.
engine::Routine AudioSources::FadeProcess(MusicID _currentActive, MusicID _nextActive) {
    // A duration of 0 skips the loop, which also keeps the division below from dividing by zero.
    while (m_CurFadeETA < m_FadeDuration) {
        const float k = m_CurFadeETA / m_FadeDuration;
        if (m_UsingFadeOut) {
            if (MusicTracks* t = TrackOf(_currentActive)) t->SetVolumeSliders(1.f - k);
        }
        if (m_UsingFadeIn) {
            if (MusicTracks* t = TrackOf(_nextActive)) t->SetVolumeSliders(k);
        }
        m_CurFadeETA += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    // The last frame rarely lands exactly on k = 1, so the end values are set outright. Outgoing
    // comes first: if both ids name the same track, it ends audible.
    if (MusicTracks* t = TrackOf(_currentActive)) t->SetVolumeSliders(0.f);
    if (MusicTracks* t = TrackOf(_nextActive)) t->SetVolumeSliders(1.f);
    // In a crossfade the new track becomes current only here; until then layer changes and new
    // requests still see the old one.
    m_CurrentActiveMusicSource = _nextActive;
    m_IsInFade = m_UsingFadeIn = m_UsingFadeOut = false;
    m_CurFadeETA = 0.f;
    m_HasFadeRoutine = false;
}

// Switches at once. Unlike the fading variants it is not refused during a fade but cuts that fade
// off.
void AudioSources::MusicSourcesPlay(MusicID _toPlay, int _initialLayer) {
    if (_toPlay == MusicID::None) return;
    MusicTracks* track = UsableTrack(_toPlay, "a hard switch");
    if (!track || !LayerFits(*track, _toPlay, _initialLayer, "a hard switch")) {
        TraceMusic(_toPlay, MusicSwitchType::None, true);
        return;
    }
    // A running crossfade would otherwise end later and silence the track started here.
    AbortFade();
    // Comes after AbortFade, which stopped at most the incoming track; this silences the outgoing
    // one. It also comes before PlayFromLayer, so replaying the current track restarts it instead
    // of stopping it.
    if (MusicTracks* current = TrackOf(m_CurrentActiveMusicSource)) current->StopAll();
    track->PlayFromLayer(_initialLayer, false);
    // Has to precede ScheduleEndCheck, which takes the clip length for type None from the current
    // track.
    m_CurrentActiveMusicSource = _toPlay;
    if (track->m_IsLoop)
        ++m_CoroutineToken;
    else
        ScheduleEndCheck(_toPlay, *track, MusicSwitchType::None);
    TraceMusic(_toPlay, MusicSwitchType::None, false);
}

// Crossfades to a track that starts from its beginning. Refused while another fade runs, since
// there is only one set of fade state.
void AudioSources::MusicSourcesPlayFadeNoSync(MusicID _toPlay, bool _useFadeIn, bool _useFadeOut,
                                              int _initialLayer, float _fadeDuration) {
    if (_toPlay == MusicID::None) return;
    if (m_IsInFade) {
        TraceMusic(_toPlay, MusicSwitchType::Crossfade_Standard, true);
        return;
    }
    MusicTracks* track = UsableTrack(_toPlay, "a crossfade");
    if (!track || !LayerFits(*track, _toPlay, _initialLayer, "a crossfade")) {
        TraceMusic(_toPlay, MusicSwitchType::Crossfade_Standard, true);
        return;
    }
    if (!_useFadeIn && !_useFadeOut) {
        // With neither side fading this is a plain hard switch, which writes its own trace line.
        MusicSourcesPlay(_toPlay, _initialLayer);
        return;
    }
    m_UsingFadeIn = _useFadeIn;
    m_UsingFadeOut = _useFadeOut;
    track->StopAll();
    // Starts silent only if it is to fade in; with just a fade-out it is at full volume from the
    // first moment.
    track->PlayFromLayer(_initialLayer, _useFadeIn);
    // Set before ScheduleEndCheck, because the crossfade waits are computed from this track while
    // the old one is still current.
    m_NextCurrentActiveMusicSource = _toPlay;
    if (track->m_IsLoop)
        ++m_CoroutineToken;
    else
        ScheduleEndCheck(_toPlay, *track, MusicSwitchType::Crossfade_Standard);
    StartFade(m_CurrentActiveMusicSource, _toPlay, _fadeDuration);
    TraceMusic(_toPlay, MusicSwitchType::Crossfade_Standard, false);
}

// Crossfade in which the new track takes over the playing position of the old one, so two variants
// of a piece stay aligned.
void AudioSources::MusicSourcesPlayFadeWithSync(MusicID _toPlay, bool _useFadeIn, bool _useFadeOut,
                                                int _initialLayer, float _fadeDuration) {
    if (_toPlay == MusicID::None) return;
    if (m_IsInFade) {
        TraceMusic(_toPlay, MusicSwitchType::Crossfade_Offset_Type1, true);
        return;
    }
    MusicTracks* track = UsableTrack(_toPlay, "a synced crossfade");
    if (!track) {
        TraceMusic(_toPlay, MusicSwitchType::Crossfade_Offset_Type1, true);
        return;
    }
    if (!_useFadeIn && !_useFadeOut) {
        MusicSourcesPlay(_toPlay, 0);
        return;
    }
    MusicTracks* current =
        m_CurrentActiveMusicSource == MusicID::None ? nullptr : TrackOf(m_CurrentActiveMusicSource);
    if (!current) {
        // With no current track there is no position to take over, so the new one starts at 0 with
        // a fade of one second. The layer is checked there, which is why LayerFits follows only
        // after this branch.
        MusicSourcesPlayFadeNoSync(_toPlay, _useFadeIn, _useFadeOut, _initialLayer, 1.0f);
        return;
    }
    if (!LayerFits(*track, _toPlay, _initialLayer, "a synced crossfade")) {
        TraceMusic(_toPlay, MusicSwitchType::Crossfade_Offset_Type1, true);
        return;
    }
    m_UsingFadeIn = _useFadeIn;
    m_UsingFadeOut = _useFadeOut;
    track->StopAll();
    track->PlayFromLayer(_initialLayer, _useFadeIn);
    int64_t position = current->GetTimeSample();
    // The outgoing track may be longer than this one: its position wraps into this clip.
    const int64_t length = track->GetTrackSamples();
    // At 44100 Hz, position 2000000 in a clip of 1323000 samples becomes 677000. A length of 0
    // means no clip and would make the remainder undefined.
    if (length > 0) position %= length;
    // Must follow PlayFromLayer, which rewinds the sources to 0.
    track->SetTimeSamples(position);
    m_NextCurrentActiveMusicSource = _toPlay;

    const engine::AudioSource* ref = track->m_MusicSource.empty() ? nullptr : track->m_MusicSource[0].Get();
    const int frequency = ref && ref->clip() ? ref->clip()->frequency() : 0;
    // Divided as double, since a float counts whole samples exactly only up to 16777216, about 380
    // s at 44100 Hz.
    const float t = frequency > 0 ? static_cast<float>(static_cast<double>(position) / frequency) : 0.f;
    const float L = track->GetTrackLength();
    // Type1 while the remaining time exceeds the completion offset. Position 677000 at 44100 Hz is
    // about 15.35 s; in a 30 s clip with an offset of 0.5 that is below 29.5, so Type1 applies.
    const MusicSwitchType type = t < L - m_MusicCompletionOffset ? MusicSwitchType::Crossfade_Offset_Type1
                                                                 : MusicSwitchType::Crossfade_Offset_Type2;
    if (track->m_IsLoop)
        ++m_CoroutineToken;
    else
        ScheduleEndCheck(_toPlay, *track, type);
    StartFade(m_CurrentActiveMusicSource, _toPlay, _fadeDuration);
    TraceMusic(_toPlay, type, false);
}

// Stops the current track at once and fades the new one in from silence; the two do not overlap.
void AudioSources::MusicSourcesPlayWithFade(MusicID _toPlay, int _initialLayer) {
    if (_toPlay == MusicID::None) return;
    if (m_IsInFade) {
        TraceMusic(_toPlay, MusicSwitchType::None, true, "in");
        return;
    }
    MusicTracks* track = UsableTrack(_toPlay, "a fade-in");
    if (!track || !LayerFits(*track, _toPlay, _initialLayer, "a fade-in")) {
        TraceMusic(_toPlay, MusicSwitchType::None, true, "in");
        return;
    }
    if (MusicTracks* current = TrackOf(m_CurrentActiveMusicSource)) current->StopAll();
    track->PlayFromLayer(_initialLayer, true);
    // Current from the start, unlike in a crossfade. So the end check uses type None, and
    // AbortFade does not stop this track as a half-raised newcomer.
    m_CurrentActiveMusicSource = _toPlay;
    if (track->m_IsLoop)
        ++m_CoroutineToken;
    else
        ScheduleEndCheck(_toPlay, *track, MusicSwitchType::None);
    m_IsInFade = true;
    m_UsingFadeIn = true;
    m_CurFadeETA = 0.f;
    m_FadeFrom = MusicID::None;
    m_FadeTo = _toPlay;
    m_HasFadeRoutine = true;
    m_FadeRoutine = StartRoutine(FadeProcess(MusicID::None, _toPlay), "FadeProcess");
    TraceMusic(_toPlay, MusicSwitchType::None, false, "in");
}

void AudioSources::MusicSourcesStopWithFade(MusicID _toStop) {
    if (_toStop == MusicID::None) return;
    if (m_IsInFade) {
        TraceMusic(m_CurrentActiveMusicSource, MusicSwitchType::None, true, "out", true);
        return;
    }
    // The end check of the track going out must not fire once no track is current.
    ++m_CoroutineToken;
    m_IsInFade = true;
    m_UsingFadeOut = true;
    m_CurFadeETA = 0.f;
    m_FadeFrom = m_CurrentActiveMusicSource;
    m_FadeTo = MusicID::None;
    m_HasFadeRoutine = true;
    // Copied because FadeProcess sets m_CurrentActiveMusicSource to None at its end, while the
    // trace line below needs the id of the track going out.
    const MusicID from = m_CurrentActiveMusicSource;
    m_FadeRoutine = StartRoutine(FadeProcess(from, MusicID::None), "FadeProcess");
    TraceMusic(from, MusicSwitchType::None, false, "out", true);
}

// Immediate stop of all tracks, also during a fade. The fade is ended first, otherwise its routine
// would go on moving the sliders; the new token keeps a waiting end check from starting a
// follow-up.
void AudioSources::MusicSourcesStop() {
    AbortFade();
    for (MusicTracks& track : m_MusicTracks) track.StopAll();
    ++m_CoroutineToken;
    TraceMusic(MusicID::None, MusicSwitchType::None, false, {}, true);
}

void AudioSources::MusicSourcesPlayNextLayer() {
    // Acts on the current track, which during a crossfade is still the outgoing one.
    if (MusicTracks* t = TrackOf(m_CurrentActiveMusicSource)) t->PlayNextLayer();
}

void AudioSources::MusicSourcesReturnToPreviousLayer() {
    if (MusicTracks* t = TrackOf(m_CurrentActiveMusicSource)) t->ReturnToPreviousLayer();
}

void AudioSources::MusicSourcesMute(bool _mute) {
    for (MusicTracks& track : m_MusicTracks) track.SetMute(_mute);
}

void AudioSources::SfxSourcesMute(bool _mute) {
    for (auto& source : m_SFX_Source) {
        if (engine::AudioSource* s = source.Get()) s->SetMute(_mute);
    }
}

void AudioSources::LoopSfxSourcesMute(bool _mute) {
    for (auto& source : m_SFX_LoopSource) {
        if (engine::AudioSource* s = source.Get()) s->SetMute(_mute);
    }
}

void AudioSources::MusicSourcesPitch(float _pitch) {
    for (MusicTracks& track : m_MusicTracks) track.SetPitch(_pitch);
}

void AudioSources::SetMusicVolume(float _volume) {
    m_MasterMusicVolume = _volume;
    for (size_t i = 0; i < m_Music.size() && i < m_MusicTracks.size(); ++i) {
        if (m_MusicTracks[i].IsInitialized()) m_MusicTracks[i].SetVolumeSliders(_volume);
    }
}

// Plays a one-shot in the first free slot. The trace separates two failures: ignored for a bad id
// or incomplete setup, dropped when the slots are full or a unique effect is already held.
void AudioSources::SfxPlay(P_SfxID _toPlay, float _pitch) {
    if (_toPlay == P_SfxID::None) return;
    AudioReport r;
    r.kind = "sfx";
    r.id = AudioName(_toPlay);
    r.pitch = _pitch;
    r.hasPitch = true;
    // Captures r by reference, so flags set just before an exit are in the report. Each path past
    // the None test calls it once.
    auto report = [&r] {
        if (AudioTrace::Enabled()) AudioTrace::Report(r);
    };
    if (!Fits(_toPlay, m_Sfx.size())) {
        engine::Log::Warning("AudioSources on '" + GetName() + "': no one-shot effect " + r.id + "; ignored");
        r.ignored = true;
        return report();
    }
    const AudioUnit& unit = m_Sfx[static_cast<size_t>(_toPlay)];
    size_t slot = 0;
    while (slot < m_SFX_Available.size() && !m_SFX_Available[slot]) ++slot;
    // A unique effect counts as playing until SfxOnTick clears its slot, so it may be refused for
    // a moment after its sound has ended.
    const bool held = unit.m_UniqueID && std::find(m_SFX_PlayingID.begin(), m_SFX_PlayingID.end(), _toPlay) !=
                                             m_SFX_PlayingID.end();
    if (slot == m_SFX_Available.size() || held) {
        r.dropped = true;
        return report();
    }
    engine::AssetRef<engine::AudioClip> clip = unit.m_Clip;
    if (unit.m_MultipleClips) {
        // Tested before the random pick: size() - 1 on an empty list would wrap around to a huge
        // upper bound.
        if (unit.m_Clips.empty()) {
            engine::Log::Warning("AudioSources on '" + GetName() + "': one-shot effect " + r.id +
                                 " picks a random clip but has none; ignored");
            r.ignored = true;
            return report();
        }
        std::uniform_int_distribution<size_t> pick(0, unit.m_Clips.size() - 1);
        clip = unit.m_Clips[pick(m_Random)];
    }
    engine::AudioSource* source = m_SFX_Source[slot].Get();
    if (!source) {
        engine::Log::Warning("AudioSources on '" + GetName() + "': one-shot slot " + std::to_string(slot) +
                             " has no audio source; " + r.id + " is not played");
        r.ignored = true;
        return report();
    }
    // A slot's source is shared by different effects over time, so clip, pause behaviour, pitch
    // and volume are set anew for each play.
    source->SetClip(clip);
    source->SetIgnoreListenerPause(unit.m_ignoreListenerPause);
    source->SetPitch(_pitch);
    source->SetVolume(m_MasterSfxVolume * unit.m_Volume);
    source->Play();
    // Claimed only after the source has been started; the failing paths above leave the slot free.
    m_SFX_PlayingID[slot] = _toPlay;
    m_SFX_Available[slot] = false;
    report();
}

// Frees the slots whose sound has ended. Nothing else here releases a one-shot slot after
// Initialize, so without regular calls the pool fills up and SfxPlay drops its requests.
void AudioSources::SfxOnTick() {
    for (size_t i = 0; i < m_SFX_Available.size(); ++i) {
        if (m_SFX_Available[i]) continue;
        const engine::AudioSource* s = i < m_SFX_Source.size() ? m_SFX_Source[i].Get() : nullptr;
        // A slot whose source has gone missing falls through and is freed too, instead of staying
        // busy for good.
        if (s && s->isPlaying()) continue;
        m_SFX_Available[i] = true;
        m_SFX_PlayingID[i] = P_SfxID::None;
    }
}

// Starts a loop in the first slot marked None. The same id is not looked for, so starting it twice
// takes two slots and needs two LoopSfxStop calls.
void AudioSources::LoopSfxPlay(P_LoopID _toPlay) {
    AudioReport r;
    r.kind = "loop";
    r.id = AudioName(_toPlay);
    r.on = true;
    r.hasOn = true;
    auto report = [&r] {
        if (AudioTrace::Enabled()) AudioTrace::Report(r);
    };
    if (_toPlay == P_LoopID::None || !Fits(_toPlay, m_SfxLoop.size())) {
        engine::Log::Warning("AudioSources on '" + GetName() + "': no looping effect " + r.id +
                             " to start; ignored");
        r.ignored = true;
        return report();
    }
    const auto it = std::find(m_LoopSFX_PlayingID.begin(), m_LoopSFX_PlayingID.end(), P_LoopID::None);
    if (it == m_LoopSFX_PlayingID.end()) {
        r.dropped = true;
        return report();
    }
    const auto slot = static_cast<size_t>(it - m_LoopSFX_PlayingID.begin());
    engine::AudioSource* source = m_SFX_LoopSource[slot].Get();
    if (!source) {
        engine::Log::Warning("AudioSources on '" + GetName() + "': looping slot " + std::to_string(slot) +
                             " has no audio source; " + r.id + " is not played");
        r.ignored = true;
        return report();
    }
    const AudioUnit& unit = m_SfxLoop[static_cast<size_t>(_toPlay)];
    source->Stop();
    source->SetClip(unit.m_Clip);
    source->SetIgnoreListenerPause(unit.m_ignoreListenerPause);
    source->SetVolume(m_MasterSfxLoopVolume * unit.m_Volume);
    source->Play();
    *it = _toPlay;
    report();
}

// Stops the first slot that holds this id and marks it free again.
void AudioSources::LoopSfxStop(P_LoopID _toStop) {
    AudioReport r;
    r.kind = "loop";
    r.id = AudioName(_toStop);
    r.hasOn = true;
    auto report = [&r] {
        if (AudioTrace::Enabled()) AudioTrace::Report(r);
    };
    // None marks the free slots: stopping it would stop whatever source sits in the first one.
    if (_toStop == P_LoopID::None || !Fits(_toStop, m_SfxLoop.size())) {
        engine::Log::Warning("AudioSources on '" + GetName() + "': no looping effect " + r.id +
                             " to stop; ignored");
        r.ignored = true;
        return report();
    }
    const auto it = std::find(m_LoopSFX_PlayingID.begin(), m_LoopSFX_PlayingID.end(), _toStop);
    // Stopping a loop that is not running is traced as ignored but draws no warning, unlike an
    // invalid id.
    if (it == m_LoopSFX_PlayingID.end()) {
        r.ignored = true;
        return report();
    }
    const auto slot = static_cast<size_t>(it - m_LoopSFX_PlayingID.begin());
    if (engine::AudioSource* s = m_SFX_LoopSource[slot].Get()) s->Stop();
    *it = P_LoopID::None;
    report();
}

void AudioSources::LoopSFXStopAll() {
    for (auto& source : m_SFX_LoopSource) {
        if (engine::AudioSource* s = source.Get()) s->Stop();
    }
    // One report with the id "all" covers the whole call, in place of one per loop.
    if (AudioTrace::Enabled()) {
        AudioReport r;
        r.kind = "loop";
        r.id = "all";
        r.hasOn = true;
        AudioTrace::Report(r);
    }
}
