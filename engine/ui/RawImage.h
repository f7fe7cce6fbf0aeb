#pragma once
// A texture drawn as it is, without sprite settings: a texture asset, or what a camera renders
// into its target texture (the way a preview object on its own layer is shown on a button).
#include <utility>

#include "engine/content/AssetRef.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/scene/Object.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RawImage final : public Graphic {
public:
    template <class V>
    void Fields(V& v) {
        Graphic::Fields(v);
        v("m_Texture", m_Texture);
        v("m_SourceCamera", m_SourceCamera);  // its target texture is shown instead, while it lives
        v("m_UVRect", m_UVRect);              // part of the texture drawn, in texture fractions
    }

    const AssetRef<Texture>& texture() const { return m_Texture; }
    // Shows a texture asset and drops a camera source.
    void SetTexture(AssetRef<Texture> texture) {
        m_Texture = std::move(texture);
        m_SourceCamera.Reset();
    }
    // The camera whose target texture is shown, or null.
    Camera* sourceCamera() const { return m_SourceCamera.Get(); }
    // Shows what `camera` renders into its target (null: back to the texture asset).
    void SetSourceCamera(Camera* camera) { m_SourceCamera = camera; }
    // What is drawn now: the source camera's target texture while the camera lives, else the
    // texture asset; null when there is neither.
    const Texture* GetShownTexture() const {
        if (const Camera* cam = m_SourceCamera.Get()) return cam->targetTexture().Get();
        return m_Texture.Get();
    }
    const Rect& uvRect() const { return m_UVRect; }
    void SetUVRect(const Rect& r) { m_UVRect = r; }

private:
    AssetRef<Texture> m_Texture;
    Ref<Camera> m_SourceCamera;
    Rect m_UVRect{0, 0, 1, 1};
};

}  // namespace engine
