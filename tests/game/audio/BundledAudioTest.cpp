// The bundled music as authored: every layer decodes, the layers of a track and the looping
// tracks share one length (so synced crossfades land on the beat), and every non-looping
// track hands over to a looping one after a positive wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/audio/AudioClip.h"
#include "nlohmann/json.hpp"

namespace {

// Reads the gameplay scene and loads the music clips it names, to check the authored data without
// running the game. FindComponent locates the audio sources in the scene tree, LengthOf measures
// each layer, and the test compares the lengths and works out each hand-over time. Entries in
// m_Music and m_MusicTracks belong together by index, in the order of the test's name list.
const std::filesystem::path kContent = std::filesystem::path(QUILLO_SOURCE_DIR) / "content";

// Uses EXPECT because a function that returns a value cannot use ASSERT. A bad clip is reported
// and its length still goes into the comparison.
float LengthOf(const std::string& asset) {
    std::string warning;
    auto clip = engine::AudioClip::Load(kContent / (asset + ".ogg"), warning);
    EXPECT_TRUE(warning.empty()) << asset << ": " << warning;
    EXPECT_FALSE(clip->empty()) << asset;
    return clip->length();
}

// Searches depth first, a node's own components before its children, and returns the first match
// or null. The pointer refers into the given tree, so that tree must outlive it.
const nlohmann::json* FindComponent(const nlohmann::json& node, const std::string& type) {
    if (node.contains("components"))
        for (const auto& c : node["components"])
            if (c.value("type", "") == type) return &c;
    if (node.contains("children"))
        for (const auto& child : node["children"])
            if (const nlohmann::json* found = FindComponent(child, type)) return found;
    return nullptr;
}

TEST(BundledAudioTest, TracksFitTogetherAndHandOver) {
    std::ifstream in(kContent / "Scenes/Gameplay.json");
    const auto scene = nlohmann::json::parse(in);
    const nlohmann::json* sources = nullptr;
    for (const auto& obj : scene["objects"])
        if (!sources) sources = FindComponent(obj, "AudioSources");
    ASSERT_NE(sources, nullptr);
    const auto& music = (*sources)["m_Music"];
    const auto& tracks = (*sources)["m_MusicTracks"];
    ASSERT_EQ(music.size(), 7u);
    ASSERT_EQ(tracks.size(), 7u);
    const char* names[] = {"TRACK_HOME_MENU",        "TRACK_GAMEPLAY_INTRO", "TRACK_GAMEPLAY_PUZZLE",
                           "TRACK_GAMEPLAY_CORRECT", "TRACK_GAMEPLAY_WRONG", "TRACK_GAMEPLAY_CONTINUE",
                           "TRACK_VICTORY"};
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < 7; ++i) index[names[i]] = i;

    float loopLength = 0;
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(names[i]);
        const auto& clips = music[i]["m_Clips"];
        ASSERT_GE(clips.size(), 2u);
        ASSERT_LE(clips.size(), 4u);
        EXPECT_EQ(clips.size(), tracks[i]["m_MusicSource"].size()) << "one source per layer";
        const float length = LengthOf(clips[0].get<std::string>());
        for (const auto& c : clips) EXPECT_NEAR(LengthOf(c.get<std::string>()), length, 1e-3) << c;
        const bool loop = tracks[i].value("m_IsLoop", false);
        if (loop) {
            // Zero means no looping track has been seen yet; the first one sets the length for the
            // others.
            if (loopLength == 0) loopLength = length;
            EXPECT_NEAR(length, loopLength, 1e-3) << "looping tracks share their length";
            continue;
        }
        const std::string next = tracks[i].value("m_ToPlayAtFinish", "None");
        // Must stop the test here: index[next] would insert an unknown name with the value 0 and
        // silently check the first track instead.
        ASSERT_TRUE(index.count(next)) << "a non-looping track has a follow-up";
        EXPECT_TRUE(tracks[index[next]].value("m_IsLoop", false)) << next;
        const int rounds = tracks[i].value("m_Rounds", 0);
        // For example, 8 s with 2 rounds, a fade of 0.5 and an offset of 0.25 gives 7.71 + 8 -
        // 0.75 = 14.96 s. Missing rounds count as 0, which makes the wait negative and fails the
        // check.
        const float wait = (length - 0.29f) + length * float(rounds - 1) -
                           tracks[i].value("m_FadeDuration", 0.f) - tracks[i].value("m_FadeOffset", 0.f);
        EXPECT_GT(wait, 0.5f);
    }
}

}  // namespace
