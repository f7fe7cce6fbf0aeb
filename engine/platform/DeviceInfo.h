#pragma once
// What the game reports about the device and itself to the SDK stand-in: the application
// identifier, and an advertising id and a user id made once per data folder and kept in the
// settings database (a table of their own), so every later call and run reports the same.
// The ids are personal data: nothing here writes them to the log.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class DeviceInfo {
public:
    // The application identifier (package name); a default until configuration sets one.
    static const std::string& ApplicationId();
    // Sets the identifier: dot-separated names of letters, digits and '_', each beginning
    // with a letter, two names at least. Anything else is refused with a warning (false).
    static bool SetApplicationId(std::string_view id);

    // The advertising id / user id: a random UUID made on first use and stored in the current
    // settings store's database. Without a store (or when it cannot be written) the id holds
    // for this run only, with one warning. A malformed stored id is replaced, with a warning.
    static std::string AdvertisingId();
    static std::string UserId();

    // Where new ids take their randomness: 64 random bits per call (tests, reproducible
    // runs). An empty source restores the system's.
    using RandomSource = std::function<uint64_t()>;
    static void SetRandomSource(RandomSource source);
    // Forgets the ids of this run that were not stored (tests).
    static void ForgetRunIds();
};

}  // namespace engine
