/*
 * Checks how Color converts to and from hex text and 8-bit channels, and how it blends, multiplies
 * and compares. In the hex table an empty optional marks text that must be rejected.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "engine/math/Color.h"
#include "tests/engine/math/MathTestUtil.h"

namespace engine {
namespace {

TEST(ColorTest, FromHex) {
    struct Case {
        const char* text;
        std::optional<Color> expected;
    };
    // Six digits give an alpha of 1 and eight set it; both letter cases work. Hex 80 is 128, hence
    // 128 / 255.
    const Case cases[] = {
        {"#FF8000", Color(1, 128 / 255.0f, 0, 1)},
        {"#ff800080", Color(1, 128 / 255.0f, 0, 128 / 255.0f)},
        {"#00000000", Color::clear},
        {"FF8000", std::nullopt},
        {"#FF80", std::nullopt},
        {"#FF800", std::nullopt},
        {"#FF8000F", std::nullopt},
        {"#GG0000", std::nullopt},
        {"#FF 000", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Color> got = Color::FromHex(c.text);
        // Asserted so that `expected` surely holds a value when it is dereferenced below.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << '"' << c.text << '"';
        if (got) {
            EXPECT_EQ(*got, *c.expected) << c.text;
        }
    }
}

TEST(ColorTest, EightBitConversion) {
    // Every byte value survives the trip through float (truncation would lose some).
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<std::uint8_t>(v);
        const Color32 c{b, b, b, b};
        ASSERT_EQ(Color::FromColor32(c).ToColor32(), c) << v;
    }
    const Color32 clamped = Color(1.2f, -0.1f, 0.5f, std::numeric_limits<float>::quiet_NaN()).ToColor32();
    // Out-of-range channels clamp, 0.5 * 255 = 127.5 rounds up to 128, and NaN becomes 0.
    EXPECT_EQ(clamped, (Color32{255, 0, 128, 0}));
    EXPECT_EQ(Color(1, 0.5f, 0, 1).ToHex(), "#FF8000FF");
}

TEST(ColorTest, LerpAndEquality) {
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color::gray);
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 2), Color::white);
    EXPECT_EQ(Color::LerpUnclamped(Color::black, Color::gray, 2), Color::white);
    EXPECT_NE(Color(0.5f, 0.5f, 0.501f, 1), Color::gray);
    // The scalar scales alpha as well, so it ends at 0.5.
    EXPECT_EQ(Color::white * Color::red * 0.5f, Color(0.5f, 0, 0, 0.5f));
}

}  // namespace
}  // namespace engine
