#include "engine/platform/Links.h"

#include <cctype>
#include <utility>

#include "engine/runtime/Log.h"

namespace engine {

namespace {

// Long runs keep the newest links only.
constexpr size_t kMaxRecorded = 1024;

Links::Opener& CurrentOpener() {
    static Links::Opener opener;
    return opener;
}

std::vector<std::string>& OpenedList() {
    static std::vector<std::string> opened;
    return opened;
}

// The address as it can be shown in a log line: control bytes replaced, long ones cut.
std::string Printable(std::string_view url) {
    constexpr size_t kMax = 200;
    std::string out;
    for (size_t i = 0; i < url.size() && i < kMax; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        out.push_back(c < 0x20 || c == 0x7f ? '?' : url[i]);
    }
    if (url.size() > kMax) out += "...";
    return out;
}

}  // namespace

bool IsOpenableLink(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    if (url.size() <= kScheme.size()) return false;
    for (size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    }
    // No spaces, control bytes or backslashes anywhere: browsers read those in surprising ways.
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f || c == '\\') return false;
    }
    // A host must follow: not empty and not starting with a path, query or fragment.
    const char first = url[kScheme.size()];
    return first != '/' && first != '?' && first != '#' && first != '@' && first != ':';
}

bool OpenLink(std::string_view url) {
    if (!IsOpenableLink(url)) {
        Log::Warning("OpenLink: refused '" + Printable(url) + "': only https links are opened");
        return false;
    }
    std::string link(url);
    auto& opened = OpenedList();
    if (opened.size() >= kMaxRecorded) opened.erase(opened.begin());
    opened.push_back(link);
    // A copy: an opener that replaces itself must not be destroyed while it runs.
    if (const Links::Opener opener = CurrentOpener(); opener && !opener(link)) {
        Log::Warning("OpenLink: the system could not open '" + Printable(url) + "'");
    }
    return true;
}

void Links::SetOpener(Opener opener) { CurrentOpener() = std::move(opener); }

const std::vector<std::string>& Links::Opened() { return OpenedList(); }

void Links::ClearOpened() { OpenedList().clear(); }

}  // namespace engine
