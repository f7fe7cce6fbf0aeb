#pragma once
// Scalar helpers used by every math type and by game code: constants, clamping, interpolation and
// wrapping. Angles are in degrees unless a name says otherwise.
#include <cmath>
#include <limits>

namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// Smallest positive float: `x > Epsilon` reads as "x is above zero".
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// `value` limited to [min, max]; when min > max, min wins below and max above (never undefined).
constexpr float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
constexpr int Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

// `value` limited to [0, 1].
constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

// a + (b - a) * t for any t; exact at t = 0 and t = 1.
inline float LerpUnclamped(float a, float b, float t) { return std::lerp(a, b, t); }

// a + (b - a) * t with t limited to [0, 1].
inline float Lerp(float a, float b, float t) { return std::lerp(a, b, Clamp01(t)); }

// Where `value` lies between a and b as a fraction in [0, 1]; 0 when a == b.
inline float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

// 1 for zero and positive values, -1 for negative ones.
constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

// `current` moved towards `target` by at most `maxDelta` without overshooting.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// True when a and b differ by less than a millionth of the larger one (or are both about zero).
inline bool Approximately(float a, float b) {
    const float scale = std::fmax(std::fabs(a), std::fabs(b));
    // The floor is a normal float: hardware that flushes denormals would turn Epsilon * 8 into 0.
    return std::fabs(b - a) < std::fmax(1e-6f * scale, std::numeric_limits<float>::min() * 8.0f);
}

// Remainder of x / y with the sign of x, as std::fmod; 0 when y is 0 (instead of NaN).
inline float FMod(float x, float y) {
    if (y == 0.0f) return 0.0f;
    return std::fmod(x, y);
}

// t wrapped into [0, length] (like a modulo that is never negative); 0 when length <= 0.
inline float Repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// t bounced back and forth between 0 and length; 0 when length <= 0.
inline float PingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    const float r = Repeat(t, length * 2.0f);
    return length - std::fabs(r - length);
}

// Shortest signed difference target - current between two angles, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

// Interpolates from `from` to `to` with t limited to [0, 1] and eased at both ends (zero slope).
inline float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return to * t + from * (1.0f - t);
}

}  // namespace engine::Mathf

namespace engine::detail {

// double to float, giving +-infinity past the float range (a plain cast there is undefined).
inline float NarrowToFloat(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax) return std::numeric_limits<float>::infinity();
    if (v < -kMax) return -std::numeric_limits<float>::infinity();
    return float(v);
}

}  // namespace engine::detail
