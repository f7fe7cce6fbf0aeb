// quillo-report over many seeded autoplay runs gives the figures counted from the same runs'
// traces, and writes a page with both charts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Seeds run from 0 to 99, and the report's first line is compared with the literal "# 100 data
// folders", so the two must change together.
constexpr int kRuns = 100;

// Gives the command's exit code, or -1 when the shell did not exit normally, for instance when a
// signal ended it. Comparing the result with 0 therefore catches both kinds of failure.
int Shell(const std::string& cmd) {
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The report's columns after level and puzzle, in order.
struct Figures {
    // One slot for each value of Col. The table parser loops over this vector, so its size also
    // decides how many columns are read before revenue.
    std::vector<long long> counts = std::vector<long long>(9, 0);
    double revenue = 0;
};
// These values index Figures::counts and must stay in the order in which the report prints its
// columns, because parsing fills the slots by position.
enum Col {
    kAttempts,
    kCompletions,
    kWrong,
    kContVideo,
    kContCoins,
    kPremium,
    kInterstitials,
    kRewarded,
    kImpressions
};
using Key = std::pair<std::string, std::string>;  // level, puzzle as the report prints them

// Counts one trace the way a designer would by hand: the level from the SDK's tracking events,
// the puzzle from the right answers walked since the level was loaded.
void CountTrace(const fs::path& file, std::map<Key, Figures>& out) {
    std::ifstream in(file);
    // Zero-based, as in the tracking event names, and -1 until the first level_attempts event;
    // rows counted before that go under "-".
    int level = -1;
    int puzzle = 0;
    // An offer is open from the end of a wrong answer's animation until the puzzle is reset or a
    // level loads. The second flag remembers whether a rewarded video paid out during it.
    bool offer = false, rewardInOffer = false;
    // Finds or creates the row for the current level, either its "all" row or the one for the
    // current puzzle. With level 1 and puzzle 3 the keys are {"2", "all"} and {"2", "3"}. It reads
    // both variables at the time of the call, so they have to be updated before counting.
    auto at = [&](bool perPuzzle) -> Figures& {
        const std::string l = level < 0 ? "-" : std::to_string(level + 1);
        return out[{l, perPuzzle ? std::to_string(puzzle) : "all"}];
    };
    for (std::string line; std::getline(in, line);) {
        const json j = json::parse(line);
        const std::string event = j.value("event", "");
        const std::string sdk = j.value("sdk", "");
        if (sdk == "TrackingManager.SendEvent") {
            const std::string name = j["args"][0];
            // The words contain underscores themselves, so only the last one separates the number:
            // "level_attempts_1" splits into "level_attempts" and level 1, printed as 2.
            const size_t cut = name.rfind('_');
            const std::string word = name.substr(0, cut);
            if (word == "level_attempts") {
                level = std::stoi(name.substr(cut + 1));
                ++at(false).counts[kAttempts];
            } else if (word == "completed_level") {
                ++at(false).counts[kCompletions];
            }
        } else if (sdk == "Ads_ShowInterstitialAd") {
            ++at(false).counts[kInterstitials];
            ++at(true).counts[kInterstitials];
        } else if (sdk == "Ads_ShowRewardedVideo") {
            ++at(false).counts[kRewarded];
            ++at(true).counts[kRewarded];
        } else if (sdk == "ShowRewardedVideo" && j.value("callback", "") == "rewarded" &&
                   j["args"][0] == true) {
            // A reward earned while no offer is open must not turn a later continue into a video
            // one.
            rewardInOffer = offer;
        } else if (j.contains("impression")) {
            for (bool perPuzzle : {false, true}) {
                ++at(perPuzzle).counts[kImpressions];
                at(perPuzzle).revenue += j["impression"]["revenue"].get<double>();
            }
        } else if (event == "OnLevelLoad" || event == "OnLevelReset") {
            puzzle = 0;
            offer = false;
        } else if (event == "OnAnimationCorrectFinished") {
            // The puzzle moves on when the animation ends, not at the press, so the press itself
            // is still counted for the puzzle it answered.
            ++puzzle;
        } else if (event == "OnCorrectButtonPressed") {
            // Only the puzzle row is touched: attempts and completions of the "all" row come from
            // the tracking events, where an attempt is a start of the level and not an answer.
            ++at(true).counts[kAttempts];
            ++at(true).counts[kCompletions];
        } else if (event == "OnIncorrectButtonPressed") {
            ++at(true).counts[kAttempts];
            ++at(true).counts[kWrong];
            ++at(false).counts[kWrong];
        } else if (event == "OnAnimationIncorrectFinished") {
            offer = true;
            rewardInOffer = false;
        } else if (event == "OnPuzzleReset" && offer) {
            // Coins are inferred: a reset during an offer without a paid-out video counts as a
            // coin continue. Closing the offer afterwards keeps a second reset from being counted
            // again.
            const Col c = rewardInOffer ? kContVideo : kContCoins;
            ++at(true).counts[c];
            ++at(false).counts[c];
            offer = false;
        } else if (event == "OnPremiumButtonPressed") {
            ++at(true).counts[kPremium];
            ++at(false).counts[kPremium];
        }
    }
}

TEST(ReportTest, FiguresOfManyRunsMatchTheirTraces) {
    const fs::path root = fs::temp_directory_path() / ("quillo-report-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // Two levels keep each run short; a fill rate and a middling bot make the runs differ.
    std::ofstream(root / "sdk.json")
        << R"({"levels": 2, "rewardedReadiness": {"fillRate": 0.6, "seed": 11}})";

    // Workers draw seeds from the shared counter, so each seed is run once however the runs are
    // spread. Failures are only counted here and asserted after the join, since leaving the test
    // with joinable threads would end the process.
    std::atomic<int> next{0}, failed{0};
    // hardware_concurrency() may return 0 when the number is unknown; the bounds turn that into 2
    // and a 32-thread machine into 8.
    const unsigned workers = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (int seed = next++; seed < kRuns; seed = next++) {
                const std::string run = (root / std::to_string(seed)).string();
                const std::string cmd = std::string(QUILLO_EXE) +
                                        " --headless --autoplay=" + std::to_string(seed) +
                                        " --bot-skill 0.6 --sdk " + (root / "sdk.json").string() +
                                        " --data-dir " + run + " --trace " + run + ".jsonl >/dev/null 2>&1";
                if (Shell(cmd) != 0) ++failed;
            }
        });
    }
    for (std::thread& t : pool) t.join();
    ASSERT_EQ(failed, 0);

    std::map<Key, Figures> expected;
    std::string folders;
    for (int seed = 0; seed < kRuns; ++seed) {
        CountTrace(root / (std::to_string(seed) + ".jsonl"), expected);
        folders += " " + (root / std::to_string(seed)).string();
    }
    // Puzzle lines are printed for puzzles with answers; the counts of level lines cover the rest.
    for (auto it = expected.begin(); it != expected.end();) {
        // Drops puzzle rows that have, say, only an impression and no answer. Taking the iterator
        // returned by erase keeps the loop valid after a removal.
        it = it->first.second != "all" && it->second.counts[kAttempts] == 0 ? expected.erase(it)
                                                                            : std::next(it);
    }

    const fs::path page = root / "report.html";
    ASSERT_EQ(Shell(std::string(QUILLO_REPORT_EXE) + folders + " --html " + page.string() + " >" +
                    (root / "report.txt").string() + " 2>/dev/null"),
              0);
    std::map<Key, Figures> reported;
    std::istringstream table(ReadAll(root / "report.txt"));
    std::string line;
    std::getline(table, line);
    EXPECT_EQ(line, "# 100 data folders");
    std::getline(table, line);  // the header
    while (std::getline(table, line)) {
        std::istringstream cols(line);
        Key key;
        Figures f;
        cols >> key.first >> key.second;
        for (long long& c : f.counts) cols >> c;
        cols >> f.revenue;
        reported[key] = f;
    }
    // Equal sizes, together with every expected key being found below, mean that the report has no
    // extra rows either.
    ASSERT_EQ(reported.size(), expected.size());
    long long wrong = 0, attempts = 0;
    for (const auto& [key, want] : expected) {
        ASSERT_TRUE(reported.count(key)) << key.first << " " << key.second;
        const Figures& got = reported[key];
        EXPECT_EQ(got.counts, want.counts) << "level " << key.first << " puzzle " << key.second;
        // The fixed part allows for rounding in the printed figure and the relative part grows
        // with the sum: for a revenue of 100 the margin is 1.01e-5.
        EXPECT_NEAR(got.revenue, want.revenue, 1e-5 + want.revenue * 1e-9) << key.first << " " << key.second;
        if (key.second == "all") {
            wrong += want.counts[kWrong];
            attempts += want.counts[kAttempts];
        }
    }
    // The runs were varied enough to test anything: retries, wrong answers, both continues.
    EXPECT_GT(attempts, 2 * kRuns);
    EXPECT_GT(wrong, kRuns / 2);

    const std::string html = ReadAll(page);
    EXPECT_NE(html.find("Funnel per level"), std::string::npos);
    EXPECT_NE(html.find("Wrong-answer rate per puzzle"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);  // self-contained, nothing to fetch or run
    EXPECT_EQ(html.find("http://"), html.find("http://www.w3.org/2000/svg"));
    // A failed ASSERT returns before this, which leaves the traces and the report on disk to look
    // at.
    fs::remove_all(root);
}

}  // namespace
