#pragma once
// A small audio world for the game's audio tests: an object with the audio sources (seven
// tracks of `layers` looping layer sources each, four one-shot and two looping slots) and the
// audio manager, clips made in code at 1 kHz, a settings store in memory, and a recorder of
// every traced audio request.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioSources.h"
#include "game/audio/AudioTrace.h"

namespace quillo_test {

inline constexpr int kClipRate = 1000;

inline engine::AssetRef<engine::AudioClip> Tone(float seconds, const std::string& name = "tone") {
    const auto n = static_cast<size_t>(seconds * kClipRate);
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = (i % 10 < 5) ? 0.25f : -0.25f;
    return engine::AssetRef<engine::AudioClip>(engine::AudioClip::Create(name, 1, kClipRate, std::move(s)));
}

inline engine::AudioSource* MakeAudioSource(const std::string& name, bool loop) {
    auto* s = engine::GameObject::Create(name)->AddComponent<engine::AudioSource>();
    s->SetLoop(loop);
    return s;
}

// An object with the audio sources and the audio manager: seven looping tracks of `layers`
// layers with `seconds`-long clips, `sfxSlots` one-shot and `loopSlots` looping slots.
inline AudioSources* BuildAudioSources(int layers = 2, float seconds = 8.f, int sfxSlots = 4,
                                       int loopSlots = 2) {
    engine::GameObject* root = engine::GameObject::Create("Audio");
    auto* sources = root->AddComponent<AudioSources>();
    root->AddComponent<AudioManager>();
    for (int t = 0; t < 7; ++t) {
        AudioSources::AudioUnit unit;
        unit.m_MultipleClips = true;
        AudioSources::MusicTracks track;
        track.m_IsLoop = true;
        track.m_ToPlayAtFinish = AudioCore::MusicID::None;
        for (int k = 0; k < layers; ++k) {
            unit.m_Clips.push_back(Tone(seconds, "track" + std::to_string(t)));
            track.m_MusicSource.emplace_back(
                MakeAudioSource("Music" + std::to_string(t) + "_" + std::to_string(k), true));
        }
        sources->m_Music.push_back(unit);
        sources->m_MusicTracks.push_back(track);
    }
    for (int i = 0; i < sfxSlots; ++i) sources->m_SFX_Source.emplace_back(MakeAudioSource("Sfx", false));
    for (int i = 0; i < loopSlots; ++i) sources->m_SFX_LoopSource.emplace_back(MakeAudioSource("Loop", true));
    for (int i = 0; i < 3; ++i) {
        AudioSources::AudioUnit unit;
        unit.m_Clip = Tone(0.05f, "sfx");
        sources->m_Sfx.push_back(unit);
    }
    AudioSources::AudioUnit steps;
    steps.m_Clip = Tone(1.f, "steps");
    sources->m_SfxLoop.push_back(steps);
    return sources;
}

class AudioWorld : public ::testing::Test {
protected:
    static constexpr float kDt = 1.f / 64.f;

    void SetUp() override {
        RegisterGameTypes();
        store = engine::SettingsStore::OpenInMemory();
        engine::SettingsStore::SetCurrent(store.get());
        AudioTrace::SetObserver([this](const AudioReport& r) { reports.push_back(r); });
    }
    void TearDown() override {
        AudioTrace::SetObserver(nullptr);
        world.DestroyAll();
        engine::SettingsStore::SetCurrent(nullptr);
    }

    // The audio object; tracks get `seconds`-long clips on every layer. Not initialized yet.
    AudioSources* Build(int layers = 2, float seconds = 8.f, int sfxSlots = 4, int loopSlots = 2) {
        sources = BuildAudioSources(layers, seconds, sfxSlots, loopSlots);
        manager = sources->gameObject().GetComponent<AudioManager>();
        return sources;
    }

    AudioSources::MusicTracks& TrackOf(AudioCore::MusicID id) {
        return sources->m_MusicTracks[static_cast<size_t>(id)];
    }
    engine::AudioSource* Layer(AudioCore::MusicID id, int k) { return TrackOf(id).m_MusicSource[k].Get(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 64 + 0.5)); }

    std::vector<AudioReport> Reports(std::string_view kind) const {
        std::vector<AudioReport> out;
        for (const auto& r : reports)
            if (r.kind == kind) out.push_back(r);
        return out;
    }

    engine::World world;
    std::unique_ptr<engine::SettingsStore> store;
    AudioSources* sources = nullptr;
    AudioManager* manager = nullptr;
    std::vector<AudioReport> reports;
};

}  // namespace quillo_test
