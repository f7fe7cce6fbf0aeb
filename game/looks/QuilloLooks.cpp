/*
 * Sets the look of the body and face materials and answers game events with particles, haptics and
 * link buttons. The material manager resolves its shader property IDs in Awake, and its setters
 * depend on them, so none may run earlier. CheckOverrides picks between a level's own look and the
 * defaults, while LerpFaceColor is a coroutine its caller runs to tint the face for a time. The
 * feedback components share no state with it; they subscribe to the hub and react to outcomes and
 * level ends.
 */
#include "game/looks/QuilloLooks.h"

#include "engine/platform/Haptics.h"
#include "engine/platform/Links.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/LevelAux.h"
#include "game/core/LevelManager.h"

using ESM = EventSubscriptionManager;

namespace {
// Falls back to level 0 when there is no LevelManager, so the override lookup still gets an index.
int CurrentLevel() {
    const LevelManager* level = LevelManager::Instance();
    return level ? level->CurrentLevel() : 0;
}
}  // namespace

void QuilloMaterialManager::Awake() {
    m_AlbedoTexture = engine::Material::PropertyToID("_BaseMap");
    m_EmissionTexture = engine::Material::PropertyToID("_EmissionMap");
    m_AlbedoColor = engine::Material::PropertyToID("_BaseColor");
    m_EmissionColor = engine::Material::PropertyToID("_EmissionColor");
}

void QuilloMaterialManager::SetTextures(const engine::Material* m,
                                        const engine::AssetRef<engine::Texture>& t) const {
    if (!m) return;
    // The same texture feeds both the base and the emission map, so the lit and the glowing parts
    // show the same picture.
    m->SetTexture(m_AlbedoTexture, t);
    m->SetTexture(m_EmissionTexture, t);
}

void QuilloMaterialManager::SetFaceColors(const engine::Color& albedo, const engine::Color& emission) const {
    if (const engine::Material* face = m_QuilloFace.Get()) {
        face->SetColor(m_AlbedoColor, albedo);
        face->SetColor(m_EmissionColor, emission);
    }
}

void QuilloMaterialManager::SetBodyDefault() { SetTextures(m_QuilloBody.Get(), m_QuilloBodyTexture); }
void QuilloMaterialManager::SetFaceDefaultColor() { SetFaceColors(m_QuilloFaceAlbedo, m_QuilloFaceEmission); }
void QuilloMaterialManager::SetFaceDefaultTexture() { SetTextures(m_QuilloFace.Get(), m_QuilloFaceTexture); }

void QuilloMaterialManager::SetDefaults() {
    SetBodyDefault();
    SetFaceDefaultColor();
}

// Body and face are decided separately, so a level may override just one. The default branches are
// needed as well: the materials keep what was last written, and without them the previous level's
// override would carry over.
void QuilloMaterialManager::CheckOverrides() {
    const LevelNameAndTuningAux* aux = LevelNameAndTuningAux::Instance();
    const int l = CurrentLevel();
    if (aux && aux->HasQuilloBodyOverride(l)) {
        SetTextures(m_QuilloBody.Get(), aux->GetBodyTexture(l));
    } else {
        SetBodyDefault();
    }
    if (aux && aux->HasQuilloFaceOverride(l)) {
        SetFaceColors(aux->GetFaceAlbedo(l), aux->GetFaceEmission(l));
        SetTextures(m_QuilloFace.Get(), aux->GetFaceTexture(l));
    } else {
        SetFaceDefaultColor();
        SetFaceDefaultTexture();
    }
}

void QuilloMaterialManager::SetQuilloBodyTexture(engine::AssetRef<engine::Texture> _texture) {
    SetTextures(m_QuilloBody.Get(), _texture);
}
void QuilloMaterialManager::SetQuilloFaceTexture(engine::AssetRef<engine::Texture> _texture) {
    SetTextures(m_QuilloFace.Get(), _texture);
}
void QuilloMaterialManager::SetQuilloFaceColor(engine::Color _color, engine::Color _emisionColor) {
    SetFaceColors(_color, _emisionColor);
}

// Blends the face from its default colours to the target over _transitionTime, holds for
// _duration, then blends back. With a transition of 0.5 s, t = 0.1 gives k = 0.2, a fifth of the
// way. The loop condition keeps k within 0..1, so the unclamped lerp does not overshoot, and a
// transition of 0 skips the loops and with them the division.
engine::Routine QuilloMaterialManager::LerpFaceColor(engine::Color _targetColor,
                                                     engine::Color _targetEmissionColor,
                                                     float _transitionTime, float _duration) {
    // The routine belongs to the caller; should this manager go first, the blend just ends.
    const engine::Ref<QuilloMaterialManager> self = this;
    // The blends start from the defaults, whatever the face shows now.
    for (float t = 0; t < _transitionTime; t += engine::Time::deltaTime()) {
        const float k = t / _transitionTime;
        SetFaceColors(engine::Color::LerpUnclamped(m_QuilloFaceAlbedo, _targetColor, k),
                      engine::Color::LerpUnclamped(m_QuilloFaceEmission, _targetEmissionColor, k));
        co_await engine::NextFrame{};
        // Checked after each wait, before the default colours or the material are read again,
        // because the manager may have been destroyed while the routine was suspended.
        if (!self) co_return;
    }
    // A duration of 0 or less means no way back: the face keeps the tint until something else sets
    // its colours.
    if (_duration <= 0) co_return;
    co_await engine::WaitSeconds{_duration};
    if (!self) co_return;
    // The same blend with its ends swapped, so k = 0 shows the target and rising k brings the
    // defaults back.
    for (float t = 0; t < _transitionTime; t += engine::Time::deltaTime()) {
        const float k = t / _transitionTime;
        SetFaceColors(engine::Color::LerpUnclamped(_targetColor, m_QuilloFaceAlbedo, k),
                      engine::Color::LerpUnclamped(_targetEmissionColor, m_QuilloFaceEmission, k));
        co_await engine::NextFrame{};
        if (!self) co_return;
    }
}

// ---------------------------------------------------------------- feedback

void EmotionParticleManager::Awake() {
    if (ESM* hub = ESM::Instance()) {
        // Both effects hang on the delay-end events, not the start ones, so the particles appear
        // after the outcome's opening delay, in step with the walk for a right choice.
        hub->OnAnimationCorrectDelayEnd += {this, &EmotionParticleManager::PlayHappyParticles};
        hub->OnAnimationIncorrectDelayEnd += {this, &EmotionParticleManager::PlaySadParticles};
    }
}

void EmotionParticleManager::PlayHappyParticles() {
    const LevelManager* level = LevelManager::Instance();
    if (!level || !level->HasButtonData()) return;  // the opening walk is no answer
    if (engine::ParticleSystem* p = m_HappyParticles.Get()) p->Play(true);
}

void EmotionParticleManager::PlaySadParticles() {
    if (engine::ParticleSystem* p = m_SadParticles.Get()) p->Play(true);
}

void NonGameplayFXManager::Start() {
    if (ESM* hub = ESM::Instance()) hub->OnLevelEnd += {this, &NonGameplayFXManager::OnLevelEnd};
}

void NonGameplayFXManager::OnLevelEnd() {
    if (engine::ParticleSystem* p = m_CoinBlast_LevelEnd.Get()) p->Play(true);
}

void HapticFeedbackManager::Start() {
    if (ESM* hub = ESM::Instance()) {
        hub->OnAnimationCorrectDelayEnd += {this, &HapticFeedbackManager::OnCorrectAnswer};
        hub->OnLevelEnd += {this, &HapticFeedbackManager::OnLevelEnd};
    }
}

void HapticFeedbackManager::OnCorrectAnswer() { engine::Haptics::Success(); }
void HapticFeedbackManager::OnLevelEnd() { engine::Haptics::Success(); }

void RateUsButton::Start() {
    // The button is looked up on this component's own object; without one nothing is subscribed
    // and the link cannot be opened by a press.
    if (auto* b = GetComponent<engine::Button>()) b->onClick += {this, &RateUsButton::OnButtonClick};
}
void RateUsButton::OnButtonClick() { engine::OpenLink(kStoreUrl); }

void DiscordButton::Start() {
    if (auto* b = GetComponent<engine::Button>()) b->onClick += {this, &DiscordButton::OnButtonClick};
}
void DiscordButton::OnButtonClick() { engine::OpenLink(m_DiscordUrl); }
