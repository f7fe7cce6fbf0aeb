// Opening links: only https addresses with a host are handed on and recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Links.h"
#include "engine/runtime/Log.h"

namespace engine {
namespace {

// The opener and the list of opened links are static, so both are cleared to keep one test's links
// and its lambda, which refers to locals, out of the next.
class LinksTest : public ::testing::Test {
protected:
    void SetUp() override { Links::ClearOpened(); }
    void TearDown() override {
        Links::SetOpener(nullptr);
        Links::ClearOpened();
    }
};

TEST_F(LinksTest, OnlyHttpsLinksAreOpened) {
    // The scheme matches in any letter case, and a port, path, query and fragment are allowed. The
    // links must arrive exactly as written, with nothing lowercased.
    const char* const accepted[] = {
        "https://example.com",
        "HTTPS://Example.com/Path?q=1#top",
        "https://example.com:8443/invite/abc",
    };
    // Other schemes, https without "//" or without a host, and spaces, line breaks or backslashes
    // anywhere. A backslash matters because some parsers read it as a slash and would see a
    // different host.
    const char* const refused[] = {
        "javascript:alert(1)",
        "JavaScript://example.com/%0aalert(1)",
        "http://example.com",
        "file:///etc/passwd",
        "market://details?id=app",
        "https://",
        "https:///path",
        "https:example.com",
        " https://example.com",
        "https://example.com/a b",
        "https://example.com/\nSet-Cookie",
        "https://example.com\\@evil.test",
        "",
    };
    std::vector<std::string> handedOn;
    Links::SetOpener([&](const std::string& url) {
        handedOn.push_back(url);
        return true;
    });
    LogCapture log;
    for (const char* url : accepted) EXPECT_TRUE(OpenLink(url)) << url;
    for (const char* url : refused) EXPECT_FALSE(OpenLink(url)) << url;
    const std::vector<std::string> expected(std::begin(accepted), std::end(accepted));
    EXPECT_EQ(Links::Opened(), expected);
    EXPECT_EQ(handedOn, expected);
    // Every refused link logs one warning, the empty string included.
    EXPECT_EQ(log.Count(LogLevel::Warning, "only https"), static_cast<int>(std::size(refused)));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "'javascript:alert(1)'"));
    // Control bytes never reach the log as they are.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.msg.find('\n'), std::string::npos) << line.msg;
}

TEST_F(LinksTest, HeadlessRecordsAndAFailingOpenerIsReported) {
    // With no opener installed the link is still recorded and the call succeeds.
    EXPECT_TRUE(OpenLink("https://example.com/store"));
    EXPECT_EQ(Links::Opened(), std::vector<std::string>{"https://example.com/store"});

    LogCapture log;
    Links::SetOpener([](const std::string&) { return false; });
    // The result says that the link was accepted, not that it opened: a failing opener only adds a
    // warning, and the link is recorded all the same.
    EXPECT_TRUE(OpenLink("https://example.com/chat"));
    EXPECT_EQ(log.Count(LogLevel::Warning, "could not open"), 1);
    EXPECT_EQ(Links::Opened().size(), 2u);
}

}  // namespace
}  // namespace engine
