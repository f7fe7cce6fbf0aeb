#pragma once
// Glyphs of a list of font faces as signed-distance fields packed into atlas pages, made the
// first time a character is asked for. A character comes from the first face that has it (Latin
// and Cyrillic from the first, CJK from a later one); one field per character serves every text
// size, and bold is the same field read at a lower edge. Pages live on the CPU here; the GL side
// uploads the rows that changed. Page 0 keeps a solid block at its corner so plain rectangles
// draw with the glyph texture and batch with text.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::gl {

struct Glyph {
    // Quad relative to the pen on the baseline, in em units (y up), and its atlas page and
    // texture coordinates (v0 at the top edge). No quad for blank characters.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;  // em units
    int page = -1;      // -1: nothing to draw
    int face = -1;      // which face it came from, for kerning
    int index = 0;      // its glyph index in that face
};

class FontAtlas {
public:
    static constexpr int kPageSize = 1024;  // pixels square; ES 3.0 guarantees 2048
    static constexpr int kMaxPages = 8;
    static constexpr int kFieldEm = 40;   // pixels per em the fields are made at
    static constexpr int kPadding = 5;    // pixels of field around each glyph
    static constexpr float kEdge = 0.5f;  // field value at the outline (0..1)
    // Field units (0..1) per pixel of the field, as the fields are made.
    static constexpr float kFieldPerPixel = 0.5f / kPadding;

    // An atlas with its first page (and the solid block) and no faces yet.
    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Loads the faces in fallback order; files that are missing or unreadable are skipped.
    // Returns false (with the reason in *warning) when no face could be loaded; characters then
    // draw as boxes.
    bool LoadFaces(const std::vector<std::string>& files, std::string* warning);
    // Faces loaded.
    int faceCount() const { return static_cast<int>(m_Faces.size()); }

    // The glyph of `codepoint`, made on first use; false when no face has it (or the atlas is
    // full), after one warning for the whole atlas. Either answer is remembered.
    bool GetGlyph(uint32_t codepoint, Glyph& out);

    // How much closer (negative) or further apart the pen goes between `left` and `right`, in
    // em units, as their face's kerning says; 0 for glyphs of different faces.
    float Kerning(const Glyph& left, const Glyph& right);

    // Line metrics of the first face in em units: ascent above the baseline, descent below it
    // (positive) and the distance between baselines.
    float ascent() const { return m_Ascent; }
    float descent() const { return m_Descent; }
    float lineHeight() const { return m_LineHeight; }

    // Texture coordinates of a texel that is solid (field value 1) on page 0.
    float solidU() const { return m_SolidUv; }
    float solidV() const { return m_SolidUv; }

    // Pages in use (the first always exists).
    int pageCount() const { return static_cast<int>(m_Pages.size()); }
    // R8 pixels of page `i`, rows from the top (v = 0).
    const uint8_t* PagePixels(int i) const { return m_Pages[static_cast<size_t>(i)].pixels.data(); }
    // Rows [first, end) of page `i` changed since ClearDirty; empty when first >= end.
    void DirtyRows(int i, int& first, int& end) const;
    // Marks page `i` as uploaded.
    void ClearDirty(int i);

private:
    struct Face;
    struct Page {
        std::vector<uint8_t> pixels;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
        int dirtyFirst = 0, dirtyEnd = 0;
    };
    bool Place(int w, int h, int& page, int& x, int& y);
    bool AddPage();

    std::vector<std::unique_ptr<Face>> m_Faces;
    std::vector<Page> m_Pages;
    std::unordered_map<uint32_t, int> m_ByCodepoint;  // index into m_Glyphs, -1: no face has it
    std::vector<Glyph> m_Glyphs;
    std::unordered_map<uint64_t, float> m_Kerning;  // by face and glyph pair, as asked for
    float m_Ascent = 0.8f, m_Descent = 0.2f, m_LineHeight = 1.2f;
    float m_SolidUv = 0;
    bool m_WarnedMissing = false;
    bool m_WarnedFull = false;
};

// The font files text is drawn with, in fallback order: the QUILLO_FONTS environment variable
// (paths separated by ':') when set, else the faces found when the engine was built.
std::vector<std::string> DefaultFontFiles();

}  // namespace engine::gl
