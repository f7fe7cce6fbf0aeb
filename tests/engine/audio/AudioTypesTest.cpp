/*
 * Loads audio through the content system, as a game would, and not by direct calls. SetUp writes a
 * good WAV, a bad one and a JSON template into a temporary folder and makes it the resource root.
 * The tests then load by path relative to that root, which runs type registration, property
 * loading, clip decoding and logging together.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTypes.h"
#include "engine/content/EngineTypes.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/runtime/Log.h"
#include "engine/scene/World.h"
#include "tests/engine/audio/AudioTestUtil.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

class AudioTypesTest : public testing::Test {
protected:
    // Types are registered and files written before the root is set, so everything is in place for
    // the first load.
    void SetUp() override {
        RegisterEngineTypes();  // templates
        RegisterAudioTypes();
        std::filesystem::create_directories(m_Dir.Path() / "Audio");
        // 24000 mono frames at 48 kHz last half a second.
        test::WriteFile(m_Dir.Path() / "Audio/Tone.wav",
                        test::MakeWav(1, 48000, test::WavEncoding::S16, std::vector<float>(24000, 0.25f)));
        test::WriteFile(m_Dir.Path() / "Audio/Bad.wav", {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
        std::ofstream(m_Dir.Path() / "Music.json") << R"({"type": "Template", "root": {"name": "Music",
            "components": [{"type": "AudioSource", "m_Clip": "Audio/Tone.wav", "m_Loop": true,
                            "m_Volume": 0.5, "m_PlayOnAwake": true}]}})";
        Resources::SetRoot(m_Dir.Path());
    }
    // Runs before the fixture's members are destroyed, so the root stops pointing at the temporary
    // folder while that folder still exists.
    void TearDown() override { Resources::SetRoot({}); }

    // Declared before the World so that it is destroyed after it.
    test::TempDir m_Dir;
    World m_World;
};

TEST_F(AudioTypesTest, AuthoredSourcesPlayClipsLoadedByPath) {
    LogCapture log;
    GameObject* music = Instantiate(Resources::Load<ObjectTemplate>("Music"));
    ASSERT_NE(music, nullptr) << (log.Lines().empty() ? "" : log.Lines().front().msg);
    // The streamed message is evaluated only when the check fails, and then there is a front line
    // to read.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().msg;
    auto* source = music->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->clip());
    EXPECT_EQ(source->clip()->samples(), 24000);
    EXPECT_EQ(source->clip()->name(), "Tone");
    EXPECT_TRUE(source->loop());
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    EXPECT_TRUE(source->isPlaying());  // play on awake
    // 0.75 s is 36000 frames; one loop of 24000 leaves 12000.
    m_World.Step(0.75f);
    EXPECT_EQ(source->timeSamples(), 12000);  // looped once

    // Stop is found by name and called through the type data, with an empty argument list, so this
    // covers the registered operation and not just the method.
    const Operation* stop = source->GetTypeInfo()->FindOperation("Stop");
    ASSERT_NE(stop, nullptr);
    stop->call(*source, {});
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTypesTest, BadFileGivesOneWarningNamingItAndAnEmptyClip) {
    LogCapture log;
    AssetRef<AudioClip> bad = Resources::Load<AudioClip>("Audio/Bad.wav");
    // The reference itself is valid: a bad file gives an empty clip, not a null one.
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Audio/Bad.wav"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // Asked for without its extension, the path still leads to the same cached clip, so the file
    // is not reported again.
    Resources::Load<AudioClip>("Audio/Bad");  // cached: said once
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace
}  // namespace engine
