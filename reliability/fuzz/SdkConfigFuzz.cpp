// The --sdk reader and the ad configuration's: any bytes as the file. Each answers a config or
// one line, never throws.
#include <fstream>

#include "game/core/KorvoServicesWrapper.h"
#include "reliability/fuzz/FuzzTarget.h"
#include "sdk/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillo_fuzz::QuietLog();
    static const std::filesystem::path file = quillo_fuzz::ScratchDir() / "sdk.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    const std::optional<sdk::Config> config = sdk::Config::LoadFile(file, &error);
    if (!config && (error.empty() || error.find('\n') != std::string::npos))
        quillo_fuzz::Broken("a refused config needs one line");
    if (config && config->levels && config->levels->size() > 10000) quillo_fuzz::Broken("too many levels");
    if (!AdsConfig::Load(file, {}, &error) && (error.empty() || error.find('\n') != std::string::npos))
        quillo_fuzz::Broken("a refused ad configuration needs one line");
    return 0;
}
