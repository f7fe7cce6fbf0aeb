/*
 * Sends each message first to stderr, if the flags let it through, and then to the registered
 * sinks in order. One process-wide state, built on first use, holds the sinks and flags. A capture
 * registers itself as a sink and mutes stderr until it is destroyed, so nested captures must end
 * in reverse order.
 */
#include "engine/runtime/Log.h"

#include <cstdio>

#include "engine/runtime/Output.h"

namespace engine {

namespace {
struct SinkEntry {
    int id;
    Log::Sink sink;
};
struct LogState {
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool toStderr = true;
    bool verbose = false;
};
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view msg) {
    LogState& s = State();
    const bool printed = s.toStderr && (level != LogLevel::Info || s.verbose);
    // Counted once per message, however many outputs take it; an info line with verbose off and no
    // sinks isn't counted.
    if (printed || !s.sinks.empty()) Output::Told();
    if (printed) {
        std::fprintf(stderr, "%s: %.*s\n", ToString(level), static_cast<int>(msg.size()), msg.data());
    }
    // Index loop: a sink may add or remove sinks.
    for (size_t i = 0; i < s.sinks.size(); ++i) {
        // Copied because a sink that changes the list could move or destroy the function while it
        // runs.
        Sink sink = s.sinks[i].sink;
        sink(level, msg);
    }
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    s.sinks.push_back({s.nextId, std::move(sink)});
    return s.nextId++;
}

void Log::RemoveSink(int id) {
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::SetStderr(bool enabled, bool verbose) {
    State().toStderr = enabled;
    State().verbose = verbose;
}

LogCapture::LogCapture() : m_PrevStderr(State().toStderr) {
    // The lambda holds `this`, so the capture must stay at one address until its destructor
    // removes the sink.
    m_Id = Log::AddSink([this](LogLevel level, std::string_view msg) { m_Lines.push_back({level, std::string(msg)}); });
    State().toStderr = false;
}

LogCapture::~LogCapture() {
    Log::RemoveSink(m_Id);
    State().toStderr = m_PrevStderr;
}

int LogCapture::Count(LogLevel level, std::string_view part) const {
    int n = 0;
    for (const Line& line : m_Lines) {
        // An empty `part` is found at position 0, so it matches every line of that level.
        if (line.level == level && line.msg.find(part) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace engine
