/*
 * Records a virtual device's mix to a stereo WAV file, logging file errors instead of failing the
 * device.
 */
#include "engine/audio/DiskDevice.h"

#include "engine/runtime/Log.h"
#include "engine/runtime/Output.h"

namespace engine {

DiskDevice::DiskDevice(std::filesystem::path path, int sampleRate, WavSampleFormat format)
    : VirtualDevice(sampleRate), m_Path(std::move(path)), m_Format(format) {}

DiskDevice::~DiskDevice() { Close(); }

bool DiskDevice::Open(const MixerConfig& config) {
    // The base opens first because sampleRate(), needed for the file, is valid only after Open.
    VirtualDevice::Open(config);
    std::string error;
    if (!m_Writer.Open(m_Path, sampleRate(), 2, m_Format, error)) Log::Error("Disk audio device: " + error);
    // False would make the system replace this device with a virtual one.
    return true;
}

void DiskDevice::Consume(const float* stereo, int frames) {
    Output::Told();
    if (!m_Writer.Write(stereo, frames)) {
        Log::Error("Disk audio device: write to '" + m_Path.string() + "' failed; output stops here");
        m_Writer.Close();
    }
}

void DiskDevice::Close() {
    // The isOpen check makes a repeated Close do nothing.
    if (m_Writer.isOpen() && !m_Writer.Close())
        Log::Error("Disk audio device: cannot finish '" + m_Path.string() + "'");
}

}  // namespace engine
