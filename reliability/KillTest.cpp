// The kill test: a child writes coins and level progress the way the game does, acknowledging
// each write once its setter returned; the parent kills it with SIGKILL at a random moment.
// After every round the database passes integrity_check, opens without an error line, holds
// every acknowledged write, and the game starts on the folder.
//   quillo_kill_test [ROUNDS] [SEED]        (CI: 50 rounds; more on demand)
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "engine/platform/Paths.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Log.h"
#include "sdk/Storage.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLevels = 3;

[[noreturn]] void Child(const fs::path& dir, int ackFd) {
    engine::Log::SetStderr(false);
    int errors = 0;
    engine::Log::AddSink([&errors](engine::LogLevel level, std::string_view) {
        if (level == engine::LogLevel::Error) ++errors;
    });
    std::string error;
    auto lock = engine::DataDirLock::Acquire(dir, &error);
    auto store = lock ? engine::SettingsStore::Open(engine::SettingsFile(dir), &error) : nullptr;
    if (!store) _exit(3);
    sdk::Storage storage(store->Handle());
    if (!storage.IsPersistent()) _exit(3);
    for (int i = store->GetInt("MoneyMoney") + 1;; ++i) {
        store->SetInt("MoneyMoney", i);
        storage.SetCurrent(i % kLevels);
        storage.AddPlayed(i % kLevels);
        storage.AddServiceCall(i, "Ads", "ShowInterstitial", "[]");  // the ads' log shares the file
        if (errors != 0) _exit(4);  // a write that did not land would not be acknowledged
        if (write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(5);
    }
}

// `acked` is the last acknowledged value, or the value the round began from, `roundAck` the
// last one acknowledged in this round (0: none); answers what is wrong, or empty. `money` gets
// the coins found.
std::string Check(const fs::path& dir, int acked, int roundAck, int* money) {
    const fs::path file = engine::SettingsFile(dir);
    if (!fs::exists(file) && acked == 0) return {};  // killed before the database was made
    sqlite3* raw = nullptr;
    std::string verdict = "cannot open";
    std::string reason;
    // Read-write, as the game opens it: a killed writer's log is recovered on the first read.
    if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        else
            reason = sqlite3_errmsg(raw);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(raw);
    if (verdict != "ok")
        return "integrity_check says: " + verdict + (reason.empty() ? "" : " (" + reason + ")");

    engine::LogCapture log;
    std::string error;
    auto store = engine::SettingsStore::Open(file, &error);
    if (!store) return "the store does not open: " + error;
    if (!log.Lines().empty()) return "opening logged: " + log.Lines().front().msg;
    // The write in flight when the kill came may have landed too.
    *money = store->GetInt("MoneyMoney");
    if (*money != acked && *money != acked + 1)
        return "coins read " + std::to_string(*money) + " after " + std::to_string(acked) +
               " was acknowledged";
    sdk::Storage storage(store->Handle());
    const sdk::Storage::Progress progress = storage.Load();
    // The writer sets the coins, then the current and played level of the same number.
    if (roundAck > 0) {
        const int current = progress.current.value_or(-1);
        if (current != roundAck % kLevels && current != (roundAck + 1) % kLevels)
            return "current level " + std::to_string(current) + " after " + std::to_string(roundAck);
        if (!progress.played.contains(roundAck % kLevels)) return "an acknowledged played level is missing";
    }
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos)
            return "a database was moved aside";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 50;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
    std::string pattern = (fs::temp_directory_path() / "quillo-kill-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path dir = pattern;
    std::mt19937 random(seed);
    int acked = 0, failures = 0;
    long writes = 0;
    for (int round = 1; round <= rounds && failures == 0; ++round) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            Child(dir, fds[1]);
        }
        close(fds[1]);
        // Early kills land in the open and the first writes, later ones anywhere in the loop.
        usleep(std::uniform_int_distribution<useconds_t>(0, 40000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        int roundAck = 0;
        for (int value = 0; read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value);) {
            acked = roundAck = value;
            ++writes;
        }
        close(fds[0]);
        if (WIFEXITED(status)) {
            std::fprintf(stderr, "round %d: the writer stopped by itself (exit %d)\n", round,
                         WEXITSTATUS(status));
            ++failures;
            continue;
        }
        int money = 0;
        if (std::string why = Check(dir, acked, roundAck, &money); !why.empty()) {
            std::fprintf(stderr, "round %d: %s\n", round, why.c_str());
            ++failures;
            continue;
        }
        acked = money;  // the next writer goes on from what is stored
        const std::string game = std::string(QUILLO_EXE) + " --headless --frames 2 --data-dir " +
                                 dir.string() + " >/dev/null 2>" + (dir / "game-stderr.txt").string();
        const int code = std::system(game.c_str());
        if (!WIFEXITED(code) || WEXITSTATUS(code) != 0) {
            std::fprintf(stderr, "round %d: the game does not start after the kill (see %s)\n", round,
                         (dir / "game-stderr.txt").c_str());
            ++failures;
        }
    }
    std::printf("kill test: %d rounds, %ld acknowledged writes, last coins %d, %d failures\n", rounds, writes,
                acked, failures);
    if (failures == 0) fs::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
