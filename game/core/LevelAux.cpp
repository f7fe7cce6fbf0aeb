/*
 * Answers questions about a level's name, texts, colours and look by index, and gives a usable
 * default when the level is unknown. Each lookup in the tuning list goes through At, which turns a
 * bad index or an empty entry into null, so the getters only choose between the entry's value and
 * their fallback. The current unlock count is not stored here but asked of KorvoSingleton on each
 * call.
 */
#include "game/core/LevelAux.h"

#include "game/core/KorvoSingleton.h"

// The root object is the one kept, so the hierarchy this component sits in stays together across
// scene loads.
void LevelNameAndTuningAux::Awake() { engine::DontDestroyOnLoad(&gameObject().transform().root()->gameObject()); }

const LevelNameAndTuningData* LevelNameAndTuningAux::At(int _idx) const {
    if (_idx < 0 || _idx >= GetAllLevels()) return nullptr;
    return m_Levels[static_cast<size_t>(_idx)].Get();
}

// A level that cannot be found is replaced by the first one, so that something still loads. The
// empty name, with an error, is left for when entry 0 is unusable too.
std::string LevelNameAndTuningAux::LevelToLoad(int _idx) const {
    if (const auto* l = At(_idx)) return l->GetName();
    if (const auto* first = At(0)) return first->GetName();
    engine::Log::Error("LevelNameAndTuningAux on '" + GetName() + "' has no levels");
    return {};
}

int LevelNameAndTuningAux::ContinueTime(int _idx) const {
    const auto* l = At(_idx);
    // The fallback equals the default of m_DefaultContinueTime in the tuning data.
    return l ? l->GetContinueTime() : 5;
}

bool LevelNameAndTuningAux::CheckIfHasQuilloDialog(int _lvlIdx, int _puzzleIdx) const {
    const auto* l = At(_lvlIdx);
    return l && l->CheckQuilloDialog(_puzzleIdx);
}

// An unknown level answers with the placeholder, but a known level without a dialog for this
// puzzle answers with an empty string. CheckIfHasQuilloDialog is false in the first case.
std::string LevelNameAndTuningAux::GetQuilloDialog(int _lvlIdx, int _puzzleIdx) const {
    const auto* l = At(_lvlIdx);
    if (!l) return kPlaceholderDialog;
    const LanguageData* d = l->GetQuilloDialog(_puzzleIdx);
    return d ? d->GetLanguageString(LanguageAux::Current()) : std::string();
}

engine::Vector3 LevelNameAndTuningAux::GetQuilloDialogSize(int _lvlIdx, int _puzzleIdx) const {
    const auto* l = At(_lvlIdx);
    const LanguageData* d = l ? l->GetQuilloDialog(_puzzleIdx) : nullptr;
    return d ? d->m_DiagBoxSize : engine::Vector3{1, 1, 1};
}

std::string LevelNameAndTuningAux::GetEndCard(int _idx) const {
    const auto* l = At(_idx);
    return l ? l->EndCard() : std::string("You're waseome!!!");
}

engine::Color LevelNameAndTuningAux::GetSkyboxColor(int _idx) const {
    const auto* l = At(_idx);
    return l ? l->GetSkyboxColor() : engine::Color{0, 0, 0, 1};
}

engine::Color LevelNameAndTuningAux::GetLightColor(int _idx) const {
    const auto* l = At(_idx);
    return l ? l->GetLightColor() : m_DefaultColor();
}

bool LevelNameAndTuningAux::HasQuilloBodyOverride(int _idx) const {
    const auto* l = At(_idx);
    return l && l->HasBodyOverride();
}

engine::AssetRef<engine::Texture> LevelNameAndTuningAux::GetBodyTexture(int _idx) const {
    const auto* l = At(_idx);
    return l ? l->QuilloBodyTexture() : nullptr;
}

bool LevelNameAndTuningAux::HasQuilloFaceOverride(int _idx) const {
    const auto* l = At(_idx);
    return l && l->HasFaceOverride();
}

engine::Color LevelNameAndTuningAux::GetFaceAlbedo(int _idx) const {
    const auto* l = At(_idx);
    // Alpha is 0 here, unlike the opaque black that GetSkyboxColor falls back to.
    return l ? l->QuilloFaceAlbedo() : engine::Color{0, 0, 0, 0};
}

engine::Color LevelNameAndTuningAux::GetFaceEmission(int _idx) const {
    const auto* l = At(_idx);
    return l ? l->QuilloFaceEmission() : engine::Color{0, 0, 0, 0};
}

engine::AssetRef<engine::Texture> LevelNameAndTuningAux::GetFaceTexture(int _idx) const {
    const auto* l = At(_idx);
    return l ? l->QuilloFaceTexture() : nullptr;
}

LevelCarrierAux* LevelCarrierAux::Instance() { return InstanceKeptAcrossLoads(); }

int LevelCarrierAux::GetMaxLevel() const {
    KorvoSingleton* korvo = KorvoSingleton::Instance();
    // 0 can mean a missing KorvoSingleton as well as an SDK without levels.
    return korvo ? korvo->GetMaxLevel() : 0;
}
