#pragma once
// Problems found in content files, each naming the file and the JSON Pointer of the bad
// value: "Levels/Forest.json: /root/children/2/components/0/m_Volume: expected a number".
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ProblemLevel {
    Warning,  // a bad value: the default is kept and the file still loads
    Error     // the file (or the asset it describes) cannot load
};

struct Problem {
    ProblemLevel level = ProblemLevel::Error;
    std::string file;     // as given to the loader: content root joined with the relative path
    std::string pointer;  // JSON Pointer, "" for the whole file
    std::string message;
    // "file: /pointer: message" (the pointer shows as "/" for the whole file).
    std::string ToString() const;
};

// Where problems go: the run-time default logs them; the checker collects them.
using ProblemSink = std::function<void(const Problem&)>;

// A position in a JSON document, built on the stack while walking it; the pointer text
// is made only when a problem is reported.
class JsonPath {
public:
    JsonPath() = default;
    // The member `key` of the value at this path (`key` must outlive the child). A child
    // points at its parent, so children of temporaries are refused.
    JsonPath Key(std::string_view key) const& { return JsonPath(this, key, kNoIndex); }
    JsonPath Key(std::string_view key) const&& = delete;
    // The element `index` of the array at this path.
    JsonPath Index(size_t index) const& { return JsonPath(this, {}, index); }
    JsonPath Index(size_t index) const&& = delete;
    // RFC 6901 pointer ("" for the root).
    std::string ToPointer() const;

private:
    static constexpr size_t kNoIndex = static_cast<size_t>(-1);
    JsonPath(const JsonPath* parent, std::string_view key, size_t index)
        : m_Parent(parent), m_Key(key), m_Index(index) {}
    void Append(std::string& out) const;

    const JsonPath* m_Parent = nullptr;
    std::string_view m_Key;
    size_t m_Index = kNoIndex;
};

// Escapes one reference token of a JSON Pointer ('~' and '/').
std::string EscapePointerToken(std::string_view token);

}  // namespace engine
