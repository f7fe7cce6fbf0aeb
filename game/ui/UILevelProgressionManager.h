#pragma once
// The level progress bar: one segment per puzzle with choice buttons, white while open,
// green once answered right, red while a wrong answer stands.
#include <vector>

#include "engine/math/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Singleton.h"
#include "engine/ui/Image.h"

class UILevelProgressionManager : public engine::Behaviour, public engine::Singleton<UILevelProgressionManager> {
public:
    // Shows one segment per puzzle with buttons, all white.
    void SetChunks();
    // The current segment green, only at a puzzle with buttons.
    void SetChunkAsCorrect();
    void SetChunkAsWrong();
    void ResetChunk();
    void ResetAllChunks();

    template <class V>
    void Fields(V& v) {
        v("m_ProgressionChunks", m_ProgressionChunks);
        v("m_ProgressionChunksImages", m_ProgressionChunksImages);
    }

private:
    // Colours segment `index`; an index outside the lists is skipped with a warning.
    void Paint(int index, const engine::Color& color, const char* what);

    std::vector<engine::Ref<engine::GameObject>> m_ProgressionChunks;
    std::vector<engine::Ref<engine::Image>> m_ProgressionChunksImages;
    engine::Color m_DefaultColor{1, 1, 1, 1};
    engine::Color m_WrongColor{1, 0, 0, 1};
    engine::Color m_CorrectColor{0, 1, 0, 1};
};
