/*
 * Picks the front end from --headless; a headless run takes one GameSession through Open, Start
 * and repeated Steps, then lets Finish settle the exit code of the last step.
 */
#include "app/Game.h"

#include "app/Desktop.h"
#include "app/GameSession.h"

namespace quillo {

int RunHeadless(const Options& options) {
    GameSession session(options, options.dt.value_or(kHeadlessFrameTime));
    int code = session.Open();
    if (code != 0) return code;
    code = session.Start();
    if (code != 0) return code;
    std::optional<int> done;
    while (!(done = session.Step())) {
    }
    return session.Finish(*done, "headless");
}

int RunGame(const Options& options) { return options.headless ? RunHeadless(options) : RunDesktop(options); }

}  // namespace quillo
