// The command line: what parses, what is refused, and the exit codes of the executable.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/platform/Paths.h"

namespace {

TEST(CommandLineTest, GoodOptionsParse) {
    const auto r = quillo::ParseCommandLine({"--headless", "--dt=0.25", "--frames", "12", "--data-dir",
                                             "/tmp/q", "--setting", "MoneyMoney=500", "--level", "3",
                                             "--audio-out", "run.wav", "--inspect-every", "8", "Sun:Light:color",
                                             "Levels/Meadow/Crate", "Quillo:Animator:override.Idle", "--trace", "-"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.audioOut, "run.wav");
    EXPECT_EQ(r.options.inspectEvery, 8);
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
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--dt"},
        {"--dt", "0"},
        {"--dt", "abc"},
        {"--dt", "nan"},
        {"--dt", "2"},
        {"--dt", "1e-300"},  // rounds to a frame of 0 s: the game would never advance
        {"--dt", "1/100000"},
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
    EXPECT_EQ(o.dt, 1.0 / 60.0);
    EXPECT_EQ(o.recordFile, "rec.txt");
    // In frame order; the two of frame 50 in the order given.
    const std::vector<quillo::Screenshot> shots = {{7, "b.png"}, {50, "c.png"}, {50, "a.png"}};
    EXPECT_EQ(o.screenshots, shots);
    EXPECT_FALSE(quillo::ParseCommandLine({}).options.dt);  // each front end picks its own
}

TEST(CommandLineTest, BadDesktopOptionsGiveOneLine) {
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
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_FALSE(r.error.empty()) << joined;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << joined;
    }
}

int ExitCode(const std::string& cmd) {
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunQuillo(const std::string& args) {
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
    EXPECT_EQ(ExitCode(noDisplay + " --frames 2" + data + " 2>&1 | grep -q 'no display.*running headless'"),
              0);
    // A data folder under a regular file cannot be created, even by root.
    EXPECT_EQ(RunQuillo("--headless --frames 1 --data-dir " QUILLO_SOURCE_DIR "/README.md/data"), 4);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed afterwards.
struct Scratch {
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "quillo-cli-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CommandLineTest, RecordingOrTracingOverTheInputScriptIsRefused) {
    Scratch dir;
    const fs::path script = dir.path / "play.txt";
    WriteText(script, "0.5 press UI/MainMenu/Play\n");
    fs::create_symlink(script, dir.path / "link.txt");
    fs::create_hard_link(script, dir.path / "hard.txt");
    const std::string in = script.string();
    const std::string other = (dir.path / "sub" / ".." / "play.txt").string();
    fs::create_directories(dir.path / "sub");
    for (const std::string& out :
         {in, (dir.path / "link.txt").string(), (dir.path / "hard.txt").string(), other}) {
        for (const char* option : {"--record", "--trace"}) {
            const auto r = quillo::ParseCommandLine({"--input", in, option, out});
            EXPECT_NE(r.error.find("--input"), std::string::npos) << option << " " << out;
        }
    }
    EXPECT_EQ(
        quillo::ParseCommandLine({"--input", in, "--record", (dir.path / "new.txt").string(), "--trace", "-"})
            .error,
        "");
    EXPECT_EQ(ReadText(script), "0.5 press UI/MainMenu/Play\n");
}

struct RunResult {
    int code;
    std::string err;
};

RunResult RunWithStderr(const std::string& args, const fs::path& dir) {
    const fs::path errFile = dir / "stderr.txt";
    const int code = ExitCode(std::string(QUILLO_EXE) + " " + args + " >/dev/null 2>" + errFile.string());
    return {code, ReadText(errFile)};
}

// A copy of the bundled content with project.json's settings replaced.
fs::path ContentWith(const fs::path& dir, const std::string& settings) {
    const fs::path content = dir / "content";
    fs::copy(QUILLO_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    std::string project = ReadText(content / "project.json");
    const size_t at = project.find("\"settings\"");
    project = project.substr(0, at) + "\"settings\": " + settings + "\n}\n";
    WriteText(content / "project.json", project);
    return content;
}

TEST(CommandLineTest, BadNumbersInFilesGiveOneLineAndTheirExitCode) {
    struct Case {
        const char* name;
        std::string sdk;       // --sdk file text, or empty
        std::string script;    // --input file text, or empty
        std::string settings;  // project.json settings, or empty for the bundled content
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"SdkNumberBeyondDouble", R"({"loadTime": 1e400})", "", "", 2, "sdk.json"},
        {"SdkLevelsTooMany", R"({"levels": 1e12})", "", "", 2, "\"levels\""},
        {"ScriptSubnormalFillRate", "", "0 rewarded 5e-324\n", "", 0, ""},
        {"ScriptTimeBeyondDouble", "", "1e400 press X\n", "", 2, "line 1"},
        {"LevelCountAWord", "", "", R"({"levelCount": "three"})", 3,
         "/settings/levelCount: expected a whole number"},
        {"LevelCountNegative", "", "", R"({"levelCount": -5})", 3, "/settings/levelCount: out of range"},
        {"LevelCountHuge", "", "", R"({"levelCount": 1e12})", 3, "/settings/levelCount: out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch dir;
        std::string args = "--headless --frames 4 --data-dir " + (dir.path / "data").string();
        if (!c.sdk.empty()) {
            WriteText(dir.path / "sdk.json", c.sdk);
            args += " --sdk " + (dir.path / "sdk.json").string();
        }
        if (!c.script.empty()) {
            WriteText(dir.path / "script.txt", c.script);
            args += " --input " + (dir.path / "script.txt").string();
        }
        if (!c.settings.empty()) args += " --content " + ContentWith(dir.path, c.settings).string();
        const RunResult r = RunWithStderr(args, dir.path);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        if (c.code != 0) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}

TEST(CommandLineTest, ASecondGameOnTheSameDataFolderExitsFour) {
    Scratch dir;
    const fs::path data = dir.path / "data";
    fs::create_directories(data);
    std::string error;
    auto held = engine::DataDirLock::Acquire(data, &error);
    ASSERT_NE(held, nullptr) << error;
    const RunResult r = RunWithStderr("--headless --frames 2 --data-dir " + data.string(), dir.path);
    EXPECT_EQ(r.code, 4);
    EXPECT_NE(r.err.find(data.string()), std::string::npos) << r.err;
    held.reset();
    EXPECT_EQ(RunWithStderr("--headless --frames 2 --data-dir " + data.string(), dir.path).code, 0);
}

TEST(CommandLineTest, AMissingLevelTemplateStopsTheRunAsContent) {
    Scratch dir;
    const fs::path content = ContentWith(dir.path, R"({"levelCount": 3})");
    fs::remove(content / "Levels" / "Meadow.json");
    const RunResult r = RunWithStderr("--headless --autoplay=3 --content " + content.string() +
                                          " --data-dir " + (dir.path / "data").string(),
                                      dir.path);
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find("Levels/Meadow.json"), std::string::npos) << r.err;
}

}  // namespace
