#pragma once
// Opening web and store links. Only https addresses are opened; anything else is refused
// with a warning. Every link handed on is recorded (headless runs only record), and the
// desktop installs an opener that passes it to the system browser.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Opens `url` when it is an https address with a host; returns whether it was handed on.
// Refused addresses are logged as a warning and never reach the opener.
bool OpenLink(std::string_view url);

// True when `url` is an https address that OpenLink hands on.
bool IsOpenableLink(std::string_view url);

class Links {
public:
    // Called for each accepted link; false from it is logged as a warning. None: record only.
    using Opener = std::function<bool(const std::string& url)>;
    static void SetOpener(Opener opener);
    // The accepted links in order, since the start or the last ClearOpened (the newest 1024).
    static const std::vector<std::string>& Opened();
    static void ClearOpened();
};

}  // namespace engine
