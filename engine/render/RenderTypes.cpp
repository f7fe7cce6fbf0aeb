/*
 * Ties the type names used in content to C++ classes and adds the PNG loader and the particle
 * operations. Texture and Renderer are registered ahead of the types that name them as base. A
 * flag makes the registration run once.
 */
#include "engine/render/RenderTypes.h"

#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

void RegisterRenderTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterComponent<Camera>("Camera");
    RegisterComponent<Light>("Light");

    RegisterAsset<Texture>("Texture");
    RegisterAsset<RenderTexture, Texture>("RenderTexture");
    // A PNG that cannot be decoded still loads, as the placeholder, with the reason as the one
    // warning (the loader adds the file's name).
    RegisterAssetLoader<Texture>({".png"}, [](const std::filesystem::path& file, std::string& warning) {
        std::string reason;
        std::shared_ptr<Texture> texture = Texture::LoadPng(file, reason);
        // LoadPng leaves the reason empty on success and returns a texture either way, so this
        // test alone tells the placeholder case.
        if (!reason.empty()) warning = "texture cannot be decoded, showing the placeholder: " + reason;
        return texture;
    });
    RegisterAsset<Material>("Material");

    // Registered as a type, not a component: its protected constructor keeps it from being created
    // on its own.
    RegisterType<Renderer>("Renderer");
    RegisterComponent<MeshRenderer, Renderer>("MeshRenderer");
    RegisterComponent<LineRenderer, Renderer>("LineRenderer");

    auto& particles = RegisterComponent<ParticleSystem>("ParticleSystem");
    // The cast picks the overload without arguments, which also reaches the emitters below.
    RegisterOperation(particles, "Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play));
    RegisterOperation(particles, "Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
}

}  // namespace engine
