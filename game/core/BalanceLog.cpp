/*
 * Records play and monetisation moments as rows in the settings database. Awake creates the table
 * and prepares one insert statement, Update subscribes to the event hub as soon as one exists, and
 * the recording handlers and the static Note end in Write, which stamps the row with time, level
 * and puzzle. Two flags follow a continue offer from opening to closing, so that a puzzle reset
 * can be booked as a continue by video or by coins.
 */
#include "game/core/BalanceLog.h"

#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Log.h"
#include "engine/scene/World.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/LevelManager.h"

using ESM = EventSubscriptionManager;

namespace {
engine::Ref<BalanceLog>& Current() {
    static engine::Ref<BalanceLog> current;
    return current;
}
}  // namespace

// The returned text is stored in the kind column, so changing a string separates new rows from
// those already recorded.
const char* BalanceLog::ToString(Kind kind) {
    switch (kind) {
        case Kind::Attempt:
            return "attempt";
        case Kind::Completion:
            return "completion";
        case Kind::Right:
            return "right";
        case Kind::Wrong:
            return "wrong";
        case Kind::ContinueVideo:
            return "continue_video";
        case Kind::ContinueCoins:
            return "continue_coins";
        case Kind::PremiumUnlock:
            return "premium_unlock";
        case Kind::Interstitial:
            return "interstitial";
        case Kind::Rewarded:
            return "rewarded";
        case Kind::Impression:
            return "impression";
    }
    return "";
}

bool BalanceLog::CreateTable(sqlite3* db, std::string* reason) {
    engine::Statement create(db,
                             "CREATE TABLE IF NOT EXISTS balance_moments(id INTEGER PRIMARY KEY, "
                             "game_time REAL NOT NULL, level INTEGER NOT NULL, puzzle INTEGER NOT NULL, "
                             "kind TEXT NOT NULL, revenue REAL NOT NULL DEFAULT 0)",
                             engine::Statement::Report::Quiet);
    if (create.Run()) return true;
    if (reason) *reason = create.LastError();
    return false;
}

void BalanceLog::Awake() {
    Current() = this;
    engine::SettingsStore* store = engine::SettingsStore::Current();
    if (!store || !store->Handle()) {
        engine::Log::Warning("BalanceLog: no settings database; nothing is recorded");
        return;
    }
    std::string reason;
    if (CreateTable(store->Handle(), &reason)) {
        // The placeholders ?1 to ?5 are bound in this order by Write; id is left out because
        // SQLite assigns an INTEGER PRIMARY KEY itself.
        m_Insert = engine::Statement(store->Handle(),
                                     "INSERT INTO balance_moments(game_time, level, puzzle, kind, revenue) "
                                     "VALUES(?1, ?2, ?3, ?4, ?5)",
                                     engine::Statement::Report::Quiet);
        m_Ok = m_Insert.IsValid();
        if (!m_Ok) reason = m_Insert.LastError();
    }
    if (!m_Ok) engine::Log::Error("BalanceLog: cannot record in the settings database (" + reason + ")");
}

void BalanceLog::OnDestroy() {
    // A newer instance may have replaced this one in Awake, and its registration must survive.
    if (Current().Get() == this) Current() = nullptr;
    if (!m_Subscribed) return;
    // The hub may be gone already; its own teardown drops our entries then.
    ESM* hub = ESM::InstanceIfAny();
    if (!hub) return;
    hub->OnPlayLevel -= {this, &BalanceLog::OnPlayLevel};
    hub->OnLevelEnd -= {this, &BalanceLog::OnLevelEnd};
    hub->OnCorrectButtonPressed -= {this, &BalanceLog::OnCorrect};
    hub->OnIncorrectButtonPressed -= {this, &BalanceLog::OnIncorrect};
    hub->OnAnimationIncorrectFinished -= {this, &BalanceLog::OnContinueOffer};
    hub->OnPuzzleReset -= {this, &BalanceLog::OnPuzzleReset};
    hub->OnPremiumButtonPressed -= {this, &BalanceLog::OnPremium};
    hub->OnLevelReset -= {this, &BalanceLog::OnOfferClosed};
}

void BalanceLog::Update() {
    // The hub is looked for on each update until it exists; the flag then keeps the handlers from
    // being added twice and tells OnDestroy that there is something to remove.
    if (m_Subscribed) return;
    ESM* hub = ESM::InstanceIfAny();
    if (!hub) return;  // the hub arrives with the gameplay scene
    hub->OnPlayLevel += {this, &BalanceLog::OnPlayLevel};
    hub->OnLevelEnd += {this, &BalanceLog::OnLevelEnd};
    hub->OnCorrectButtonPressed += {this, &BalanceLog::OnCorrect};
    hub->OnIncorrectButtonPressed += {this, &BalanceLog::OnIncorrect};
    hub->OnAnimationIncorrectFinished += {this, &BalanceLog::OnContinueOffer};
    hub->OnPuzzleReset += {this, &BalanceLog::OnPuzzleReset};
    hub->OnPremiumButtonPressed += {this, &BalanceLog::OnPremium};
    hub->OnLevelReset += {this, &BalanceLog::OnOfferClosed};
    m_Subscribed = true;
}

void BalanceLog::Note(Kind kind, double revenue) {
    if (BalanceLog* log = Current().Get()) log->Write(kind, revenue);
}

void BalanceLog::RewardEarned() {
    // A reward counts toward a continue only while an offer is open; one earned at another time
    // leaves the flag alone.
    if (BalanceLog* log = Current().Get(); log && log->m_OfferOpen) log->m_RewardInOffer = true;
}

void BalanceLog::Write(Kind kind, double revenue) {
    if (!m_Ok) return;
    // Found without the singleton's error: ads may show before the gameplay scene has a level.
    const LevelManager* lm = LevelManager::InstanceIfAny();
    // Without a level manager the row is written with level -1 and puzzle 0 rather than dropped.
    const int level = lm ? lm->CurrentLevel() : -1;
    const int puzzle = lm ? lm->CurrentPuzzle() : 0;
    // The chain stops at the first bind that fails, and the insert is then not run, so no row
    // mixes new values with ones left from the previous call.
    const bool bound = sqlite3_bind_double(m_Insert.Get(), 1, engine::Time::time()) == SQLITE_OK &&
                       m_Insert.BindInt(2, level) && m_Insert.BindInt(3, puzzle) &&
                       m_Insert.BindText(4, ToString(kind)) &&
                       sqlite3_bind_double(m_Insert.Get(), 5, revenue) == SQLITE_OK;
    if (!bound || !m_Insert.Run()) {
        const int code = m_Insert.LastCode();
        const std::string failure = m_Insert.LastError();
        engine::Log::Error(std::string("BalanceLog: could not record '") + ToString(kind) + "': " + failure);
        m_Insert.Reset();
        // Recovery is requested only if the statement belongs to the connection the store holds
        // now; an error on another connection says nothing about it.
        if (engine::SettingsStore* store = engine::SettingsStore::Current(); store && store->Handle() == sqlite3_db_handle(m_Insert.Get()))
            store->RecoverAfter(code, failure);
    }
}

void BalanceLog::OnPlayLevel() {
    m_OfferOpen = false;
    Write(Kind::Attempt, 0);
}

void BalanceLog::OnLevelEnd() { Write(Kind::Completion, 0); }

void BalanceLog::OnCorrect() { Write(Kind::Right, 0); }

void BalanceLog::OnIncorrect() { Write(Kind::Wrong, 0); }

void BalanceLog::OnContinueOffer() {
    m_OfferOpen = true;
    m_RewardInOffer = false;
}

void BalanceLog::OnPuzzleReset() {
    // A reset during an open offer is a continue: with a reward earned since the offer opened it
    // becomes continue_video, otherwise continue_coins. A reset with no offer open writes nothing.
    if (m_OfferOpen) Write(m_RewardInOffer ? Kind::ContinueVideo : Kind::ContinueCoins, 0);
    m_OfferOpen = false;
    m_RewardInOffer = false;
}

void BalanceLog::OnPremium() { Write(Kind::PremiumUnlock, 0); }

// A level reset ends the offer without a row, so a later puzzle reset is not taken for a continue.
void BalanceLog::OnOfferClosed() { m_OfferOpen = false; }
