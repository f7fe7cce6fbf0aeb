/*
 * Converts float colours to bytes and to or from hex text, with both output directions sharing
 * ToByte's clamping and rounding.
 */
#include "engine/math/Color.h"

#include <cmath>
#include <initializer_list>

namespace engine {
namespace {

std::uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    // Rounds to nearest, so 0.5 gives 127.5 and then 128.
    return std::uint8_t(std::lround(v * 255.0f));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Color32 Color::ToColor32() const { return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)}; }

std::optional<Color> Color::FromHex(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    // Each pass reads the two digits after the '#'. Seven characters give three passes, leaving
    // alpha at its preset 255; nine give a fourth that overwrites it.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i / 2] = std::uint8_t(hi * 16 + lo);
    }
    return FromColor32({bytes[0], bytes[1], bytes[2], bytes[3]});
}

std::string Color::ToHex() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const Color32 c = ToColor32();
    std::string s = "#";
    for (std::uint8_t v : {c.r, c.g, c.b, c.a}) {
        // High nibble first: 180 splits into 11 and 4, written "B4".
        s += kDigits[v >> 4];
        s += kDigits[v & 15];
    }
    return s;
}

}  // namespace engine
