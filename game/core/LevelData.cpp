/*
 * Holds the calculations behind the level assets: blending a walk between two points, counting
 * choices, finding pivots, and picking dialogs and end texts. Faulty pivot data is logged and
 * replaced by a usable position, while missing texts give null or an empty string without a log
 * entry.
 */
#include "game/core/LevelData.h"

#include <algorithm>

#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"

engine::Vector3 ObjectMovementData::GetPosition(const engine::Vector3& _a, const engine::Vector3& _b, float _l) const {
    // The curve value is the blend factor: from 2 to 6, a value of 0.5 gives 4 and an overshooting
    // 1.25 gives 7.
    m_CompositeValue.x = _a.x + (_b.x - _a.x) * m_InterpolationAxisX.Evaluate(_l);
    m_CompositeValue.y = _a.y + (_b.y - _a.y) * m_InterpolationAxisY.Evaluate(_l);
    m_CompositeValue.z = _a.z + (_b.z - _a.z) * m_InterpolationAxisZ.Evaluate(_l);
    return m_CompositeValue;
}

int LevelPuzzlesData::GetTotalPuzzles() const {
    return static_cast<int>(std::count_if(m_PuzzleData.begin(), m_PuzzleData.end(),
                                          [](const PuzzleData& p) { return p.HasButtonData(); }));
}

engine::Vector3 LevelPivotData::GetCharacterPivot(int _index) const {
    if (m_PivotsPerPuzzle.empty()) {
        engine::Log::Error("LevelPivotData on '" + GetName() + "' has no pivots");
        return {0, 0, 0};
    }
    const int last = static_cast<int>(m_PivotsPerPuzzle.size()) - 1;
    // With 3 pivots, index 5 becomes 2 and index -1 becomes 0. GetEndPivot_Character asks for its
    // index plus 1, so it reaches this limit one stage earlier than the start pivot does.
    if (_index < 0 || _index > last) {
        engine::Log::Error("LevelPivotData on '" + GetName() + "': pivot " + std::to_string(_index) +
                           " does not exist; using pivot " + std::to_string(_index < 0 ? 0 : last));
        _index = _index < 0 ? 0 : last;
    }
    const engine::Transform* t = m_PivotsPerPuzzle[static_cast<size_t>(_index)].m_PivotCharacter.Get();
    if (!t) {
        engine::Log::Error("LevelPivotData on '" + GetName() + "': pivot " + std::to_string(_index) + " has no transform");
        return {0, 0, 0};
    }
    return t->position();
}

std::string LevelNameAndTuningData::EndCard() const {
    return m_EndCard ? m_EndCard->GetLanguageString(LanguageAux::Current()) : std::string();
}

const LanguageData* LevelNameAndTuningData::GetQuilloDialog(int _puzzleIdx) const {
    if (!CheckQuilloDialog(_puzzleIdx)) return nullptr;
    // The check covers only the range, so an empty entry in the list still comes back as null.
    return m_QuilloDialogs[static_cast<size_t>(_puzzleIdx - 1)].Get();
}

bool LevelNameAndTuningData::CheckQuilloDialog(int _puzzleIdx) const {
    // Puzzle 0 (the opening walk) and below have no dialog entry.
    return _puzzleIdx >= 1 && static_cast<size_t>(_puzzleIdx - 1) < m_QuilloDialogs.size();
}
