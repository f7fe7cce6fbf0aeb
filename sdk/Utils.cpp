/*
 * Gives whole-second time stamps from the system clock or, for repeatable runs, from a fixed start
 * plus game time.
 */
#include "sdk/Utils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "sdk/GameApplication.h"

namespace sdk {

int64_t Utils::GetTimeStamp() {
    GameApplication* app = GameApplication::Get();
    int64_t stamp = 0;
    if (app != nullptr && app->m_Config.fixedClock) {
        // Game time stays far below 2^53 s; the clamp only keeps the conversion and the sum defined.
        constexpr double kLimit = 0x1.0p53;
        const double seconds = std::clamp(std::floor(app->GameTime()), -kLimit, kLimit);
        // With fixedClock 1000 and game time 12.9, floor gives 12 and the stamp is 1012. A sum
        // that overflows is pinned to the limit on the side of the sign of `seconds`.
        if (__builtin_add_overflow(*app->m_Config.fixedClock, static_cast<int64_t>(seconds), &stamp)) {
            stamp = seconds < 0 ? INT64_MIN : INT64_MAX;
        }
    } else {
        stamp = std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
    }
    if (app != nullptr) app->Report("Utils.GetTimeStamp", nlohmann::json::array(), stamp);
    return stamp;
}

}  // namespace sdk
