/*
 * Turns label markup into styled runs in a single pass over the characters. The parser keeps the
 * current style as open-tag counters and a colour stack; a recognised tag changes that style or
 * adds a sprite run, and every other character is appended to the last run when the style matches.
 * Since text runs are created only when a character arrives, tags with nothing between them leave
 * no empty run. A tag that cannot be read is not an error: its '<' goes out as text and scanning
 * resumes at the next character.
 */
#include "engine/ui/RichText.h"

#include <cctype>
#include <charconv>
#include <utility>

namespace engine {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast is needed because std::tolower is undefined for negative values, which a plain
        // char can hold for non-ASCII bytes.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s) {
    s = Trim(s);
    // The length check keeps a lone quote from counting as both ends of a pair; spaces inside the
    // quotes survive.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
        s = s.substr(1, s.size() - 2);
    }
    return s;
}

// A whole non-negative decimal number, or nullopt.
std::optional<int> ParseIndex(std::string_view s) {
    s = Unquote(s);
    int value = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    // from_chars stops at the first character it cannot use and accepts a minus sign, hence the
    // checks on ptr and value: "3x", "-1" and a number too large for int are all refused.
    if (s.empty() || ec != std::errc{} || ptr != end || value < 0) return std::nullopt;
    return value;
}

// Reads a '#' value as hex and anything else as a name from the table in any case; nullopt makes
// the caller show the tag as text.
std::optional<Color> ParseColor(std::string_view s) {
    s = Unquote(s);
    if (!s.empty() && s.front() == '#') return Color::FromHex(s);
    static const std::pair<const char*, Color> kNamed[] = {
        {"black", Color::black}, {"blue", Color::blue},
        {"green", Color::green}, {"grey", Color::gray},
        {"gray", Color::gray},   {"red", Color::red},
        {"white", Color::white}, {"yellow", Color::yellow},
        {"clear", Color::clear}, {"orange", Color{1.f, 0.5f, 0.f, 1.f}}};
    for (const auto& [name, color] : kNamed) {
        if (EqualsNoCase(s, name)) return color;
    }
    return std::nullopt;
}

// Bold and italic are counts rather than flags so that nested tags work: in "<b><b>x</b>y</b>" the
// count is still 1 at y, which stays bold.
struct Style {
    std::vector<Color> colors;  // <color> stack
    int bold = 0;
    int italic = 0;
};

class Parser {
public:
    // Good for one call per parser, since the runs are moved out at the end and the style is not
    // reset.
    std::vector<TextRun> Run(std::string_view text) {
        size_t i = 0;
        while (i < text.size()) {
            if (text[i] == '<') {
                const size_t close = text.find('>', i + 1);
                if (close != std::string_view::npos) {
                    const std::string_view tag = text.substr(i + 1, close - i - 1);
                    // A second '<' before the '>' means the first one was plain text: in "a <
                    // <b>x" the candidate " <b" is rejected, the '<' is shown, and the scan then
                    // reaches <b> by itself.
                    if (tag.find('<') == std::string_view::npos && Apply(tag)) {
                        i = close + 1;
                        continue;
                    }
                }
            }
            AppendChar(text[i]);
            ++i;
        }
        return std::move(m_Runs);
    }

private:
    // Applies a known tag; false leaves it to be shown as text.
    bool Apply(std::string_view tag) {
        if (EqualsNoCase(tag, "b")) {
            ++m_Style.bold;
            return true;
        }
        if (EqualsNoCase(tag, "/b")) {
            // The guard keeps a stray closing tag from driving the count negative, which would
            // swallow the next opening tag.
            if (m_Style.bold > 0) --m_Style.bold;
            return true;
        }
        if (EqualsNoCase(tag, "i")) {
            ++m_Style.italic;
            return true;
        }
        if (EqualsNoCase(tag, "/i")) {
            if (m_Style.italic > 0) --m_Style.italic;
            return true;
        }
        if (EqualsNoCase(tag, "/color")) {
            if (!m_Style.colors.empty()) m_Style.colors.pop_back();
            return true;
        }
        if (StartsWithNoCase(tag, "color=")) {
            const auto c = ParseColor(tag.substr(6));
            // Nothing is pushed for an unreadable colour, so the text after it keeps the style it
            // had.
            if (!c) return false;
            m_Style.colors.push_back(*c);
            return true;
        }
        if (StartsWithNoCase(tag, "sprite")) return ApplySprite(Trim(tag.substr(6)));
        return false;
    }

    bool ApplySprite(std::string_view rest) {
        // The run is built first but stored only once its argument is read, so each early return
        // leaves m_Runs untouched. A sprite takes the current colour and weight like text does.
        TextRun run = Styled(TextRun::Kind::Sprite);
        if (!rest.empty() && rest.front() == '=') {
            const auto index = ParseIndex(rest.substr(1));
            if (!index) return false;
            run.spriteIndex = *index;
        } else if (StartsWithNoCase(rest, "index=")) {
            const auto index = ParseIndex(rest.substr(6));
            if (!index) return false;
            run.spriteIndex = *index;
        } else if (StartsWithNoCase(rest, "name=")) {
            const std::string_view name = Unquote(rest.substr(5));
            if (name.empty()) return false;
            run.spriteName = std::string(name);
        } else {
            return false;
        }
        m_Runs.push_back(std::move(run));
        return true;
    }

    TextRun Styled(TextRun::Kind kind) const {
        TextRun r;
        r.kind = kind;
        if (!m_Style.colors.empty()) r.color = m_Style.colors.back();
        r.bold = m_Style.bold > 0;
        r.italic = m_Style.italic > 0;
        return r;
    }

    void AppendChar(char c) {
        // Works byte by byte; a multi-byte UTF-8 character stays whole because no tag can be
        // applied between its bytes.
        if (!m_Runs.empty() && SameStyle(m_Runs.back())) {
            m_Runs.back().text.push_back(c);
            return;
        }
        m_Runs.push_back(Styled(TextRun::Kind::Text));
        m_Runs.back().text.push_back(c);
    }

    // True when text typed now may join run `r`.
    bool SameStyle(const TextRun& r) const {
        // A sprite run never accepts text, so characters after a sprite start a new run even in
        // the same style.
        if (r.kind != TextRun::Kind::Text || r.bold != (m_Style.bold > 0) || r.italic != (m_Style.italic > 0))
            return false;
        if (m_Style.colors.empty()) return !r.color.has_value();
        // Exact channels: a tag naming a close but different colour starts a new run.
        const Color& c = m_Style.colors.back();
        return r.color && r.color->r == c.r && r.color->g == c.g && r.color->b == c.b && r.color->a == c.a;
    }

    std::vector<TextRun> m_Runs;
    Style m_Style;
};

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text) { return Parser().Run(text); }

std::string PlainText(const std::vector<TextRun>& runs) {
    std::string out;
    for (const TextRun& r : runs) {
        if (r.kind == TextRun::Kind::Text) out += r.text;
    }
    return out;
}

}  // namespace engine
