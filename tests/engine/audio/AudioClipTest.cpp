/*
 * Feeds WAV and Ogg Vorbis data, both sound and damaged, to AudioClip and checks the samples,
 * length, rate, channels and name that come out. Decode and Load hand back a clip even on failure
 * and describe the trouble in a warning string, so the tests read the two together. An Ogg file
 * that is loaded stays encoded until EnsureSamples fills its buffer; trouble found that late goes
 * to the log instead. SetDecodeOnLoad switches this delay off for the whole class, so a test that
 * sets it has to put it back.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/audio/AudioClip.h"
#include "engine/runtime/Log.h"
#include "tests/engine/audio/AudioTestUtil.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

using test::MakeWav;
using test::WavEncoding;

// The clip's name is taken from the file's stem and compared below, so renaming this file breaks
// that check.
const std::filesystem::path kOggTone =
    std::filesystem::path(QUILLO_SOURCE_DIR) / "tests/engine/audio/data/tone441_stereo_22k.ogg";

std::shared_ptr<AudioClip> DecodeBytes(const std::vector<unsigned char>& bytes, std::string& warning) {
    return AudioClip::Decode(bytes, warning);
}

TEST(AudioClipTest, WavSampleFormatsDecodeToFloat) {
    struct Case {
        WavEncoding enc;
        float tolerance;
    };
    // The margins follow the step of each format: 8 bits have steps of 1/128, just under 1/120,
    // and 16 bits steps of about 3e-5. Floats are stored as they are and must come back exactly.
    const Case cases[] = {{WavEncoding::U8, 1.f / 120},
                          {WavEncoding::S16, 1e-4f},
                          {WavEncoding::S24, 1e-6f},
                          {WavEncoding::S32, 1e-6f},
                          {WavEncoding::F32, 0.f}};
    // Six values make whole frames for both layouts, six in mono and three in stereo. The top
    // value is 0.999 because signed integer samples reach -1 but stop one step short of +1.
    const std::vector<float> values = {0.f, 0.5f, -0.5f, 0.25f, -1.f, 0.999f};
    for (const Case& c : cases) {
        for (int channels : {1, 2}) {
            SCOPED_TRACE(testing::Message()
                         << "encoding " << static_cast<int>(c.enc) << ", " << channels << " ch");
            std::string warning;
            const auto clip = DecodeBytes(MakeWav(channels, 22050, c.enc, values), warning);
            EXPECT_EQ(warning, "");
            ASSERT_EQ(clip->channels(), channels);
            EXPECT_EQ(clip->frequency(), 22050);
            ASSERT_EQ(clip->samples(), static_cast<int64_t>(values.size()) / channels);
            // samples() counts frames, not single values, so the length does not depend on the
            // number of channels.
            EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(clip->samples()) / 22050.f);
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_NEAR(clip->pcm()->samples[i], values[i], c.tolerance) << i;
        }
    }
}

// A plain 16-bit file is read without SDL; one with an extra chunk still goes through SDL.
// Both must give the very same samples.
TEST(AudioClipTest, PlainSixteenBitWavMatchesTheGeneralDecoder) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(testing::Message() << channels << " ch");
        std::vector<float> values = test::Sine(300, channels, 22050, 512, 0.9f);
        // The four added values cover both ends of the range and both zeros, and an even number of
        // them keeps stereo frames whole.
        values.insert(values.end(), {-1.f, 1.f, 0.f, -0.f});
        const std::vector<unsigned char> plain = MakeWav(channels, 22050, WavEncoding::S16, values);
        // The same file with an empty "LIST" chunk between the format and the data.
        std::vector<unsigned char> listed(plain.begin(), plain.begin() + 36);
        // The name and a zero size make an 8-byte chunk with no body. It goes in at offset 36,
        // after the 12-byte RIFF header and the 24-byte format chunk, where the data chunk of the
        // plain file begins.
        for (unsigned char c : {'L', 'I', 'S', 'T', '\0', '\0', '\0', '\0'}) listed.push_back(c);
        listed.insert(listed.end(), plain.begin() + 36, plain.end());
        // The size field at offset 4 counts the bytes after the first eight and is little-endian,
        // so it has to grow with the added chunk. A size of 300 is written as 2c 01 00 00.
        const uint32_t riff = static_cast<uint32_t>(listed.size() - 8);
        for (int i = 0; i < 4; ++i) listed[4 + i] = static_cast<unsigned char>(riff >> (8 * i));
        std::string w1, w2;
        const auto a = DecodeBytes(plain, w1);
        const auto b = DecodeBytes(listed, w2);
        EXPECT_EQ(w1, "");
        EXPECT_EQ(w2, "");
        ASSERT_EQ(a->channels(), b->channels());
        EXPECT_EQ(a->frequency(), b->frequency());
        ASSERT_EQ(a->samples(), b->samples());
        EXPECT_EQ(a->pcm()->samples, b->pcm()->samples);
    }
}

TEST(AudioClipTest, OggVorbisDecodesWithItsLengthRateAndChannels) {
    std::string warning;
    const auto clip = AudioClip::Load(kOggTone, warning);
    ASSERT_EQ(warning, "");
    EXPECT_EQ(clip->name(), "tone441_stereo_22k");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->samples(), 5512);
    EXPECT_NEAR(clip->length(), 0.25f, 1e-3f);
    // A sine of amplitude 0.5 has an RMS of 0.5 / √2, about 0.354. The tone is in the left channel
    // only, so the right one must be close to silent.
    EXPECT_NEAR(test::Rms(*clip, 0), 0.5 / std::sqrt(2.0), 0.03);  // lossy, but the tone is there
    EXPECT_LT(test::Rms(*clip, 1), 0.01);
}

// A file's Ogg clip is measured from its pages when read and decoded when first needed, to the
// same samples as at once; a stream whose pages are sound but whose packets are not keeps its
// length as silence, with a warning naming it.
TEST(AudioClipTest, OggFilesDecodeWhenFirstNeededToTheSameSamples) {
    const std::vector<unsigned char> bytes = test::ReadFile(kOggTone);
    std::string warning;
    const auto now = AudioClip::Decode(bytes, warning);
    ASSERT_EQ(warning, "");
    const auto later = AudioClip::Load(kOggTone, warning);
    ASSERT_EQ(warning, "");
    const PcmBuffer& p = *later->pcm();
    // Encoded bytes without samples show that nothing has been decoded yet, while the length,
    // channels and rate are already known.
    EXPECT_NE(p.encoded, nullptr);
    EXPECT_TRUE(p.samples.empty());
    EXPECT_EQ(later->samples(), now->samples());
    EXPECT_EQ(later->channels(), now->channels());
    EXPECT_EQ(later->frequency(), now->frequency());
    // The buffer is filled in place, so p sees the result although it is a const reference. The
    // repeated call must leave it unchanged.
    EnsureSamples(p);
    EnsureSamples(p);
    EXPECT_EQ(p.encoded, nullptr);
    EXPECT_EQ(p.samples, now->pcm()->samples);

    // The setup header (second page) damaged: the pages still read, the packets do not.
    std::vector<unsigned char> damaged = bytes;
    // An Ogg page has a 27-byte header whose last byte is the number of segments, then one length
    // byte per segment, then the body, as long as those lengths added up. With one segment of 30
    // bytes the second page starts at 27 + 1 + 30 = 58.
    const size_t second = 27 + damaged[26] + [&] {
        size_t body = 0;
        for (size_t i = 0; i < damaged[26]; ++i) body += damaged[27 + i];
        return body;
    }();
    ASSERT_LT(second + 200, damaged.size());
    // Starting 60 bytes into the page leaves its 27-byte fixed header intact.
    for (size_t i = second + 60; i < second + 200; ++i) damaged[i] = 0xff;
    test::TempDir dir;
    const auto file = dir.Path() / "Broken.ogg";
    test::WriteFile(file, damaged);
    LogCapture log;
    const auto broken = AudioClip::Load(file, warning);
    ASSERT_EQ(warning, "");
    ASSERT_EQ(broken->samples(), now->samples());
    EnsureSamples(*broken->pcm());
    // Silence fills all the promised frames, here 5512 × 2 = 11024 values, so the length measured
    // at load stays true.
    EXPECT_EQ(broken->pcm()->samples.size(), static_cast<size_t>(broken->samples() * broken->channels()));
    EXPECT_EQ(log.Count(LogLevel::Warning, "'Broken'"), 1);

    // Content checks decode at once, so the damage is found when the file is read.
    AudioClip::SetDecodeOnLoad(true);
    warning.clear();
    const auto checked = AudioClip::Load(file, warning);
    // The switch is static and would otherwise carry over to later loads, including those that
    // expect an Ogg file to stay encoded.
    AudioClip::SetDecodeOnLoad(false);
    EXPECT_NE(warning, "");
    EXPECT_TRUE(checked->empty());
}

TEST(AudioClipTest, ClipsMadeInCodeKeepWholeFrames) {
    LogCapture log;
    const auto clip = AudioClip::Create("odd", 2, 48000, {0.1f, 0.2f, 0.3f});
    EXPECT_EQ(clip->name(), "odd");
    // Three values in two channels make one whole frame; the third value is dropped.
    EXPECT_EQ(clip->samples(), 1);
    const auto bad = AudioClip::Create("bad", 0, 48000, {0.1f});
    EXPECT_TRUE(bad->empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, "'bad'"), 1);
}

// Bad input: never a crash, never a half-decoded sound. Cut or malformed files give an
// empty clip and a warning; damage the decoder cannot notice gives a whole clip.
TEST(AudioClipTest, TruncatedAndCorruptedFilesGiveAnEmptyClipAndAWarning) {
    const std::vector<unsigned char> wav =
        MakeWav(2, 44100, WavEncoding::S16, test::Sine(200, 2, 44100, 441, 0.5f));
    const std::vector<unsigned char> ogg = test::ReadFile(kOggTone);
    ASSERT_GT(ogg.size(), 1000u);

    struct Case {
        std::string name;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> mustFail;
    mustFail.push_back({"empty", {}});
    mustFail.push_back({"text", {'h', 'e', 'l', 'l', 'o'}});
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(11);
    std::vector<unsigned char> noise(4096);
    for (auto& b : noise) b = static_cast<unsigned char>(rng());
    mustFail.push_back({"noise", noise});
    // The headers end at byte 44, so the cuts up to 40 fall within or between them, 44 leaves no
    // sample data at all, and 45 and 100 stop inside the data.
    for (size_t cut : {4, 8, 12, 20, 24, 36, 40, 44, 45, 100}) {
        mustFail.push_back(
            {"wav cut at " + std::to_string(cut), {wav.begin(), wav.begin() + static_cast<long>(cut)}});
    }
    mustFail.push_back({"wav missing its last byte", {wav.begin(), wav.end() - 1}});
    // Overwrites a few bytes in a copy of the good file without changing its size, so each case
    // has just one wrong header field. The offsets are those of the 44-byte header, with numbers
    // in little-endian order.
    const auto patched = [&](const char* name, size_t at, std::initializer_list<unsigned char> bytes) {
        std::vector<unsigned char> w = wav;
        std::copy(bytes.begin(), bytes.end(), w.begin() + static_cast<long>(at));
        mustFail.push_back({name, std::move(w)});
    };
    patched("wav with MPEG data", 20, {0x55, 0x00});
    patched("wav with 0 channels", 22, {0, 0});
    patched("wav at 0 Hz", 24, {0, 0, 0, 0});
    patched("wav with 7-bit samples", 34, {7, 0});
    patched("wav with no block size", 32, {0, 0});
    // These bytes read as 0x7fffffff, the largest signed 32-bit number, far beyond the end of the
    // file.
    patched("wav with a data chunk longer than the file", 40, {0xff, 0xff, 0xff, 0x7f});
    patched("wav with a huge fmt chunk", 16, {0xff, 0xff, 0xff, 0x7f});
    for (size_t cut = 1; cut < ogg.size(); cut += 97) {
        mustFail.push_back(
            {"ogg cut at " + std::to_string(cut), {ogg.begin(), ogg.begin() + static_cast<long>(cut)}});
    }
    mustFail.push_back({"ogg missing its last byte", {ogg.begin(), ogg.end() - 1}});
    std::vector<unsigned char> noVorbis = ogg;
    // With a single segment in the first page its body starts at byte 28, so this wipes the packet
    // type and the "vorbis" signature that follows it.
    std::fill(noVorbis.begin() + 28, noVorbis.begin() + 36, 0);  // identification header
    mustFail.push_back({"ogg without a vorbis header", noVorbis});

    for (const Case& c : mustFail) {
        SCOPED_TRACE(c.name);
        std::string warning;
        const auto clip = DecodeBytes(c.bytes, warning);
        ASSERT_NE(clip, nullptr);
        EXPECT_NE(warning, "");
        EXPECT_TRUE(clip->empty());
        // Even an empty clip keeps a usable rate, so dividing by it stays defined.
        EXPECT_GT(clip->frequency(), 0);
    }

    // Flipped bytes anywhere: either a warning and an empty clip, or a whole clip.
    for (const auto* base : {&wav, &ogg}) {
        for (size_t at = 0; at < base->size(); at += 13) {
            std::vector<unsigned char> damaged = *base;
            // XOR with a non-zero value changes the byte whatever it was, so no round tests an
            // undamaged file.
            damaged[at] ^= 0xa5;
            std::string warning;
            const auto clip = DecodeBytes(damaged, warning);
            SCOPED_TRACE(testing::Message() << (base == &wav ? "wav" : "ogg") << " flipped at " << at);
            ASSERT_NE(clip, nullptr);
            // Compares two booleans: there must be no warning exactly when the clip has samples. A
            // warning with a filled clip fails, and so does an empty clip without a warning.
            EXPECT_EQ(warning.empty(), !clip->empty()) << warning;
        }
    }
}

TEST(AudioClipTest, MissingOrBadFilesLoadAsEmptyClips) {
    test::TempDir dir;
    const auto bad = dir.Path() / "Door.wav";
    test::WriteFile(bad, {'n', 'o', 'p', 'e'});
    // One file exists but is no WAV, the other does not exist. Both clips still take the file's
    // stem as their name, "Door" and "Missing".
    for (const auto& file : {bad, dir.Path() / "Missing.ogg"}) {
        std::string warning;
        const auto clip = AudioClip::Load(file, warning);
        EXPECT_TRUE(clip->empty());
        EXPECT_NE(warning, "");
        EXPECT_EQ(clip->name(), file.stem().string());
    }
}

}  // namespace
}  // namespace engine
