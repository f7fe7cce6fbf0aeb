#pragma once
// The advertisement on screen, for the desktop front end to draw.
namespace sdk {

enum class AdKind { None, Interstitial, Rewarded };

struct PendingAd {
    AdKind kind = AdKind::None;
    double secondsLeft = 0;  // game time until it closes by itself
    int request = 0;         // which Show call it answers (the number in the call log)
};

}  // namespace sdk
