// PNG decoding into bottom-up RGBA pixels, and the placeholder for files that cannot be decoded.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

using namespace engine;

namespace {

// Encodes RGBA rows given top to bottom, as PNG stores them.
std::vector<uint8_t> EncodePng(int w, int h, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    // The lambda must convert to a plain C callback and so captures nothing; the output vector
    // travels through the context pointer. The row stride is w * 4 because rows are packed.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(ctx);
            const auto* p = static_cast<const uint8_t*>(data);
            // Appends, so the result does not depend on how many pieces the encoder delivers.
            bytes->insert(bytes->end(), p, p + size);
        },
        &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

// The two pixels pin the pattern as well as the size: magenta at column 0, black at column 2.
void ExpectPlaceholder(const Texture& t) {
    EXPECT_TRUE(t.isPlaceholder());
    EXPECT_EQ(t.width(), 8);
    EXPECT_EQ(t.height(), 8);
    EXPECT_EQ(t.GetPixel(0, 0), (Color32{255, 0, 255, 255}));
    EXPECT_EQ(t.GetPixel(2, 0), (Color32{0, 0, 0, 255}));
}

TEST(TextureTest, DecodesPngWithRowsBottomUp) {
    // 2 x 2: red, green on top; blue, half-transparent white below.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    std::string warning;
    auto t = Texture::DecodePng(EncodePng(2, 2, rgba), warning);
    EXPECT_TRUE(warning.empty()) << warning;
    EXPECT_FALSE(t->isPlaceholder());
    ASSERT_EQ(t->width(), 2);
    ASSERT_EQ(t->height(), 2);
    // The third pixel of the input, blue, starts the lower row and so ends up at (0, 0).
    EXPECT_EQ(t->GetPixel(0, 0), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(t->GetPixel(1, 0), (Color32{255, 255, 255, 128}));
    EXPECT_EQ(t->GetPixel(0, 1), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(t->GetPixel(1, 1), (Color32{0, 255, 0, 255}));
    // Column -5 becomes 0 and row 9 becomes 1, the red pixel at the top left.
    EXPECT_EQ(t->GetPixel(-5, 9), (Color32{255, 0, 0, 255})) << "clamped into the image";
}

TEST(TextureTest, UndecodableBytesGiveThePlaceholderAndAReason) {
    const std::vector<uint8_t> good = EncodePng(4, 4, std::vector<uint8_t>(64, 200));
    // Half the file loses at least the closing chunk.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> huge = good;
    // The width starts at byte 16, after the 8-byte signature, the chunk length and the chunk
    // type. It is big-endian, so 0, 1, 0, 0 reads as 65536.
    huge[16] = 0, huge[17] = 1, huge[18] = 0, huge[19] = 0;  // IHDR width 65536
    const std::vector<uint8_t> jpegish = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'};

    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}}, {"truncated", truncated}, {"too large", huge}, {"not a PNG", jpegish}};
    for (const auto& [what, bytes] : cases) {
        std::string warning;
        auto t = Texture::DecodePng(bytes, warning);
        EXPECT_FALSE(warning.empty()) << what;
        ExpectPlaceholder(*t);
    }
}

TEST(TextureTest, MissingFileGivesThePlaceholder) {
    std::string warning;
    auto t = Texture::LoadPng(std::filesystem::path(QUILLO_SOURCE_DIR) / "no/such/file.png", warning);
    EXPECT_FALSE(warning.empty());
    ExpectPlaceholder(*t);
}

TEST(TextureTest, PixelsMustMatchTheSize) {
    // A 3 x 3 image needs 9 pixels. With 8 the texture becomes empty, and GetPixel must return a
    // default colour instead of indexing into nothing.
    const Texture t(3, 3, std::vector<Color32>(8));
    EXPECT_EQ(t.width(), 0);
    EXPECT_TRUE(t.pixels().empty());
    EXPECT_EQ(t.GetPixel(0, 0), Color32{});
}

}  // namespace
