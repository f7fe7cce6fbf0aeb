#include "engine/platform/Haptics.h"

#include <utility>

namespace engine {

namespace {

// Long runs keep the newest pulses only.
constexpr size_t kMaxRecorded = 1024;

Haptics::Device& CurrentDevice() {
    static Haptics::Device device;
    return device;
}

std::vector<HapticPulse>& RecordedList() {
    static std::vector<HapticPulse> pulses;
    return pulses;
}

}  // namespace

void Haptics::SetDevice(Device device) { CurrentDevice() = std::move(device); }

void Haptics::Play(HapticKind kind) {
    // A copy: a hook that replaces itself must not be destroyed while it runs.
    const Device device = CurrentDevice();
    const bool played = device && device(kind);
    auto& list = RecordedList();
    if (list.size() >= kMaxRecorded) list.erase(list.begin());
    list.push_back({kind, played});
}

const std::vector<HapticPulse>& Haptics::Recorded() { return RecordedList(); }

void Haptics::ClearRecorded() { RecordedList().clear(); }

}  // namespace engine
