#pragma once
// Rich-text markup of labels, split into runs: plain text with a style, and inline sprites.
// Tags (names in any case):
//   <sprite=N>, <sprite index=N>, <sprite name="coin">   sprite N (or by name) of the label's set
//   <color=#RRGGBB>, <color=#RRGGBBAA>, <color=red> ... </color>
//   <b> ... </b>, <i> ... </i>
// Anything else in angle brackets, and a '<' without a closing '>', is shown as written.
// A closing tag that closes nothing is dropped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

struct TextRun {
    enum class Kind { Text, Sprite };
    Kind kind = Kind::Text;
    std::string text;            // Text runs: the characters
    int spriteIndex = -1;        // Sprite runs: index in the sprite set, -1 when named
    std::string spriteName;      // Sprite runs given by name
    std::optional<Color> color;  // set by <color>; otherwise the label's colour
    bool bold = false;
    bool italic = false;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// The runs of `text`, adjacent text of one style merged. Never throws.
std::vector<TextRun> ParseRichText(std::string_view text);

// The characters of text runs joined (sprites read as nothing).
std::string PlainText(const std::vector<TextRun>& runs);

}  // namespace engine
