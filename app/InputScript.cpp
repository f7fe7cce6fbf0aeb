/*
 * Parses scripted input and plays it, turns mouse or finger pointers into presses and drags, and
 * records what was delivered as lines the parser reads again. Script text becomes a time-ordered
 * list that the player walks by game time, while pointer events wait in a queue until the next
 * update. Both routes end in the same press and scroll functions, which act on the UI first and
 * then echo the outcome. The trace also gets presses, scrolls and advertisement decisions that
 * failed, the recording only those that took effect. Trace and recorder are borrowed pointers, and
 * either may be null.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <sstream>

#include "app/AdOverlay.h"
#include "app/Trace.h"
#include "engine/content/Registry.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/CharConv.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Output.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIInput.h"
#include "sdk/GameApplication.h"

namespace quillo {

namespace {
// A finite number, all of `s`. Out-of-range texts (1e400, and 5e-324 where the library calls a
// subnormal out of range) are refused here, where the line can still be named.
bool ToDouble(const std::string& s, double& out) {
    // `out` is written only on success. The end pointer must reach the end of the text, so "1.5x"
    // is refused rather than read as 1.5.
    double v = 0;
    const auto [p, ec] = engine::FromChars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// The shortest text that reads back as the same double.
std::string FormatNumber(double value) {
    // The shortest form of a double needs at most 24 characters, so 64 is ample. The
    // std::to_string fallback keeps six decimals only and would not read back exactly.
    char buf[64];
    const auto [end, ec] = engine::ToChars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(value);
}

// Traces a press like a script line; records it when delivered.
void Echo(const engine::PressResult& r, const std::string& path, const engine::Vector2* pointer,
          const InputEcho& echo) {
    if (echo.trace) {
        // An ordered object keeps the keys in the order they are set here. "at" appears only for
        // presses made at a point.
        nlohmann::ordered_json j;
        j["input"] = "press";
        j["path"] = path;
        j["status"] = engine::ToString(r.status);
        if (pointer) j["at"] = {pointer->x, pointer->y};
        echo.trace->Write(j);
    }
    if (r && echo.recorder) echo.recorder->Write("press", QuoteWord(path));
}
// Where a UI object is on screen and what its graphic shows, for checks of what is drawn.
void InspectUi(const std::string& path, nlohmann::ordered_json& j) {
    j["inspect"] = "ui";
    j["path"] = path;
    engine::GameObject* go = engine::GameObject::Find(path);
    if (!go) {
        // A missing object is still an answer: the caller traces `j` with this error in it.
        j["error"] = "no active object at that path";
        return;
    }
    const engine::Vector2 screen = engine::Canvas::ScreenSize();
    const engine::Rect r = engine::ComputeScreenRect(go->transform(), screen);
    j["rect"] = {r.x, r.y, r.width, r.height};
    j["screen"] = {screen.x, screen.y};
    if (const engine::Graphic* g = go->GetComponent<engine::Graphic>()) {
        // Text is tested first, then Image; other graphics are reported under the plain name
        // "Graphic".
        const auto* text = dynamic_cast<const engine::Text*>(g);
        j["graphic"] = text ? "Text" : dynamic_cast<const engine::Image*>(g) ? "Image" : "Graphic";
        j["enabled"] = g->isActiveAndEnabled();
        const engine::Color c = g->GetDisplayColor();
        j["color"] = {c.r, c.g, c.b, c.a};
        if (text) j["text"] = text->GetParsedText();
    }
}

// Splits a line into words at blanks; a double-quoted word may hold blanks, \" and \\.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    // `i` is the one cursor through the line, and each pass of the outer loop takes one word.
    // Words found before an error stay in `words`, so callers must heed the result.
    size_t i = 0;
    const size_t n = line.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    for (;;) {
        while (i < n && blank(line[i])) ++i;
        if (i == n) return true;
        std::string w;
        if (line[i] == '"') {
            for (++i;; ++i) {
                if (i == n) {
                    error = "a quoted word has no closing quote";
                    return false;
                }
                if (line[i] == '"') break;
                if (line[i] == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
                w += line[i];
            }
            ++i;
            // Without this check "a"b would silently become two words.
            if (i < n && !blank(line[i])) {
                error = "a quoted word must be followed by a blank";
                return false;
            }
        } else {
            while (i < n && !blank(line[i])) w += line[i++];
        }
        // A pair of quotes with nothing between them arrives here as an empty word, and it counts
        // as an argument.
        words.push_back(std::move(w));
    }
}

}  // namespace

std::string QuoteWord(std::string_view word) {
    // An empty word must be quoted or it would vanish when the line is split. A leading '#' is
    // quoted too, and so is a word with a quote or backslash inside.
    if (!word.empty() && word.find_first_of(" \t\r\"\\") == std::string_view::npos && word[0] != '#')
        return std::string(word);
    std::string q = "\"";
    for (const char c : word) {
        // Mirrors the escapes SplitWords undoes: a "b is written as "a \"b" and reads back
        // unchanged.
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    q += '"';
    return q;
}

// Actions are appended to `out` as lines pass, so after a failure it still holds those from the
// lines before the bad one.
bool ParseInputScript(const std::string& text, std::vector<InputAction>& out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    double last = 0;
    auto fail = [&](const std::string& msg) {
        if (error) *error = "line " + std::to_string(number) + ": " + msg;
        return false;
    };
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number matches what an editor
        // shows.
        ++number;
        const size_t start = line.find_first_not_of(" \t\r");
        // Past this point the line has a non-blank character, so SplitWords yields at least one
        // word and words[0] exists.
        if (start == std::string::npos || line[start] == '#') continue;
        std::vector<std::string> words;
        std::string why;
        if (!SplitWords(line, words, why)) return fail(why);
        const std::string& first = words[0];
        InputAction a;
        a.line = number;
        if (!ToDouble(first, a.time) || a.time < 0)
            return fail("starts with a game time in seconds, not '" + first + "'");
        // Equal times are allowed and run in script order. The player stops at the first action
        // not yet due and takes the last one's time as the end, so both rely on this order.
        if (a.time < last) return fail("times must not go backwards");
        last = a.time;
        // Must come before the arguments are moved out: with a single word, begin() + 2 would lie
        // past the end.
        if (words.size() < 2) return fail("a time needs an action");
        a.verb = words[1];
        a.words.assign(std::make_move_iterator(words.begin() + 2), std::make_move_iterator(words.end()));
        const size_t n = a.words.size();
        // The empty branches accept the line. InputPlayer::Run indexes the arguments without
        // checking, so a new verb needs its word count enforced here.
        if (a.verb == "press" && n == 1) {
        } else if (a.verb == "inspect" && n == 3) {
        } else if (a.verb == "inspect-setting" && n == 1) {
        } else if (a.verb == "inspect-ui" && n == 1) {
        } else if (a.verb == "ad" && n == 1) {
            if (a.words[0] != "watch" && a.words[0] != "skip" && a.words[0] != "close")
                return fail("ad takes watch, skip or close");
        } else if (a.verb == "scroll" && n == 2) {
            // The value is parsed only to check it; the action keeps the text and Run converts it
            // again. Amounts from -1000000 to 1000000 pass, both ends included.
            double delta = 0;
            if (!ToDouble(a.words[1], delta) || std::fabs(delta) > 1e6)
                return fail("scroll takes a path and an amount in canvas units");
        } else if (a.verb == "rewarded" && n == 1) {
            // Both ends count as fill rates: 0 and 1 are accepted, 1.01 is not.
            double rate = 0;
            if (a.words[0] != "always" && a.words[0] != "never" &&
                (!ToDouble(a.words[0], rate) || rate < 0 || rate > 1))
                return fail("rewarded takes always, never or a fill rate between 0 and 1");
        } else {
            return fail("unknown action '" + a.verb +
                        "' or wrong number of words (press PATH; inspect PATH COMPONENT "
                        "FIELD; inspect-setting KEY; inspect-ui PATH; rewarded always|never|RATE; ad "
                        "watch|skip|close; scroll PATH AMOUNT)");
        }
        out.push_back(std::move(a));
    }
    return true;
}

InputRecorder::~InputRecorder() {
    if (m_File) std::fclose(m_File);
}

bool InputRecorder::Open(const std::string& path, double frameTime, std::string* error) {
    // Mode "w" empties a recording already at that path.
    m_File = std::fopen(path.c_str(), "w");
    if (!m_File) {
        if (error) *error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    // Times replay in the same frames only with the same frame time.
    std::fprintf(m_File,
                 "# quillo input, recorded with a frame time of %s s: replay with --input %s --dt %s\n",
                 FormatNumber(frameTime).c_str(), path.c_str(), FormatNumber(frameTime).c_str());
    std::fflush(m_File);
    return true;
}

void InputRecorder::Write(std::string_view verb, std::string_view words) {
    if (!m_File) return;
    // The time is that of the current frame, not the one the script asked for: an action due at
    // 1.5 that ran in a frame at 1.51 is recorded at 1.51.
    const std::string line = FormatLine(engine::Time::time(), verb, words);
    engine::Output::Told();
    std::fprintf(m_File, "%s\n", line.c_str());
    std::fflush(m_File);
}

// 1.5, "press" and "UI/Play" give "1.5 press UI/Play"; without words there is no trailing space.
std::string InputRecorder::FormatLine(double time, std::string_view verb, std::string_view words) {
    std::string line = FormatNumber(time);
    line += ' ';
    line += verb;
    if (!words.empty()) {
        line += ' ';
        line += words;
    }
    return line;
}

engine::PressResult PressPath(const std::string& path, const InputEcho& echo) {
    const engine::PressResult r = engine::UIInput::Press(path);
    Echo(r, path, nullptr, echo);
    return r;
}

engine::PressResult PressPoint(const engine::Vector2& point, const InputEcho& echo) {
    const engine::PressResult r = engine::UIInput::PressAt(point);
    // The advertisement's buttons echo their decision themselves (see DecideAd).
    if (r.target.starts_with(std::string(kAdOverlayName) + "/")) return r;
    Echo(r, r.target, &point, echo);
    return r;
}

namespace {
// Traces a scroll and records it when it found its scroll view.
void EchoScroll(const std::string& path, float delta, bool found, const InputEcho& echo) {
    if (echo.trace) {
        nlohmann::ordered_json j;
        j["input"] = "scroll";
        j["path"] = path;
        j["value"] = delta;
        j["status"] = found ? "Delivered" : "NotFound";
        echo.trace->Write(j);
    }
    // The float is widened before it is formatted, so 0.1f is written as 0.10000000149011612; cast
    // back to float on replay, it gives the same value.
    if (found && echo.recorder) echo.recorder->Write("scroll", QuoteWord(path) + " " + FormatNumber(delta));
}
}  // namespace

bool ScrollPath(const std::string& path, float delta, const InputEcho& echo, std::string* why) {
    engine::GameObject* go = engine::GameObject::Find(path);
    engine::ScrollRect* scroll = go ? go->GetComponent<engine::ScrollRect>() : nullptr;
    if (scroll) scroll->ScrollBy(delta);
    EchoScroll(path, delta, scroll != nullptr, echo);
    // `why` is left untouched on success, unlike in DecideAd, which clears it.
    if (!scroll && why) *why = go ? "'" + path + "' is not a scroll view" : "no active object '" + path + "'";
    return scroll != nullptr;
}

bool ScrollPoint(const engine::Vector2& point, float delta, const InputEcho& echo) {
    engine::ScrollRect* scroll = engine::ScrollRect::FindAt(point, engine::Canvas::ScreenSize());
    // With no view under the point nothing happened, so neither trace nor recording gets a line.
    if (!scroll) return false;
    scroll->ScrollBy(delta);
    EchoScroll(engine::UIInput::PathOf(scroll->gameObject()), delta, true, echo);
    return true;
}

bool DecideAd(std::string_view decision, const InputEcho& echo, std::string* why) {
    sdk::GameApplication* app = sdk::GameApplication::Get();
    // Without an application this is a default PendingAd. Its kind has to be None, since only a
    // filled `reason` keeps the null `app` from being used below.
    const sdk::PendingAd ad = app ? app->CurrentAd() : sdk::PendingAd{};
    const sdk::AdKind wanted = decision == "close" ? sdk::AdKind::Interstitial : sdk::AdKind::Rewarded;
    // Says what the showing advertisement would accept: "skip" during an interstitial gives "an
    // interstitial is showing, which takes 'close'".
    std::string reason;
    if (ad.kind == sdk::AdKind::None)
        reason = "no advertisement is showing";
    else if (ad.kind != wanted)
        reason = std::string(ad.kind == sdk::AdKind::Interstitial ? "an interstitial" : "a rewarded video") +
                 " is showing, which takes '" +
                 (wanted == sdk::AdKind::Rewarded ? "close" : "watch' or 'skip") + "'";
    // Only "watch" passes true; "skip" and "close" both pass false. An advertisement of the wrong
    // kind never reaches CloseAd.
    const bool applied = reason.empty() && app->CloseAd(decision == "watch");
    if (reason.empty() && !applied) reason = "the advertisement would not close";
    if (echo.trace) {
        nlohmann::ordered_json j;
        j["input"] = "ad";
        j["value"] = std::string(decision);
        j["status"] = applied ? "Delivered" : ad.kind == sdk::AdKind::None ? "NoAd" : "WrongKind";
        if (ad.request) j["request"] = ad.request;
        echo.trace->Write(j);
    }
    if (applied && echo.recorder) echo.recorder->Write("ad", decision);
    if (why) *why = reason;
    return applied;
}

void InputPlayer::Configure(std::vector<InputAction> actions, InputEcho echo) {
    // `m_Next` is not reset, so the script has to be set before any action has run.
    m_Actions = std::move(actions);
    m_Echo = echo;
}

void InputPlayer::Update() {
    // Every action that is due runs in this frame: with frames at 1.0 and 2.0, actions at 1.2 and
    // 1.5 both run at 2.0. The index moves on before Run is entered, so Finished() is already true
    // while the last action runs.
    while (m_Next < m_Actions.size() && m_Actions[m_Next].time <= engine::Time::time())
        Run(m_Actions[m_Next++]);
}

// Press, scroll and ad echo themselves inside the shared functions and return early. The other
// verbs fill `j` and share the single trace write at the end.
void InputPlayer::Run(const InputAction& a) {
    const std::string where = "input line " + std::to_string(a.line) + ": ";
    if (a.verb == "press") {
        const engine::PressResult r = PressPath(a.words[0], m_Echo);
        if (!r) engine::Log::Warning(where + r.reason);
        return;
    }
    if (a.verb == "scroll") {
        std::string why;
        double delta = 0;
        // The result can be ignored because parsing has already accepted this text.
        ToDouble(a.words[1], delta);
        if (!ScrollPath(a.words[0], static_cast<float>(delta), m_Echo, &why))
            engine::Log::Warning(where + "scroll: " + why);
        return;
    }
    if (a.verb == "ad") {
        std::string why;
        if (!DecideAd(a.words[0], m_Echo, &why))
            engine::Log::Warning(where + "ad " + a.words[0] + ": " + why);
        return;
    }
    nlohmann::ordered_json j;
    if (a.verb == "inspect") {
        j["inspect"] = a.words[0];
        j["component"] = a.words[1];
        j["field"] = a.words[2];
        m_Inspector.Inspect(a.words[0], a.words[1], a.words[2], j);
    } else if (a.verb == "inspect-ui") {
        InspectUi(a.words[0], j);
    } else if (a.verb == "inspect-setting") {
        engine::SettingsStore* store = engine::SettingsStore::Current();
        j["inspect"] = "setting";
        j["key"] = a.words[0];
        // A missing store or key gives null, which keeps "not set" apart from a stored 0.
        j["value"] =
            store && store->HasKey(a.words[0]) ? nlohmann::json(store->GetInt(a.words[0])) : nlohmann::json();
    } else if (a.verb == "rewarded") {
        double rate = 0;  // checked when the script was parsed
        const bool named = a.words[0] == "always" || a.words[0] == "never";
        if (!named) ToDouble(a.words[0], rate);
        // "never" is passed on as the string "never", while 0.5 becomes {"fillRate": 0.5}.
        const nlohmann::json readinessJson =
            named ? nlohmann::json(a.words[0]) : nlohmann::json{{"fillRate", rate}};
        std::string error;
        auto readiness = sdk::RewardedReadiness::FromJson(readinessJson, &error);
        if (sdk::GameApplication* app = sdk::GameApplication::Get(); app && readiness)
            app->SetRewardedReadiness(*readiness);
        j["input"] = "rewarded";
        j["value"] = a.words[0];
        // A script that is extended by hand keeps its readiness changes.
        if (m_Echo.recorder) m_Echo.recorder->Write("rewarded", a.words[0]);
    }
    // The trace is the only outlet for inspected values; without one they are dropped.
    if (m_Echo.trace) m_Echo.trace->Write(j);
}

PointerInput::Pointers::iterator PointerInput::Find(int64_t id) {
    return std::find_if(m_Pointers.begin(), m_Pointers.end(),
                        [id](const auto& entry) { return entry.first == id; });
}

void PointerInput::Down(int64_t id, const engine::Vector2& point) {
    Pointer p;
    p.down = point;
    p.lastY = point.y;
    // Decided once, at the down point: a pointer that starts outside a scroll view never drags,
    // even if it later moves over one.
    p.overScroll = engine::ScrollRect::FindAt(point, engine::Canvas::ScreenSize()) != nullptr;
    if (const auto it = Find(id); it != m_Pointers.end())
        it->second = p;  // a second down without an up: the first one's up was lost
    else
        m_Pointers.emplace_back(id, p);
}

void PointerInput::Move(int64_t id, const engine::Vector2& point) {
    if (const auto it = Find(id); it != m_Pointers.end()) Drag(it->second, point);
}

void PointerInput::Drag(Pointer& p, const engine::Vector2& point) {
    if (!p.overScroll) return;
    // Only vertical movement counts, and only until the drag starts. Down at y 100, a move to 105
    // does nothing and leaves `lastY` at 100; a move to 113 then scrolls the full 13 pixels, slop
    // included.
    if (!p.dragging && std::abs(point.y - p.down.y) < kDragSlop) return;
    p.dragging = true;
    const float dy = point.y - p.lastY;
    p.lastY = point.y;
    // Only the newest queue entry can absorb the movement, so a press queued in between keeps its
    // place: 13 and then 7 pixels become one scroll of 20, unless something else was queued
    // between them.
    if (dy == 0) return;
    // The view is found again where the drag began; several moves in a frame are one scroll.
    if (!m_Pending.empty() && m_Pending.back().pixels && m_Pending.back().point == p.down)
        m_Pending.back().scroll += dy;
    else
        m_Pending.push_back({p.down, dy, true});
}

void PointerInput::Up(int64_t id, const engine::Vector2& point) {
    const auto it = Find(id);
    if (it == m_Pointers.end()) return;
    // The last stretch counts too, and may itself start the drag if no move was reported before
    // the release.
    Drag(it->second, point);
    // Copied because erasing the entry invalidates the iterator.
    const Pointer p = it->second;
    m_Pointers.erase(it);
    if (p.dragging) return;
    const engine::Vector2& size = engine::Canvas::ScreenSize();
    // Both points are looked up now, at release, so what matters is the graphic and not the
    // distance: outside a scroll view, a long slide within one large button still presses it.
    if (engine::UIInput::Raycast(p.down, size) != engine::UIInput::Raycast(point, size))
        return;  // dragged off
    Queue(point);
}

void PointerInput::Update() {
    // Swapped out first: a press may load a scene or queue more.
    std::vector<Pending> pending;
    // Whatever is queued while these are delivered lands in the emptied `m_Pending` and waits for
    // the next update.
    pending.swap(m_Pending);
    for (const Pending& p : pending) {
        // Tested before the amount, because drag movements may add up to 0, which would otherwise
        // be taken for a press.
        if (p.pixels) {
            const engine::Vector2& size = engine::Canvas::ScreenSize();
            // The view is needed here for its scale: 30 pixels at 1.5 pixels per unit scroll by 20
            // units. If no view is at that point any more, the drag is dropped.
            if (engine::ScrollRect* s = engine::ScrollRect::FindAt(p.point, size))
                ScrollPoint(p.point, p.scroll / s->PixelsPerUnit(size), m_Echo);
        } else if (p.scroll != 0) {
            ScrollPoint(p.point, p.scroll, m_Echo);
        } else {
            PressPoint(p.point, m_Echo);
        }
    }
}

}  // namespace quillo
