/*
 * Turns the argument strings into Options, or into a one-line error at the first problem met. The
 * loop splits each argument into a name and an optional inline value, and the branch for that name
 * fetches, parses and range-checks what it needs. Rules that involve two options are checked after
 * the loop, so options may come in any order. Nothing is opened or printed here. After an error
 * the options may be partly filled, so the caller has to look at the error first.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/runtime/CharConv.h"

namespace quillo {

namespace {

// Both limits are inclusive, apply to width and height alike, and are also quoted in the --window
// error message.
constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 8192;

// The whole text has to be a number, so "0.5s" fails, and infinities and NaN are refused as well.
// That lets callers check ranges with plain comparisons. After a failure, out may already have
// been written and must not be used.
bool ParseDouble(std::string_view s, double& out) {
    if (s.empty()) return false;
    const auto [p, ec] = engine::FromChars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// Takes the whole text or nothing: "12x" returns false although out then holds 12. A minus sign is
// accepted for signed types only, a plus sign or a leading space for none, and a number too large
// for Int fails instead of wrapping.
template <class Int>
bool ParseInt(std::string_view s, Int& out) {
    if (s.empty()) return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// A number of seconds, or a fraction such as "1/60".
bool ParseSeconds(std::string_view s, double& out) {
    // "1/60" becomes 1 divided by 60, about 0.01667. Only the first slash splits, so "1/2/3" fails
    // because "2/3" is not a number.
    const size_t slash = s.find('/');
    if (slash == std::string_view::npos) return ParseDouble(s, out);
    double num = 0, den = 0;
    if (!ParseDouble(s.substr(0, slash), num) || !ParseDouble(s.substr(slash + 1), den) || den == 0)
        return false;
    out = num / den;
    // Two finite numbers can still overflow when a huge one is divided by a tiny one, so the
    // quotient is checked again.
    return std::isfinite(out);
}

// OBJECT:COMPONENT:PROPERTY, or a bare OBJECT for its world position. Object paths hold no
// colon, so the last two split off the component and the property.
bool ParseInspectTarget(std::string_view s, InspectTarget& out) {
    const size_t last = s.rfind(':');
    if (last == std::string_view::npos) {
        // Without a colon the whole text is the object. An empty text fills out as well but
        // returns false.
        out = {std::string(s), "Transform", "position"};
        return !s.empty();
    }
    // Searches leftwards from just before the last colon. When that colon is at index 0, last - 1
    // would wrap around, so the search starts at 0, finds the same colon, and the mid == 0 test
    // below refuses it.
    const size_t mid = s.rfind(':', last == 0 ? 0 : last - 1);
    // All three parts have to hold something: this turns down "A:B", ":B:C", "A::C" and "A:B:".
    // For "Quillo:Transform:position", mid is 6 and last is 16.
    if (mid == std::string_view::npos || mid == 0 || mid + 1 == last || last + 1 == s.size()) return false;
    out = {std::string(s.substr(0, mid)), std::string(s.substr(mid + 1, last - mid - 1)),
           std::string(s.substr(last + 1))};
    // A third colon would end up in the object part, as in "A:B:C:D", so it is refused here.
    return out.object.find(':') == std::string::npos;
}

// "WxH" with both sides within the limits a window can have.
bool ParseSize(std::string_view s, int& w, int& h) {
    // "540x960" splits at index 3 into 540 and 960, while "540x960x2" fails since "960x2" is not a
    // whole number. w and h may be changed even when the result is false.
    const size_t x = s.find('x');
    if (x == std::string_view::npos) return false;
    return ParseInt(s.substr(0, x), w) && ParseInt(s.substr(x + 1), h) && w >= kMinWindowSide &&
           h >= kMinWindowSide && w <= kMaxWindowSide && h <= kMaxWindowSide;
}

}  // namespace

// Returns a string literal, so there is nothing to free. The names and defaults in it are plain
// text: a new option or a changed default in Options has to be carried over by hand.
const char* UsageText() {
    return "usage: quillo [--headless] [--content DIR] [--data-dir DIR] [--dt SECONDS] [--frames N]\n"
           "              [--autoplay[=SEED]] [--bot-skill P] [--input FILE] [--record FILE] [--trace "
           "FILE|-]\n"
           "              [--trace-reactions] [--inspect-every N PATH...] [--audio-out FILE.wav]\n"
           "              [--setting KEY=INT]... [--sdk FILE] [--level N] [--window WxH] [--fast]\n"
           "              [--screenshot FILE --screenshot-frame N] [--screenshot-at N:FILE]... [--help]\n"
           "  --headless        no window and no sound card; fixed frame time\n"
           "  --content DIR     content folder (default: the bundled content)\n"
           "  --data-dir DIR    where settings are kept (default: the user's data folder)\n"
           "  --dt SECONDS      frame time, 0 < dt <= 1, a number or a fraction such as 1/60\n"
           "                    (default: 1/64 headless, the display's refresh period on the desktop)\n"
           "  --frames N        stop after N frames\n"
           "  --autoplay[=SEED] a seeded bot plays every level once, then the run ends\n"
           "  --bot-skill P     the bot answers right with probability P (0 to 1) at every answer\n"
           "  --input FILE      replay presses, ad decisions and inspections at game times (see the README)\n"
           "  --record FILE     write the presses and ad decisions of this run as an --input script\n"
           "  --trace FILE|-    JSON Lines of hub events, SDK calls, input, warnings and errors\n"
           "  --trace-reactions also trace every scene reaction and action as it fires\n"
           "  --inspect-every N PATH...\n"
           "                    trace these values every N frames; a PATH is OBJECT:COMPONENT:PROPERTY\n"
           "                    as an input script's inspect line names it, or OBJECT for its position\n"
           "  --audio-out FILE.wav  write the game's sound to a WAV file (48 kHz stereo, 16-bit),\n"
           "                    the same for the same run; in the window it is heard too\n"
           "  --setting KEY=INT seed a settings value before start\n"
           "  --sdk FILE        configure the SDK stand-in (levels, progress, ads) from JSON\n"
           "  --level N         the level Play starts, from 1 (the SDK's current level)\n"
           "  --help            this text\n"
           "desktop front end (without --headless):\n"
           "  --window WxH      window size in pixels (default 540x960); the UI scales with it\n"
           "  --fast            step frames as fast as they draw, not at the display's pace\n"
           "                    (game time per frame stays the same)\n"
           "  --screenshot FILE --screenshot-frame N\n"
           "                    write frame N as a PNG, then exit\n"
           "  --screenshot-at N:FILE\n"
           "                    the same, as often as wanted; the run exits after the last one\n"
           "  F3 in the window  frame statistics on and off\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    // Stores the message and returns a copy of the result, so a branch can report a problem and
    // leave the parser in one statement.
    auto fail = [&](std::string msg) {
        r.error = std::move(msg);
        return r;
    };
    // The file and the frame of the single screenshot arrive as separate options in either order,
    // so they are held here and joined after the loop.
    std::optional<std::string> shotFile;
    std::optional<long> shotFrame;
    std::string desktopOption;  // the first option that needs the window, for the --headless check
    for (size_t i = 0; i < args.size(); ++i) {
        // These views point into args, which stays unchanged, so they remain valid when value()
        // moves i on to the next argument.
        std::string_view arg = args[i];
        std::string_view name = arg;
        std::optional<std::string> inlineValue;
        // Only the first equals sign splits, so "--setting=KEY=5" gives the name "--setting" and
        // the value "KEY=5". Arguments without two leading dashes are left whole.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = std::string(arg.substr(eq + 1));
        }
        // Fetches the option's value from "=VALUE" or the next argument.
        auto value = [&](std::string& out) -> bool {
            // An inline value may be empty, as in "--trace=", and still counts as given; that is
            // why the branches for files and folders test v.empty() too.
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            // Advancing i consumes the word, so the loop does not read it as an option. It is
            // taken whatever it starts with, which lets "--trace -" work and lets "--frames -5"
            // reach its range check.
            out = args[++i];
            return true;
        };
        auto flag = [&](bool& out) -> bool {
            // A switch given a value, as in "--fast=1", is an error and is not silently taken as
            // on.
            if (inlineValue) return false;
            out = true;
            return true;
        };
        std::string v;
        if (name == "--headless") {
            if (!flag(o.headless)) return fail("--headless takes no value");
        } else if (name == "--help" || name == "-h") {
            // Only the switch is set and parsing goes on, so a bad option next to --help still
            // gives an error.
            if (!flag(o.help)) return fail("--help takes no value");
        } else if (name == "--dt") {
            double dt = 0;
            // The tests run from left to right: dt is compared only after it has been parsed. o.dt
            // is set after all of them pass and otherwise stays unset, which stands for the
            // default.
            if (!value(v) || !ParseSeconds(v, dt) || dt <= 0 || dt > 1)
                return fail(
                    "--dt needs a number of seconds (or a fraction such as 1/60) greater than 0 and at most "
                    "1");
            o.dt = dt;
        } else if (name == "--frames") {
            long n = 0;
            if (!value(v) || !ParseInt(v, n) || n < 0)
                return fail("--frames needs a whole number of frames, 0 or more");
            o.frames = n;
        } else if (name == "--level") {
            long n = 0;
            if (!value(v) || !ParseInt(v, n) || n < 1) return fail("--level needs a level number, 1 or more");
            o.level = n;
        } else if (name == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            o.dataDir = v;
        } else if (name == "--content") {
            if (!value(v) || v.empty()) return fail("--content needs a folder");
            o.contentDir = v;
        } else if (name == "--autoplay") {
            // The seed is optional, so it is read only from the "=SEED" form. In "--autoplay 7"
            // the 7 would be looked at as an option of its own and refused, and a bare --autoplay
            // uses seed 1.
            uint64_t seed = 1;
            if (inlineValue && !ParseInt(*inlineValue, seed))
                return fail("--autoplay=SEED needs a whole number");
            o.autoplaySeed = seed;
        } else if (name == "--bot-skill") {
            double p = 0;
            if (!value(v) || !ParseDouble(v, p) || p < 0 || p > 1)
                return fail("--bot-skill needs a probability from 0 to 1, for example --bot-skill 0.8");
            o.botSkill = p;
        } else if (name == "--trace") {
            if (!value(v) || v.empty()) return fail("--trace needs a file or -");
            o.trace = v;
        } else if (name == "--trace-reactions") {
            if (!flag(o.traceReactions)) return fail("--trace-reactions takes no value");
        } else if (name == "--inspect-every") {
            long n = 0;
            if (!value(v) || !ParseInt(v, n) || n < 1)
                return fail("--inspect-every needs a number of frames, 1 or more, then what to inspect");
            o.inspectEvery = n;
            // Takes every following word as a target until one starts with two dashes or the
            // arguments end. i moves along with the words, so the error message below can name the
            // failing one as args[i].
            while (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
                InspectTarget t;
                if (!ParseInspectTarget(args[++i], t))
                    return fail("--inspect-every: '" + args[i] +
                                "' is not OBJECT:COMPONENT:PROPERTY (or OBJECT for its position)");
                o.inspectTargets.push_back(std::move(t));
            }
            if (o.inspectTargets.empty())
                return fail("--inspect-every N needs what to inspect, for example Quillo:Transform:position");
        } else if (name == "--audio-out") {
            if (!value(v) || v.empty()) return fail("--audio-out needs a .wav file");
            o.audioOut = v;
        } else if (name == "--input") {
            if (!value(v) || v.empty()) return fail("--input needs a script file");
            o.inputFile = v;
        } else if (name == "--sdk") {
            if (!value(v) || v.empty()) return fail("--sdk needs a JSON file");
            o.sdkFile = v;
        } else if (name == "--setting") {
            // A missing value is treated like a missing equals sign, so the one npos test below
            // covers both.
            const auto eq = value(v) ? v.find('=') : std::string::npos;
            int n = 0;
            // An empty key or an empty number is refused, but negative numbers are accepted.
            if (eq == std::string::npos || eq == 0 || !ParseInt(std::string_view(v).substr(eq + 1), n))
                return fail("--setting needs KEY=INT, for example --setting MoneyMoney=500");
            // Entries are appended in command-line order and a repeated key is kept twice; this
            // parser does not merge them.
            o.settings.emplace_back(v.substr(0, eq), n);
        } else if (name == "--record") {
            if (!value(v) || v.empty()) return fail("--record needs a file to write the input script to");
            o.recordFile = v;
        } else if (name == "--window") {
            if (!value(v) || !ParseSize(v, o.windowWidth, o.windowHeight))
                return fail("--window needs WIDTHxHEIGHT in pixels, each from " +
                            std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) +
                            ", for example --window 540x960");
            // The first desktop option is kept, so the --headless error names that one even when
            // several were given.
            desktopOption = desktopOption.empty() ? "--window" : desktopOption;
        } else if (name == "--fast") {
            if (!flag(o.fast)) return fail("--fast takes no value");
            desktopOption = desktopOption.empty() ? "--fast" : desktopOption;
        } else if (name == "--screenshot") {
            if (shotFile) return fail("--screenshot is given twice; use --screenshot-at N:FILE for several");
            if (!value(v) || v.empty()) return fail("--screenshot needs a PNG file");
            shotFile = v;
            desktopOption = desktopOption.empty() ? "--screenshot" : desktopOption;
        } else if (name == "--screenshot-frame") {
            long n = 0;
            if (shotFrame)
                return fail("--screenshot-frame is given twice; use --screenshot-at N:FILE for several");
            if (!value(v) || !ParseInt(v, n) || n < 1)
                return fail("--screenshot-frame needs a frame number, 1 or more");
            shotFrame = n;
        } else if (name == "--screenshot-at") {
            // The first colon ends the frame number and the rest is the file name, which may hold
            // colons itself: "120:a:b.png" is frame 120 and file "a:b.png".
            const size_t colon = value(v) ? v.find(':') : std::string::npos;
            long n = 0;
            if (colon == std::string::npos || !ParseInt(std::string_view(v).substr(0, colon), n) || n < 1 ||
                colon + 1 == v.size())
                return fail(
                    "--screenshot-at needs FRAME:FILE with a frame number 1 or more, for example "
                    "--screenshot-at 120:menu.png");
            o.screenshots.push_back({n, v.substr(colon + 1)});
            desktopOption = desktopOption.empty() ? "--screenshot-at" : desktopOption;
        } else {
            // Stray words without dashes end up here too. The message quotes the whole argument,
            // with its inline value.
            return fail("unknown option '" + std::string(arg) + "' (see --help)");
        }
    }
    // True when exactly one of the two was given; the message then asks for the other.
    if (shotFile.has_value() != shotFrame.has_value())
        return fail(shotFile ? "--screenshot needs --screenshot-frame N"
                             : "--screenshot-frame needs --screenshot FILE");
    // From here on the single screenshot is one more entry in the list, so the code below has one
    // case to handle.
    if (shotFile) o.screenshots.push_back({*shotFrame, *shotFile});
    // Sorting puts the latest frame at the back, which the --frames check below relies on. Being
    // stable, it keeps shots of the same frame in the order they were added.
    std::stable_sort(o.screenshots.begin(), o.screenshots.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.frame < b.frame; });
    if (o.traceReactions && o.trace.empty()) return fail("--trace-reactions needs --trace FILE|-");
    // Zero means the option was not given, since the loop accepts only 1 or more.
    if (o.inspectEvery && o.trace.empty()) return fail("--inspect-every needs --trace FILE|-");
    if (o.botSkill && !o.autoplaySeed) return fail("--bot-skill needs --autoplay");
    if (o.headless && !desktopOption.empty())
        return fail(desktopOption + " needs the desktop front end; drop --headless");
    // Taking the last frame itself is allowed: --frames 120 permits a screenshot at 120 but not at
    // 121. With --frames 0 any screenshot is refused, because frame numbers start at 1.
    if (o.frames && !o.screenshots.empty() && o.screenshots.back().frame > *o.frames) {
        return fail("screenshot frame " + std::to_string(o.screenshots.back().frame) +
                    " comes after the last frame (--frames " + std::to_string(*o.frames) + ")");
    }
    // The error is still empty here, which is how the caller recognises success.
    return r;
}

}  // namespace quillo
