#pragma once
// A line strip through a list of points, drawn as a flat band whose width and colour run from
// the start value at the first point to the end value at the last.
#include <span>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer final : public Renderer {
public:
    // Most points a line takes.
    static constexpr int kMaxPositions = 65536;

    template <class V>
    void Fields(V& v) {
        Renderer::Fields(v);
        v("m_Positions", m_Positions);
        v("m_StartWidth", m_StartWidth);
        v("m_EndWidth", m_EndWidth);
        v("m_StartColor", m_StartColor);
        v("m_EndColor", m_EndColor);
        v("m_UseWorldSpace", m_UseWorldSpace);  // points are world positions, else local to the object
        v("m_Loop", m_Loop);                    // the last point joins back to the first
    }

    int positionCount() const { return static_cast<int>(m_Positions.size()); }
    // Sets the number of points: new points are at the origin, extra ones are dropped.
    // Counts are limited to [0, kMaxPositions].
    void SetPositionCount(int count);
    // Point `index`; out-of-range indices log a warning naming the object and change nothing.
    void SetPosition(int index, const Vector3& position);
    // The point at `index`, or the origin (with a warning) when out of range.
    Vector3 GetPosition(int index) const;
    // Copies the first positionCount() points of `positions` (fewer when it is shorter); the
    // count itself stays, so set it first.
    void SetPositions(std::span<const Vector3> positions);
    std::span<const Vector3> positions() const { return m_Positions; }

    float startWidth() const { return m_StartWidth; }
    float endWidth() const { return m_EndWidth; }
    void SetStartWidth(float w) { m_StartWidth = w; }
    void SetEndWidth(float w) { m_EndWidth = w; }
    // Same width along the whole line.
    void SetWidth(float w) { m_StartWidth = m_EndWidth = w; }
    const Color& startColor() const { return m_StartColor; }
    const Color& endColor() const { return m_EndColor; }
    void SetStartColor(const Color& c) { m_StartColor = c; }
    void SetEndColor(const Color& c) { m_EndColor = c; }
    // Same colour along the whole line.
    void SetColor(const Color& c) { m_StartColor = m_EndColor = c; }
    bool useWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool value) { m_UseWorldSpace = value; }
    bool loop() const { return m_Loop; }
    void SetLoop(bool value) { m_Loop = value; }

private:
    std::vector<Vector3> m_Positions;
    float m_StartWidth = 0.1f;
    float m_EndWidth = 0.1f;
    Color m_StartColor{1, 1, 1, 1};
    Color m_EndColor{1, 1, 1, 1};
    bool m_UseWorldSpace = true;
    bool m_Loop = false;
};

}  // namespace engine
