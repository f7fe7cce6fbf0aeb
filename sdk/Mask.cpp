/*
 * Fingerprints an id with a 64-bit hash taken byte by byte.
 */
#include "sdk/Mask.h"

#include <cstdint>
#include <cstdio>

namespace sdk {

std::string MaskId(const std::string& id) {
    if (id.empty()) return id;
    uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
    for (unsigned char c : id) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    // '#', 16 digits and the null fill all 18 bytes.
    char text[18];
    std::snprintf(text, sizeof(text), "#%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace sdk
