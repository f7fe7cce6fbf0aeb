/*
 * Turns what happens in a run into JSON Lines. Callbacks hung on the event hub, screens, audio,
 * SDK application and log each build a small JSON object and hand it to Write, which stamps it
 * with frame and game time and flushes it. Open has to come first, because Write drops everything
 * while there is no file. The callbacks capture this, so the object must stay in place until
 * Detach has cleared them, which the destructor does before closing the file.
 */
#include "app/Trace.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "engine/runtime/CharConv.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Output.h"
#include "engine/scene/World.h"
#include "game/audio/AudioTrace.h"
#include "game/core/EventSubscriptionManager.h"
#include "game/core/StagingTrace.h"
#include "game/ui/UIScreensManager.h"
#include "sdk/GameApplication.h"

namespace quillo {

namespace {

// The shortest text of the float, so an authored 0.4 reads 0.4 and not 0.4000000059604645.
double ShortestFloat(float value) {
    char text[32];
    // One byte is held back for the terminator written at the returned end.
    const auto end = engine::ToChars(text, text + sizeof text - 1, value).ptr;
    *end = '\0';
    // Reading the text back as a double makes the JSON writer print the short form: 0.4f becomes
    // "0.4", then the double 0.4.
    return std::strtod(text, nullptr);
}

}  // namespace

bool Trace::Open(const std::string& target, std::string* error) {
    if (target == "-") {
        // stdout is borrowed: m_OwnsFile stays false, so the destructor leaves it open.
        m_File = stdout;
        return true;
    }
    // Mode "w" empties an existing file.
    m_File = std::fopen(target.c_str(), "w");
    if (!m_File) {
        if (error) *error = "cannot write the trace file " + target + ": " + std::strerror(errno);
        return false;
    }
    m_OwnsFile = true;
    return true;
}

// Detaching comes first so that no callback can reach Write once the file is closed.
Trace::~Trace() {
    Detach();
    if (m_OwnsFile && m_File) std::fclose(m_File);
}

void Trace::Write(const nlohmann::ordered_json& body) {
    if (!m_File) return;
    nlohmann::ordered_json line;
    // ordered_json keeps insertion order, so frame and t lead the line. A body member with either
    // name would replace the stamped value in its place.
    line["frame"] = engine::Time::frameCount();
    line["t"] = engine::Time::time();
    for (const auto& [k, v] : body.items()) line[k] = v;
    // Indent -1 keeps the object on one line, as JSON Lines needs. The replace handler turns
    // invalid UTF-8 into the replacement character, where the default would throw.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    engine::Output::Told();
    std::fprintf(m_File, "%s\n", text.c_str());
    // Whoever watches a live run (a test driving the window, a designer's tail -f) sees each line at once.
    std::fflush(m_File);
}

void Trace::Attach() {
    EventSubscriptionManager::SetRaiseObserver([this](const char* event, std::optional<int32_t> arg) {
        nlohmann::ordered_json j;
        j["event"] = event;
        // The key is left out when the event carries no argument, so a reader can tell that from
        // an argument of 0.
        if (arg) j["arg"] = *arg;
        Write(j);
    });
    UIScreensManager::SetScreenObserver([this](const std::string& screen, bool shown) {
        nlohmann::ordered_json j;
        j["screen"] = screen;
        j["shown"] = shown;
        Write(j);
    });
    AudioTrace::SetObserver([this](const AudioReport& r) {
        nlohmann::ordered_json j;
        j["audio"] = std::string(r.kind);
        if (r.kind == "music") {
            j["track"] = r.id;
            j["switch"] = std::string(r.swtch);
            if (!r.fade.empty()) j["fade"] = std::string(r.fade);
            // Flags such as stop, ignored and dropped are written only when true; a missing key
            // means false.
            if (r.stop) j["stop"] = true;
        } else if (r.kind == "clip") {
            j["source"] = std::string(r.source);
            j["clip"] = r.id;
        } else {
            j["id"] = r.id;
        }
        if (r.hasPitch) j["pitch"] = ShortestFloat(r.pitch);
        if (r.hasOn) j["on"] = r.on;
        if (r.ignored) j["ignored"] = true;
        if (r.dropped) j["dropped"] = true;
        Write(j);
    });
    if (sdk::GameApplication* app = sdk::GameApplication::Get()) {
        app->SetCallObserver([this](const nlohmann::json& call) {
            nlohmann::ordered_json j;
            // Goes in first so that it leads the line; the plain json object iterates its keys
            // alphabetically.
            j["sdk"] = call.value("sdk", "");
            for (const auto& [k, v] : call.items()) {
                if (k != "sdk") j[k] = v;
            }
            Write(j);
            // Each impression record also gets a line of its own, its ids masked as in the call.
            const auto args = call.find("args");
            if (j["sdk"] == "TrackingManager.SendImpressionData" && args != call.end() && args->is_array() &&
                !args->empty()) {
                // In the record's own field order.
                static constexpr const char* kFields[] = {
                    "adUnitId",    "adUnitName", "adUnit",          "currency",      "revenue",
                    "adNetwork",   "placement",  "adgroupPriority", "country",       "precision",
                    "impressions", "date",       "timestamp",       "advertisingId", "advertisingIdType",
                    "userId",      "mediation",  "platform",        "bundleId"};
                // Fields the record lacks are skipped. With none of them present it stays null,
                // and the line reads "impression": null.
                nlohmann::ordered_json record;
                for (const char* field : kFields) {
                    if (const auto it = (*args)[0].find(field); it != (*args)[0].end()) record[field] = *it;
                }
                Write({{"impression", record}});
            }
        });
    }
    m_LogSink = engine::Log::AddSink([this](engine::LogLevel level, std::string_view msg) {
        // Info lines are left out; every other level is traced.
        if (level == engine::LogLevel::Info) return;
        nlohmann::ordered_json j;
        j["log"] = engine::ToString(level);
        j["msg"] = std::string(msg);
        Write(j);
    });
}

void Trace::AttachStaging() {
    StagingTrace::SetObserver([this](const StagingFired& fired) {
        nlohmann::ordered_json j;
        // The kind itself is the key, with the type as its value, which is how a reader tells
        // these lines from hub events that also have "event".
        j[std::string(fired.kind)] = std::string(fired.type);
        j["object"] = fired.object;
        j["stage"] = fired.stage;
        j["event"] = std::string(engine::EnumToName(fired.event));
        if (fired.hasDelay) j["delay"] = ShortestFloat(fired.delay);
        Write(j);
    });
}

// Clears the staging observer too, whether or not AttachStaging ran. It may run twice, as the
// destructor calls it again; the zeroed sink id keeps the sink from being removed a second time.
void Trace::Detach() {
    StagingTrace::SetObserver(nullptr);
    EventSubscriptionManager::SetRaiseObserver(nullptr);
    UIScreensManager::SetScreenObserver(nullptr);
    AudioTrace::SetObserver(nullptr);
    if (sdk::GameApplication* app = sdk::GameApplication::Get()) app->SetCallObserver(nullptr);
    if (m_LogSink) engine::Log::RemoveSink(m_LogSink);
    m_LogSink = 0;
}

}  // namespace quillo
