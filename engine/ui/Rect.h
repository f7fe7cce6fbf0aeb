#pragma once
// An axis-aligned rectangle: its lower-left corner and its size. UI layout, hit tests and
// texture regions use it. A negative size is allowed and counts from the other side.
#include <cmath>

#include "engine/math/Vector2.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float _x, float _y, float _width, float _height)
        : x(_x), y(_y), width(_width), height(_height) {}

    template <class V>
    void Fields(V& v) {
        v("x", x);
        v("y", y);
        v("width", width);
        v("height", height);
    }

    // Smallest and largest corner, whatever the signs of the size.
    float xMin() const { return std::fmin(x, x + width); }
    float xMax() const { return std::fmax(x, x + width); }
    float yMin() const { return std::fmin(y, y + height); }
    float yMax() const { return std::fmax(y, y + height); }
    Vector2 min() const { return {xMin(), yMin()}; }
    Vector2 max() const { return {xMax(), yMax()}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // True when `p` lies inside or on the border (NaN never does).
    bool Contains(const Vector2& p) const {
        return p.x >= xMin() && p.x <= xMax() && p.y >= yMin() && p.y <= yMax();
    }

    // Exact comparison: layouts are compared after the same arithmetic.
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
