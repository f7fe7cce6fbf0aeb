/*
 * Picks a phrase's text for a language, falling back to the first entry and then to placeholders,
 * with the current language coming from a replaceable function.
 */
#include "game/ui/LanguageData.h"

namespace {
LanguageAux::eSupportedLanguages (*g_Provider)() = nullptr;
// Static storage, because GetLanguageString returns these by reference.
const std::string kNull = "Array null!";
const std::string kNotFilled = "Array not filled!";
}  // namespace

LanguageAux::eSupportedLanguages LanguageAux::Current() {
    return g_Provider ? g_Provider() : eSupportedLanguages::EN;
}

// Passing null makes Current answer English again.
void LanguageAux::SetCurrentProvider(eSupportedLanguages (*provider)()) { g_Provider = provider; }

const std::string& LanguageData::GetLanguageString(LanguageAux::eSupportedLanguages _lang) const {
    if (m_LanguagesMissing) return kNull;
    if (m_Languages.empty()) return kNotFilled;
    // Negative values (never stored by the game) read as English too.
    const auto i = static_cast<int>(_lang);
    // With three texts, RU (5) gives entry 0, which exists because the empty list returned above.
    if (i < 0 || static_cast<size_t>(i) >= m_Languages.size()) return m_Languages[0];
    return m_Languages[static_cast<size_t>(i)];
}

void LanguageData::CheckFields(const engine::Json::object_t& members, engine::ReadContext& ctx,
                               const engine::JsonPath& at) {
    // m_Languages alone can't tell an absent list from an empty one, so the flag is kept for
    // GetLanguageString.
    m_LanguagesMissing = !members.contains("m_Languages");
    if (m_LanguagesMissing)
        ctx.Warn(at, "no m_Languages: the phrase shows \"" + kNull + "\"");
    else if (m_Languages.empty())
        ctx.Warn(at.Key("m_Languages"), "no texts: the phrase shows \"" + kNotFilled + "\"");
}
