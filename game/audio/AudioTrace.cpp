/*
 * Holds a single observer in a function-local static, created on first use, and passes each report
 * straight to it.
 */
#include "game/audio/AudioTrace.h"

namespace {
AudioTrace::Observer& TheObserver() {
    static AudioTrace::Observer observer;
    return observer;
}
}  // namespace

void AudioTrace::SetObserver(Observer observer) { TheObserver() = std::move(observer); }
bool AudioTrace::Enabled() { return static_cast<bool>(TheObserver()); }
void AudioTrace::Report(const AudioReport& report) {
    if (TheObserver()) TheObserver()(report);
}
