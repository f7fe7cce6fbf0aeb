/*
 * Turns solid rectangles, images, raw images and rich text into triangles for the sprite batch.
 * Each shape asks Use for its texture and counts its indices from the number returned, so Use must
 * come before the shape's first vertex. Shapes without a picture sample a solid spot on atlas page
 * 0 and can therefore share a batch with text from that page. Text passes through LayOut, which
 * fills `m_Items` and `m_Lines` in em; Measure and DrawRuns scale them by the font size, and each
 * call replaces the previous layout. Y runs upwards.
 */
#include "engine/render/gl/UiPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/render/gl/SpriteBatch.h"
#include "engine/render/gl/TextureCache.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"

namespace engine::gl {

namespace {

// Vertex mode for distance-field texels; as a normalised byte it reaches the shader as 1.
constexpr uint8_t kField = 255;
constexpr float kItalicSlant = 0.2f;
constexpr float kBoldWeight = 0.07f;  // of the field's 0..1 range
constexpr float kBoxAdvance = 0.6f;   // em
constexpr float kSpriteSize = 1.0f;   // em, square
constexpr float kSpriteGap = 0.1f;    // em after a sprite

// 0.07 * 255 is 17.85, cut to 17. The shader reads that back as about 0.067 and moves the outline
// from 0.5 to 0.433 of the field, which thickens the strokes.
uint8_t WeightByte(bool bold) { return bold ? static_cast<uint8_t>(kBoldWeight * 255.0f) : 0; }

// The next code point of UTF-8 `s` from `i` (advanced past it); malformed bytes read as U+FFFD.
uint32_t NextCodepoint(const std::string& s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    // Needs `i` inside the string. At least this byte is consumed whatever it holds, so a caller's
    // loop always ends.
    const uint8_t b0 = byte(i++);
    if (b0 < 0x80) return b0;
    int extra = 0;
    uint32_t cp = 0;
    // The lead byte's high bits tell how many bytes follow, and its low bits start the value. E2
    // 82 AC starts with 2, becomes 0x82 and ends as 0x20AC, the euro sign.
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1Fu;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0Fu;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07u;
    } else {
        // A continuation byte with no lead, or a lead byte UTF-8 does not have.
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        // The byte that does not fit is left unread and starts the next character: C3 41 gives
        // U+FFFD and then "A".
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3Fu);
    }
    // Four bytes can spell values up to 0x1FFFFF, past the end of Unicode.
    return cp <= 0x10FFFF ? cp : 0xFFFD;
}

// Scripts written without spaces: a line may break before or after any of their characters.
bool BreaksAnywhere(uint32_t cp) {
    // Covers East Asian ideographs and kana, Hangul syllables and the full-width forms. The
    // ideographic space 0x3000 falls in the first range too, but LayOut handles spaces before it
    // asks.
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

// The no-break space (0xA0) is not listed, so it is laid out like a letter and gives no place to
// break.
bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

SpriteVertex MakeVertex(float x, float y, float u, float v, Color32 c, uint8_t mode, uint8_t weight = 0) {
    return SpriteVertex{x, y, 0, u, v, c, mode, weight, {0, 0}};
}

// The sprite a run names in the label's set, as the cache needs it (shared), or null.
const AssetRef<Texture>* FindSpriteRef(const Text& text, const TextRun& run) {
    const auto& set = text.sprites();
    // An index of 0 or more decides alone: when it is out of range or its slot is empty, the name
    // is not tried. By name, the first match wins.
    if (run.spriteIndex >= 0) {
        const auto i = static_cast<size_t>(run.spriteIndex);
        return i < set.size() && set[i] ? &set[i] : nullptr;
    }
    for (const AssetRef<Texture>& s : set) {
        if (s && s->name() == run.spriteName) return &s;
    }
    return nullptr;
}

}  // namespace

// Keeps the pointers, so all three objects must outlive the painter's use. The reserves spare the
// first layouts some growth.
void UiPainter::Init(SpriteBatch* batch, FontAtlas* atlas, TextureCache* textures) {
    m_Batch = batch;
    m_Atlas = atlas;
    m_Textures = textures;
    m_Items.reserve(256);
    m_Lines.reserve(16);
}

void UiPainter::Solid(float x0, float y0, float x1, float y1, Color32 c) {
    const uint32_t first = m_Batch->Use(m_Batch->AtlasPage(0));
    // All four corners share one texture coordinate, so the field value is constant and the
    // rectangle is filled evenly.
    const float u = m_Atlas->solidU(), v = m_Atlas->solidV();
    m_Batch->Vertex(MakeVertex(x0, y0, u, v, c, kField));
    m_Batch->Vertex(MakeVertex(x1, y0, u, v, c, kField));
    m_Batch->Vertex(MakeVertex(x1, y1, u, v, c, kField));
    m_Batch->Vertex(MakeVertex(x0, y1, u, v, c, kField));
    m_Batch->Quad(first);
}

void UiPainter::DrawSolid(const Rect& r, const Color& color) {
    if (color.a <= 0) return;
    Solid(r.xMin(), r.yMin(), r.xMax(), r.yMax(), color.ToColor32());
}

// `uvs` are fractions of `r`, listed in order along the edge, and double as texture coordinates.
// The fan does not close itself: n points give n - 1 triangles, so a full turn must repeat its
// first point. Fewer than two points draw nothing.
void UiPainter::Fan(const Rect& r, std::span<const Vector2> uvs, GLuint texture, bool solid, Color32 c) {
    const uint32_t first = m_Batch->Use(texture);
    const uint8_t mode = solid ? kField : 0;
    const auto add = [&](const Vector2& uv) {
        const float tu = solid ? m_Atlas->solidU() : uv.x, tv = solid ? m_Atlas->solidV() : uv.y;
        m_Batch->Vertex(MakeVertex(r.x + uv.x * r.width, r.y + uv.y * r.height, tu, tv, c, mode));
    };
    // The centre goes in first, so edge point i (from 1) has index `first + i`.
    add({0.5f, 0.5f});
    for (const Vector2& uv : uvs) add(uv);
    const auto n = static_cast<uint32_t>(uvs.size());
    for (uint32_t i = 1; i < n; ++i) m_Batch->Triangle(first, first + i, first + i + 1);
}

void UiPainter::DrawImage(const Image& image, const Rect& rect, const Vector2& pivot, const Color& color) {
    if (color.a <= 0) return;
    const Rect r = image.GetDrawRect(rect, pivot);
    const Color32 c = color.ToColor32();
    // Without a sprite the shape is filled with the plain colour.
    const bool solid = !image.sprite();
    const GLuint texture = solid ? m_Batch->AtlasPage(0) : m_Textures->Get(image.sprite().shared());

    // Written so that a NaN amount fails the comparison and counts as 0.
    float fill = image.fillAmount() > 0 ? std::min(image.fillAmount(), 1.0f) : 0.0f;
    // Simple images ignore the fill amount, even one of 0.
    if (image.type() == Image::Type::Simple) fill = 1;
    if (fill <= 0) return;

    // A full image needs no sweep, whatever its fill method.
    if (fill >= 1 || image.fillMethod() == Image::FillMethod::Horizontal) {
        float u0 = 0, u1 = 1;
        if (fill < 1) {
            if (image.fillOrigin() == static_cast<int>(Image::OriginHorizontal::Right)) {
                // The same fractions crop the rectangle and the texture, so the picture is
                // uncovered and not squeezed. A fill of 0.25 from the right on a rectangle 100
                // wide draws x from 75 to 100 with u from 0.75 to 1.
                u0 = 1 - fill;
            } else {
                u1 = fill;
            }
        }
        const std::array<Vector2, 4> quad = {Vector2{u0, 0}, Vector2{u1, 0}, Vector2{u1, 1}, Vector2{u0, 1}};
        const uint32_t first = m_Batch->Use(texture);
        for (const Vector2& uv : quad) {
            const float tu = solid ? m_Atlas->solidU() : uv.x, tv = solid ? m_Atlas->solidV() : uv.y;
            m_Batch->Vertex(
                MakeVertex(r.x + uv.x * r.width, r.y + uv.y * r.height, tu, tv, c, solid ? kField : 0));
        }
        m_Batch->Quad(first);
        return;
    }

    // Radial: a sweep from the middle of the origin edge round the centre, in the rectangle's
    // own fractions, through each corner it passes.
    static constexpr float kStartAngle[] = {270, 0, 90, 180};  // bottom, right, top, left
    // An origin outside 0 to 3 falls back to the bottom. Angles count counter-clockwise from the
    // right.
    const int origin = image.fillOrigin() >= 0 && image.fillOrigin() < 4 ? image.fillOrigin() : 0;
    const float start = kStartAngle[origin];
    const float sweep = fill * 360.0f;
    const float dir = image.fillClockwise() ? -1.0f : 1.0f;
    // Six is the most there can be: the start, four corners and the end.
    std::array<float, 6> steps{};
    int n = 0;
    steps[static_cast<size_t>(n++)] = 0;
    std::array<float, 4> corners{};
    for (int k = 0; k < 4; ++k) {
        const float corner = 45.0f + 90.0f * static_cast<float>(k);
        // How far the sweep travels before it meets this corner. Adding 720 keeps the operand
        // positive, as fmod would keep a minus sign. From the bottom (270) counter-clockwise, the
        // corner at 45 gives -225 + 720 = 495, so 135.
        float s = std::fmod(dir * (corner - start) + 720.0f, 360.0f);
        corners[static_cast<size_t>(k)] = s;
    }
    // The fan needs its points in sweep order. With half a turn the steps become 0, 45, 135 and
    // 180.
    std::sort(corners.begin(), corners.end());
    for (float s : corners) {
        // A corner exactly at the end is left out, because the sweep's own end point is added
        // next.
        if (s > 0 && s < sweep) steps[static_cast<size_t>(n++)] = s;
    }
    steps[static_cast<size_t>(n++)] = sweep;
    std::array<Vector2, 6> uvs{};
    for (int k = 0; k < n; ++k) {
        const double a = (start + dir * steps[static_cast<size_t>(k)]) * std::numbers::pi / 180.0;
        const double dx = std::cos(a), dy = std::sin(a);
        // Stretches the direction until its larger part is 0.5, which lands on the square's edge.
        // At 45 degrees both parts are 0.707, `s` is 0.707 and the point is the corner (1, 1).
        const double s = 0.5 / std::max(std::fabs(dx), std::fabs(dy));
        uvs[static_cast<size_t>(k)] = {static_cast<float>(0.5 + dx * s), static_cast<float>(0.5 + dy * s)};
    }
    Fan(r, std::span<const Vector2>(uvs.data(), static_cast<size_t>(n)), texture, solid, c);
}

void UiPainter::DrawRawImage(const RawImage& image, const Rect& r, const Color& color) {
    if (color.a <= 0) return;
    std::shared_ptr<const Texture> shown;
    // A source camera takes precedence over the image's own texture, even when it has no target;
    // the rectangle is then filled with the plain colour.
    if (const Camera* cam = image.sourceCamera()) {
        shown = cam->targetTexture().shared();
    } else {
        shown = image.texture().shared();
    }
    const Color32 c = color.ToColor32();
    if (!shown) {
        DrawSolid(r, color);
        return;
    }
    const uint32_t first = m_Batch->Use(m_Textures->Get(shown));
    const Rect& uv = image.uvRect();
    // Coordinates follow `uvRect` as given, so x 1 with width -1 mirrors the picture.
    m_Batch->Vertex(MakeVertex(r.x, r.y, uv.x, uv.y, c, 0));
    m_Batch->Vertex(MakeVertex(r.x + r.width, r.y, uv.x + uv.width, uv.y, c, 0));
    m_Batch->Vertex(MakeVertex(r.x + r.width, r.y + r.height, uv.x + uv.width, uv.y + uv.height, c, 0));
    m_Batch->Vertex(MakeVertex(r.x, r.y + r.height, uv.x, uv.y + uv.height, c, 0));
    m_Batch->Quad(first);
}

void UiPainter::Coin(float cx, float cy, float radius, const Color& mul) {
    constexpr int kSegments = 24;
    const Color rim = Color{0.78f, 0.52f, 0.08f, 1} * mul;
    const Color face = Color{1.0f, 0.82f, 0.22f, 1} * mul;
    const float u = m_Atlas->solidU(), v = m_Atlas->solidV();
    // The rim disc goes first and the smaller face after it, which leaves a ring 22% of the radius
    // wide.
    for (int layer = 0; layer < 2; ++layer) {
        const float rr = layer == 0 ? radius : radius * 0.78f;
        const Color32 c = (layer == 0 ? rim : face).ToColor32();
        const uint32_t first = m_Batch->Use(m_Batch->AtlasPage(0));
        m_Batch->Vertex(MakeVertex(cx, cy, u, v, c, kField));
        for (int k = 0; k < kSegments; ++k) {
            const double a = 2.0 * std::numbers::pi * k / kSegments;
            m_Batch->Vertex(MakeVertex(cx + rr * static_cast<float>(std::cos(a)),
                                       cy + rr * static_cast<float>(std::sin(a)), u, v, c, kField));
        }
        for (uint32_t k = 0; k < kSegments; ++k) {
            // The remainder joins the last edge point back to the first: for k = 23 the triangle
            // uses points 24 and 1 around the centre.
            m_Batch->Triangle(first, first + 1 + k, first + 1 + (k + 1) % kSegments);
        }
    }
}

// An outline standing for a character the font lacks. It starts 0.07 em in and is 0.45 em wide,
// which leaves 0.08 em of the 0.6 em advance as a gap to the next one. The minimum thickness keeps
// the strokes from vanishing at tiny sizes.
void UiPainter::Box(float x, float baseline, float em, Color32 c) {
    const float w = em * (kBoxAdvance - 0.15f), h = em * 0.7f, t = std::max(em * 0.07f, 0.0001f);
    const float x0 = x + em * 0.07f, x1 = x0 + w, y0 = baseline, y1 = baseline + h;
    Solid(x0, y0, x1, y0 + t, c);
    Solid(x0, y1 - t, x1, y1, c);
    Solid(x0, y0, x0 + t, y1, c);
    Solid(x1 - t, y0, x1, y1, c);
}

void UiPainter::DrawText(const Text& text, const Rect& rect, float em, const Color& mul) {
    // The label itself goes along so that sprite runs can look up their pictures in its set.
    DrawRuns(text.runs(), rect, em, text.alignment(), text.color(), mul, true, &text);
}

// Works in two passes: runs become items with advances in em, then items are cut into lines
// greedily. Without `wrap`, `widthEm` is ignored and only line feeds end a line.
void UiPainter::LayOut(std::span<const TextRun> runs, float widthEm, bool wrap) {
    m_Items.clear();
    m_Lines.clear();
    for (uint32_t r = 0; r < runs.size(); ++r) {
        const TextRun& run = runs[r];
        if (run.kind == TextRun::Kind::Sprite) {
            Item it;
            it.kind = Item::kSprite;
            it.run = r;
            it.advance = kSpriteSize + kSpriteGap;
            m_Items.push_back(it);
            continue;
        }
        for (size_t i = 0; i < run.text.size();) {
            const uint32_t cp = NextCodepoint(run.text, i);
            // Dropped so that "\r\n" counts as one break.
            if (cp == '\r') continue;
            Item it;
            it.run = r;
            it.codepoint = cp;
            if (cp == '\n') {
                it.kind = Item::kBreak;
            } else if (m_Atlas->GetGlyph(cp == '\t' ? ' ' : cp, it.glyph)) {
                // A tab takes the space's glyph and width. The item before may come from an
                // earlier run, so kerning carries on where only the style changes inside a word.
                it.kind = IsSpace(cp) ? Item::kSpace : Item::kGlyph;
                it.advance = it.glyph.advance;
                // Kerned pairs ("AV", "To") sit closer: the pair's adjustment goes on the first.
                if (it.kind == Item::kGlyph && !m_Items.empty() && m_Items.back().kind == Item::kGlyph)
                    m_Items.back().advance += m_Atlas->Kerning(m_Items.back().glyph, it.glyph);
            } else {
                it.kind = IsSpace(cp) ? Item::kSpace : Item::kBox;
                // With no glyph at all, a space still takes 0.3 em and anything else gets the
                // width of the box drawn for it.
                it.advance = IsSpace(cp) ? 0.3f : kBoxAdvance;
            }
            m_Items.push_back(it);
        }
    }

    const auto count = static_cast<uint32_t>(m_Items.size());
    const auto push = [&](uint32_t begin, uint32_t end) {
        // The line's width stops at its last item that is not a space, so trailing spaces do not
        // shift centred or right-aligned text. Advances 0.5, 0.5 and a final space of 0.25 give a
        // width of 1.0.
        float w = 0, wTrimmed = 0;
        for (uint32_t k = begin; k < end; ++k) {
            w += m_Items[k].advance;
            if (m_Items[k].kind != Item::kSpace) wTrimmed = w;
        }
        m_Lines.push_back(Line{begin, end, wTrimmed});
    };
    uint32_t lineStart = 0;
    uint32_t breakAt = 0;  // where the next line may start; 0: nowhere yet
    float x = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Item& it = m_Items[i];
        if (it.kind == Item::kBreak) {
            // The break item belongs to neither line. Two in a row give an empty line, which still
            // takes up its height.
            push(lineStart, i);
            lineStart = i + 1;
            breakAt = 0;
            x = 0;
            continue;
        }
        if (it.kind == Item::kSpace) {
            // A space never wraps by itself, so spaces may run past the edge; the next visible
            // item decides.
            breakAt = i + 1;
            x += it.advance;
            continue;
        }
        const bool anywhere = it.kind != Item::kSprite && BreaksAnywhere(it.codepoint);
        if (anywhere && i > lineStart) breakAt = i;
        // `i > lineStart` keeps at least one item on each wrapped line, so an item wider than the
        // rectangle is still placed.
        if (wrap && i > lineStart && x + it.advance > widthEm) {
            // Breaks at the last allowed place, or right before this item when a single word fills
            // the line. Take "ab cd" with 1 em per character and a width of 4: "d" overflows,
            // `next` is the index of "c", and the first line ends after "b".
            const uint32_t next = breakAt > lineStart ? breakAt : i;
            // The spaces a line breaks at belong to neither line.
            uint32_t end = next;
            while (end > lineStart && m_Items[end - 1].kind == Item::kSpace) --end;
            push(lineStart, end);
            lineStart = next;
            breakAt = 0;
            x = 0;
            // Items between the break and this one have already been passed, so their advances are
            // counted again for the new line. In that example "c" brings `x` back to 1.
            for (uint32_t k = lineStart; k < i; ++k) x += m_Items[k].advance;
        }
        x += it.advance;
        if (anywhere) breakAt = i + 1;
    }
    // Runs even with no items or after a final line feed, so there is always at least one line and
    // the line count minus one never goes negative.
    push(lineStart, count);
}

Vector2 UiPainter::Measure(std::span<const TextRun> runs, float em) {
    // The width of 0 does not matter, as wrapping is off.
    LayOut(runs, 0, false);
    float width = 0;
    for (const Line& line : m_Lines) width = std::max(width, line.width);
    // Baselines are one line height apart, with an ascent above the first and a descent below the
    // last. For two lines with line height 1.2, ascent 0.9 and descent 0.3, that is 2.4 em, or 24
    // units at `em` 10.
    const float height = (static_cast<float>(m_Lines.size()) - 1) * m_Atlas->lineHeight() +
                         m_Atlas->ascent() + m_Atlas->descent();
    return {width * em, height * em};
}

void UiPainter::DrawRuns(std::span<const TextRun> runs, const Rect& rect, float em, TextAlignment alignment,
                         const Color& color, const Color& mul, bool wrap, const Text* owner) {
    // Written as a negation so that NaN is refused too; the width is divided by `em` just below.
    if (!(em > 0) || !std::isfinite(em) || runs.empty()) return;
    const float left = rect.xMin(), right = rect.xMax(), bottom = rect.yMin(), top = rect.yMax();
    // A rectangle without width turns wrapping off, since otherwise every character would land on
    // its own line.
    LayOut(runs, (right - left) / em, wrap && right - left > 0);

    const float lineH = m_Atlas->lineHeight(), ascent = m_Atlas->ascent(), descent = m_Atlas->descent();
    const float blockH = (static_cast<float>(m_Lines.size()) - 1) * lineH + ascent + descent;
    float blockTop = top;
    switch (alignment) {
        case TextAlignment::Left:
        case TextAlignment::Center:
        case TextAlignment::Right:
            // Centres the block, so text that is too tall sticks out equally at both ends. Between
            // 0 and 100, a block of 24 has its top at 62.
            blockTop = (top + bottom) * 0.5f + blockH * em * 0.5f;
            break;
        case TextAlignment::BottomLeft:
        case TextAlignment::Bottom:
        case TextAlignment::BottomRight:
            blockTop = bottom + blockH * em;
            break;
        // The top alignments keep the rectangle's upper edge.
        default:
            break;
    }
    float hAlign = 0;  // 0 left, 0.5 centre, 1 right
    switch (alignment) {
        case TextAlignment::Top:
        case TextAlignment::Center:
        case TextAlignment::Bottom:
            hAlign = 0.5f;
            break;
        case TextAlignment::TopRight:
        case TextAlignment::Right:
        case TextAlignment::BottomRight:
            hAlign = 1;
            break;
        default:
            break;
    }

    const Color base = color * mul;
    for (size_t l = 0; l < m_Lines.size(); ++l) {
        const Line& line = m_Lines[l];
        const float baseline = blockTop - (ascent + static_cast<float>(l) * lineH) * em;
        // Shares out the free space: 100 wide with a line of 40 starts 30 in when centred and 60
        // in at the right. A line that is too wide makes this negative and overhangs.
        float pen = left + (right - left - line.width * em) * hAlign;
        for (uint32_t k = line.begin; k < line.end; ++k) {
            const Item& it = m_Items[k];
            const TextRun& run = runs[it.run];
            // A run's own colour replaces the label's, while `mul` applies to both.
            Color c = run.color ? *run.color * mul : base;
            // A glyph with a negative page has no picture, but the pen still moves on by its
            // advance below.
            if (it.kind == Item::kGlyph && it.glyph.page >= 0 && c.a > 0) {
                const Glyph& g = it.glyph;
                const Color32 c32 = c.ToColor32();
                const float slant = run.italic ? kItalicSlant : 0.0f;
                const float x0 = pen + g.x0 * em, x1 = pen + g.x1 * em;
                const float y0 = baseline + g.y0 * em, y1 = baseline + g.y1 * em;
                // Italics are a shear in proportion to the height above the baseline: a top edge
                // at 0.7 em moves 0.14 em right, and parts below the baseline move left.
                const float s0 = g.y0 * em * slant, s1 = g.y1 * em * slant;
                const uint8_t weight = WeightByte(run.bold);
                const uint32_t first = m_Batch->Use(m_Batch->AtlasPage(g.page));
                // Here `v0` belongs to the glyph's top edge, the reverse of sprites, whose v is 0
                // at the bottom.
                m_Batch->Vertex(MakeVertex(x0 + s0, y0, g.u0, g.v1, c32, kField, weight));
                m_Batch->Vertex(MakeVertex(x1 + s0, y0, g.u1, g.v1, c32, kField, weight));
                m_Batch->Vertex(MakeVertex(x1 + s1, y1, g.u1, g.v0, c32, kField, weight));
                m_Batch->Vertex(MakeVertex(x0 + s1, y1, g.u0, g.v0, c32, kField, weight));
                m_Batch->Quad(first);
            } else if (it.kind == Item::kBox && c.a > 0) {
                Box(pen, baseline, em, c.ToColor32());
            } else if (it.kind == Item::kSprite) {
                const float size = kSpriteSize * em;
                // Sits half a descent below the baseline, so the square lines up with letters that
                // reach both ways.
                const float y0 = baseline - descent * em * 0.5f;
                const AssetRef<Texture>* sprite = owner ? FindSpriteRef(*owner, run) : nullptr;
                if (sprite) {
                    // Sprites keep their own colours: neither the run's nor the label's colour
                    // touches them, only `mul`.
                    const Color32 w = (Color::white * mul).ToColor32();
                    const uint32_t first = m_Batch->Use(m_Textures->Get(sprite->shared()));
                    m_Batch->Vertex(MakeVertex(pen, y0, 0, 0, w, 0));
                    m_Batch->Vertex(MakeVertex(pen + size, y0, 1, 0, w, 0));
                    m_Batch->Vertex(MakeVertex(pen + size, y0 + size, 1, 1, w, 0));
                    m_Batch->Vertex(MakeVertex(pen, y0 + size, 0, 1, w, 0));
                    m_Batch->Quad(first);
                } else if (run.spriteIndex == 0 || run.spriteName == "coin") {
                    // Drawn when the set has no picture for sprite 0 or "coin". Other missing
                    // sprites leave a blank of the same width.
                    Coin(pen + size * 0.5f, y0 + size * 0.5f, size * 0.5f, mul);
                }
            }
            pen += it.advance * em;
        }
    }
}

}  // namespace engine::gl
