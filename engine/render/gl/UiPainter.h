#pragma once
// Turns UI graphics into sprite-batch triangles: images (simple, horizontally or radially
// filled), raw images, rich text laid out with word wrap and alignment, inline sprites (the coin
// drawn as a golden disc when the label has no sprite for it) and boxes for characters no font
// has. Coordinates are the caller's output units (screen pixels, or canvas units in the world).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/GlApi.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace engine {
class Image;
class RawImage;
}  // namespace engine

namespace engine::gl {

class SpriteBatch;
class TextureCache;

class UiPainter {
public:
    // Draws into `batch`, glyphs from `atlas`, textures through `textures`; all outlive this.
    void Init(SpriteBatch* batch, FontAtlas* atlas, TextureCache* textures);

    // An image in `rect` (pivot fractions place a preserve-aspect sprite), in `color`.
    void DrawImage(const Image& image, const Rect& rect, const Vector2& pivot, const Color& color);
    // A raw image's texture (or a camera's target) in `rect`.
    void DrawRawImage(const RawImage& image, const Rect& rect, const Color& color);
    // Rich text in `rect` at `em` output units per em. `mul` multiplies the label's colour and
    // every tag colour (tint and canvas-group alpha).
    void DrawText(const Text& text, const Rect& rect, float em, const Color& mul);
    // Runs laid out like a label's, wrapping at the rectangle's width when `wrap` is set;
    // `owner` supplies the sprite set (null: none).
    void DrawRuns(std::span<const TextRun> runs, const Rect& rect, float em, TextAlignment alignment,
                  const Color& color, const Color& mul, bool wrap, const Text* owner);
    // Width and height (output units) of runs laid out on unwrapped lines at `em`.
    Vector2 Measure(std::span<const TextRun> runs, float em);
    // A solid rectangle.
    void DrawSolid(const Rect& rect, const Color& color);

private:
    struct Item {
        enum Kind : uint8_t { kGlyph, kBox, kSprite, kSpace, kBreak };
        Kind kind = kGlyph;
        uint32_t run = 0;
        uint32_t codepoint = 0;
        float advance = 0;  // em units
        Glyph glyph;
    };
    struct Line {
        uint32_t begin, end;
        float width;  // em units, trailing spaces left out
    };

    void Solid(float x0, float y0, float x1, float y1, Color32 c);
    // A fan from the centre of `rect` (uv 0.5, 0.5) through points given in uv fractions.
    void Fan(const Rect& rect, std::span<const Vector2> uvs, GLuint texture, bool solid, Color32 c);
    void Coin(float cx, float cy, float radius, const Color& mul);
    void Box(float x, float baseline, float em, Color32 c);
    void LayOut(std::span<const TextRun> runs, float widthEm, bool wrap);

    SpriteBatch* m_Batch = nullptr;
    FontAtlas* m_Atlas = nullptr;
    TextureCache* m_Textures = nullptr;
    std::vector<Item> m_Items;
    std::vector<Line> m_Lines;
};

}  // namespace engine::gl
