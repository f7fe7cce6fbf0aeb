/*
 * Colours the progress bar from the level manager's state. SetChunks fits the bar to the level,
 * and the other methods repaint the segment at the current puzzle index or the whole bar. All
 * colouring goes through Paint, which checks the index, so callers can pass on whatever index they
 * get.
 */
#include "game/ui/UILevelProgressionManager.h"

#include <string>

#include "engine/runtime/Log.h"
#include "game/core/LevelManager.h"

namespace {
int CurrentSegment() {
    LevelManager* lm = LevelManager::Instance();
    // With no manager this gives -1, which Paint rejects with a warning.
    return lm ? lm->GetPuzzleIndex() : -1;
}
}  // namespace

void UILevelProgressionManager::Paint(int index, const engine::Color& color, const char* what) {
    if (index < 0 || index >= static_cast<int>(m_ProgressionChunksImages.size())) {
        engine::Log::Warning(std::string("UILevelProgressionManager: ") + what + ": segment " + std::to_string(index) +
                             " is outside the " + std::to_string(m_ProgressionChunksImages.size()) +
                             " segment images; skipped");
        return;
    }
    // An empty image slot inside the range is skipped silently.
    if (engine::Image* img = m_ProgressionChunksImages[static_cast<size_t>(index)].Get()) img->SetColor(color);
}

void UILevelProgressionManager::SetChunks() {
    LevelManager* lm = LevelManager::Instance();
    const int used = lm ? lm->PuzzlesOnLevel() : 0;
    if (used > static_cast<int>(m_ProgressionChunks.size()))
        engine::Log::Warning("UILevelProgressionManager: the level has " + std::to_string(used) +
                             " puzzles with buttons but the bar only " + std::to_string(m_ProgressionChunks.size()) +
                             " segments");
    for (size_t i = 0; i < m_ProgressionChunks.size(); ++i) {
        // With 3 puzzles and 5 segments, 0 to 2 are shown and 3 and 4 hidden. Objects and images
        // are separate lists paired by index, so they must be kept in the same order.
        if (engine::GameObject* chunk = m_ProgressionChunks[i].Get()) chunk->SetActive(static_cast<int>(i) < used);
        Paint(static_cast<int>(i), m_DefaultColor, "SetChunks");
    }
}

void UILevelProgressionManager::SetChunkAsCorrect() {
    LevelManager* lm = LevelManager::Instance();
    if (!lm || !lm->HasButtonData()) return;  // the opening walk stays off the bar
    Paint(CurrentSegment(), m_CorrectColor, "SetChunkAsCorrect");
}

void UILevelProgressionManager::SetChunkAsWrong() { Paint(CurrentSegment(), m_WrongColor, "SetChunkAsWrong"); }

void UILevelProgressionManager::ResetChunk() {
    const int index = CurrentSegment();
    // After a finished level the index is one past the last segment in use; with a full bar
    // there is no such segment, and SetChunks repaints the bar for the next level anyway.
    if (index == static_cast<int>(m_ProgressionChunksImages.size())) return;
    Paint(index, m_DefaultColor, "ResetChunk");
}

// Repaints hidden segments as well and leaves which ones are shown unchanged.
void UILevelProgressionManager::ResetAllChunks() {
    for (size_t i = 0; i < m_ProgressionChunks.size(); ++i) Paint(static_cast<int>(i), m_DefaultColor, "ResetAllChunks");
}
