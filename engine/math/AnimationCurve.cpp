/*
 * Keeps keyframes in a vector and samples them as a piecewise cubic. Each path that changes the
 * keys preserves two rules, finite times and ascending order, which the binary searches depend on.
 * Evaluate settles the trivial cases and folds an outside time back into the key range, then
 * EvaluateInRange finds the segment and blends it.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/math/Mathf.h"
#include "engine/runtime/Log.h"

namespace engine {
namespace {

bool EarlierTime(float t, const Keyframe& k) { return t < k.time; }

bool ByTime(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    const double span = double(t1) - t0;
    // With both tangents equal to the chord slope the cubic collapses to a straight line: (0, 1)
    // to (2, 5) gives 4 / 2 = 2.
    const float slope = span != 0.0 ? detail::NarrowToFloat((double(v1) - v0) / span) : 0.0f;
    return AnimationCurve({Keyframe(t0, v0, slope, slope), Keyframe(t1, v1, slope, slope)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({Keyframe(t0, value), Keyframe(t1, value)});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({Keyframe(t0, v0), Keyframe(t1, v1)});
}

float AnimationCurve::Evaluate(float t) const {
    if (m_Keys.empty()) return 0.0f;
    const Keyframe& first = m_Keys.front();
    const Keyframe& last = m_Keys.back();
    // NaN fails both range comparisons below, so it has to be caught here.
    if (m_Keys.size() == 1 || std::isnan(t)) return first.value;
    if (t < first.time || t > last.time) {
        const WrapMode mode = t < first.time ? m_PreWrapMode : m_PostWrapMode;
        const float span = last.time - first.time;
        // A zero span (all keys at one time) or an infinite value leaves nothing to wrap by, so
        // these cases hold the end value too.
        if (mode == WrapMode::Clamp || !(span > 0.0f) || !std::isfinite(span) || !std::isfinite(t)) {
            return t < first.time ? first.value : last.value;
        }
        const float offset = t - first.time;
        // With keys from 1 to 3 and t = 3.5, the offset is 2.5 and the span 2: Loop samples at
        // 1.5, PingPong at 2.5.
        t = first.time +
            (mode == WrapMode::Loop ? Mathf::Repeat(offset, span) : Mathf::PingPong(offset, span));
    }
    return EvaluateInRange(t);
}

float AnimationCurve::EvaluateInRange(float t) const {
    // Finds the first key strictly later than t, so among keys sharing a time the last one starts
    // the segment and the width is never zero.
    const auto right = std::upper_bound(m_Keys.begin(), m_Keys.end(), t, EarlierTime);
    if (right == m_Keys.begin()) return m_Keys.front().value;
    if (right == m_Keys.end()) return m_Keys.back().value;
    const Keyframe& k0 = *(right - 1);
    const Keyframe& k1 = *right;
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;  // stepped
    // k0.time <= t < k1.time, so the width is positive; double keeps the products in range.
    const double width = double(k1.time) - k0.time;
    const double s = (double(t) - k0.time) / width;
    const double s2 = s * s, s3 = s2 * s;
    // Tangents are per unit of time but s runs from 0 to 1, hence the scaling by width: slope 3
    // over width 2 becomes 6.
    const double m0 = k0.outTangent * width, m1 = k1.inTangent * width;
    const double v = (2 * s3 - 3 * s2 + 1) * k0.value + (s3 - 2 * s2 + s) * m0 +
                     (3 * s2 - 2 * s3) * k1.value + (s3 - s2) * m1;
    return detail::NarrowToFloat(v);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    if (!std::isfinite(key.time)) {
        Log::Warning("AnimationCurve::AddKey: key time " + std::to_string(key.time) +
                     " is not finite; skipped");
        return -1;
    }
    const auto index = std::upper_bound(m_Keys.begin(), m_Keys.end(), key.time, EarlierTime) - m_Keys.begin();
    m_Keys.insert(m_Keys.begin() + index, key);
    return int(index);
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length()) {
        Log::Warning("AnimationCurve::MoveKey: index " + std::to_string(index) + " out of range (" +
                     std::to_string(length()) + " keys)");
        return -1;
    }
    // Checked before the erase, because a rejection inside AddKey would come after the old key was
    // already gone.
    if (!std::isfinite(key.time)) {
        Log::Warning("AnimationCurve::MoveKey: key time " + std::to_string(key.time) +
                     " is not finite; skipped");
        return -1;
    }
    m_Keys.erase(m_Keys.begin() + index);
    return AddKey(key);
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) {
        Log::Warning("AnimationCurve::RemoveKey: index " + std::to_string(index) + " out of range (" +
                     std::to_string(length()) + " keys)");
        return;
    }
    m_Keys.erase(m_Keys.begin() + index);
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    // Must precede the sort: a NaN time would break the strict weak ordering that stable_sort
    // requires.
    const auto bad =
        std::remove_if(keys.begin(), keys.end(), [](const Keyframe& k) { return !std::isfinite(k.time); });
    if (bad != keys.end()) {
        Log::Warning("AnimationCurve: dropped " + std::to_string(keys.end() - bad) +
                     " key(s) whose time is not finite");
        keys.erase(bad, keys.end());
    }
    std::stable_sort(keys.begin(), keys.end(), ByTime);
    m_Keys = std::move(keys);
}

}  // namespace engine
