#pragma once
// A float curve over time made of keyframes joined by cubic Hermite segments, as authored for
// animation and tweening. Outside the keyed range a wrap mode decides what the curve does.
#include <cmath>
#include <initializer_list>
#include <vector>

namespace engine {

// One key: the curve passes through (time, value); the tangents are slopes (value per second) of
// the segment arriving at (in) and leaving (out) the key. An infinite tangent makes a step.
struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;

    constexpr Keyframe() = default;
    constexpr Keyframe(float _time, float _value) : time(_time), value(_value) {}
    constexpr Keyframe(float _time, float _value, float _inTangent, float _outTangent)
        : time(_time), value(_value), inTangent(_inTangent), outTangent(_outTangent) {}
};

enum class WrapMode {
    Clamp,    // hold the end value
    Loop,     // repeat the key range
    PingPong  // repeat the key range, every other pass backwards
};

class AnimationCurve {
public:
    // An empty curve (evaluates to 0).
    AnimationCurve() = default;
    // A curve through `keys`, sorted by time (keys with equal times keep their order); keys whose
    // time is not finite are dropped with a warning.
    AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Straight line from (t0, v0) to (t1, v1); flat if the times are equal.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Holds `value` from t0 to t1.
    static AnimationCurve Constant(float t0, float t1, float value);
    // From (t0, v0) to (t1, v1) with zero slope at both ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // Value at time t. Between keys: Hermite with the left key's out tangent and the right key's in
    // tangent; outside the keys: the wrap modes. 0 for no keys, the value for a single key.
    float Evaluate(float t) const;

    // Inserts `key` after any keys with the same time; returns its index, or -1 (with a warning) for
    // a time that is not finite.
    int AddKey(const Keyframe& key);
    // Inserts a key with flat tangents; returns its index.
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    // Replaces the key at `index` and re-sorts; returns the key's new index, or -1 (with a warning,
    // keys unchanged) for a bad index or a time that is not finite.
    int MoveKey(int index, const Keyframe& key);
    // Removes the key at `index`; a bad index logs a warning and changes nothing.
    void RemoveKey(int index);
    // Replaces all keys (sorted as in the constructor).
    void SetKeys(std::vector<Keyframe> keys);

    // The keys, sorted by time.
    const std::vector<Keyframe>& keys() const { return m_Keys; }
    // Number of keys.
    int length() const { return int(m_Keys.size()); }

    // What the curve does before the first key.
    WrapMode preWrapMode() const { return m_PreWrapMode; }
    void SetPreWrapMode(WrapMode mode) { m_PreWrapMode = mode; }
    // What the curve does after the last key.
    WrapMode postWrapMode() const { return m_PostWrapMode; }
    void SetPostWrapMode(WrapMode mode) { m_PostWrapMode = mode; }

private:
    float EvaluateInRange(float t) const;

    std::vector<Keyframe> m_Keys;
    WrapMode m_PreWrapMode = WrapMode::Clamp;
    WrapMode m_PostWrapMode = WrapMode::Clamp;
};

}  // namespace engine
