#include "app/InputScript.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "app/Trace.h"
#include "engine/content/Registry.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/UIInput.h"
#include "sdk/GameApplication.h"

namespace quillo {

namespace {
bool ToDouble(const std::string& s, double& out) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}
}  // namespace

bool ParseInputScript(const std::string& text, std::vector<InputAction>& out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    double last = 0;
    auto fail = [&](const std::string& msg) {
        if (error) *error = "line " + std::to_string(number) + ": " + msg;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        InputAction a;
        a.line = number;
        if (!ToDouble(first, a.time) || a.time < 0) return fail("starts with a game time in seconds, not '" + first + "'");
        if (a.time < last) return fail("times must not go backwards");
        last = a.time;
        if (!(words >> a.verb)) return fail("a time needs an action");
        for (std::string w; words >> w;) a.words.push_back(w);
        const size_t n = a.words.size();
        if (a.verb == "press" && n == 1) {
        } else if (a.verb == "inspect" && n == 3) {
        } else if (a.verb == "inspect-setting" && n == 1) {
        } else if (a.verb == "rewarded" && n == 1) {
            double rate = 0;
            if (a.words[0] != "always" && a.words[0] != "never" && (!ToDouble(a.words[0], rate) || rate < 0 || rate > 1))
                return fail("rewarded takes always, never or a fill rate between 0 and 1");
        } else {
            return fail("unknown action '" + a.verb + "' or wrong number of words (press PATH; inspect PATH COMPONENT "
                        "FIELD; inspect-setting KEY; rewarded always|never|RATE)");
        }
        out.push_back(std::move(a));
    }
    return true;
}

void InputPlayer::Configure(std::vector<InputAction> actions, Trace* trace) {
    m_Actions = std::move(actions);
    m_Trace = trace;
}

void InputPlayer::Update() {
    while (m_Next < m_Actions.size() && m_Actions[m_Next].time <= engine::Time::time()) Run(m_Actions[m_Next++]);
}

void InputPlayer::Run(const InputAction& a) {
    nlohmann::ordered_json j;
    if (a.verb == "press") {
        const engine::PressResult r = engine::UIInput::Press(a.words[0]);
        j["input"] = "press";
        j["path"] = a.words[0];
        j["status"] = engine::ToString(r.status);
        if (!r) engine::Log::Warning("input line " + std::to_string(a.line) + ": " + r.reason);
    } else if (a.verb == "inspect") {
        j["inspect"] = a.words[0];
        j["component"] = a.words[1];
        j["field"] = a.words[2];
        engine::GameObject* go = engine::GameObject::Find(a.words[0]);
        const engine::Component* found = nullptr;
        for (const engine::Component* c : go ? go->components() : std::vector<engine::Component*>{}) {
            if (c->GetTypeInfo() && c->GetTypeInfo()->name == a.words[1]) {
                found = c;
                break;
            }
        }
        std::optional<engine::Json> value = found ? engine::GetFieldValue(*found, a.words[2]) : std::nullopt;
        if (value) j["value"] = *value;
        else j["error"] = !go ? "no active object at that path" : !found ? "no such component" : "no such field";
    } else if (a.verb == "inspect-setting") {
        engine::SettingsStore* store = engine::SettingsStore::Current();
        j["inspect"] = "setting";
        j["key"] = a.words[0];
        j["value"] = store && store->HasKey(a.words[0]) ? nlohmann::json(store->GetInt(a.words[0])) : nlohmann::json();
    } else if (a.verb == "rewarded") {
        const nlohmann::json readinessJson = a.words[0] == "always" || a.words[0] == "never"
                                        ? nlohmann::json(a.words[0])
                                        : nlohmann::json{{"fillRate", std::stod(a.words[0])}};
        std::string error;
        auto readiness = sdk::RewardedReadiness::FromJson(readinessJson, &error);
        if (sdk::GameApplication* app = sdk::GameApplication::Get(); app && readiness) app->SetRewardedReadiness(*readiness);
        j["input"] = "rewarded";
        j["value"] = a.words[0];
    }
    if (m_Trace) m_Trace->Write(j);
}

}  // namespace quillo
