#pragma once
// What every fuzz target shares: the libFuzzer entry point, a quiet log and a scratch folder.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/runtime/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace quillo_fuzz {

// Log lines would drown the fuzzer's own output and slow it down; errors are counted instead.
inline int& ErrorLines() {
    static int count = 0;
    return count;
}
inline void QuietLog() {
    static const bool done = [] {
        engine::Log::SetStderr(false);
        engine::Log::AddSink([](engine::LogLevel level, std::string_view) {
            if (level == engine::LogLevel::Error) ++ErrorLines();
        });
        return true;
    }();
    (void)done;
}

// One folder per process under the temp folder, removed at exit.
inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillo-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchDir(), ec);
        });
        return std::filesystem::path(pattern);
    }();
    return dir;
}

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A broken promise of the code under test: crash so the fuzzer keeps the input.
[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

}  // namespace quillo_fuzz
