#pragma once
// A seeded bot that plays like a person through the UI: looks at the settings and the level
// selection first, starts the first level from the grid, answers (now and then wrongly),
// unlocks the premium option, continues by video and by coins, claims the doubled winnings,
// and goes on to the next level until every level was finished once.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/scene/Behaviour.h"

namespace quillo {

class AutoplayBot : public engine::Behaviour {
public:
    // Without `skill` the bot plays its tour: a few wrong answers so every continue is seen. With
    // it, each answer is right with probability `skill`.
    void Configure(uint64_t seed, int levelCount, std::optional<double> skill = std::nullopt);
    void Update() override;

    bool Done() const { return m_Done; }
    int LevelsFinished() const { return m_LevelsFinished; }
    int WrongAnswers() const { return m_Wrong; }
    int Continues() const { return m_Continues; }
    int PressFailures() const { return m_PressFailures; }

    // Hub handlers.
    void OnMainMenu();
    void OnPuzzleOffered();
    void OnContinueOffer();
    void OnLevelEnd();

private:
    enum class Next {
        Nothing,
        OpenSettings,
        MuteBoth,  // the settings' music and sound toggles, once each way
        UnmuteBoth,
        CloseSettings,
        OpenLevelSelect,
        PickLevel,
        Play,
        Choose,
        Continue,
        Claim,
        AfterLevel
    };
    void Plan(Next what, double thinkSeconds);
    void Act();
    void Choose();
    bool Press(const std::string& path);
    uint32_t Roll();  // deterministic: the same seed plays the same game

    uint64_t m_State = 0;
    std::optional<double> m_Skill;
    int m_LevelCount = 0;
    bool m_Subscribed = false;
    bool m_Done = false;
    Next m_Next = Next::Nothing;
    double m_ActAt = 0;
    int m_LevelsFinished = 0;
    int m_Wrong = 0;
    int m_WrongThisPuzzle = 0;
    int m_Continues = 0;
    int m_PressFailures = 0;
    int m_PuzzlesThisLevel = 0;
    int m_WrongThisLevel = 0;
    double m_LevelStart = 0;
    bool m_FinishedAll = false;
    bool m_Toured = false;  // settings and level selection seen once
    int m_VideoContinues = 0;
    int m_PaidContinues = 0;
};

}  // namespace quillo
