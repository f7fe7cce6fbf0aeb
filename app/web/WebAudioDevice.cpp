#include "app/web/WebAudioDevice.h"

#include <emscripten.h>

// Queues `frames` interleaved stereo frames on the page's audio context, a little ahead of its
// clock so a late frame does not click; having fallen behind, it starts anew.
// clang-format off
EM_JS(void, quillo_queue_audio, (const float* stereo, int frames), {
    const audio = Module.quilloAudio;
    if (!audio || !audio.context || audio.context.state !== "running" || frames <= 0) return;
    const ctx = audio.context;
    const buffer = ctx.createBuffer(2, frames, 48000);
    const left = buffer.getChannelData(0);
    const right = buffer.getChannelData(1);
    const base = stereo >> 2;
    for (let i = 0; i < frames; ++i) {
        left[i] = HEAPF32[base + 2 * i];
        right[i] = HEAPF32[base + 2 * i + 1];
    }
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(ctx.destination);
    const now = ctx.currentTime + 0.06;
    if (audio.next < now || audio.next > now + 0.5) audio.next = now;
    source.start(audio.next);
    audio.next += frames / 48000;
});
// clang-format on

namespace quillo {

void WebAudioDevice::Consume(const float* stereo, int frames) { quillo_queue_audio(stereo, frames); }

}  // namespace quillo
