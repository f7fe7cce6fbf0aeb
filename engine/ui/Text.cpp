/*
 * Caches the parsed runs of a label and looks up the textures of its sprite runs.
 */
#include "engine/ui/Text.h"

namespace engine {

const std::vector<TextRun>& Text::runs() const {
    // A reparse rewrites m_Runs in place, so references to its elements do not outlive a text
    // change.
    if (m_Parsed && m_ParsedRich == m_RichText && m_ParsedText == m_Text) return m_Runs;
    if (m_RichText) {
        m_Runs = ParseRichText(m_Text);
    } else {
        m_Runs.clear();
        if (!m_Text.empty()) m_Runs.push_back(TextRun{TextRun::Kind::Text, m_Text});
    }
    m_ParsedText = m_Text;
    m_ParsedRich = m_RichText;
    m_Parsed = true;
    return m_Runs;
}

const Texture* Text::FindSprite(const TextRun& run) const {
    if (run.kind != TextRun::Kind::Sprite) return nullptr;
    if (run.spriteIndex >= 0) {
        const auto i = static_cast<size_t>(run.spriteIndex);
        // An index past the set gives null; unset slots are skipped in the name search below.
        return i < m_Sprites.size() ? m_Sprites[i].Get() : nullptr;
    }
    for (const AssetRef<Texture>& s : m_Sprites) {
        if (s && s->name() == run.spriteName) return s.Get();
    }
    return nullptr;
}

}  // namespace engine
