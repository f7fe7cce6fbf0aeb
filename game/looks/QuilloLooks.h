#pragma once
// The hero's looks and the small mood feedback around the game's events: body and face
// materials with per-level overrides and timed face blends, happy and sad particles, the coin
// burst at level end, success pulses, and the store and community link buttons.
#include <string>

#include "engine/content/AssetRef.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Singleton.h"

class QuilloMaterialManager : public engine::Behaviour, public engine::Singleton<QuilloMaterialManager> {
public:
    void Awake() override;

    void SetDefaults();     // default body texture and face colours (the face texture stays)
    void CheckOverrides();  // the current level's overrides, or the defaults
    void SetQuilloBodyTexture(engine::AssetRef<engine::Texture> _texture);
    void SetQuilloFaceTexture(engine::AssetRef<engine::Texture> _texture);
    void SetQuilloFaceColor(engine::Color _color, engine::Color _emisionColor);
    void ResetQuilloBodyTexture() { SetBodyDefault(); }
    void ResetQuilloFaceTexture() { SetFaceDefaultTexture(); }
    void ResetQuilloFaceColor() { SetFaceDefaultColor(); }
    // Blends the face from the default colours to the targets over `_transitionTime`, holds
    // `_duration` seconds and blends back (with `_duration` <= 0 it stays near the targets).
    // Run it as a routine of the caller, so it ends when the caller goes away.
    engine::Routine LerpFaceColor(engine::Color _targetColor, engine::Color _targetEmissionColor,
                                  float _transitionTime, float _duration);

    void SetBodyDefault();
    void SetFaceDefaultColor();
    void SetFaceDefaultTexture();

    template <class V>
    void Fields(V& v) {
        v("m_QuilloBody", m_QuilloBody);
        v("m_QuilloFace", m_QuilloFace);
        v("m_QuilloBodyTexture", m_QuilloBodyTexture);
        v("m_QuilloFaceTexture", m_QuilloFaceTexture);
        v("m_QuilloFaceAlbedo", m_QuilloFaceAlbedo);
        v("m_QuilloFaceEmission", m_QuilloFaceEmission);
    }

private:
    void SetTextures(const engine::Material* m, const engine::AssetRef<engine::Texture>& t) const;
    void SetFaceColors(const engine::Color& albedo, const engine::Color& emission) const;

    engine::AssetRef<engine::Material> m_QuilloBody;
    engine::AssetRef<engine::Material> m_QuilloFace;
    engine::AssetRef<engine::Texture> m_QuilloBodyTexture;
    engine::AssetRef<engine::Texture> m_QuilloFaceTexture;
    engine::Color m_QuilloFaceAlbedo{1, 1, 1, 1};
    engine::Color m_QuilloFaceEmission{0, 0, 0, 1};
    int m_AlbedoTexture = 0;
    int m_EmissionTexture = 0;
    int m_AlbedoColor = 0;
    int m_EmissionColor = 0;
};

class EmotionParticleManager : public engine::Behaviour {
public:
    void Awake() override;
    void PlayHappyParticles();  // not at the opening walk
    void PlaySadParticles();

    template <class V>
    void Fields(V& v) {
        v("m_HappyParticles", m_HappyParticles);
        v("m_SadParticles", m_SadParticles);
    }

private:
    engine::Ref<engine::ParticleSystem> m_HappyParticles;
    engine::Ref<engine::ParticleSystem> m_SadParticles;
};

class NonGameplayFXManager : public engine::Behaviour {
public:
    void Start() override;
    void OnLevelEnd();

    template <class V>
    void Fields(V& v) {
        v("m_CoinBlast_LevelEnd", m_CoinBlast_LevelEnd);
    }

private:
    engine::Ref<engine::ParticleSystem> m_CoinBlast_LevelEnd;
};

class HapticFeedbackManager : public engine::Behaviour {
public:
    void Start() override;
    void OnCorrectAnswer();
    void OnLevelEnd();

    template <class V>
    void Fields(V&) {}
};

// Opens the game's store page when the button on its object is pressed.
class RateUsButton : public engine::Behaviour {
public:
    static constexpr const char* kStoreUrl = "https://play.quillo.invalid/store/quillo";
    void Start() override;
    void OnButtonClick();

    template <class V>
    void Fields(V&) {}
};

// Opens the community chat when the button on its object is pressed.
class DiscordButton : public engine::Behaviour {
public:
    void Start() override;
    void OnButtonClick();

    template <class V>
    void Fields(V& v) {
        v("m_DiscordUrl", m_DiscordUrl);
    }

private:
    std::string m_DiscordUrl = "https://community.quillo.invalid/invite";
};
