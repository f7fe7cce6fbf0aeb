/*
 * Turns commands into voice state, and voice state into summed stereo. Apply changes channels,
 * one-shots and listener settings but produces no output; Render and Advance both go through
 * Process, which moves each running voice with RunVoice, with or without a buffer. RunVoice cuts a
 * stretch where the clip ends, and MixSpan interpolates and adds the samples of one such piece.
 * Clips are held by bare pointer, so a clip must outlive the voices that use it.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
// Longest stretch handled in one go, so frames * step stays far below 2^63.
constexpr int64_t kMaxChunk = int64_t{1} << 20;
// Bounds the step as kMaxChunk bounds the frames: a 48000 Hz clip at pitch 3 steps by about 2^33,
// so a full chunk adds up to about 2^53.
constexpr float kMaxPitch = 3.f;
}  // namespace

Mixer::Mixer(const MixerConfig& config)
    : m_Config(config),
      m_Den(static_cast<uint64_t>(std::max(config.sampleRate, 1)) << 16),
      m_Channels(static_cast<size_t>(std::max(config.maxChannels, 0))),
      m_OneShots(static_cast<size_t>(std::max(config.maxOneShots, 0))) {
    // The initializers clamp the rate for m_Den themselves; repeating it here keeps sampleRate()
    // in agreement with the divisor, which is therefore never zero.
    m_Config.sampleRate = std::max(config.sampleRate, 1);
}

// Clip distance per output frame, in units of 1 / m_Den. A 24000 Hz clip at pitch 1 on a 48000 Hz
// device gives 1572864000 against an m_Den of 3145728000, half a clip frame.
uint64_t Mixer::StepFor(float pitch, const PcmBuffer& clip) const {
    return static_cast<uint64_t>(std::llround(static_cast<double>(pitch) * clip.frequency * 65536.0));
}

void Mixer::Apply(const MixerCommand& cmd, int64_t lateFrames) {
    using T = MixerCommand::Type;
    if (cmd.type == T::SetListener) {
        m_ListenerVolume = std::clamp(cmd.volume, 0.f, 1.f);
        if (!(m_ListenerVolume >= 0.f)) m_ListenerVolume = 0.f;  // NaN
        m_ListenerPaused = cmd.paused;
        return;
    }
    if (cmd.type == T::PlayOneShot) {
        if (cmd.slot >= m_OneShots.size() || cmd.channel >= m_Channels.size()) return;
        OneShot& o = m_OneShots[cmd.slot];
        o.clip = cmd.clip;
        o.channel = cmd.channel;
        // Written so that NaN fails the test and becomes 0, like negative values. There is no
        // upper limit, so a scale above 1 amplifies.
        o.scale = cmd.volume >= 0.f ? cmd.volume : 0.f;
        // Whatever the slot held before is replaced; a null or empty clip leaves it inactive, so
        // Process never dereferences a null one-shot clip.
        o.active = cmd.clip != nullptr && cmd.clip->frames > 0;
        o.cursor = {};
        return;
    }
    if (cmd.channel >= m_Channels.size()) return;
    Channel& c = m_Channels[cmd.channel];
    // Process visits main voices only below this mark, so it must rise before a channel can play.
    m_HighWater = std::max(m_HighWater, cmd.channel + 1);
    switch (cmd.type) {
        case T::SetClip:
            c.clip = cmd.clip;
            c.playing = false;
            c.fresh = false;
            c.cursor = {};
            break;
        case T::SetParams:
            c.volume = cmd.volume >= 0.f ? std::min(cmd.volume, 1.f) : 0.f;
            // Pitch 0 is allowed: the step becomes 0 and the voice stays playing without moving.
            c.pitch = cmd.pitch >= 0.f ? std::min(cmd.pitch, kMaxPitch) : 0.f;
            c.loop = cmd.loop;
            c.mute = cmd.mute;
            c.ignoreListenerPause = cmd.ignoreListenerPause;
            break;
        case T::Play:
            c.paused = false;
            if (!c.clip) {
                c.playing = false;
                break;
            }
            // A position set while stopped is where playback begins; otherwise the start.
            if (c.playing || c.cursor.frame >= c.clip->frames) c.cursor.frame = 0;
            c.cursor.frac = 0;
            c.playing = true;
            // Lets a Seek to the starting frame be ignored until the voice moves. Without it, Play
            // followed by Seek to 0 with lateFrames 512 would skip the beginning of the sound.
            c.fresh = true;
            break;
        case T::Stop:
            c.playing = false;
            c.paused = false;
            c.fresh = false;
            c.cursor = {};
            StopOneShotsOf(cmd.channel);
            break;
        case T::Pause:
            c.paused = true;
            break;
        case T::UnPause:
            c.paused = false;
            break;
        case T::Seek: {
            if (!c.clip) break;
            const int64_t pos =
                std::clamp<int64_t>(cmd.position, 0, std::max<int64_t>(c.clip->frames - 1, 0));
            // Re-seeking a voice that has not moved since it started changes nothing.
            if (c.fresh && c.playing && c.cursor.frame == pos && c.cursor.frac == 0) break;
            c.cursor = {pos, 0};
            // A held voice has missed nothing, so only a running one catches up. With lateFrames
            // 480 on a 48000 Hz device, a 24000 Hz clip at pitch 1 sought to 1000 lands on 1240.
            if (c.playing && lateFrames > 0 && Runs(c)) {
                c.fresh = false;
                const uint64_t step = StepFor(c.pitch, *c.clip);
                for (int64_t left = lateFrames; left > 0 && c.playing; left -= kMaxChunk) {
                    if (!RunVoice(*c.clip, c.cursor, step, c.loop, 0.f, nullptr, std::min(left, kMaxChunk))) {
                        c.playing = false;
                        c.cursor = {};
                    }
                }
            }
            break;
        }
        case T::Release:
            StopOneShotsOf(cmd.channel);
            // Resets volume, pitch and flags to their defaults too; m_HighWater stays where it is.
            c = Channel{};
            break;
        default:
            break;
    }
}

void Mixer::StopOneShotsOf(uint32_t channel) {
    for (OneShot& o : m_OneShots) {
        if (o.active && o.channel == channel) o.active = false;
    }
}

ChannelState Mixer::channel(uint32_t index) const {
    if (index >= m_Channels.size()) return {};
    const Channel& c = m_Channels[index];
    return {c.cursor.frame, c.playing, c.paused};
}

// The clip must already be set, or playing is dropped, because Process dereferences the clip of
// every playing channel. ChannelState carries no fraction, so the position resumes on a whole
// frame.
void Mixer::Restore(uint32_t index, const ChannelState& state) {
    if (index >= m_Channels.size()) return;
    Channel& c = m_Channels[index];
    c.cursor = {state.timeSamples, 0};
    c.playing = state.playing && c.clip != nullptr;
    c.paused = state.paused;
    c.fresh = false;
}

void Mixer::RestoreOneShot(uint32_t slot, bool active) {
    if (slot < m_OneShots.size()) m_OneShots[slot].active = active && m_OneShots[slot].clip != nullptr;
}

bool Mixer::oneShotActive(uint32_t slot) const { return slot < m_OneShots.size() && m_OneShots[slot].active; }

void Mixer::Render(float* out, int frames) {
    if (frames <= 0) return;
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    Process(out, frames);
}

void Mixer::Advance(int64_t frames) {
    for (int64_t left = frames; left > 0; left -= kMaxChunk) Process(nullptr, std::min(left, kMaxChunk));
}

void Mixer::Process(float* out, int64_t frames) {
    for (int64_t done = 0; done < frames; done += kMaxChunk) {
        const int64_t n = std::min(frames - done, kMaxChunk);
        float* o = out ? out + 2 * done : nullptr;
        for (uint32_t i = 0; i < m_HighWater; ++i) {
            Channel& c = m_Channels[i];
            if (!c.playing || !Runs(c)) continue;
            // Silent voices are passed a null buffer below, so they keep their place in time
            // without touching samples.
            const float gain = c.mute ? 0.f : c.volume * m_ListenerVolume;
            c.fresh = false;
            if (!RunVoice(*c.clip, c.cursor, StepFor(c.pitch, *c.clip), c.loop, gain,
                          gain > 0.f ? o : nullptr, n)) {
                c.playing = false;
                // A finished voice reads back position 0, and the next Play starts from the
                // beginning.
                c.cursor = {};
            }
        }
        for (OneShot& s : m_OneShots) {
            if (!s.active) continue;
            // One-shots follow their channel's current pitch, volume, mute and pause, even when
            // its main clip is not playing.
            const Channel& c = m_Channels[s.channel];
            if (!Runs(c)) continue;
            const float gain = c.mute ? 0.f : c.volume * s.scale * m_ListenerVolume;
            if (!RunVoice(*s.clip, s.cursor, StepFor(c.pitch, *s.clip), false, gain, gain > 0.f ? o : nullptr,
                          n)) {
                s.active = false;
            }
        }
        m_Rendered += n;
    }
}

bool Mixer::RunVoice(const PcmBuffer& clip, Cursor& cur, uint64_t step, bool loop, float gain, float* out,
                     int64_t frames) const {
    // Samples still encoded are not heard (the game decodes a clip before it can be).
    if (out && clip.samples.size() < static_cast<size_t>(clip.frames) * static_cast<size_t>(clip.channels))
        out = nullptr;
    int64_t done = 0;
    while (done < frames) {
        if (clip.frames <= 0) return false;  // an empty clip ends at once, looping or not
        const int64_t left = frames - done;
        int64_t span = left;
        if (step > 0) {
            // Output frames until the cursor reaches the clip's end, if that is within reach.
            const int64_t rem = clip.frames - cur.frame;
            const uint64_t reach = (static_cast<uint64_t>(left) * step + cur.frac) / m_Den;
            if (reach >= static_cast<uint64_t>(rem)) {
                // Rounds up to the first output frame at or past the end. At frame 95 of 100 with
                // a step of two clip frames, 95, 97 and 99 are read, so span is 3 and the cursor
                // reaches 101, which a loop wraps to 1.
                const uint64_t need = static_cast<uint64_t>(rem) * m_Den - cur.frac;
                span = static_cast<int64_t>((need + step - 1) / step);
            }
        }
        if (out) {
            MixSpan(clip, cur, step, loop, gain, out + 2 * done, span);
        } else {
            // The same movement MixSpan makes frame by frame, done in one division.
            const uint64_t total = cur.frac + static_cast<uint64_t>(span) * step;
            cur.frame += static_cast<int64_t>(total / m_Den);
            cur.frac = total % m_Den;
        }
        done += span;
        if (cur.frame >= clip.frames) {
            if (!loop) return false;
            cur.frame %= clip.frames;  // the fraction carries over: the wrap is sample-exact
        }
    }
    return true;
}

// Adds to what is already in the buffer. The caller limits the span so that the cursor is inside
// the clip at every read.
void Mixer::MixSpan(const PcmBuffer& clip, Cursor& cur, uint64_t step, bool loop, float gain, float* out,
                    int64_t frames) const {
    const size_t ch = static_cast<size_t>(clip.channels);
    // Mono reads its one sample for both sides; channels past the second are not mixed.
    const size_t right = ch > 1 ? 1 : 0;
    const float* s = clip.samples.data();
    const size_t n = static_cast<size_t>(frames);
    if (step == m_Den && cur.frac == 0) {
        // Same rate, pitch 1: the cursor lands on whole frames, no interpolation.
        const float* p = s + static_cast<size_t>(cur.frame) * ch;
        if (ch == 1) {
            for (size_t i = 0; i < n; ++i) {
                const float v = p[i] * gain;
                out[2 * i] += v;
                out[2 * i + 1] += v;
            }
        } else if (ch == 2) {
            for (size_t i = 0; i < 2 * n; ++i) out[i] += p[i] * gain;
        } else {
            for (size_t i = 0; i < n; ++i) {
                out[2 * i] += p[i * ch] * gain;
                out[2 * i + 1] += p[i * ch + 1] * gain;
            }
        }
        cur.frame += frames;
        return;
    }
    // Splitting the step avoids a division per sample: frac and part are both below m_Den, so one
    // subtraction is enough to carry.
    const uint64_t whole = step / m_Den;
    const uint64_t part = step % m_Den;
    const double invDen = 1.0 / static_cast<double>(m_Den);
    int64_t frame = cur.frame;
    uint64_t frac = cur.frac;
    if (ch == 1) {
        // Mono: one value for both sides, as the general loop below computes it.
        for (size_t i = 0; i < n; ++i) {
            const float t = static_cast<float>(static_cast<double>(frac) * invDen);
            // After the last frame a loop blends into frame 0, while a single play blends into
            // silence: a last sample of 0.8 at t 0.5 gives 0.4 before gain.
            const int64_t next = frame + 1 < clip.frames ? frame + 1 : (loop ? 0 : -1);
            const float v0 = s[frame];
            const float v1 = next >= 0 ? s[next] : 0.f;
            const float v = gain * (v0 + (v1 - v0) * t);
            out[2 * i] += v;
            out[2 * i + 1] += v;
            frame += static_cast<int64_t>(whole);
            frac += part;
            if (frac >= m_Den) {
                frac -= m_Den;
                ++frame;
            }
        }
        cur.frame = frame;
        cur.frac = frac;
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(static_cast<double>(frac) * invDen);
        const size_t a = static_cast<size_t>(frame) * ch;
        const int64_t next = frame + 1 < clip.frames ? frame + 1 : (loop ? 0 : -1);
        float l0 = s[a], r0 = s[a + right], l1 = 0.f, r1 = 0.f;
        if (next >= 0) {
            const size_t b = static_cast<size_t>(next) * ch;
            l1 = s[b];
            r1 = s[b + right];
        }
        out[2 * i] += gain * (l0 + (l1 - l0) * t);
        out[2 * i + 1] += gain * (r0 + (r1 - r0) * t);
        frame += static_cast<int64_t>(whole);
        frac += part;
        if (frac >= m_Den) {
            frac -= m_Den;
            ++frame;
        }
    }
    // The cursor may now lie at or past the end; RunVoice does the wrap or ends the voice.
    cur.frame = frame;
    cur.frac = frac;
}

}  // namespace engine
