#pragma once
// A UI root: a screen-space overlay scaled to the screen, or a panel placed in the world.
// Graphics draw and take presses in canvas order (sort order, ties by creation order, the
// later on top) and within a canvas in hierarchy order (later siblings on top). A canvas
// nested in another one lays out and sorts as part of its root; disabling it hides its subtree.
#include "engine/content/EnumNames.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class Canvas final : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    template <class V>
    void Fields(V& v) {
        v("m_RenderMode", m_RenderMode);
        v("m_SortingOrder", m_SortingOrder);
        v("m_ScaleMode", m_ScaleMode);
        v("m_ScaleFactor", m_ScaleFactor);                  // ConstantPixelSize: pixels per unit
        v("m_ReferenceResolution", m_ReferenceResolution);  // ScaleWithScreenSize: the authored size
        v("m_MatchWidthOrHeight", m_MatchWidthOrHeight);    // 0 follows the width, 1 the height
        v("m_WorldSize", m_WorldSize);                      // WorldSpace: size in canvas units
    }

    RenderMode renderMode() const { return m_RenderMode; }
    void SetRenderMode(RenderMode mode) { m_RenderMode = mode; }
    int sortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }
    ScaleMode scaleMode() const { return m_ScaleMode; }
    void SetScaleMode(ScaleMode mode) { m_ScaleMode = mode; }
    void SetScaleFactor(float factor) { m_ScaleFactor = factor; }
    const Vector2& referenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(const Vector2& size) { m_ReferenceResolution = size; }
    float matchWidthOrHeight() const { return m_MatchWidthOrHeight; }
    void SetMatchWidthOrHeight(float match) { m_MatchWidthOrHeight = match; }
    const Vector2& worldSize() const { return m_WorldSize; }
    void SetWorldSize(const Vector2& size) { m_WorldSize = size; }
    bool isScreenSpace() const { return m_RenderMode == RenderMode::ScreenSpaceOverlay; }

    // Screen pixels per canvas unit for a screen of `screenSize` (1 for world-space canvases;
    // unusable settings read as 1).
    float GetScaleFactor(const Vector2& screenSize) const;
    // The canvas rectangle's size in canvas units.
    Vector2 GetCanvasSize(const Vector2& screenSize) const;
    // A point of the canvas plane (canvas units, origin at the canvas pivot) in the world.
    Vector3 CanvasToWorld(const Vector2& canvasPoint) const;
    // True when no canvas sits above this one.
    bool isRootCanvas() const;

    // The screen the UI lays out for, in pixels; the desktop sets it from the window.
    static const Vector2& ScreenSize() { return s_ScreenSize; }
    // Sets the screen size; sizes that are not positive and finite are refused with a warning.
    static void SetScreenSize(const Vector2& size);

private:
    RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
    int m_SortingOrder = 0;
    ScaleMode m_ScaleMode = ScaleMode::ScaleWithScreenSize;
    float m_ScaleFactor = 1;
    Vector2 m_ReferenceResolution{1080, 1920};
    float m_MatchWidthOrHeight = 0;
    Vector2 m_WorldSize{100, 100};

    static inline Vector2 s_ScreenSize{540, 960};
};

// The top-most canvas at or above `t`, or null.
Canvas* FindRootCanvas(const Transform& t);

template <>
struct EnumNames<Canvas::RenderMode> {
    static constexpr std::pair<Canvas::RenderMode, const char*> entries[] = {
        {Canvas::RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
        {Canvas::RenderMode::WorldSpace, "WorldSpace"}};
};
template <>
struct EnumNames<Canvas::ScaleMode> {
    static constexpr std::pair<Canvas::ScaleMode, const char*> entries[] = {
        {Canvas::ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
        {Canvas::ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
};

}  // namespace engine
