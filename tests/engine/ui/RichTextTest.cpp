// Rich-text markup split into runs; labels re-parse when their text changes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// Checks that markup is split into text and sprite runs, each carrying the style in force where it
// stands. Two helpers build the expected runs, which are compared whole with what the parser
// returns, so a wrong split fails just as a wrong colour does. The last case goes through a label
// instead, from setting its text to looking up the texture for a sprite run.
TextRun Plain(std::string s, std::optional<Color> color = std::nullopt, bool bold = false) {
    TextRun r;
    r.text = std::move(s);
    r.color = color;
    r.bold = bold;
    return r;
}

// A sprite is asked for by index or by name; runs parsed from a name carry index -1, which callers
// pass here along with the name.
TextRun Sprite(int index, std::string name = {}) {
    TextRun r;
    r.kind = TextRun::Kind::Sprite;
    r.spriteIndex = index;
    r.spriteName = std::move(name);
    return r;
}

TEST(RichTextTest, SpriteTagsBecomeSpriteRuns) {
    EXPECT_EQ(ParseRichText("<sprite=0>300"), (std::vector<TextRun>{Sprite(0), Plain("300")}));
    EXPECT_EQ(ParseRichText("+ <sprite=0>300"), (std::vector<TextRun>{Plain("+ "), Sprite(0), Plain("300")}));
    EXPECT_EQ(ParseRichText("<sprite index=12>"), std::vector<TextRun>{Sprite(12)});
    EXPECT_EQ(ParseRichText("<SPRITE=3><sprite name=\"coin\">"),
              (std::vector<TextRun>{Sprite(3), Sprite(-1, "coin")}));
    // Sprites add nothing to the plain text, not even a placeholder.
    EXPECT_EQ(PlainText(ParseRichText("<sprite=0>200")), "200");
}

TEST(RichTextTest, ColourAndWeightTagsStyleTheirRuns) {
    const Color red = Color::red;
    const Color half{0, 1, 0, 128 / 255.f};
    EXPECT_EQ(
        ParseRichText("a<color=#FF0000>b<color=#00FF0080>c</color>d</color>e"),
        (std::vector<TextRun>{Plain("a"), Plain("b", red), Plain("c", half), Plain("d", red), Plain("e")}));
    // Bold nests by depth: the first closing tag leaves one level open, so x, y and z stay in one
    // bold run.
    EXPECT_EQ(ParseRichText("<b>x<B>y</b>z</b>w"),
              (std::vector<TextRun>{Plain("xyz", {}, true), Plain("w")}));
    TextRun redCoin = Sprite(1);
    redCoin.color = red;
    EXPECT_EQ(ParseRichText("<color=red><sprite=1></color>"), std::vector<TextRun>{redCoin});
    const std::vector<TextRun> italic = ParseRichText("<i>it</i>");
    ASSERT_EQ(italic.size(), 1u);
    EXPECT_TRUE(italic[0].italic);
}

TEST(RichTextTest, WhatIsNotATagIsShownAsWritten) {
    const char* const literal[] = {
        "<sprite=0",             // never closed
        "<sprite=-1>",           // no negative index
        "<sprite=99999999999>",  // beyond int
        "<sprite=1x>",
        "<sprite>",
        "<color=#GG0000>x",
        "<color=chartreuse>x",
        "<unknown>",
        "a < b > c",
        "<>",
    };
    for (const char* text : literal) {
        // A refused tag must not split the text either: tag and following characters come back as
        // a single run.
        EXPECT_EQ(ParseRichText(text), std::vector<TextRun>{Plain(text)}) << text;
    }
    // Stray closing tags close nothing and are dropped; a '<' before a tag stays text.
    EXPECT_EQ(ParseRichText("x</b></color>y"), std::vector<TextRun>{Plain("xy")});
    EXPECT_EQ(ParseRichText("<<sprite=2>"), (std::vector<TextRun>{Plain("<"), Sprite(2)}));
    EXPECT_TRUE(ParseRichText("").empty());
}

TEST(RichTextTest, LabelParsesOnDemandAndFindsItsSprites) {
    World world;
    Text* label = GameObject::Create("Coins")->AddComponent<Text>();
    label->SetText("<sprite=0>0");
    EXPECT_EQ(label->runs(), (std::vector<TextRun>{Sprite(0), Plain("0")}));
    // The runs were read just above, so a label that kept its earlier parse would fail here.
    label->SetText("<sprite=0>1300");
    EXPECT_EQ(label->GetParsedText(), "1300");

    auto coin = std::make_shared<Texture>(1, 1, std::vector<Color32>(1));
    coin->SetName("coin");
    label->SetSprites({AssetRef<Texture>(coin)});
    // Index 0 picks from the label's own list and a name is matched with the texture's name. An
    // index past the end or an unknown name gives null.
    EXPECT_EQ(label->FindSprite(label->runs()[0]), coin.get());
    EXPECT_EQ(label->FindSprite(Sprite(-1, "coin")), coin.get());
    EXPECT_EQ(label->FindSprite(Sprite(1)), nullptr);
    EXPECT_EQ(label->FindSprite(Sprite(-1, "gem")), nullptr);

    label->SetRichText(false);
    EXPECT_EQ(label->runs(), std::vector<TextRun>{Plain("<sprite=0>1300")});
}

}  // namespace
}  // namespace engine
