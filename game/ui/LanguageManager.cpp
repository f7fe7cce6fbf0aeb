/*
 * Holds the chosen language, turns phrase keys into text and keeps labels up to date. On Awake the
 * manager loads the stored choice, indexes its phrases by key and installs itself as the source
 * behind LanguageAux::Current(). A change is stored and then raised on the hub, where the labels
 * listen and fetch their text again. The fixed-key label asks the manager directly, while the
 * end-of-level label goes through the level data.
 */
#include "game/ui/LanguageManager.h"

#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/LevelAux.h"
#include "game/core/LevelManager.h"

using ESM = EventSubscriptionManager;

namespace {
engine::Ref<LanguageManager> g_Active;  // whose language the level lookups read
// A plain function, since the provider is a bare function pointer; it finds the manager through
// g_Active and falls back to English once that is gone.
LanguageAux::eSupportedLanguages ActiveLanguage() {
    const LanguageManager* m = g_Active.Get();
    return m ? m->CurrentLanguage() : LanguageAux::eSupportedLanguages::EN;
}
}  // namespace

void LanguageManager::Awake() {
    engine::DontDestroyOnLoad(&gameObject());
    constexpr int kCount = static_cast<int>(Lang::MAX);
    if (engine::SettingsStore* store = engine::SettingsStore::Current()) {
        if (store->HasKey(kLangKey)) {
            const int stored = store->GetInt(kLangKey);
            // kCount is MAX, 8, so 0 to 7 pass; 8 or -1 leaves the default English in place.
            if (stored >= 0 && stored < kCount) {
                m_CurrentLanguage = static_cast<Lang>(stored);
            } else {
                // Kept in the store until the player picks a language.
                engine::Log::Warning(std::string("LanguageManager: stored language ") +
                                     std::to_string(stored) + " is not one of the " + std::to_string(kCount) +
                                     "; showing English");
            }
        } else {
            store->SetInt(kLangKey, static_cast<int>(Lang::EN));
        }
    }
    for (const auto& phrase : m_Phrases) {
        const LanguageData* p = phrase.Get();
        if (!p) continue;
        // emplace keeps the entry already there, so for a repeated key the first phrase in the
        // list wins.
        if (!m_Dictionary.emplace(p->m_Key, p).second)
            engine::Log::Warning("Duplicate Key: " + p->m_Key + " found on object " + p->name());
    }
    g_Active = this;
    LanguageAux::SetCurrentProvider(&ActiveLanguage);
}

void LanguageManager::OnDestroy() {
    // Clears only its own registration, so a manager that has since taken over stays active.
    if (g_Active.Get() == this) g_Active = nullptr;
}

void LanguageManager::ChangeLanguage(Lang _newLang) {
    // Must be set before the event is raised, because the labels' handlers read it to choose their
    // text.
    m_CurrentLanguage = _newLang;
    if (engine::SettingsStore* store = engine::SettingsStore::Current())
        store->SetInt(kLangKey, static_cast<int>(_newLang));
    ESM::Raise(&ESM::OnLanguageUpdated);
}

void LanguageManager::CycleLanguages() {
    // Adding kCount after the first remainder lifts negatives: -3 becomes 5, so the next is 6.
    // From VN, 7, the step wraps to 0, EN.
    constexpr int kCount = static_cast<int>(Lang::MAX);
    // A value from outside the range (never stored by the game) still lands on a language.
    const int current = ((static_cast<int>(m_CurrentLanguage) % kCount) + kCount) % kCount;
    ChangeLanguage(static_cast<Lang>((current + 1) % kCount));
}

bool LanguageManager::CheckKey(const std::string& _key) const { return m_Dictionary.contains(_key); }

std::string LanguageManager::GetPhraseForKey(const std::string& _key) const {
    const auto it = m_Dictionary.find(_key);
    if (it == m_Dictionary.end()) return "Key " + _key + " not found!";
    // A phrase lacking this language still yields text, through the fallbacks in
    // GetLanguageString.
    return it->second->GetLanguageString(m_CurrentLanguage);
}

std::string LanguageManager::GetEndPhraseForLevel(int _level) const {
    return GetPhraseForKey("LevelEnd_" + std::to_string(_level));
}

engine::Vector3 LanguageManager::GetDiagBoxSize(const std::string& _key) const {
    const auto it = m_Dictionary.find(_key);
    return it == m_Dictionary.end() ? engine::Vector3{1, 1, 1} : it->second->m_DiagBoxSize;
}

// ---------------------------------------------------------------- labels

void UITextTranslator::Start() {
    if (!m_Text) m_Text = GetComponent<engine::Text>();  // the label on its own object by default
    // Fills the label now, as the event comes only with a later change.
    UpdateText();
    if (ESM* hub = ESM::Instance()) hub->OnLanguageUpdated += {this, &UITextTranslator::UpdateText};
}

void UITextTranslator::UpdateText() {
    LanguageManager* languages = LanguageManager::Instance();
    if (engine::Text* t = m_Text.Get(); t && languages) t->SetText(languages->GetPhraseForKey(m_LangKey));
}

void UIEndOfLevelText::Start() {
    if (!m_Text) m_Text = GetComponent<engine::Text>();
    if (ESM* hub = ESM::Instance()) {
        // Nothing is written at Start, so the label keeps its authored text until one of these
        // events.
        hub->OnLevelEnd += {this, &UIEndOfLevelText::UpdateText};
        hub->OnLanguageUpdated += {this, &UIEndOfLevelText::UpdateText};
    }
}

void UIEndOfLevelText::UpdateText() {
    const LevelNameAndTuningAux* aux = LevelNameAndTuningAux::Instance();
    const LevelManager* level = LevelManager::Instance();
    if (engine::Text* t = m_Text.Get(); t && aux && level) t->SetText(aux->GetEndCard(level->CurrentLevel()));
}
