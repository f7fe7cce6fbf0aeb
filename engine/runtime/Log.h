#pragma once
// Engine log: info / warning / error lines fan out to sinks. The default sink writes
// warnings and errors to stderr; tests install a LogCapture to read what was said.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* ToString(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view msg) { Write(LogLevel::Info, msg); }
    static void Warning(std::string_view msg) { Write(LogLevel::Warning, msg); }
    static void Error(std::string_view msg) { Write(LogLevel::Error, msg); }
    static void Write(LogLevel level, std::string_view msg);

    // Adds a sink; returns an id for RemoveSink. Sinks run in the order added.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // The stderr sink: on by default; `verbose` also prints info lines.
    static void SetStderr(bool enabled, bool verbose = false);
};

// Records every line logged while it lives (and keeps them off stderr).
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string msg;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return m_Lines; }
    // Number of lines at `level` whose text contains `part`.
    int Count(LogLevel level, std::string_view part = {}) const;
    bool Has(LogLevel level, std::string_view part) const { return Count(level, part) > 0; }
    void Clear() { m_Lines.clear(); }

private:
    std::vector<Line> m_Lines;
    int m_Id;
    bool m_PrevStderr;
};

}  // namespace engine
