// The settings store against a map: the input is a list of operations (set, delete, delete all,
// reopen) on a few keys; after each one and after a last reopen the store must read as the map.
#include <map>

#include "engine/platform/SettingsStore.h"
#include "reliability/fuzz/FuzzTarget.h"

namespace {
const char* const kKeys[] = {"MoneyMoney", "UserLanguage", "RateUs", "MutedMusic", "A key with blanks"};
constexpr size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

// Checks each key in kKeys, so a change to a key the operation did not name is caught too. What
// GetInt answers for an absent key is not tested.
void Compare(const engine::SettingsStore& store, const std::map<std::string, int>& model) {
    for (const char* key : kKeys) {
        const auto it = model.find(key);
        if (store.HasKey(key) != (it != model.end()))
            quillo_fuzz::Broken("a key is there or not unlike the model");
        if (it != model.end() && store.GetInt(key) != it->second)
            quillo_fuzz::Broken("a value differs from the model");
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillo_fuzz::QuietLog();
    const std::filesystem::path file = quillo_fuzz::ScratchDir() / "settings.db";
    std::error_code ec;
    // Each input must start from an empty database, because the model starts empty. The
    // write-ahead log and shared-memory files go too, as a leftover log could bring old values
    // back.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix, ec);
    const int errorsBefore = quillo_fuzz::ErrorLines();

    std::string error;
    auto store = engine::SettingsStore::Open(file, &error);
    if (!store) quillo_fuzz::Broken("a fresh store does not open");
    std::map<std::string, int> model;
    // The body moves i on by what each operation uses. The 512 limits where an operation may
    // start, so its value can run a few bytes past it.
    for (size_t i = 0; i < size && i < 512;) {
        const uint8_t op = data[i++];
        // One byte picks both: 10 is operation 0 (10 % 5) on key 1 (10 >> 3), UserLanguage; 128 is
        // operation 3 with the top bit set, a delete all.
        const char* key = kKeys[(op >> 3) % kKeyCount];
        switch (op % 5) {
            case 0:
            case 1: {
                uint32_t bits = 0;
                // Big-endian. Input that ends early gives a shorter number: 01 02 alone is 258.
                for (int b = 0; b < 4 && i < size; ++b) bits = (bits << 8) | data[i++];
                const int value = static_cast<int>(bits);
                store->SetInt(key, value);
                model[key] = value;
                break;
            }
            case 2:
                store->DeleteKey(key);
                model.erase(key);
                break;
            case 3:
                if ((op & 0x80) != 0) {
                    store->DeleteAll();
                    model.clear();
                }
                break;
            case 4:
                // Destroys the old store before Open runs; plain assignment would open the file
                // while the old one still existed.
                store.reset();
                store = engine::SettingsStore::Open(file, &error);
                if (!store) quillo_fuzz::Broken("the store does not reopen");
                break;
        }
        Compare(*store, model);
    }
    store.reset();
    store = engine::SettingsStore::Open(file, &error);
    if (!store) quillo_fuzz::Broken("the store does not reopen");
    Compare(*store, model);
    if (quillo_fuzz::ErrorLines() != errorsBefore) quillo_fuzz::Broken("a healthy store logged an error");
    return 0;
}
