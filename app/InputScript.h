#pragma once
// Scripted input for testers and designers: one action per line, at a game time.
//   1.5 press UI/MainMenu/Play
//   2.0 inspect Managers LevelManager m_WorldTransform
//   2.0 inspect-setting MoneyMoney
//   2.0 inspect-ui UI/MainMenu/Play   (its screen rectangle in pixels, origin lower-left, and the
//                                      colour and text its graphic shows)
//   3.0 rewarded never            (always | never | a fill rate such as 0.5)
//   4.0 ad close                  (the advertisement on screen: close an interstitial,
//                                  watch or skip a rewarded video)
//   5.0 scroll UI/LevelSelect/Scroll 180   (moves a scroll view's content up, canvas units)
// A word with spaces is written in double quotes, with \" and \\ inside them for a quote and
// a backslash: 1.5 press "UI/Main Menu/Play".
// Blank lines and lines starting with '#' are skipped. An action runs in the update phase
// of the first frame whose game time is at or after its time, so a recorded time replays
// in the same frame when the frame time is the same.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/Inspector.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/UIInput.h"

namespace quillo {

class Trace;

struct InputAction {
    double time = 0;
    std::string verb;                // press, inspect, inspect-setting, inspect-ui, rewarded, ad, scroll
    std::vector<std::string> words;  // its arguments
    int line = 0;
};

// Parses a script; false with "line N: message" in `error` on the first bad line.
// `word` as one script word: as it is when it has no space, quote or backslash, else quoted.
std::string QuoteWord(std::string_view word);
bool ParseInputScript(const std::string& text, std::vector<InputAction>& out, std::string* error);

// Writes the input a run delivered as a script that --input replays.
class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Creates `path` with a comment naming the frame time; false with `error` when it cannot.
    bool Open(const std::string& path, double frameTime, std::string* error);
    bool IsOpen() const { return m_File != nullptr; }
    // Writes "<game time> verb words" now (flushed, so a killed run keeps what it had); the
    // words must be script words already (see QuoteWord).
    void Write(std::string_view verb, std::string_view words);

    // One script line without the newline; the time is written so it reads back exactly.
    static std::string FormatLine(double time, std::string_view verb, std::string_view words);

private:
    std::FILE* m_File = nullptr;
};

// Where delivered input is echoed besides the game; either may be null.
struct InputEcho {
    Trace* trace = nullptr;
    InputRecorder* recorder = nullptr;
};

// Presses the object at `path` as a script line does; traces the result, records it when delivered.
engine::PressResult PressPath(const std::string& path, const InputEcho& echo);
// Presses whatever is on top at `point` (pixels, origin lower-left) as a touch would; traces it
// and records a delivered press as a press of its target's path, so scripts replay it.
engine::PressResult PressPoint(const engine::Vector2& point, const InputEcho& echo);
// Scrolls the scroll view at `path` by `delta` canvas units (up for positive) as a script line
// does; traced, recorded when there is a scroll view there. False with `why` otherwise.
bool ScrollPath(const std::string& path, float delta, const InputEcho& echo, std::string* why = nullptr);
// Scrolls whatever scroll view is under `point` (pixels, origin lower-left), as the mouse wheel
// does; recorded as a scroll of its path. False when there is none.
bool ScrollPoint(const engine::Vector2& point, float delta, const InputEcho& echo);
// Finishes the advertisement on screen as the player's button would: "close" an interstitial,
// "watch" or "skip" a rewarded video. Traced; recorded when it applied. False (with `why`) when
// no advertisement of that kind is showing.
bool DecideAd(std::string_view decision, const InputEcho& echo, std::string* why = nullptr);

class InputPlayer : public engine::Behaviour {
public:
    void Configure(std::vector<InputAction> actions, InputEcho echo);
    void Update() override;
    bool Finished() const { return m_Next >= m_Actions.size(); }
    // Game time of the last action (0 for an empty script).
    double LastTime() const { return m_Actions.empty() ? 0 : m_Actions.back().time; }

private:
    void Run(const InputAction& a);

    std::vector<InputAction> m_Actions;
    size_t m_Next = 0;
    InputEcho m_Echo;
    Inspector m_Inspector;
};

// Presses and drags made with the mouse or a finger in the window, queued by the desktop front
// end and delivered in the update phase like scripted input, so a recording replays frame for
// frame. A pointer that goes down and up over the same graphic presses it; one that goes down
// over a scroll view and moves further than `kDragSlop` drags its content instead.
class PointerInput : public engine::Behaviour {
public:
    // Pixels a pointer moves before its press becomes a drag: a shaky tap still presses.
    static constexpr float kDragSlop = 12;

    void Configure(InputEcho echo) { m_Echo = echo; }
    // A pointer (the mouse, or a finger by its id) went down, moved or came up at `point`
    // (pixels, origin lower-left). Moves and ups of a pointer that is not down are ignored.
    void Down(int64_t id, const engine::Vector2& point);
    void Move(int64_t id, const engine::Vector2& point);
    void Up(int64_t id, const engine::Vector2& point);
    // Queues a press at `point` for the next update phase.
    void Queue(const engine::Vector2& point) { m_Pending.push_back({point, 0, false}); }
    // Queues a scroll of `delta` canvas units of the scroll view under `point`.
    void QueueScroll(const engine::Vector2& point, float delta) {
        m_Pending.push_back({point, delta, false});
    }
    void Update() override;

private:
    struct Pending {
        engine::Vector2 point;
        float scroll = 0;     // 0: a press
        bool pixels = false;  // a drag: `scroll` is in screen pixels
    };
    struct Pointer {
        engine::Vector2 down;
        float lastY = 0;
        bool overScroll = false;  // went down over a scroll view
        bool dragging = false;
    };
    using Pointers = std::vector<std::pair<int64_t, Pointer>>;
    Pointers::iterator Find(int64_t id);
    // Moves a pointer that is down: past the slop over a scroll view it drags the content.
    void Drag(Pointer& p, const engine::Vector2& point);

    std::vector<Pending> m_Pending;
    Pointers m_Pointers;
    InputEcho m_Echo;
};

}  // namespace quillo
