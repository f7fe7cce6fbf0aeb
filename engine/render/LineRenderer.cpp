/*
 * Edits and reads the points of a line; SetPositionCount alone changes how many there are, and the
 * other methods work within that count.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <string>

#include "engine/runtime/Log.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
    // Clamping comes before the cast, as a negative count would turn into a huge size_t; -1
    // empties the line instead.
    m_Positions.resize(static_cast<size_t>(std::clamp(count, 0, kMaxPositions)));
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= positionCount()) {
        Log::Warning("LineRenderer on '" + GetName() + "': point " + std::to_string(index) +
                     " is out of range (count " + std::to_string(positionCount()) + ")");
        return;
    }
    m_Positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Log::Warning("LineRenderer on '" + GetName() + "': point " + std::to_string(index) +
                     " is out of range (count " + std::to_string(positionCount()) + ")");
        return Vector3::zero;
    }
    return m_Positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vector3> positions) {
    // With a count of 3, five given points store the first three, while two leave the third point
    // unchanged.
    const size_t n = std::min(positions.size(), m_Positions.size());
    std::copy_n(positions.begin(), n, m_Positions.begin());
}

}  // namespace engine
