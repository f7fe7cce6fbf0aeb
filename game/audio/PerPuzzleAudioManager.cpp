/*
 * Routes game events to sound. Start brings up the audio manager, copies the effects mute onto the
 * three plain sources, requests the home music and then ties the stop and music methods to the
 * event hub. Music, the jingle and the steps loop are passed on to the audio manager, while
 * ambient, puzzle and option clips go straight to their own source through PlayOn and StopOn.
 * Because those sources bypass the manager, the mute has to be pushed to them through
 * SetSourcesMute.
 */
#include "game/audio/PerPuzzleAudioManager.h"

#include "engine/runtime/Log.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioTrace.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/LevelManager.h"

using AudioCore::MusicID;
using ESM = EventSubscriptionManager;

// Remembers the latest instance to awake so that FollowSfxMute can reach it; a mute set before
// this point finds no instance and is picked up by Start.
void PerPuzzleAudioManager::Awake() { s_created = this; }

void PerPuzzleAudioManager::Start() {
    AudioManager* audio = AudioManager::Instance();
    if (audio) {
        audio->Initialization();
        SetSourcesMute(audio->MutedSFX());
        audio->PlayMusic(MusicID::TRACK_HOME_MENU, false, false, false, 0, 1.0f);
    }
    ESM* hub = ESM::Instance();
    // Without a hub the home music is still requested, but no game event reaches this component.
    if (!hub) return;
    using P = PerPuzzleAudioManager;
    hub->OnLevelReset += {this, &P::StopStepsLoop};
    hub->OnLevelReset += {this, &P::StopPuzzleLoopClip};
    hub->OnLevelReset += {this, &P::StopOptionClip};
    hub->OnNextLevel += {this, &P::StopAmbientClip};
    hub->OnAnimationCorrectFinished += {this, &P::StopStepsLoop};
    hub->OnLevelReset += {this, &P::StopOptionClip};
    hub->OnCorrectButtonPressed += {this, &P::StopPuzzleLoopClip};
    hub->OnIncorrectButtonPressed += {this, &P::StopPuzzleLoopClip};
    hub->OnPlayLevel += {this, &P::PlayLevelMusic};
    hub->OnMainMenuLoaded += {this, &P::PlayHomeMusic};
    hub->OnLevelEnd += {this, &P::PlayVictoryMusic};
    hub->OnAnimationCorrectDelayEnd += {this, &P::PlayCorrectMusic};
    hub->OnAnimationIncorrectDelayEnd += {this, &P::PlayWrongMusic};
    // Shares its handler with OnPlayLevel: after a wrong answer has switched tracks, the reset
    // brings the puzzle track back, and when that track is already current nothing happens.
    hub->OnPuzzleReset += {this, &P::PlayLevelMusic};
}

void PerPuzzleAudioManager::PlayCorrectMusic() {
    LevelManager* lm = LevelManager::Instance();
    // The jingle needs a level manager that has button data; otherwise this method plays nothing.
    if (!lm || !lm->HasButtonData()) return;
    if (AudioManager* audio = AudioManager::Instance())
        audio->PlaySFX(AudioCore::P_SfxID::UI_JINGLE_CORRECT, 1.0f);
}

void PerPuzzleAudioManager::PlayWrongMusic() {
    if (AudioManager* audio = AudioManager::Instance())
        audio->PlayMusic(MusicID::TRACK_GAMEPLAY_WRONG, false, false, false, 0, 1.0f);
}

void PerPuzzleAudioManager::PlayHomeMusic() {
    AudioManager* audio = AudioManager::Instance();
    // Skipped when the home track is already current, so that returning to the menu does not
    // request the same music again.
    if (audio && audio->GetCurrentMusicID() != MusicID::TRACK_HOME_MENU)
        audio->PlayMusic(MusicID::TRACK_HOME_MENU, true, true, true, 0, 0.5f);
}

void PerPuzzleAudioManager::PlayLevelMusic() {
    AudioManager* audio = AudioManager::Instance();
    if (audio && audio->GetCurrentMusicID() != MusicID::TRACK_GAMEPLAY_PUZZLE)
        audio->PlayMusic(MusicID::TRACK_GAMEPLAY_PUZZLE, true, true, true, 0, 0.5f);
}

void PerPuzzleAudioManager::PlayContinueMusic() {
    if (AudioManager* audio = AudioManager::Instance())
        audio->PlayMusic(MusicID::TRACK_GAMEPLAY_CONTINUE, true, true, true, 0, 0.5f);
}

void PerPuzzleAudioManager::PlayVictoryMusic() {
    // The correct-answer track is the level's victory music; TRACK_VICTORY stays unused.
    if (AudioManager* audio = AudioManager::Instance())
        audio->PlayMusic(MusicID::TRACK_GAMEPLAY_CORRECT, false, false, false, 0, 1.0f);
}

void PerPuzzleAudioManager::PlayStepsLoop() {
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayLoopSFX(AudioCore::P_LoopID::GP_STEPS);
}

void PerPuzzleAudioManager::StopStepsLoop() {
    if (AudioManager* audio = AudioManager::Instance()) audio->StopLoopSFX(AudioCore::P_LoopID::GP_STEPS);
}

// Replaces the clip of the source and plays it, so a source holds one clip at a time and the
// newest request wins. `_what` names the source in both the warning and the trace report.
void PerPuzzleAudioManager::PlayOn(engine::AudioSource* _source,
                                   const engine::AssetRef<engine::AudioClip>& _clip, const char* _what) {
    if (!_source) {
        engine::Log::Warning(std::string("PerPuzzleAudioManager on '") + GetName() + "': no " + _what +
                             " source; its clip is not played");
        return;
    }
    // An empty clip plays as silence and ends at once.
    _source->SetClip(_clip);
    _source->Play();
    if (AudioTrace::Enabled()) {
        AudioReport r;
        r.kind = "clip";
        r.source = _what;
        r.id = _clip.path();
        r.on = true;
        r.hasOn = true;
        AudioTrace::Report(r);
    }
}

void PerPuzzleAudioManager::StopOn(engine::AudioSource* _source, const char* _what) {
    if (!_source) return;
    // Read before Stop, since afterwards the source no longer counts as playing; stopping an idle
    // source therefore leaves no entry in the trace.
    const bool was = _source->isPlaying();
    _source->Stop();
    if (was && AudioTrace::Enabled()) {
        AudioReport r;
        r.kind = "clip";
        r.source = _what;
        r.id = _source->clip().path();
        // `on` keeps its default of false, which together with hasOn marks the report as a stop.
        r.hasOn = true;
        AudioTrace::Report(r);
    }
}

void PerPuzzleAudioManager::PlayAmbientClip(const engine::AssetRef<engine::AudioClip>& _clip) {
    PlayOn(m_LevelAmbientSource.Get(), _clip, "ambient");
}
void PerPuzzleAudioManager::StopAmbientClip() { StopOn(m_LevelAmbientSource.Get(), "ambient"); }
void PerPuzzleAudioManager::PlayPuzzleLoopClip(const engine::AssetRef<engine::AudioClip>& _clip) {
    PlayOn(m_PuzzleLoopSource.Get(), _clip, "puzzle");
}
void PerPuzzleAudioManager::StopPuzzleLoopClip() { StopOn(m_PuzzleLoopSource.Get(), "puzzle"); }
void PerPuzzleAudioManager::PlayOptionClip(const engine::AssetRef<engine::AudioClip>& _clip) {
    PlayOn(m_OptionSource.Get(), _clip, "option");
}
void PerPuzzleAudioManager::StopOptionClip() { StopOn(m_OptionSource.Get(), "option"); }

void PerPuzzleAudioManager::SetSourcesMute(bool _muted) {
    for (engine::AudioSource* s :
         {m_LevelAmbientSource.Get(), m_PuzzleLoopSource.Get(), m_OptionSource.Get()}) {
        if (s) s->SetMute(_muted);
    }
}

void PerPuzzleAudioManager::FollowSfxMute(bool _muted) {
    if (PerPuzzleAudioManager* p = s_created.Get()) p->SetSourcesMute(_muted);
}
