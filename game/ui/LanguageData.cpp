#include "game/ui/LanguageData.h"

namespace {
LanguageAux::eSupportedLanguages (*g_Provider)() = nullptr;
const std::string kEmpty;
}  // namespace

LanguageAux::eSupportedLanguages LanguageAux::Current() {
    return g_Provider ? g_Provider() : eSupportedLanguages::EN;
}

void LanguageAux::SetCurrentProvider(eSupportedLanguages (*provider)()) { g_Provider = provider; }

const std::string& LanguageData::GetLanguageString(LanguageAux::eSupportedLanguages _lang) const {
    const auto i = static_cast<size_t>(_lang);
    if (i < m_Languages.size() && !m_Languages[i].empty()) return m_Languages[i];
    if (!m_Languages.empty()) return m_Languages[0];
    return kEmpty;
}
