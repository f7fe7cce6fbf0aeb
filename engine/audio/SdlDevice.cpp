#include "engine/audio/SdlDevice.h"

#include <SDL.h>

#include "engine/runtime/Log.h"

namespace engine {

namespace {
void SDLCALL FillAudio(void* user, Uint8* stream, int len) {
    auto* self = static_cast<ThreadedDevice*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    const int frames = len / static_cast<int>(2 * sizeof(float));
    self->RenderAudio(out, frames);
    // The sum of many voices can leave [-1, 1]; clip here rather than wrap in the driver.
    for (int i = 0; i < 2 * frames; ++i) out[i] = out[i] > 1.f ? 1.f : (out[i] < -1.f ? -1.f : out[i]);
}
}  // namespace

SdlDevice::SdlDevice() : SdlDevice(Options{}) {}

SdlDevice::SdlDevice(Options options) : ThreadedDevice(options.sampleRate), m_Options(std::move(options)) {}

SdlDevice::~SdlDevice() { CloseDevice(); }

bool SdlDevice::TryOpen(const char* driver) {
    // The driver is picked when the subsystem starts; the hint is global, so it is only
    // set for that moment.
    if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    const bool up = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!up) return false;
    m_SubsystemUp = true;
    SDL_AudioSpec want{};
    want.freq = m_Options.sampleRate > 0 ? m_Options.sampleRate : 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(
        m_Options.bufferFrames > 0 && m_Options.bufferFrames <= 32768 ? m_Options.bufferFrames : 1024);
    want.callback = &FillAudio;
    want.userdata = static_cast<ThreadedDevice*>(this);
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants behind our back.
    m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_Device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_SubsystemUp = false;
        return false;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    m_Driver = name ? name : "";
    SetSampleRate(have.freq);
    return true;
}

bool SdlDevice::Open(const MixerConfig& config) {
    CloseDevice();
    bool ok = TryOpen(m_Options.driver.empty() ? nullptr : m_Options.driver.c_str());
    if (!ok) {
        const std::string why = SDL_GetError();
        ok = TryOpen("dummy");
        if (ok) Log::Info("Audio: no sound output (" + why + "); using SDL's dummy driver");
    }
    if (!ok) {
        Log::Error(std::string("Audio: cannot open an SDL audio device: ") + SDL_GetError());
        return false;
    }
    ThreadedDevice::Open(config);
    SDL_PauseAudioDevice(m_Device, 0);
    return true;
}

void SdlDevice::CloseDevice() {
    // Closing waits for the audio thread to leave the callback.
    if (m_Device != 0) SDL_CloseAudioDevice(m_Device);
    m_Device = 0;
    if (m_SubsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_SubsystemUp = false;
}

}  // namespace engine
