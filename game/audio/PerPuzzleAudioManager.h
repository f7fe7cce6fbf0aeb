#pragma once
// Decides what sounds when: starts the audio system and the home music, answers the game
// events with music switches, the correct jingle and the footsteps loop, and plays the
// level's ambient loop, the stage's loop and the chosen option's clip on three plain sources.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/AssetRef.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Singleton.h"

class PerPuzzleAudioManager : public engine::Behaviour, public engine::Singleton<PerPuzzleAudioManager> {
public:
    template <class V>
    void Fields(V& v) {
        // Sources
        v("m_LevelAmbientSource", m_LevelAmbientSource);
        v("m_PuzzleLoopSource", m_PuzzleLoopSource);
        v("m_OptionSource", m_OptionSource);
    }

    void Awake() override;
    // Starts the audio system, the home music, and subscribes to the hub.
    void Start() override;

    void PlayCorrectMusic();
    void PlayWrongMusic();
    void PlayHomeMusic();
    void PlayLevelMusic();
    void PlayContinueMusic();
    void PlayVictoryMusic();
    void PlayStepsLoop();
    void StopStepsLoop();
    void PlayAmbientClip(const engine::AssetRef<engine::AudioClip>& _clip);
    void StopAmbientClip();
    void PlayPuzzleLoopClip(const engine::AssetRef<engine::AudioClip>& _clip);
    void StopPuzzleLoopClip();
    void PlayOptionClip(const engine::AssetRef<engine::AudioClip>& _clip);
    void StopOptionClip();

    // The three plain sources follow the effects mute (called by the audio manager).
    static void FollowSfxMute(bool _muted);

private:
    void PlayOn(engine::AudioSource* _source, const engine::AssetRef<engine::AudioClip>& _clip,
                const char* _what);
    void StopOn(engine::AudioSource* _source, const char* _what);
    void SetSourcesMute(bool _muted);

    static inline engine::Ref<PerPuzzleAudioManager> s_created;  // for the mute, without a search

    engine::Ref<engine::AudioSource> m_LevelAmbientSource;
    engine::Ref<engine::AudioSource> m_PuzzleLoopSource;
    engine::Ref<engine::AudioSource> m_OptionSource;
};
