/*
 * Turns WAV and Ogg Vorbis bytes into interleaved float samples held in a PcmBuffer, which a clip
 * shares through a pointer. Load reads a file and either hands the bytes to Decode at once or, for
 * an ordinary Ogg stream, takes only the format and length from its pages and keeps the encoded
 * bytes. EnsureSamples must then run before the samples of such a buffer are read. The format is
 * chosen from the leading bytes, not the file extension. Failures yield an empty or silent clip
 * and a warning rather than a null pointer.
 */
#include "engine/audio/AudioClip.h"

#if !defined(__EMSCRIPTEN__)
#include <SDL.h>
#endif

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <fstream>

#include "engine/runtime/Log.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace engine {

namespace {

// Anything longer is taken for a damaged file rather than decoded into gigabytes.
constexpr int64_t kMaxFrames = int64_t{1} << 28;
// Applies to each decoder and to AudioClip::Create, so a clip's channel count stays within 1 to 8.
constexpr int kMaxChannels = 8;
// The Ogg arena starts at 256 KiB and grows fourfold, so the sizes tried are 256 KiB, 1, 4, 16 and
// finally 64 MiB.
constexpr size_t kMaxArena = size_t{64} << 20;  // decoder working memory

// One shared, immutable buffer stands in for "no sound", so a clip's m_Pcm can be read without a
// null check.
std::shared_ptr<const PcmBuffer> EmptyPcm() {
    static const auto empty = std::make_shared<const PcmBuffer>();
    return empty;
}

// The length is checked before the compare, so input that ends inside the tag gives false instead
// of a read past the end.
bool StartsWith(std::span<const unsigned char> b, size_t at, const char* tag) {
    const size_t n = std::strlen(tag);
    return b.size() >= at + n && std::memcmp(b.data() + at, tag, n) == 0;
}

// ---------------------------------------------------------------- WAV

uint32_t Le32(std::span<const unsigned char> b, size_t at) {
    // Assembling the value byte by byte makes it independent of host byte order and alignment. The
    // caller must already know that at + 4 bytes exist. Bytes 44 AC 00 00 (hex) give 0xAC44, which
    // is 44100.
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}
uint16_t Le16(std::span<const unsigned char> b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

#if defined(__EMSCRIPTEN__)

// The browser build has no SDL: PCM (8, 16, 24, 32 bit) and 32-bit float WAV read here, with
// the native build's rule that a data chunk shorter than its header says is an error.
bool DecodeWav(std::span<const unsigned char> bytes, PcmBuffer& out, std::string& error) {
    if (bytes.size() < 12 || !StartsWith(bytes, 0, "RIFF") || !StartsWith(bytes, 8, "WAVE")) {
        error = "unreadable WAV: not a RIFF/WAVE file";
        return false;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    bool haveFormat = false;
    // Visits chunks in file order; each has a four-byte tag and a four-byte body size. Unknown
    // chunks are stepped over, and the format chunk has to come before the data chunk.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = Le32(bytes, at + 4);
        const size_t body = at + 8;
        if (StartsWith(bytes, at, "fmt ")) {
            // The fields read below end at body + 16. Breaking out leads to the "no format or data
            // chunk" error at the end.
            if (size < 16 || body + 16 > bytes.size()) break;
            format = Le16(bytes, body);
            channels = Le16(bytes, body + 2);
            rate = static_cast<int>(Le32(bytes, body + 4));
            bits = Le16(bytes, body + 14);
            // 0xFFFE marks the extensible header, whose real format code is the first two bytes of
            // the sub-format field at offset 24. That is why 26 body bytes are required; with
            // fewer, the code stays 0xFFFE and is rejected below.
            if (format == 0xFFFE && size >= 26 && body + 26 <= bytes.size()) format = Le16(bytes, body + 24);
            haveFormat = true;
        } else if (StartsWith(bytes, at, "data")) {
            if (!haveFormat) break;
            if (body + size > bytes.size()) {
                error = "unreadable WAV: the data chunk is cut short";
                return false;
            }
            if (channels < 1 || channels > kMaxChannels || rate <= 0) {
                error = "unsupported WAV: " + std::to_string(channels) + " channels at " +
                        std::to_string(rate) + " Hz";
                return false;
            }
            const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool flt = format == 3 && bits == 32;
            if (!pcm && !flt) {
                error = "unsupported WAV sample format: format " + std::to_string(format) + ", " +
                        std::to_string(bits) + " bits";
                return false;
            }
            // Cannot be zero, because the checks above leave at least 8 bits and one channel. A
            // trailing partial frame is dropped: 10 bytes of 16-bit stereo, at 4 bytes a frame,
            // give 2 frames.
            const size_t bytesPerFrame = static_cast<size_t>(bits / 8) * static_cast<size_t>(channels);
            const size_t frames = size / bytesPerFrame;
            if (frames > static_cast<size_t>(kMaxFrames)) {
                error = "WAV file too long";
                return false;
            }
            out.channels = channels;
            out.frequency = rate;
            out.frames = static_cast<int64_t>(frames);
            out.samples.resize(frames * static_cast<size_t>(channels));
            const unsigned char* p = bytes.data() + body;
            for (size_t i = 0; i < out.samples.size(); ++i, p += bits / 8) {
                float v = 0;
                if (flt) {
                    std::memcpy(&v, p, 4);
                } else if (bits == 8) {
                    // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1 and 255
                    // becomes about 0.992.
                    v = (static_cast<int>(p[0]) - 128) / 128.0f;
                } else if (bits == 16) {
                    // The narrowing to int16_t is what restores the sign: bytes FF FF combine to
                    // 65535, which becomes -1 and then -1/32768.
                    v = static_cast<int16_t>(p[0] | p[1] << 8) / 32768.0f;
                } else if (bits == 24) {
                    // Placing the three bytes at the top of the word puts their sign bit in bit
                    // 31. The low byte is zero, so dividing by 256 is exact: FF FF FF becomes
                    // -256, then -1.
                    const int32_t s24 = static_cast<int32_t>(uint32_t{p[0]} << 8 | uint32_t{p[1]} << 16 |
                                                             uint32_t{p[2]} << 24);
                    v = static_cast<float>(s24 / 256) / 8388608.0f;
                } else {
                    int32_t s32 = 0;
                    std::memcpy(&s32, p, 4);
                    v = static_cast<float>(s32 / 2147483648.0);
                }
                out.samples[i] = v;
            }
            return true;
        }
        // Chunk bodies are padded to an even length, and the pad byte is not counted in size: a
        // 5-byte body is followed by one extra byte to skip.
        at = body + size + (size & 1);
    }
    error = "unreadable WAV: no format or data chunk";
    return false;
}

#else
// The common case read here, so a headless run never loads SDL for its bell: a plain 44-byte
// header of 16-bit PCM, mono or stereo, whose data runs to the end of the file in whole frames.
// Anything else goes to SDL. The samples come out as SDL's conversion gives them (x / 32768).
bool DecodePlainWav16(std::span<const unsigned char> b, PcmBuffer& out) {
    constexpr size_t kHeader = 44;
    if (b.size() < kHeader || b.size() > static_cast<size_t>(INT_MAX)) return false;
    // Finding "data" at offset 36 rules out any chunk between the format and the data, so the
    // fixed offsets used below hold.
    if (!StartsWith(b, 0, "RIFF") || !StartsWith(b, 8, "WAVE") || !StartsWith(b, 12, "fmt ") ||
        !StartsWith(b, 36, "data"))
        return false;
    const uint32_t channels = Le16(b, 22), rate = Le32(b, 24);
    const uint32_t dataSize = Le32(b, 40);
    const uint32_t blockAlign = channels * 2;
    // The order of these tests matters. The channel test comes before the divisions by blockAlign,
    // so a zero channel count never reaches them, and the rate limit comes before rate *
    // blockAlign, so the product cannot overflow. For 44100 Hz stereo the byte rate has to be
    // 44100 * 4 = 176400. A data size of 0 passes and gives a clip of no frames.
    const bool plain = Le32(b, 4) == b.size() - 8 && Le32(b, 16) == 16 && Le16(b, 20) == 1 &&
                       (channels == 1 || channels == 2) && rate > 0 && rate <= 384000 &&
                       Le32(b, 28) == rate * blockAlign && Le16(b, 32) == blockAlign && Le16(b, 34) == 16 &&
                       dataSize == b.size() - kHeader && dataSize % blockAlign == 0 &&
                       dataSize / blockAlign <= static_cast<uint64_t>(kMaxFrames);
    // Nothing has been written to out yet, so the SDL path starts from an untouched buffer.
    if (!plain) return false;
    const size_t frames = dataSize / blockAlign;
    out.channels = static_cast<int>(channels);
    out.frequency = static_cast<int>(rate);
    out.frames = static_cast<int64_t>(frames);
    out.samples.resize(frames * channels);
    const unsigned char* p = b.data() + kHeader;
    for (size_t i = 0; i < out.samples.size(); ++i, p += 2)
        out.samples[i] = static_cast<float>(static_cast<int16_t>(p[0] | p[1] << 8)) * (1.0f / 32768.0f);
    return true;
}

bool DecodeWav(std::span<const unsigned char> bytes, PcmBuffer& out, std::string& error) {
    if (DecodePlainWav16(bytes, out)) return true;
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "WAV file too large";
        return false;
    }
    // A data chunk shorter than its header says is an error, not a shorter sound.
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    // SDL reads straight from bytes without copying them, so they have to stay alive until the
    // load below is done.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec wav{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    // The 1 makes SDL close rw whether or not the load succeeds, so it must not be closed again
    // here.
    if (!SDL_LoadWAV_RW(rw, 1, &wav, &buf, &len)) {
        error = std::string("unreadable WAV: ") + SDL_GetError();
        return false;
    }
    // From here on failures only set error and fall through, so that the single SDL_FreeWAV at the
    // end releases buf on every path.
    bool ok = false;
    if (wav.channels < 1 || wav.channels > kMaxChannels || wav.freq <= 0) {
        error = "unsupported WAV: " + std::to_string(wav.channels) + " channels at " +
                std::to_string(wav.freq) + " Hz";
    } else {
        SDL_AudioCVT cvt;
        // Source and target share channel count and rate, so only the sample format can change. A
        // result of 0 means the data is already in native float format, and a negative one that
        // SDL cannot convert it.
        const int need =
            SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, wav.channels, wav.freq);
        const size_t bytesPerFrame = static_cast<size_t>(SDL_AUDIO_BITSIZE(wav.format) / 8) * wav.channels;
        if (need < 0 || bytesPerFrame == 0) {
            error = std::string("unsupported WAV sample format: ") + SDL_GetError();
        } else if (len / bytesPerFrame > static_cast<Uint32>(kMaxFrames)) {
            error = "WAV file too long";
        } else {
            const size_t frames = len / bytesPerFrame;
            out.channels = wav.channels;
            out.frequency = wav.freq;
            out.frames = static_cast<int64_t>(frames);
            out.samples.assign(frames * static_cast<size_t>(wav.channels), 0.f);
            if (need == 0) {
                std::memcpy(out.samples.data(), buf, out.samples.size() * sizeof(float));
                ok = true;
            } else {
                // Converting grows the data in place, so it works on a copy sized by len_mult.
                std::vector<Uint8> work(static_cast<size_t>(frames * bytesPerFrame) *
                                        static_cast<size_t>(cvt.len_mult));
                std::memcpy(work.data(), buf, frames * bytesPerFrame);
                cvt.buf = work.data();
                cvt.len = static_cast<int>(frames * bytesPerFrame);
                if (SDL_ConvertAudio(&cvt) != 0) {
                    error = std::string("cannot convert WAV samples: ") + SDL_GetError();
                } else {
                    // Taking the smaller size keeps the copy within both buffers. For 1000 frames
                    // of 16-bit stereo, 4000 bytes become 8000, which is exactly 2000 floats. If
                    // the conversion gives less, the rest stays at the zeros assigned above.
                    const size_t got =
                        std::min(out.samples.size() * sizeof(float), static_cast<size_t>(cvt.len_cvt));
                    std::memcpy(out.samples.data(), work.data(), got);
                    ok = true;
                }
            }
        }
    }
    SDL_FreeWAV(buf);
    return ok;
}

#endif

// ---------------------------------------------------------------- Ogg Vorbis

// Walks the Ogg pages: a stream whose pages do not end with a complete end-of-stream page
// was cut short (the decoder alone cannot tell a cut at a page boundary from the end).
bool OggPagesComplete(std::span<const unsigned char> b) {
    // A page has 27 fixed bytes, the last of which counts the entries of the segment table that
    // follows; the body comes after that table.
    size_t at = 0;
    while (at + 27 <= b.size()) {
        if (!StartsWith(b, at, "OggS")) return false;
        const unsigned flags = b[at + 5];
        const size_t segments = b[at + 26];
        if (at + 27 + segments > b.size()) return false;
        size_t body = 0;
        // The body length is the sum of the table entries: 255, 255 and 10 make 520 bytes, so that
        // page takes 27 + 3 + 520 = 550 bytes.
        for (size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
        const size_t end = at + 27 + segments + body;
        if (end > b.size()) return false;
        // Flag 0x04 marks the end-of-stream page. It is tested only once the whole page is known
        // to be present, and bytes after that page are not looked at.
        if (flags & 0x04) return true;
        at = end;
    }
    return false;
}

bool DecodeOgg(std::span<const unsigned char> bytes, PcmBuffer& out, std::string& error) {
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "Ogg file too large";
        return false;
    }
    // The decoder works in memory we own: it leaks what it allocated on some error paths
    // when left to malloc. Too small a buffer is retried larger.
    std::vector<char> arena(size_t{256} << 10);
    int err = 0;
    stb_vorbis* v = nullptr;
    for (;;) {
        // Rebuilt on each attempt, since growing the arena can move its memory.
        stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
        v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &err, &alloc);
        // Only running out of memory is worth another attempt; any other error would come back the
        // same with a larger arena.
        if (v || err != VORBIS_outofmem || arena.size() >= kMaxArena) break;
        arena.assign(arena.size() * 4, 0);
    }
    if (!v) {
        error = "unreadable Ogg Vorbis stream (decoder error " + std::to_string(err) + ")";
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    bool ok = false;
    if (info.channels < 1 || info.channels > kMaxChannels || info.sample_rate < 1 ||
        info.sample_rate > INT_MAX) {
        error = "unsupported Ogg Vorbis stream: " + std::to_string(info.channels) + " channels at " +
                std::to_string(info.sample_rate) + " Hz";
    } else {
        const int ch = info.channels;
        std::vector<float> samples;
        // Only a hint for reserving memory, capped at 4194304 frames so that a wrong figure cannot
        // demand a huge block up front. The loop below counts the real length.
        const int64_t declared = stb_vorbis_stream_length_in_samples(v);
        samples.reserve(static_cast<size_t>(std::min<int64_t>(declared, int64_t{1} << 22)) *
                        static_cast<size_t>(ch));
        float block[4096];
        // Rounded down to whole frames: with 6 channels, 4096 / 6 * 6 gives 4092 floats, or 682
        // frames a call.
        const int perCall = static_cast<int>(sizeof block / sizeof block[0]) / ch * ch;
        int64_t frames = 0;
        bool tooLong = false;
        for (;;) {
            const int n = stb_vorbis_get_samples_float_interleaved(v, ch, block, perCall);
            // n counts frames, not floats. Zero means either the end or an error, and the
            // decoder's error state read after the loop tells which.
            if (n <= 0) break;
            frames += n;
            if (frames > kMaxFrames) {
                tooLong = true;
                break;
            }
            samples.insert(samples.end(), block, block + static_cast<size_t>(n) * static_cast<size_t>(ch));
        }
        // Has to be read before the decoder is closed. An unexpected end of data is kept apart
        // from other errors so that it is reported as truncation, not damage.
        const int decodeError = stb_vorbis_get_error(v);
        if (tooLong) {
            error = "Ogg Vorbis stream too long";
        } else if (decodeError != VORBIS__no_error && decodeError != VORBIS_unexpected_eof) {
            error = "damaged Ogg Vorbis stream (decoder error " + std::to_string(decodeError) + ")";
        } else if (!OggPagesComplete(bytes) || decodeError == VORBIS_unexpected_eof) {
            error = "truncated Ogg Vorbis stream";
        } else {
            out.channels = ch;
            out.frequency = static_cast<int>(info.sample_rate);
            out.frames = frames;
            out.samples = std::move(samples);
            ok = true;
        }
    }
    // The decoder lives inside arena, so it is closed while that vector still exists.
    stb_vorbis_close(v);
    return ok;
}

// Goes from the highest byte down, shifting the earlier ones up, so the byte at `at` ends up
// lowest.
uint64_t Le64(std::span<const unsigned char> b, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

// Reads what a stream's pages tell without decoding it: channels and rate from its
// identification header, its length from the granule position of its end-of-stream page.
// False for anything unusual (several logical streams, no end page, no length), which is
// then decoded at once, so that the reader's own errors apply.
bool ProbeOgg(std::span<const unsigned char> b, PcmBuffer& out) {
    // Uses the same size limit as DecodeOgg, which then gets to report the oversized file itself.
    if (b.size() > static_cast<size_t>(INT_MAX)) return false;
    size_t at = 0;
    uint32_t serial = 0;
    for (bool first = true; at + 27 <= b.size(); first = false) {
        if (!StartsWith(b, at, "OggS") || b[at + 4] != 0) return false;
        const unsigned flags = b[at + 5];
        const size_t segments = b[at + 26];
        if (at + 27 + segments > b.size()) return false;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
        const size_t start = at + 27 + segments;
        const size_t end = start + body;
        if (end > b.size()) return false;
        const uint32_t pageSerial = static_cast<uint32_t>(b[at + 14]) | static_cast<uint32_t>(b[at + 15]) << 8 |
                                    static_cast<uint32_t>(b[at + 16]) << 16 |
                                    static_cast<uint32_t>(b[at + 17]) << 24;
        if (first) {
            // The identification header alone on the first page: type 1, "vorbis", version 0.
            if (!(flags & 0x02) || body < 30 || b[start] != 1 || !StartsWith(b, start + 1, "vorbis")) return false;
            for (size_t i = 7; i < 11; ++i)
                if (b[start + i] != 0) return false;
            // The body is known to hold at least 30 bytes, so these header fields lie inside the
            // page. They are written to out before the length is known, so a caller must discard
            // out when the result is false.
            const int channels = b[start + 11];
            const uint32_t rate = static_cast<uint32_t>(b[start + 12]) | static_cast<uint32_t>(b[start + 13]) << 8 |
                                  static_cast<uint32_t>(b[start + 14]) << 16 |
                                  static_cast<uint32_t>(b[start + 15]) << 24;
            if (channels < 1 || channels > kMaxChannels || rate < 1 || rate > INT_MAX) return false;
            out.channels = channels;
            out.frequency = static_cast<int>(rate);
            serial = pageSerial;
        } else if (pageSerial != serial || (flags & 0x02)) {
            // A different serial number, or a second beginning-of-stream flag, means more than one
            // logical stream, so the last page's position would not give the whole length.
            return false;
        }
        if (flags & 0x04) {
            // The end page's position is the total count of samples per channel: 441000 at 44100
            // Hz is ten seconds. The value with all bits set, which Ogg uses for a page on which
            // no packet ends, fails the upper limit below.
            const uint64_t granule = Le64(b, at + 6);
            if (granule == 0 || granule > static_cast<uint64_t>(kMaxFrames)) return false;
            out.frames = static_cast<int64_t>(granule);
            return true;
        }
        at = end;
    }
    return false;
}

// Read by Load alone, so changing it affects later loads; a clip already waiting with encoded
// bytes still decodes in EnsureSamples.
std::atomic<bool> g_DecodeOnLoad{false};

}  // namespace

void AudioClip::SetDecodeOnLoad(bool now) { g_DecodeOnLoad = now; }

// Fills in the samples that Load put off, and returns at once when nothing is waiting. The
// channels, rate and frame count announced at load never change here; the decoded data is made to
// fit them. No lock is taken, so first calls on the same buffer must not overlap.
void EnsureSamples(const PcmBuffer& pcm) {
    if (!pcm.encoded) return;
    // Made writable by Load; nothing reads the samples before this returns.
    auto& buffer = const_cast<PcmBuffer&>(pcm);
    // Taking the pointer out first means decoding is tried only once, even if it fails. The local
    // copy keeps the bytes alive during decoding and drops its hold on return.
    const std::shared_ptr<const EncodedPcm> encoded = std::move(buffer.encoded);
    buffer.encoded.reset();
    PcmBuffer decoded;
    std::string error;
    const size_t want = static_cast<size_t>(pcm.frames) * static_cast<size_t>(pcm.channels);
    if (!DecodeOgg(encoded->bytes, decoded, error)) {
        Log::Warning("Audio clip '" + encoded->name + "': " + error + "; it plays as silence");
        // With the samples cleared, the resize below fills the entire promised length with zeros.
        decoded.samples.clear();
    } else if (decoded.channels != pcm.channels || decoded.frequency != pcm.frequency) {
        Log::Warning("Audio clip '" + encoded->name + "': its stream changes format; it plays as silence");
        decoded.samples.clear();
    } else if (decoded.frames != pcm.frames) {
        Log::Warning("Audio clip '" + encoded->name + "': " + std::to_string(decoded.frames) +
                     " samples where its pages say " + std::to_string(pcm.frames) + "; it keeps that length");
    }
    // Keeps the sample count equal to frames * channels, whatever was decoded. With 1000 frames
    // promised, 990 decoded ones gain 10 frames of silence, and 1010 lose their last 10.
    decoded.samples.resize(want, 0.f);
    buffer.samples = std::move(decoded.samples);
}

AudioClip::AudioClip() : m_Pcm(EmptyPcm()) {}

// Needs only the frame count and rate, so it is right before the samples are decoded. The division
// is done in double because a float cannot hold every frame count above 2^24 exactly.
float AudioClip::length() const {
    return static_cast<float>(static_cast<double>(m_Pcm->frames) / static_cast<double>(m_Pcm->frequency));
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::vector<float> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->SetName(name);
    if (channels < 1 || channels > kMaxChannels || frequency <= 0) {
        Log::Warning("Audio clip '" + name + "': " + std::to_string(channels) + " channels at " +
                     std::to_string(frequency) + " Hz is not supported; the clip is empty");
        return clip;
    }
    auto pcm = std::make_shared<PcmBuffer>();
    pcm->channels = channels;
    pcm->frequency = frequency;
    // A partial last frame is dropped: 7 stereo samples give 3 frames, and the resize below trims
    // them to 6 values.
    pcm->frames = static_cast<int64_t>(samples.size() / static_cast<size_t>(channels));
    samples.resize(static_cast<size_t>(pcm->frames) * static_cast<size_t>(channels));
    pcm->samples = std::move(samples);
    clip->m_Pcm = std::move(pcm);
    return clip;
}

// Writes warning only on failure, and Load relies on that to tell whether there is anything to
// report. The decoders fill a separate buffer, so a failed one leaves the clip on the shared empty
// buffer.
std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const unsigned char> bytes, std::string& warning) {
    auto clip = std::make_shared<AudioClip>();
    auto pcm = std::make_shared<PcmBuffer>();
    std::string error;
    bool ok = false;
    if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WAVE")) {
        ok = DecodeWav(bytes, *pcm, error);
    } else if (StartsWith(bytes, 0, "OggS")) {
        ok = DecodeOgg(bytes, *pcm, error);
    } else {
        error = bytes.empty() ? "empty file" : "not a WAV or Ogg Vorbis file";
    }
    if (ok)
        clip->m_Pcm = std::move(pcm);
    else
        warning = error + "; the clip is empty";
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file, std::string& warning) {
    std::vector<unsigned char> bytes;
    std::ifstream in(file, std::ios::binary);
    if (in) {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        // An empty file leaves bytes empty and the stream good, so it goes on to Decode and is
        // reported as "empty file", not as unreadable.
        if (size > 0) {
            bytes.resize(static_cast<size_t>(size));
            in.read(reinterpret_cast<char*>(bytes.data()), size);
            // A short read also leaves the stream in a failed state, so the test below catches it
            // together with a file that did not open.
            if (!in) bytes.clear();
        }
    }
    std::shared_ptr<AudioClip> clip;
    std::string reason;
    if (!in) {
        clip = std::make_shared<AudioClip>();
        reason = "cannot read the file; the clip is empty";
    } else {
        auto pcm = std::make_shared<PcmBuffer>();
        // The probe runs last because it walks the pages. If it declines, this pcm is dropped and
        // Decode builds its own.
        if (!g_DecodeOnLoad && StartsWith(bytes, 0, "OggS") && ProbeOgg(bytes, *pcm)) {
            // Decoding is most of a level's load and many sounds are never heard: it waits.
            clip = std::make_shared<AudioClip>();
            // The non-null encoded pointer is what tells EnsureSamples that work remains. The
            // bytes are moved, not copied, and the name goes with them because the buffer has no
            // link back to its clip for warnings.
            pcm->encoded = std::make_shared<const EncodedPcm>(EncodedPcm{std::move(bytes), file.stem().string()});
            clip->m_Pcm = std::move(pcm);
        } else {
            clip = Decode(bytes, reason);
        }
    }
    // Set on every path, so even an unreadable file gives a named clip: sounds/bell.wav becomes
    // "bell".
    clip->SetName(file.stem().string());
    if (!reason.empty()) warning = reason;
    return clip;
}

}  // namespace engine
