/*
 * Turns font files into glyphs by looking a character up in each face in turn, rasterizing a
 * distance field and copying it into a page laid out in shelves. GetGlyph drives this: it consults
 * the codepoint cache, asks Place for room, marks the touched rows dirty and stores the result,
 * misses included. LoadFaces has to run before the first GetGlyph, because a character remembered
 * as missing is not looked up again. The uploader reads the rows given by DirtyRows and then calls
 * ClearDirty.
 */
#include "engine/render/gl/FontAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/runtime/Log.h"

// Debian's libstb carries the implementation; only the declarations are compiled here.
#include <stb/stb_truetype.h>

namespace engine::gl {

// The fontinfo keeps pointing into bytes, so the buffer must stay alive and unchanged for as long
// as the face is used.
struct FontAtlas::Face {
    std::string path;
    std::vector<unsigned char> bytes;  // stb reads the font in place
    stbtt_fontinfo info{};
    float emScale = 0;  // font units to em
};

namespace {

std::string CodepointName(uint32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

}  // namespace

FontAtlas::FontAtlas() {
    AddPage();
    // The solid block: 4 x 4 texels sampled at their centre stay solid under linear filtering.
    Page& p = m_Pages.front();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) p.pixels[static_cast<size_t>(y * kPageSize + x)] = 255;
    // Glyphs start one texel past the 4-wide block, so filtering at a glyph's edge does not pick
    // up solid texels.
    p.shelfX = 5;
    p.shelfHeight = 4;
    p.dirtyFirst = 0;
    p.dirtyEnd = 4;
    // Texel 2.0 is the middle of the block, on the border of texels 1 and 2; linear filtering
    // there mixes only texels that hold 255.
    m_SolidUv = 2.0f / kPageSize;
}

FontAtlas::~FontAtlas() = default;

bool FontAtlas::LoadFaces(const std::vector<std::string>& files, std::string* warning) {
    std::string skipped;
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary);
        auto face = std::make_unique<Face>();
        face->path = path;
        if (in) face->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Index 0 picks the first font of a collection file; a negative offset means the bytes are
        // not a font that stb knows.
        const int offset = face->bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->bytes.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&face->info, face->bytes.data(), offset)) {
            skipped += (skipped.empty() ? "" : ", ") + path;
            continue;
        }
        // The scale is one over the units per em: with 2048 units, an advance of 1024 becomes 0.5
        // em.
        face->emScale = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
        // Only the first loaded face sets the line metrics, so text keeps one line height even
        // when some characters come from fallback faces.
        if (m_Faces.empty()) {
            int ascent = 0, descent = 0, gap = 0;
            stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
            m_Ascent = static_cast<float>(ascent) * face->emScale;
            // Font files give the descent as a negative number, hence the sign change here and the
            // subtraction in the line height.
            m_Descent = static_cast<float>(-descent) * face->emScale;
            m_LineHeight = static_cast<float>(ascent - descent + gap) * face->emScale;
        }
        m_Faces.push_back(std::move(face));
    }
    if (!skipped.empty() && warning) *warning = "font files not readable: " + skipped;
    if (m_Faces.empty()) {
        if (warning)
            *warning =
                files.empty() ? "no font files configured" : "no font could be loaded (" + skipped + ")";
        return false;
    }
    return true;
}

float FontAtlas::Kerning(const Glyph& left, const Glyph& right) {
    if (left.face < 0 || left.face != right.face) return 0;
    const Face& face = *m_Faces[static_cast<size_t>(left.face)];
    if (!face.info.kern && !face.info.gpos) return 0;
    // The face sits from bit 48 up, the left index from bit 24 and the right index below it. Glyph
    // indices in these fonts have 16 bits, so the parts cannot overlap.
    const uint64_t key = static_cast<uint64_t>(left.face) << 48 | static_cast<uint64_t>(left.index) << 24 |
                         static_cast<uint64_t>(right.index);
    if (auto it = m_Kerning.find(key); it != m_Kerning.end()) return it->second;
    const float k =
        static_cast<float>(stbtt_GetGlyphKernAdvance(&face.info, left.index, right.index)) * face.emScale;
    m_Kerning.emplace(key, k);
    return k;
}

bool FontAtlas::GetGlyph(uint32_t codepoint, Glyph& out) {
    if (auto it = m_ByCodepoint.find(codepoint); it != m_ByCodepoint.end()) {
        if (it->second < 0) return false;
        out = m_Glyphs[static_cast<size_t>(it->second)];
        return true;
    }
    const Face* face = nullptr;
    int faceIndex = 0;
    int glyphIndex = 0;
    for (; faceIndex < static_cast<int>(m_Faces.size()); ++faceIndex) {
        const Face& f = *m_Faces[static_cast<size_t>(faceIndex)];
        glyphIndex = stbtt_FindGlyphIndex(&f.info, static_cast<int>(codepoint));
        // Index 0 is the font's "missing glyph", so the search goes on to the next face.
        if (glyphIndex != 0) {
            face = &f;
            break;
        }
    }
    if (!face) {
        m_ByCodepoint.emplace(codepoint, -1);
        if (!m_WarnedMissing && !m_Faces.empty()) {
            m_WarnedMissing = true;
            Log::Warning("Text: no font has " + CodepointName(codepoint) +
                         "; characters no font has show as boxes");
        }
        return false;
    }

    Glyph g;
    g.face = faceIndex;
    g.index = glyphIndex;
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face->info, glyphIndex, &advance, &lsb);
    g.advance = static_cast<float>(advance) * face->emScale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    const float scale = face->emScale * kFieldEm;
    // The outline has the value 128 and each pixel changes it by 128 / 5 = 25.6, so the field
    // reaches 0 five pixels outside the outline, right at the end of the padding.
    const float distScale = 128.0f / kPadding;
    unsigned char* field =
        stbtt_GetGlyphSDF(&face->info, scale, glyphIndex, kPadding, 128, distScale, &w, &h, &xoff, &yoff);
    // A blank character such as a space gives no field; it keeps page -1 but is still stored with
    // its advance, so the pen moves.
    if (field && w > 0 && h > 0) {
        int page = 0, x = 0, y = 0;
        if (!Place(w, h, page, x, y)) {
            stbtt_FreeSDF(field, nullptr);
            if (!m_WarnedFull) {
                m_WarnedFull = true;
                Log::Warning("Text: glyph atlas full at " + CodepointName(codepoint) +
                             "; further new characters show as boxes");
            }
            m_ByCodepoint.emplace(codepoint, -1);  // pages are never freed: it stays missing
            return false;
        }
        Page& p = m_Pages[static_cast<size_t>(page)];
        for (int row = 0; row < h; ++row) {
            std::copy_n(field + static_cast<size_t>(row) * static_cast<size_t>(w), w,
                        p.pixels.begin() + static_cast<std::ptrdiff_t>((y + row) * kPageSize + x));
        }
        // An empty range is replaced, not merged: after ClearDirty it is 0 to 0, and merging rows
        // 300 to 350 into that would mark 0 to 350.
        if (p.dirtyFirst >= p.dirtyEnd) {
            p.dirtyFirst = y;
            p.dirtyEnd = y + h;
        } else {
            p.dirtyFirst = std::min(p.dirtyFirst, y);
            p.dirtyEnd = std::max(p.dirtyEnd, y + h);
        }
        constexpr float kEm = kFieldEm;
        g.x0 = static_cast<float>(xoff) / kEm;
        g.x1 = static_cast<float>(xoff + w) / kEm;
        // stb counts y downwards from the baseline. With yoff -30 and h 40, the quad runs from y0
        // = -0.25 to y1 = 0.75 em.
        g.y0 = static_cast<float>(-yoff - h) / kEm;
        g.y1 = static_cast<float>(-yoff) / kEm;
        g.u0 = static_cast<float>(x) / kPageSize;
        g.u1 = static_cast<float>(x + w) / kPageSize;
        g.v0 = static_cast<float>(y) / kPageSize;
        g.v1 = static_cast<float>(y + h) / kPageSize;
        g.page = page;
    }
    if (field) stbtt_FreeSDF(field, nullptr);
    m_ByCodepoint.emplace(codepoint, static_cast<int>(m_Glyphs.size()));
    m_Glyphs.push_back(g);
    out = g;
    return true;
}

bool FontAtlas::Place(int w, int h, int& page, int& x, int& y) {
    // Anything that passes this check fits on an empty page, so one AddPage is enough below.
    if (w > kPageSize || h > kPageSize) return false;
    Page* p = &m_Pages.back();
    if (p->shelfX + w > kPageSize) {  // next shelf
        p->shelfY += p->shelfHeight;
        p->shelfX = 0;
        p->shelfHeight = 0;
    }
    // With shelfY 980 and h 50 the glyph would end at row 1030, past 1024, so it goes to a new
    // page. Earlier pages are not tried again.
    if (p->shelfY + h > kPageSize) {
        if (!AddPage()) return false;
        // AddPage may reallocate the vector, so the old pointer must not be used after it.
        p = &m_Pages.back();
    }
    page = static_cast<int>(m_Pages.size()) - 1;
    x = p->shelfX;
    y = p->shelfY;
    p->shelfX += w + 1;  // a texel of gap keeps neighbours out of the filter
    p->shelfHeight = std::max(p->shelfHeight, h + 1);
    return true;
}

bool FontAtlas::AddPage() {
    if (static_cast<int>(m_Pages.size()) >= kMaxPages) return false;
    Page p;
    p.pixels.assign(static_cast<size_t>(kPageSize) * kPageSize, 0);
    m_Pages.push_back(std::move(p));
    return true;
}

void FontAtlas::DirtyRows(int i, int& first, int& end) const {
    const Page& p = m_Pages[static_cast<size_t>(i)];
    first = p.dirtyFirst;
    end = p.dirtyEnd;
}

void FontAtlas::ClearDirty(int i) {
    Page& p = m_Pages[static_cast<size_t>(i)];
    p.dirtyFirst = p.dirtyEnd = 0;
}

std::vector<std::string> DefaultFontFiles() {
    std::vector<std::string> files;
    if (const char* env = std::getenv("QUILLO_FONTS"); env && *env) {
        std::string list = env;
        size_t start = 0;
        // Empty entries are dropped: "a::b" gives "a" and "b". After the last entry, start becomes
        // size + 1 and the loop ends.
        while (start <= list.size()) {
            const size_t end = std::min(list.find(':', start), list.size());
            if (end > start) files.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        return files;
    }
#ifdef QUILLO_FONT_LATIN
    files.push_back(QUILLO_FONT_LATIN);
#endif
#ifdef QUILLO_FONT_CJK
    files.push_back(QUILLO_FONT_CJK);
#endif
    return files;
}

}  // namespace engine::gl
