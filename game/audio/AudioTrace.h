#pragma once
// Reports what the game's audio did, so a designer sees in the trace what sounded when:
// music switches, one-shots, loops, the level's clip sources and the mutes. Nothing is
// built while no observer listens.
#include <functional>
#include <string>
#include <string_view>

#include "engine/content/EnumNames.h"

struct AudioReport {
    std::string_view kind;    // "music", "sfx", "loop", "clip" or "mute"
    std::string id;           // the id's name (its number when it has none), clip path, mute kind
    std::string_view swtch;   // music: the switch type's name
    std::string_view source;  // clip: "ambient", "puzzle" or "option"
    float pitch = 1.f;
    bool hasPitch = false;
    bool on = false;  // loop, clip, mute: started / muted
    bool hasOn = false;
    bool ignored = false;   // the request changed nothing
    bool dropped = false;   // no slot took the sound
    bool stop = false;      // music: stops (with "fade" below or at once)
    std::string_view fade;  // music: "in" or "out" for the one-sided fades
};

class AudioTrace {
public:
    using Observer = std::function<void(const AudioReport&)>;
    static void SetObserver(Observer observer);
    static bool Enabled();
    static void Report(const AudioReport& report);
};

// The enumeration name of an audio id, or its number when it is outside the names.
template <class E>
std::string AudioName(E id) {
    const std::string_view n = engine::EnumToName(id);
    return n.empty() ? std::to_string(static_cast<long long>(id)) : std::string(n);
}
