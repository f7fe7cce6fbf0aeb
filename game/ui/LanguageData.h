#pragma once
// A phrase: its key, its text per supported language, and the speech-bubble size that
// shows it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/EnumNames.h"
#include "engine/math/Vector3.h"

struct LanguageAux {
    enum class eSupportedLanguages : int32_t {
        EN = 0,
        CN = 1,
        JP = 2,
        SP = 3,
        PT = 4,
        RU = 5,
        FR = 6,
        VN = 7,
        MAX = 8
    };
    // The player's language; English until a language manager says otherwise.
    static eSupportedLanguages Current();
    static void SetCurrentProvider(eSupportedLanguages (*provider)());
};

template <>
struct engine::EnumNames<LanguageAux::eSupportedLanguages> {
    using L = LanguageAux::eSupportedLanguages;
    static constexpr std::pair<L, const char*> entries[] = {{L::EN, "EN"}, {L::CN, "CN"}, {L::JP, "JP"},
                                                            {L::SP, "SP"}, {L::PT, "PT"}, {L::RU, "RU"},
                                                            {L::FR, "FR"}, {L::VN, "VN"}, {L::MAX, "MAX"}};
};

class LanguageData : public engine::Asset {
public:
    std::string m_Key;
    std::vector<std::string> m_Languages;  // indexed by eSupportedLanguages; may be short
    engine::Vector3 m_DiagBoxSize{1, 1, 1};

    // The text in `_lang`; English (the first entry) when the list has none for it; "Array not
    // filled!" with no texts at all.
    const std::string& GetLanguageString(LanguageAux::eSupportedLanguages _lang) const;
    // The size of the speech bubble that shows this phrase.
    const engine::Vector3& GetDiagBoxSize() const { return m_DiagBoxSize; }

    template <class V>
    void Fields(V& v) {
        v("m_Key", m_Key);
        v("m_Languages", m_Languages);
        v("m_DiagBoxSize", m_DiagBoxSize);
    }
};
