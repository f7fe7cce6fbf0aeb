/*
 * Writes a 44-byte WAV header followed by sample data converted piece by piece. Open writes the
 * header with zero sizes to reserve its space, Write appends samples and counts frames, and Close
 * rewrites the header from that count. A failed write is remembered in m_Failed, which blocks
 * further writes until the next Open.
 */
#include "engine/audio/WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
// Stores the low byte first whatever the host's byte order, as WAV requires.
void Put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v & 0xff);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xff);
}
void Put32(unsigned char* p, uint32_t v) {
    Put16(p, v & 0xffff);
    Put16(p + 2, v >> 16);
}
}  // namespace

bool WavWriter::Open(const std::filesystem::path& path, int sampleRate, int channels, WavSampleFormat format,
                     std::string& error) {
    Close();
    m_Rate = sampleRate;
    m_Channels = channels;
    m_Format = format;
    m_Frames = 0;
    m_Failed = false;
    m_File = std::fopen(path.c_str(), "wb");
    if (!m_File) {
        error = "cannot write '" + path.string() + "': " + std::strerror(errno);
        return false;
    }
    if (!WriteHeader()) {
        error = "cannot write '" + path.string() + "'";
        std::fclose(m_File);
        m_File = nullptr;
        return false;
    }
    return true;
}

bool WavWriter::WriteHeader() {
    const uint32_t bytesPerSample = m_Format == WavSampleFormat::Pcm16 ? 2 : 4;
    const uint64_t dataBytes =
        static_cast<uint64_t>(m_Frames) * static_cast<uint64_t>(m_Channels) * bytesPerSample;
    // The size fields are 32 bits wide; the cap leaves room for the 36 added below, so the RIFF
    // size cannot wrap.
    const uint32_t data32 = static_cast<uint32_t>(std::min<uint64_t>(dataBytes, 0xffffffffu - 36));
    unsigned char h[44];
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + data32);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    // Format tag 1 is integer PCM and 3 is IEEE float.
    Put16(h + 20, m_Format == WavSampleFormat::Pcm16 ? 1 : 3);
    Put16(h + 22, static_cast<uint32_t>(m_Channels));
    Put32(h + 24, static_cast<uint32_t>(m_Rate));
    // Bytes per second: 48000 Hz stereo in 16 bits gives 48000 * 2 * 2 = 192000.
    Put32(h + 28, static_cast<uint32_t>(m_Rate) * static_cast<uint32_t>(m_Channels) * bytesPerSample);
    Put16(h + 32, static_cast<uint32_t>(m_Channels) * bytesPerSample);
    Put16(h + 34, bytesPerSample * 8);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, data32);
    // Leaves the file position just past the header, which is where the first Write after Open
    // continues.
    return std::fseek(m_File, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, m_File) == sizeof h;
}

bool WavWriter::Write(const float* samples, int64_t frames) {
    if (!m_File || m_Failed || frames <= 0) return !m_Failed;
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(m_Channels);
    // Little-endian bytes, converted in small pieces so no large buffer is needed.
    unsigned char buf[4096];
    size_t i = 0;
    while (i < count) {
        size_t n = 0;
        if (m_Format == WavSampleFormat::Pcm16) {
            for (; i < count && n + 2 <= sizeof buf; ++i, n += 2) {
                float v = samples[i];
                // NaN fails both range tests and v == v, so it becomes silence instead of reaching
                // lrint.
                v = v > 1.f ? 1.f : (v < -1.f ? -1.f : (v == v ? v : 0.f));
                const auto s = static_cast<int16_t>(std::lrint(v * 32767.f));
                Put16(buf + n, static_cast<uint16_t>(s));
            }
        } else {
            for (; i < count && n + 4 <= sizeof buf; ++i, n += 4) {
                uint32_t bits;
                std::memcpy(&bits, &samples[i], 4);
                Put32(buf + n, bits);
            }
        }
        if (std::fwrite(buf, 1, n, m_File) != n) {
            m_Failed = true;
            return false;
        }
    }
    // Counted only after every piece was written, so a call that fails partway adds nothing.
    m_Frames += frames;
    return true;
}

bool WavWriter::Close() {
    if (!m_File) return !m_Failed;
    bool ok = !m_Failed && WriteHeader();
    // fclose comes first in the expression so the file is closed even when the header failed; its
    // result counts because buffered data may only be flushed here.
    ok = std::fclose(m_File) == 0 && ok;
    m_File = nullptr;
    m_Failed = !ok;
    return ok;
}

}  // namespace engine
