/*
 * Turns a source's fields and playback calls into commands for one mixer channel, which is taken
 * from the audio system on first need and held until destruction. Setters store their value and
 * forward it only while a channel is held; Play, PlayOneShot and the seeks acquire one first.
 * m_SentClip mirrors the buffer the channel was last given, so an unchanged clip is not sent
 * again. Position and playing state are read back from the system, not kept here.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/runtime/Log.h"

namespace engine {

namespace {
float Clamp(float v, float lo, float hi) { return v >= lo ? std::min(v, hi) : lo; }  // NaN reads as lo
}  // namespace

AudioSource::~AudioSource() { ReleaseChannel(); }

void AudioSource::OnEnable() {
    if (m_PlayOnAwake && m_Clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { ReleaseChannel(); }

// OnDestroy and the destructor both end here; resetting m_Channel to -1 keeps the second call from
// releasing a channel that may already belong to another source.
void AudioSource::ReleaseChannel() {
    if (m_System && m_Channel >= 0) m_System->ReleaseChannel(static_cast<uint32_t>(m_Channel));
    m_Channel = -1;
    m_SentClip.reset();
    m_SentFrequency = 0;
}

bool AudioSource::EnsureChannel() {
    if (m_Channel >= 0) return true;
    if (!m_System) m_System = AudioSystem::Current();
    if (!m_System) return false;
    m_Channel = m_System->AcquireChannel();
    if (m_Channel < 0) {
        // Later calls still try for a channel; only the warning is limited to one.
        if (!m_ChannelRefused) {
            Log::Warning("Audio source '" + GetName() + "': all " + std::to_string(m_System->maxChannels()) +
                         " audio channels are in use; it stays silent");
        }
        m_ChannelRefused = true;
        return false;
    }
    // Setters called without a channel changed only the fields, so a new channel needs all
    // settings and the clip before any other command.
    PushParams();
    SyncClip();
    return true;
}

void AudioSource::PushParams() {
    if (m_Channel < 0) return;
    MixerCommand c;
    c.type = MixerCommand::Type::SetParams;
    c.channel = static_cast<uint32_t>(m_Channel);
    // Fields may have been written by the content loader without the setters.
    m_Volume = Clamp(m_Volume, 0.f, 1.f);
    m_Pitch = Clamp(m_Pitch, 0.f, 3.f);
    c.volume = m_Volume;
    c.pitch = m_Pitch;
    c.loop = m_Loop;
    c.mute = m_Mute;
    c.ignoreListenerPause = m_IgnoreListenerPause;
    // A clip is decoded once it can be heard; one held at volume 0 is only advanced.
    if (m_Volume > 0.f && m_SentClip && m_System->device().ReadsSamples()) EnsureSamples(*m_SentClip);
    // Sent after decoding, so a source raised from volume 0 has its samples before the mixer is
    // told to make it audible.
    m_System->Send(c);
}

void AudioSource::SyncClip() {
    if (m_Channel < 0) return;
    const std::shared_ptr<const PcmBuffer> pcm = m_Clip ? m_Clip->pcm() : nullptr;
    // Sending the same buffer again would stop the main voice, so an equal one, or null for null,
    // is left alone.
    if (pcm == m_SentClip) return;
    if (pcm && m_Volume > 0.f && m_System->device().ReadsSamples()) EnsureSamples(*pcm);
    m_SentClip = pcm;
    m_SentFrequency = pcm ? pcm->frequency : 0;
    m_System->SetClip(static_cast<uint32_t>(m_Channel), pcm);
}

void AudioSource::Send(MixerCommand::Type type, int64_t position) {
    if (m_Channel < 0) return;
    MixerCommand c;
    c.type = type;
    c.channel = static_cast<uint32_t>(m_Channel);
    c.position = position;
    m_System->Send(c);
}

void AudioSource::SetClip(AssetRef<AudioClip> clip) {
    m_Clip = std::move(clip);
    SyncClip();
}

void AudioSource::SetVolume(float volume) {
    m_Volume = Clamp(volume, 0.f, 1.f);
    PushParams();
}

void AudioSource::SetPitch(float pitch) {
    m_Pitch = Clamp(pitch, 0.f, 3.f);
    PushParams();
}

void AudioSource::SetLoop(bool loop) {
    m_Loop = loop;
    PushParams();
}

void AudioSource::SetMute(bool mute) {
    m_Mute = mute;
    PushParams();
}

void AudioSource::SetIgnoreListenerPause(bool ignore) {
    m_IgnoreListenerPause = ignore;
    PushParams();
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("Audio source '" + GetName() + "': cannot play while disabled");
        return;
    }
    if (!EnsureChannel()) return;
    PushParams();
    // Must come before the Play command, because setting a clip stops the main voice.
    SyncClip();
    Send(MixerCommand::Type::Play);
}

void AudioSource::Stop() { Send(MixerCommand::Type::Stop); }

void AudioSource::Pause() { Send(MixerCommand::Type::Pause); }

void AudioSource::UnPause() { Send(MixerCommand::Type::UnPause); }

void AudioSource::PlayOneShot(const AssetRef<AudioClip>& clip, float volumeScale) {
    if (!clip) {
        Log::Warning("Audio source '" + GetName() + "': PlayOneShot without a clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("Audio source '" + GetName() + "': cannot play while disabled");
        return;
    }
    if (!EnsureChannel()) return;
    PushParams();
    // Decoded even at volume 0, since PushParams later decodes only the main clip when the volume
    // rises.
    if (m_System->device().ReadsSamples()) EnsureSamples(*clip->pcm());
    if (!m_System->PlayOneShot(static_cast<uint32_t>(m_Channel), clip->pcm(),
                               Clamp(volumeScale, 0.f, 1e6f))) {
        Log::Warning("Audio source '" + GetName() + "': too many one-shots playing; '" + clip->name() +
                     "' is dropped");
    }
}

bool AudioSource::isPlaying() const {
    if (m_Channel < 0) return false;
    const auto ch = static_cast<uint32_t>(m_Channel);
    const ChannelState s = m_System->ReadChannel(ch);
    // A pause holds the one-shots too, so it outranks both checks below.
    if (s.paused) return false;
    return s.playing || m_System->OneShotPlaying(ch);
}

int64_t AudioSource::timeSamples() const {
    return m_Channel < 0 ? 0 : m_System->ReadChannel(static_cast<uint32_t>(m_Channel)).timeSamples;
}

float AudioSource::time() const {
    if (m_SentFrequency <= 0) return 0.f;
    return static_cast<float>(static_cast<double>(timeSamples()) / m_SentFrequency);
}

void AudioSource::SetTimeSamples(int64_t samples) {
    if (!EnsureChannel()) return;
    // The clip goes first so that the position applies to the current m_Clip, not to the one sent
    // before it.
    SyncClip();
    Send(MixerCommand::Type::Seek, samples);
}

void AudioSource::SetTime(float seconds) {
    if (!EnsureChannel()) return;
    SyncClip();
    if (m_SentFrequency <= 0 || !std::isfinite(seconds)) return;
    // At 44100 Hz, 0.5 s becomes sample 22050. Negative times become 0, and the 9e18 cap keeps the
    // cast within int64_t.
    const double samples = std::round(static_cast<double>(seconds) * m_SentFrequency);
    Send(MixerCommand::Type::Seek, static_cast<int64_t>(std::clamp(samples, 0.0, 9e18)));
}

}  // namespace engine
