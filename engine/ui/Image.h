#pragma once
// A sprite drawn in its rectangle, tinted by its colour; as a filled image only a part of it
// shows (a bar growing from one side, or a ring sweeping round from one edge).
#include <utility>

#include "engine/content/AssetRef.h"
#include "engine/content/EnumNames.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image final : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Radial360 };
    // Values of fillOrigin for each method.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    template <class V>
    void Fields(V& v) {
        Graphic::Fields(v);
        v("m_Sprite", m_Sprite);  // none draws a plain rectangle in the colour
        v("m_Type", m_Type);
        v("m_PreserveAspect", m_PreserveAspect);
        v("m_FillMethod", m_FillMethod);
        v("m_FillOrigin", m_FillOrigin);
        v("m_FillAmount", m_FillAmount);
        v("m_FillClockwise", m_FillClockwise);
    }

    const AssetRef<Texture>& sprite() const { return m_Sprite; }
    void SetSprite(AssetRef<Texture> sprite) { m_Sprite = std::move(sprite); }
    Type type() const { return m_Type; }
    void SetType(Type type) { m_Type = type; }
    bool preserveAspect() const { return m_PreserveAspect; }
    void SetPreserveAspect(bool preserve) { m_PreserveAspect = preserve; }
    FillMethod fillMethod() const { return m_FillMethod; }
    void SetFillMethod(FillMethod method) { m_FillMethod = method; }
    int fillOrigin() const { return m_FillOrigin; }
    // An origin the method does not have is refused with a warning naming the image.
    void SetFillOrigin(int origin);
    float fillAmount() const { return m_FillAmount; }
    // The shown fraction, limited to [0, 1] (NaN reads 0).
    void SetFillAmount(float amount);
    bool fillClockwise() const { return m_FillClockwise; }
    void SetFillClockwise(bool clockwise) { m_FillClockwise = clockwise; }

    // Whether the point `uv` of the rectangle ((0, 0) lower-left, (1, 1) upper-right) is drawn:
    // always for a simple image inside the rectangle, within the filled part otherwise.
    bool FillCovers(const Vector2& uv) const;
    // The part of `rect` the sprite is drawn in: all of it, or with preserve-aspect the
    // largest part with the sprite's aspect, placed by the pivot fractions `pivot`.
    Rect GetDrawRect(const Rect& rect, const Vector2& pivot = {0.5f, 0.5f}) const;

private:
    AssetRef<Texture> m_Sprite;
    Type m_Type = Type::Simple;
    bool m_PreserveAspect = false;
    FillMethod m_FillMethod = FillMethod::Radial360;
    int m_FillOrigin = 0;
    float m_FillAmount = 1;
    bool m_FillClockwise = true;
};

template <>
struct EnumNames<Image::Type> {
    static constexpr std::pair<Image::Type, const char*> entries[] = {{Image::Type::Simple, "Simple"},
                                                                      {Image::Type::Filled, "Filled"}};
};
template <>
struct EnumNames<Image::FillMethod> {
    static constexpr std::pair<Image::FillMethod, const char*> entries[] = {
        {Image::FillMethod::Horizontal, "Horizontal"}, {Image::FillMethod::Radial360, "Radial360"}};
};

}  // namespace engine
