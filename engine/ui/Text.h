#pragma once
// A rich-text label: text in a font size and alignment, with inline sprites (drawn from the
// label's sprite set: <sprite=0> is its first texture, <sprite name="coin"> the one whose
// asset is named so) and colour and weight tags. See RichText.h for the markup.
#include <string>
#include <utility>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/content/EnumNames.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace engine {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Text final : public Graphic {
public:
    template <class V>
    void Fields(V& v) {
        Graphic::Fields(v);
        v("m_Text", m_Text);
        v("m_FontSize", m_FontSize);
        v("m_Alignment", m_Alignment);
        v("m_RichText", m_RichText);  // tags are read; off shows them as written
        v("m_Sprites", m_Sprites);    // the sprite set of <sprite> tags
    }

    const std::string& text() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    float fontSize() const { return m_FontSize; }
    void SetFontSize(float size) { m_FontSize = size; }
    TextAlignment alignment() const { return m_Alignment; }
    void SetAlignment(TextAlignment alignment) { m_Alignment = alignment; }
    bool richText() const { return m_RichText; }
    void SetRichText(bool rich) { m_RichText = rich; }
    const std::vector<AssetRef<Texture>>& sprites() const { return m_Sprites; }
    void SetSprites(std::vector<AssetRef<Texture>> sprites) { m_Sprites = std::move(sprites); }
    // The texture a sprite run draws, or null when the set has no such sprite.
    const Texture* FindSprite(const TextRun& run) const;

    // The text split into runs (parsed when the text changed since the last call).
    const std::vector<TextRun>& runs() const;
    // The text as read on screen, tags removed and sprites left out.
    std::string GetParsedText() const { return PlainText(runs()); }

private:
    std::string m_Text;
    float m_FontSize = 36;
    TextAlignment m_Alignment = TextAlignment::TopLeft;
    bool m_RichText = true;
    std::vector<AssetRef<Texture>> m_Sprites;

    // Parsed form of m_Text; compared with the source so writes that bypass SetText count too.
    mutable std::vector<TextRun> m_Runs;
    mutable std::string m_ParsedText;
    mutable bool m_ParsedRich = false;
    mutable bool m_Parsed = false;
};

template <>
struct EnumNames<TextAlignment> {
    static constexpr std::pair<TextAlignment, const char*> entries[] = {
        {TextAlignment::TopLeft, "TopLeft"},        {TextAlignment::Top, "Top"},
        {TextAlignment::TopRight, "TopRight"},      {TextAlignment::Left, "Left"},
        {TextAlignment::Center, "Center"},          {TextAlignment::Right, "Right"},
        {TextAlignment::BottomLeft, "BottomLeft"},  {TextAlignment::Bottom, "Bottom"},
        {TextAlignment::BottomRight, "BottomRight"}};
};

}  // namespace engine
