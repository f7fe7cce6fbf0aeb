#pragma once
// Haptic feedback. Each pulse goes to the installed device hook (a rumble on the desktop
// where a device exists) and is recorded, so headless runs and tests can read what was felt.
#include <functional>
#include <vector>

namespace engine {

enum class HapticKind { Success };

struct HapticPulse {
    HapticKind kind = HapticKind::Success;
    bool played = false;  // a device hook played it (false: recorded only)
};

class Haptics {
public:
    // Plays a pulse; returns false when there is no device. None installed: record only.
    using Device = std::function<bool(HapticKind kind)>;
    static void SetDevice(Device device);

    // The short pulse of a success (a right answer, a finished level).
    static void Success() { Play(HapticKind::Success); }
    // Plays `kind` on the device if there is one and records it.
    static void Play(HapticKind kind);

    // The pulses since the start or the last ClearRecorded, in order (the newest 1024).
    static const std::vector<HapticPulse>& Recorded();
    static void ClearRecorded();
};

}  // namespace engine
