#pragma once
// RGBA colour with float channels (nominally 0..1, not clamped so HDR tints and sums stay exact),
// and its 8-bit form for textures and hex strings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Mathf.h"

namespace engine {

// 8 bits per channel, 0..255.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    constexpr Color() = default;
    constexpr Color(float _r, float _g, float _b, float _a = 1.0f) : r(_r), g(_g), b(_b), a(_a) {}

    static const Color white, black, red, green, blue, clear, yellow, gray;

    // Linear blend with t limited to [0, 1].
    static Color Lerp(const Color& a, const Color& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Linear blend for any t; exact at both ends.
    static Color LerpUnclamped(const Color& a, const Color& b, float t) {
        return {Mathf::LerpUnclamped(a.r, b.r, t), Mathf::LerpUnclamped(a.g, b.g, t),
                Mathf::LerpUnclamped(a.b, b.b, t), Mathf::LerpUnclamped(a.a, b.a, t)};
    }
    // True when the channels are closer than 1e-5 (as a 4D distance).
    static bool Approximately(const Color& x, const Color& y) {
        const float dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b, da = x.a - y.a;
        return dr * dr + dg * dg + db * db + da * da < 1e-10f;
    }

    // Channels clamped to [0, 1] and rounded to 8 bits (NaN reads 0).
    Color32 ToColor32() const;
    // Channels divided by 255.
    static constexpr Color FromColor32(const Color32& c) {
        return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
    }
    // Parses "#RRGGBB" (opaque) or "#RRGGBBAA", hex digits in either case; nullopt otherwise.
    static std::optional<Color> FromHex(std::string_view text);
    // "#RRGGBBAA" in upper case, from ToColor32.
    std::string ToHex() const;

    // Componentwise arithmetic; division follows IEEE float rules (x / 0 is infinite).
    constexpr Color& operator+=(const Color& o) { return *this = {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color& operator-=(const Color& o) { return *this = {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color& operator*=(const Color& o) { return *this = {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color& operator*=(float d) { return *this = {r * d, g * d, b * d, a * d}; }
    constexpr Color& operator/=(float d) { return *this = {r / d, g / d, b / d, a / d}; }

    friend constexpr Color operator+(Color x, const Color& y) { return x += y; }
    friend constexpr Color operator-(Color x, const Color& y) { return x -= y; }
    // Channel by channel (tinting).
    friend constexpr Color operator*(Color x, const Color& y) { return x *= y; }
    friend constexpr Color operator*(Color x, float d) { return x *= d; }
    friend constexpr Color operator*(float d, Color x) { return x *= d; }
    friend constexpr Color operator/(Color x, float d) { return x /= d; }
    // Equal within a small tolerance (see Approximately).
    friend bool operator==(const Color& x, const Color& y) { return Approximately(x, y); }
};

inline constexpr Color Color::white{1, 1, 1, 1};
inline constexpr Color Color::black{0, 0, 0, 1};
inline constexpr Color Color::red{1, 0, 0, 1};
inline constexpr Color Color::green{0, 1, 0, 1};
inline constexpr Color Color::blue{0, 0, 1, 1};
inline constexpr Color Color::clear{0, 0, 0, 0};
inline constexpr Color Color::yellow{1, 1, 0, 1};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1};

}  // namespace engine
