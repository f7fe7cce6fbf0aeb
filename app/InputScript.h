#pragma once
// Scripted input for testers and designers: one action per line, at a game time.
//   1.5 press UI/MainMenu/Play
//   2.0 inspect Managers LevelManager m_WorldTransform
//   2.0 inspect-setting MoneyMoney
//   3.0 rewarded never            (always | never | a fill rate such as 0.5)
// Blank lines and lines starting with '#' are skipped.
#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"

namespace quillo {

class Trace;

struct InputAction {
    double time = 0;
    std::string verb;                // press, inspect, inspect-setting, rewarded
    std::vector<std::string> words;  // its arguments
    int line = 0;
};

// Parses a script; false with "line N: message" in `error` on the first bad line.
bool ParseInputScript(const std::string& text, std::vector<InputAction>& out, std::string* error);

class InputPlayer : public engine::Behaviour {
public:
    void Configure(std::vector<InputAction> actions, Trace* trace);
    void Update() override;
    bool Finished() const { return m_Next >= m_Actions.size(); }

private:
    void Run(const InputAction& a);

    std::vector<InputAction> m_Actions;
    size_t m_Next = 0;
    Trace* m_Trace = nullptr;
};

}  // namespace quillo
