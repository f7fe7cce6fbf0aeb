// Glyph fields from the built-in font list: every script the game ships has real glyphs, blank
// characters take space without a quad, and fonts that cannot be read are reported.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/UiPainter.h"
#include "engine/ui/RichText.h"

using namespace engine::gl;

namespace {

TEST(FontAtlasTest, EveryScriptOfTheGameHasGlyphs) {
    FontAtlas atlas;
    std::string warning;
    ASSERT_TRUE(atlas.LoadFaces(DefaultFontFiles(), &warning)) << warning;
    // Latin with accents (Spanish, Portuguese, French, Vietnamese), Cyrillic, Chinese, Japanese kana.
    for (const uint32_t cp : {U'A', U'ñ', U'ç', U'ệ', U'Ж', U'中', U'あ', U'カ', U'¡'}) {
        Glyph g;
        ASSERT_TRUE(atlas.GetGlyph(cp, g)) << "U+" << std::hex << cp;
        EXPECT_GE(g.page, 0);
        EXPECT_GT(g.advance, 0.2f);
        EXPECT_LT(g.x0, g.x1);
        EXPECT_LT(g.y0, g.y1);
        EXPECT_LT(g.v0, g.v1) << "v0 is the top edge";
    }
    Glyph space;
    ASSERT_TRUE(atlas.GetGlyph(U' ', space));
    EXPECT_EQ(space.page, -1);
    EXPECT_GT(space.advance, 0);
    int first = 0, end = 0;
    atlas.DirtyRows(0, first, end);
    EXPECT_LT(first, end) << "new glyphs wait for upload";
}

TEST(FontAtlasTest, KernedPairsComeCloserAndFacesDoNotKernEachOther) {
    FontAtlas atlas;
    std::string warning;
    ASSERT_TRUE(atlas.LoadFaces(DefaultFontFiles(), &warning)) << warning;
    auto glyph = [&](uint32_t cp) {
        Glyph g;
        EXPECT_TRUE(atlas.GetGlyph(cp, g));
        return g;
    };
    EXPECT_LT(atlas.Kerning(glyph(U'A'), glyph(U'V')), -0.01f);
    EXPECT_LT(atlas.Kerning(glyph(U'T'), glyph(U'o')), -0.01f);
    EXPECT_EQ(atlas.Kerning(glyph(U'A'), glyph(U'V')), atlas.Kerning(glyph(U'A'), glyph(U'V')));
    EXPECT_EQ(atlas.Kerning(glyph(U'H'), glyph(U'H')), 0);
    EXPECT_EQ(atlas.Kerning(glyph(U'A'), glyph(U'中')), 0) << "the pair spans two faces";
    EXPECT_EQ(atlas.Kerning(Glyph{}, glyph(U'A')), 0) << "a missing character kerns with nothing";

    // Laid out, only the pair inside a word moves; a lone glyph keeps its own width.
    UiPainter painter;
    painter.Init(nullptr, &atlas, nullptr);  // measuring draws nothing
    auto width = [&](const char* text) { return painter.Measure(engine::ParseRichText(text), 1).x; };
    EXPECT_FLOAT_EQ(width("A"), glyph(U'A').advance);
    EXPECT_FLOAT_EQ(width("AV"),
                    glyph(U'A').advance + glyph(U'V').advance + atlas.Kerning(glyph(U'A'), glyph(U'V')));
    EXPECT_FLOAT_EQ(width("A V"), glyph(U'A').advance + glyph(U' ').advance + glyph(U'V').advance);
}

TEST(FontAtlasTest, UnreadableFontsAreReportedAndCharactersGoMissing) {
    FontAtlas atlas;
    std::string warning;
    EXPECT_FALSE(atlas.LoadFaces({"/nonexistent/a.ttf"}, &warning));
    EXPECT_NE(warning.find("/nonexistent/a.ttf"), std::string::npos) << warning;
    Glyph g;
    EXPECT_FALSE(atlas.GetGlyph(U'A', g));
}

}  // namespace
