#pragma once
// One advertisement impression, as the services back-end reports it to TrackingManager.
#include <cstdint>
#include <string>

namespace sdk {

struct TrackingImpressionEvent {
    std::string adUnitId;
    std::string adUnitName;
    std::string adUnit;  // ad format
    std::string currency;
    double revenue = 0;
    std::string adNetwork;
    std::string placement;
    int32_t adgroupPriority = -1;  // -1: none reported
    std::string country;
    std::string precision;
    int32_t impressions = 1;
    std::string date;
    double timestamp = 0;  // Utils::GetTimeStamp()
    std::string advertisingId;
    std::string advertisingIdType;
    std::string userId;
    std::string mediation;
    std::string platform;
    std::string bundleId;
};

}  // namespace sdk
