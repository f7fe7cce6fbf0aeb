/*
 * Picks a phrase's text for a language, with fallbacks for gaps, and reports the current language
 * through a replaceable provider function.
 */
#include "game/ui/LanguageData.h"

namespace {
LanguageAux::eSupportedLanguages (*g_Provider)() = nullptr;
const std::string kNotFilled = "Array not filled!";
}  // namespace

LanguageAux::eSupportedLanguages LanguageAux::Current() {
    return g_Provider ? g_Provider() : eSupportedLanguages::EN;
}

void LanguageAux::SetCurrentProvider(eSupportedLanguages (*provider)()) { g_Provider = provider; }

const std::string& LanguageData::GetLanguageString(LanguageAux::eSupportedLanguages _lang) const {
    if (m_Languages.empty()) return kNotFilled;
    // Negative values (never stored by the game) read as English too.
    const auto i = static_cast<int>(_lang);
    // With three texts stored, FR (6) is past the end and gives entry 0.
    if (i < 0 || static_cast<size_t>(i) >= m_Languages.size()) return m_Languages[0];
    return m_Languages[static_cast<size_t>(i)];
}
