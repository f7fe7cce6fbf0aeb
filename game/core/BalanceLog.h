#pragma once
// What a level designer balances the levels by: every level attempt and completion, every answer,
// continue, premium unlock, advertisement shown and impression, with the level and puzzle it
// happened at, one row each in the settings database's "balance_moments" table (the tracking
// tables quillo-report aggregates). The run adds it on a persistent object; it subscribes to the
// hub once the gameplay scene has one.
#include <string_view>

#include "engine/platform/Sqlite.h"
#include "engine/scene/Behaviour.h"

class BalanceLog : public engine::Behaviour {
public:
    enum class Kind {
        Attempt,
        Completion,
        Right,
        Wrong,
        ContinueVideo,
        ContinueCoins,
        PremiumUnlock,
        Interstitial,
        Rewarded,
        Impression
    };
    // The name a row carries ("attempt", "completion", "right", "wrong", "continue_video",
    // "continue_coins", "premium_unlock", "interstitial", "rewarded", "impression").
    static const char* ToString(Kind kind);

    // The table, made in `db` when missing. False (with SQLite's reason) when it cannot be.
    static bool CreateTable(sqlite3* db, std::string* reason);

    // Records `kind` at the current level and puzzle in the log of the running world; nothing
    // happens without one. `revenue` goes with impressions.
    static void Note(Kind kind, double revenue = 0);
    // A rewarded video paid its reward: a continue that follows now was paid by video.
    static void RewardEarned();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Hub handlers.
    void OnPlayLevel();
    void OnLevelEnd();
    void OnCorrect();
    void OnIncorrect();
    void OnContinueOffer();
    void OnPuzzleReset();
    void OnPremium();
    void OnOfferClosed();

    template <class V>
    void Fields(V&) {}

private:
    void Write(Kind kind, double revenue);

    engine::Statement m_Insert;
    bool m_Ok = false;
    bool m_Subscribed = false;
    bool m_OfferOpen = false;  // the continue offer is on screen
    bool m_RewardInOffer = false;
};
