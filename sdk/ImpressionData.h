#pragma once
// One advertisement impression as the ad mediation SDK reports it. The mediation SDK leaves out
// what it does not know, so every value may be missing.
#include <cstdint>
#include <optional>
#include <string>

namespace sdk {

struct ImpressionData {
    std::optional<std::string> adUnitName;
    std::optional<std::string> adUnitFormat;
    std::optional<std::string> currency;
    std::optional<double> publisherRevenue;
    std::optional<std::string> networkName;
    std::optional<std::string> networkPlacementId;
    std::optional<int32_t> adGroupPriority;
    std::optional<std::string> country;
    std::optional<std::string> precision;
};

// An impression the `--sdk` file gives outright: sent for the next advertisement shown instead of
// a drawn one. Without an ad-unit id it is reported for the unit shown.
struct GivenImpression {
    std::optional<std::string> adUnitId;
    ImpressionData data;
};

}  // namespace sdk
