/*
 * Turns PNG bytes into a bottom-up pixel array. LoadPng reads the file and passes it to DecodePng,
 * which checks length, header and size before decoding and flipping the rows. Each failure they
 * detect sets the warning and returns the placeholder, not null; on success the warning is left
 * untouched.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>

// The decoder comes from the system's stb headers, compiled here for PNG only; the functions
// stay private to this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb/stb_image.h>

namespace engine {

namespace {

struct StbiFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

}  // namespace

Texture::Texture(int width, int height, std::vector<Color32> pixels) {
    if (width <= 0 || height <= 0 || width > kMaxSize || height > kMaxSize ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        // Refused input leaves the members at their defaults instead of throwing. The pixel count
        // must match exactly, since GetPixel indexes by width and height.
        return;
    }
    m_Width = width;
    m_Height = height;
    m_Pixels = std::move(pixels);
}

Color32 Texture::GetPixel(int x, int y) const {
    if (m_Pixels.empty()) return {};
    // Coordinates outside the image take the nearest edge pixel: x = -3 reads column 0.
    x = std::clamp(x, 0, m_Width - 1);
    y = std::clamp(y, 0, m_Height - 1);
    return m_Pixels[static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)];
}

std::shared_ptr<Texture> Texture::MakePlaceholder() {
    constexpr int kSize = 8;
    std::vector<Color32> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Squares of 2 x 2 pixels: (0, 0) gives 0 and magenta, (2, 0) gives 1 and black, (2,
            // 2) gives 2 and magenta.
            const bool magenta = ((x / 2) + (y / 2)) % 2 == 0;
            pixels[static_cast<size_t>(y * kSize + x)] =
                magenta ? Color32{255, 0, 255, 255} : Color32{0, 0, 0, 255};
        }
    }
    auto t = std::make_shared<Texture>(kSize, kSize, std::move(pixels));
    t->m_Placeholder = true;
    return t;
}

std::shared_ptr<Texture> Texture::DecodePng(std::span<const uint8_t> bytes, std::string& warning) {
    // stb_image takes the length as an int, so larger inputs must stop before the cast.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
        warning = bytes.empty() ? "the file is empty" : "the file is too large";
        return MakePlaceholder();
    }
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // The size is checked before decoding so a lying header cannot ask for gigabytes.
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels)) {
        warning = std::string("not a PNG image stb_image can read (") + stbi_failure_reason() + ")";
        return MakePlaceholder();
    }
    if (w <= 0 || h <= 0 || w > kMaxSize || h > kMaxSize) {
        warning = "image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is larger than " +
                  std::to_string(kMaxSize) + " x " + std::to_string(kMaxSize);
        return MakePlaceholder();
    }
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count,
    // so the copy below steps by 4 and not by channels.
    std::unique_ptr<stbi_uc, StbiFree> data(stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4));
    if (!data) {
        warning = std::string("PNG cannot be decoded (") + stbi_failure_reason() + ")";
        return MakePlaceholder();
    }
    const size_t width = static_cast<size_t>(w), height = static_cast<size_t>(h);
    std::vector<Color32> pixels(width * height);
    // PNG rows run top to bottom; ours run bottom to top like texture coordinates.
    for (size_t row = 0; row < height; ++row) {
        // For a height of 4, row 0 reads source row 3.
        const stbi_uc* src = data.get() + (height - 1 - row) * width * 4;
        Color32* dst = pixels.data() + row * width;
        for (size_t x = 0; x < width; ++x)
            dst[x] = {src[4 * x], src[4 * x + 1], src[4 * x + 2], src[4 * x + 3]};
    }
    return std::make_shared<Texture>(w, h, std::move(pixels));
}

std::shared_ptr<Texture> Texture::LoadPng(const std::filesystem::path& file, std::string& warning) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        warning = "the file cannot be read";
        return MakePlaceholder();
    }
    // Stream buffer iterators copy raw bytes without skipping whitespace. The extra parentheses
    // stop the line from declaring a function.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePng(bytes, warning);
}

}  // namespace engine
