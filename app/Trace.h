#pragma once
// The JSON Lines trace of a run: hub events, SDK calls, warnings and errors, inspections.
#include <cstdio>
#include <memory>
#include <string>

#include "nlohmann/json.hpp"

namespace quillo {

class Trace {
public:
    // "-" writes to stdout. False with `error` when the file cannot be opened.
    bool Open(const std::string& target, std::string* error);
    ~Trace();
    bool IsOpen() const { return m_File != nullptr; }

    // Writes {"frame":..,"t":..} followed by the members of `body`.
    void Write(const nlohmann::ordered_json& body);

    // Hooks the hub, the SDK and the log to this trace (until Detach or destruction).
    void Attach();
    // Adds a line per scene reaction and action that fires (until Detach).
    void AttachStaging();
    void Detach();

private:
    std::FILE* m_File = nullptr;
    bool m_OwnsFile = false;
    int m_LogSink = 0;
};

}  // namespace quillo
