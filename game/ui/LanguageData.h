#pragma once
// A phrase: its key, its text per supported language, and the speech-bubble size that
// shows it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/EnumNames.h"
#include "engine/content/FieldIO.h"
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

    // The text in `_lang`; English (the first entry) when the list has none for it; "Array
    // null!" when the file has no list, "Array not filled!" when the list is empty.
    const std::string& GetLanguageString(LanguageAux::eSupportedLanguages _lang) const;
    // The size of the speech bubble that shows this phrase.
    const engine::Vector3& GetDiagBoxSize() const { return m_DiagBoxSize; }

    template <class V>
    void Fields(V& v) {
        v("m_Key", m_Key);
        v("m_Languages", m_Languages);
        v("m_DiagBoxSize", m_DiagBoxSize);
    }
    // A phrase without texts shows a placeholder; the checker and the log say so.
    void CheckFields(const engine::Json::object_t& members, engine::ReadContext& ctx,
                     const engine::JsonPath& at);

    // True when the phrase's file had no m_Languages at all.
    bool m_LanguagesMissing = false;
};
