#pragma once
// Small services of the SDK.
#include <cstdint>

namespace sdk {

class Utils {
public:
    // Whole seconds since the Unix epoch. With Config::fixedClock set: that value plus the whole
    // seconds of the SDK's game time, so headless runs repeat exactly.
    static int64_t GetTimeStamp();
};

}  // namespace sdk
