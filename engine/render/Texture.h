#pragma once
// 2D images for materials and UI: RGBA8 pixels decoded from PNG files, kept on the CPU for the
// GL back end to upload. A file that cannot be decoded gives the placeholder (a magenta and
// black checker that stands out on screen) with one warning, so the rest of the content loads.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/math/Color.h"

namespace engine {

class Texture : public Asset {
public:
    // Largest width or height accepted from a file.
    static constexpr int kMaxSize = 8192;

    Texture() = default;
    // A width x height image; `pixels` hold the rows bottom to top. A pixel count that does not
    // match the size gives an empty texture.
    Texture(int width, int height, std::vector<Color32> pixels);

    int width() const { return m_Width; }
    int height() const { return m_Height; }
    // Rows bottom to top (row 0 is the bottom, as texture coordinates count); empty for render
    // targets, whose pixels live on the GPU.
    std::span<const Color32> pixels() const { return m_Pixels; }
    // The pixel at column x, row y (from the bottom), clamped into the image; clear for an empty one.
    Color32 GetPixel(int x, int y) const;
    // True for the stand-in of a file that could not be decoded.
    bool isPlaceholder() const { return m_Placeholder; }

    // Decodes PNG bytes. On failure answers a placeholder and sets `warning` to the reason.
    static std::shared_ptr<Texture> DecodePng(std::span<const uint8_t> bytes, std::string& warning);
    // Reads and decodes a PNG file; on failure answers a placeholder and sets `warning`.
    static std::shared_ptr<Texture> LoadPng(const std::filesystem::path& file, std::string& warning);
    // A new placeholder texture.
    static std::shared_ptr<Texture> MakePlaceholder();

protected:
    int m_Width = 0;
    int m_Height = 0;

private:
    std::vector<Color32> m_Pixels;
    bool m_Placeholder = false;
};

// A texture that a camera draws into (a preview shown by a raw image); its pixels live on the GPU.
class RenderTexture final : public Texture {
public:
    template <class V>
    void Fields(V& v) {
        v("m_Width", m_Width);  // pixels
        v("m_Height", m_Height);
    }

    RenderTexture() { m_Width = m_Height = 256; }
    RenderTexture(int width, int height) {
        m_Width = width;
        m_Height = height;
    }
};

}  // namespace engine
