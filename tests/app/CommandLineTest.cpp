// The command line: what parses, what is refused, and the exit codes of the executable.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

TEST(CommandLineTest, GoodOptionsParse) {
    const auto r = quillo::ParseCommandLine(
        {"--headless", "--dt=0.25", "--frames", "12", "--data-dir", "/tmp/q", "--setting", "MoneyMoney=500"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_DOUBLE_EQ(r.options.dt, 0.25);
    EXPECT_EQ(r.options.frames, 12);
    EXPECT_EQ(r.options.dataDir, "/tmp/q");
    ASSERT_EQ(r.options.settings.size(), 1u);
    EXPECT_EQ(r.options.settings[0], (std::pair<std::string, int>{"MoneyMoney", 500}));
}

TEST(CommandLineTest, BadOptionsGiveOneLine) {
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},         {"--dt"},          {"--dt", "0"},         {"--dt", "abc"},       {"--dt", "nan"},
        {"--dt", "2"},       {"--frames", "-1"}, {"--frames", "1.5"},  {"--frames", "99999999999999999999"},
        {"--headless=yes"},  {"--data-dir"},    {"--setting", "X"},    {"--setting", "X=1.5"}, {"--setting", "=3"},
        {"stray"},
    };
    for (const auto& args : bad) {
        const auto r = quillo::ParseCommandLine(args);
        EXPECT_FALSE(r.error.empty()) << args[0];
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

int RunQuillo(const std::string& args) {
    const std::string cmd = std::string(QUILLO_EXE) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CommandLineTest, ExitCodes) {
    const auto dir = std::filesystem::temp_directory_path() / ("quillo-cli-" + std::to_string(::getpid()));
    EXPECT_EQ(RunQuillo("--headless --frames 2 --data-dir " + dir.string()), 0);
    EXPECT_EQ(RunQuillo("--frames"), 2);
    EXPECT_EQ(RunQuillo("--help"), 0);
    // A data folder under a regular file cannot be created, even by root.
    EXPECT_EQ(RunQuillo("--headless --frames 1 --data-dir " QUILLO_SOURCE_DIR "/README.md/data"), 4);
    std::filesystem::remove_all(dir);
}

}  // namespace
