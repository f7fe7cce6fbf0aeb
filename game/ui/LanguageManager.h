#pragma once
// The player's language: kept in the settings store, announced through the hub when it
// changes, and the phrase lookups by key. Two labels show phrases: one of a fixed key, and
// the current level's end card.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Singleton.h"
#include "engine/ui/Text.h"
#include "game/ui/LanguageData.h"

class LanguageManager : public engine::Behaviour, public engine::Singleton<LanguageManager> {
public:
    using Lang = LanguageAux::eSupportedLanguages;
    static constexpr const char* kLangKey = "UserLanguage";

    Lang CurrentLanguage() const { return m_CurrentLanguage; }
    // Switches, stores and raises OnLanguageUpdated.
    void ChangeLanguage(Lang _newLang);
    // The next language, after the last the first (for the language button).
    void CycleLanguages();
    bool CheckKey(const std::string& _key) const;
    // The phrase in the current language, or "Key <key> not found!".
    std::string GetPhraseForKey(const std::string& _key) const;
    std::string GetEndPhraseForLevel(int _level) const;
    engine::Vector3 GetDiagBoxSize(const std::string& _key) const;

    void Awake() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("m_Phrases", m_Phrases);
    }

private:
    std::vector<engine::AssetRef<LanguageData>> m_Phrases;
    Lang m_CurrentLanguage = Lang::EN;
    std::unordered_map<std::string, const LanguageData*> m_Dictionary;
};

// A label showing the phrase of one key, again whenever the language changes. Without m_Text it
// writes the label on its own object.
class UITextTranslator : public engine::Behaviour {
public:
    void Start() override;
    void UpdateText();

    template <class V>
    void Fields(V& v) {
        v("m_Text", m_Text);
        v("m_LangKey", m_LangKey);
    }

private:
    engine::Ref<engine::Text> m_Text;
    std::string m_LangKey;
};

// The end-of-level label: the current level's end card, at each level end and language change.
class UIEndOfLevelText : public engine::Behaviour {
public:
    void Start() override;
    void UpdateText();

    template <class V>
    void Fields(V& v) {
        v("m_Text", m_Text);
    }

private:
    engine::Ref<engine::Text> m_Text;
};
