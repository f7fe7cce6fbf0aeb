// The command line: what parses, what is refused, and the exit codes of the executable.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// Feeds argument lists to ParseCommandLine and checks the resulting options or error, then starts
// the built executable through the shell and checks its exit codes. A good list leaves the error
// empty; a bad one gives an error text without a line break. ExitCode turns a shell status into a
// plain number and RunQuillo wraps it for runs whose output does not matter. The last test calls
// ExitCode directly where it has to search the output or change the environment, and its runs
// share one temporary data folder that is removed at the end.
TEST(CommandLineTest, GoodOptionsParse) {
    const auto r = quillo::ParseCommandLine({"--headless", "--dt=0.25", "--frames", "12", "--data-dir",
                                             "/tmp/q", "--setting", "MoneyMoney=500", "--level", "3",
                                             "--audio-out", "run.wav", "--inspect-every", "8", "Sun:Light:color",
                                             "Levels/Meadow/Crate", "Quillo:Animator:override.Idle", "--trace", "-"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.audioOut, "run.wav");
    EXPECT_EQ(r.options.inspectEvery, 8);
    // The target list ends at the next option, so --trace is not taken as a fourth target. A bare
    // path falls back to the position of its Transform, as the middle entry shows.
    EXPECT_EQ(r.options.inspectTargets,
              (std::vector<quillo::InspectTarget>{{"Sun", "Light", "color"},
                                                  {"Levels/Meadow/Crate", "Transform", "position"},
                                                  {"Quillo", "Animator", "override.Idle"}}));
    EXPECT_EQ(r.options.level, 3);
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.dt, 0.25);
    EXPECT_EQ(r.options.frames, 12);
    EXPECT_EQ(r.options.dataDir, "/tmp/q");
    ASSERT_EQ(r.options.settings.size(), 1u);
    EXPECT_EQ(r.options.settings[0], (std::pair<std::string, int>{"MoneyMoney", 500}));
}

TEST(CommandLineTest, BadOptionsGiveOneLine) {
    // Rows that test one option's value carry whatever else that option needs. --bot-skill 0.5 is
    // refused without --autoplay, so the rows for 1.5, -0.1 and high include --autoplay; otherwise
    // the missing flag alone could refuse them.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--dt"},
        {"--dt", "0"},
        {"--dt", "abc"},
        {"--dt", "nan"},
        {"--dt", "2"},
        {"--frames", "-1"},
        {"--frames", "1.5"},
        {"--frames", "99999999999999999999"},
        {"--headless=yes"},
        {"--data-dir"},
        {"--setting", "X"},
        {"--setting", "X=1.5"},
        {"--setting", "=3"},
        {"--level", "0"},
        {"--level", "two"},
        {"stray"},
        {"--trace-reactions"},
        {"--bot-skill", "0.5"},
        {"--autoplay", "--bot-skill", "1.5"},
        {"--autoplay", "--bot-skill", "-0.1"},
        {"--autoplay", "--bot-skill=high"},
        {"--trace-reactions=1", "--trace", "-"},
        {"--inspect-every", "8", "Sun:Light:color"},  // no trace to write to
        {"--inspect-every", "0", "Sun", "--trace", "-"},
        {"--inspect-every", "8", "--trace", "-"},
        {"--inspect-every", "8", "Sun:color", "--trace", "-"},
        {"--inspect-every", "8", "Sun::color", "--trace", "-"},
        {"--inspect-every", "8", "Sun:Light:", "--trace", "-"},
        {"--audio-out"},
        {"--audio-out="},
    };
    for (const auto& args : bad) {
        const auto r = quillo::ParseCommandLine(args);
        EXPECT_FALSE(r.error.empty()) << args[0];
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

TEST(CommandLineTest, DesktopOptionsParse) {
    const auto r = quillo::ParseCommandLine({"--window", "720x1280", "--fast", "--dt", "1/60", "--record",
                                             "rec.txt", "--screenshot", "a.png", "--screenshot-frame=50",
                                             "--screenshot-at", "7:b.png", "--screenshot-at=50:c.png"});
    ASSERT_EQ(r.error, "");
    const quillo::Options& o = r.options;
    EXPECT_EQ(o.windowWidth, 720);
    EXPECT_EQ(o.windowHeight, 1280);
    EXPECT_TRUE(o.fast);
    // Compared exactly: the fraction has to be divided as doubles, since a rounded decimal such as
    // 0.0167 would not match.
    EXPECT_EQ(o.dt, 1.0 / 60.0);
    EXPECT_EQ(o.recordFile, "rec.txt");
    // In frame order; the two of frame 50 in the order given.
    const std::vector<quillo::Screenshot> shots = {{7, "b.png"}, {50, "c.png"}, {50, "a.png"}};
    // --screenshot and --screenshot-frame together make one shot, a.png at frame 50. It is
    // expected after c.png, so for an equal frame the pair comes behind the --screenshot-at
    // entries.
    EXPECT_EQ(o.screenshots, shots);
    EXPECT_FALSE(quillo::ParseCommandLine({}).options.dt);  // each front end picks its own
}

TEST(CommandLineTest, BadDesktopOptionsGiveOneLine) {
    // Besides bad values, these rows cover combinations: 2/1 is refused like a plain 2,
    // --screenshot and --screenshot-frame need each other, --headless excludes window options and
    // screenshots, and a shot at frame 5 lies beyond a run of 3 frames.
    const std::vector<std::vector<std::string>> bad = {
        {"--window", "540"},
        {"--window", "0x960"},
        {"--window", "540x99999"},
        {"--window", "540x960x2"},
        {"--window", "-540x960"},
        {"--fast=1"},
        {"--record"},
        {"--dt", "1/0"},
        {"--dt", "1/"},
        {"--dt", "2/1"},
        {"--screenshot", "a.png"},
        {"--screenshot-frame", "3"},
        {"--screenshot", "a.png", "--screenshot-frame", "0"},
        {"--screenshot", "a.png", "--screenshot", "b.png", "--screenshot-frame", "3"},
        {"--screenshot-at", "a.png"},
        {"--screenshot-at", "0:a.png"},
        {"--screenshot-at", "5:"},
        {"--screenshot-at", "x:a.png"},
        {"--headless", "--fast"},
        {"--screenshot-at", "1:a.png", "--headless"},
        {"--headless", "--window", "540x960"},
        {"--frames", "3", "--screenshot-at", "5:a.png"},
    };
    for (const auto& args : bad) {
        const auto r = quillo::ParseCommandLine(args);
        // Many rows start with the same option, so a failure prints the whole list to tell them
        // apart.
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_FALSE(r.error.empty()) << joined;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << joined;
    }
}

int ExitCode(const std::string& cmd) {
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code, and WEXITSTATUS has a meaning only
    // after a normal exit. The -1 cannot be mistaken for a real code, which lies between 0 and
    // 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunQuillo(const std::string& args) {
    // The shell splits args into words, so a path passed here must not contain blanks.
    return ExitCode(std::string(QUILLO_EXE) + " " + args + " >/dev/null 2>&1");
}

TEST(CommandLineTest, ExitCodes) {
    const auto dir = std::filesystem::temp_directory_path() / ("quillo-cli-" + std::to_string(::getpid()));
    EXPECT_EQ(RunQuillo("--headless --frames 2 --data-dir " + dir.string()), 0);
    EXPECT_EQ(RunQuillo("--frames"), 2);
    EXPECT_EQ(RunQuillo("--help"), 0);
    EXPECT_EQ(RunQuillo("--window 1x1"), 2);
    // --level picks what Play starts; past the bundled levels it is a command-line error.
    EXPECT_EQ(ExitCode(std::string(QUILLO_EXE) + " --headless --frames 64 --level 3 --trace - --data-dir " +
                       dir.string() + " 2>&1 | grep -q '\"GetLevelName\".*\"Level_3\"'"),
              0);
    EXPECT_EQ(RunQuillo("--headless --level 99 --data-dir " + dir.string()), 2);
    // Without a display: screenshots cannot be taken (4); a plain run plays headless instead.
    const std::string noDisplay =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(QUILLO_EXE);
    const std::string data = " --data-dir " + dir.string();
    EXPECT_EQ(ExitCode(noDisplay + " --screenshot-at 1:x.png" + data + " >/dev/null 2>&1"), 4);
    // The status of a pipeline is that of its last command, so 0 here means grep found the
    // message; it says nothing about the game's own exit code.
    EXPECT_EQ(ExitCode(noDisplay + " --frames 2" + data + " 2>&1 | grep -q 'no display.*running headless'"),
              0);
    // A data folder under a regular file cannot be created, even by root.
    EXPECT_EQ(RunQuillo("--headless --frames 1 --data-dir " QUILLO_SOURCE_DIR "/README.md/data"), 4);
    std::filesystem::remove_all(dir);
}

}  // namespace
