#pragma once
// Locale-independent double <-> text. The web toolchain's standard library lacks the
// floating-point std::from_chars / std::to_chars, so it gets a strtod / printf stand-in that
// keeps the same contract (whole-prefix parse, shortest text that reads back exactly).
#include <charconv>
#include <system_error>

#if defined(__EMSCRIPTEN__)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#endif

namespace engine {

inline std::from_chars_result FromChars(const char* first, const char* last, double& out) {
#if defined(__EMSCRIPTEN__)
    // strtod also takes leading blanks, a '+' and hex floats, which from_chars refuses.
    if (first == last || *first == ' ' || *first == '+' || *first == '\t' || *first == '\n')
        return {first, std::errc::invalid_argument};
    const std::string text(first, last);
    if (text.find_first_of("xX") != std::string::npos) return {first, std::errc::invalid_argument};
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    out = v;
    return {stop, std::errc()};
#else
    return std::from_chars(first, last, out);
#endif
}

inline std::to_chars_result ToChars(char* first, char* last, double value) {
#if defined(__EMSCRIPTEN__)
    char buf[32];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value || precision == 17) break;
    }
    const size_t n = std::strlen(buf);
    if (static_cast<size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::memcpy(first, buf, n);
    return {first + n, std::errc()};
#else
    return std::to_chars(first, last, value);
#endif
}

inline std::to_chars_result ToChars(char* first, char* last, float value) {
#if defined(__EMSCRIPTEN__)
    char buf[32];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value || precision == 9) break;
    }
    const size_t n = std::strlen(buf);
    if (static_cast<size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::memcpy(first, buf, n);
    return {first + n, std::errc()};
#else
    return std::to_chars(first, last, value);
#endif
}

}  // namespace engine
