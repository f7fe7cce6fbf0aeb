#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace quillo {

namespace {

bool ParseDouble(std::string_view s, double& out) {
    if (s.empty()) return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

template <class Int>
bool ParseInt(std::string_view s, Int& out) {
    if (s.empty()) return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

const char* UsageText() {
    return "usage: quillo [--headless] [--content DIR] [--data-dir DIR] [--dt SECONDS] [--frames N]\n"
           "              [--autoplay[=SEED]] [--input FILE] [--trace FILE|-]\n"
           "              [--setting KEY=INT]... [--sdk FILE] [--help]\n"
           "  --headless        no window and no audio device; fixed frame time\n"
           "  --content DIR     content folder (default: the bundled content)\n"
           "  --data-dir DIR    where settings are kept (default: the user's data folder)\n"
           "  --dt SECONDS      headless frame time, 0 < dt <= 1 (default 1/64)\n"
           "  --frames N        stop after N frames\n"
           "  --autoplay[=SEED] a seeded bot plays every level once, then the run ends\n"
           "  --input FILE      replay presses and inspections at game times (see the README)\n"
           "  --trace FILE|-    JSON Lines of hub events, SDK calls, warnings and errors\n"
           "  --setting KEY=INT seed a settings value before start\n"
           "  --sdk FILE        configure the SDK stand-in (levels, progress, ads) from JSON\n"
           "  --help            this text\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    auto fail = [&](std::string msg) {
        r.error = std::move(msg);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view name = arg;
        std::optional<std::string> inlineValue;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = std::string(arg.substr(eq + 1));
        }
        // Fetches the option's value from "=VALUE" or the next argument.
        auto value = [&](std::string& out) -> bool {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        auto flag = [&](bool& out) -> bool {
            if (inlineValue) return false;
            out = true;
            return true;
        };
        std::string v;
        if (name == "--headless") {
            if (!flag(o.headless)) return fail("--headless takes no value");
        } else if (name == "--help" || name == "-h") {
            if (!flag(o.help)) return fail("--help takes no value");
        } else if (name == "--dt") {
            double dt = 0;
            if (!value(v) || !ParseDouble(v, dt) || dt <= 0 || dt > 1)
                return fail("--dt needs a number of seconds greater than 0 and at most 1");
            o.dt = dt;
        } else if (name == "--frames") {
            long n = 0;
            if (!value(v) || !ParseInt(v, n) || n < 0) return fail("--frames needs a whole number of frames, 0 or more");
            o.frames = n;
        } else if (name == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            o.dataDir = v;
        } else if (name == "--content") {
            if (!value(v) || v.empty()) return fail("--content needs a folder");
            o.contentDir = v;
        } else if (name == "--autoplay") {
            uint64_t seed = 1;
            if (inlineValue && !ParseInt(*inlineValue, seed)) return fail("--autoplay=SEED needs a whole number");
            o.autoplaySeed = seed;
        } else if (name == "--trace") {
            if (!value(v) || v.empty()) return fail("--trace needs a file or -");
            o.trace = v;
        } else if (name == "--input") {
            if (!value(v) || v.empty()) return fail("--input needs a script file");
            o.inputFile = v;
        } else if (name == "--sdk") {
            if (!value(v) || v.empty()) return fail("--sdk needs a JSON file");
            o.sdkFile = v;
        } else if (name == "--setting") {
            const auto eq = value(v) ? v.find('=') : std::string::npos;
            int n = 0;
            if (eq == std::string::npos || eq == 0 || !ParseInt(std::string_view(v).substr(eq + 1), n))
                return fail("--setting needs KEY=INT, for example --setting MoneyMoney=500");
            o.settings.emplace_back(v.substr(0, eq), n);
        } else {
            return fail("unknown option '" + std::string(arg) + "' (see --help)");
        }
    }
    return r;
}

}  // namespace quillo
