// Damaged database files: the input is the settings file as found at start. The store opens
// (moving a damaged file aside) or refuses in one line; once open, a write must read back
// after a reopen unless an error line said it could not be kept.
#include <fstream>

#include "engine/platform/SettingsStore.h"
#include "reliability/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillo_fuzz::QuietLog();
    const std::filesystem::path dir = quillo_fuzz::ScratchDir() / "db";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "settings.db";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    auto store = engine::SettingsStore::Open(file, &error);
    if (!store) {
        if (error.empty() || error.find('\n') != std::string::npos)
            quillo_fuzz::Broken("a refusal needs one line");
        return 0;
    }
    (void)store->GetInt("MoneyMoney");
    const int errorsBefore = quillo_fuzz::ErrorLines();
    store->SetInt("MoneyMoney", 777);
    store->SetInt("UserLanguage", 3);
    const bool said = quillo_fuzz::ErrorLines() != errorsBefore;
    store.reset();
    store = engine::SettingsStore::Open(file, &error);
    if (!store) {
        if (!said) quillo_fuzz::Broken("a store that took writes does not reopen");
        return 0;
    }
    if (!said && (store->GetInt("MoneyMoney") != 777 || store->GetInt("UserLanguage") != 3))
        quillo_fuzz::Broken("a write was lost without an error line");
    return 0;
}
