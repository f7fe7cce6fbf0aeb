/*
 * Checks and merges the ad configuration from up to two JSON files, then uses it to pass calls on
 * to three service SDKs. AdsConfig::Load reads each file with ReadFile and lays its keys over the
 * result with Apply; SetCurrent stores a configuration, and a default-built wrapper copies the
 * stored one. SetCurrent must therefore come before that construction. When a service is missing,
 * the call does nothing or returns an empty answer. Handlers given to the mediation SDK pass
 * through Guard, which ties them to the wrapper's lifetime.
 */
#include "game/core/KorvoServicesWrapper.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <type_traits>

#include "engine/platform/DeviceInfo.h"
#include "engine/runtime/Log.h"
#include "game/core/BalanceLog.h"
#include "sdk/AttributionSdks.h"
#include "sdk/TrackingManager.h"
#include "sdk/Utils.h"

using nlohmann::json;

namespace {

// One slot shared by SetCurrent and Current. As a local static it is built on first use, so it
// does not depend on the order in which source files are initialized. An empty optional means no
// configuration was set.
std::optional<AdsConfig>& CurrentConfig() {
    static std::optional<AdsConfig> config;
    return config;
}

// Plain ASCII ranges, so the result does not change with the locale as that of std::isupper can.
bool IsUpperOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsLowerHex(char c) { return (c >= 'a' && c <= 'f') || (c >= '0' && c <= '9'); }

bool IsApiKey(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s) {
        if (!IsUpperOrDigit(c)) return false;
    }
    return true;
}

// The 36 characters are 32 digits and 4 dashes. With groups of 8-4-4-4-12 the dashes fall at 8,
// 8+1+4 = 13, 18 and 23. A dash anywhere else fails too, because it is not a hexadecimal digit.
bool IsUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !IsLowerHex(s[i])) return false;
    }
    return true;
}

// The same length as an API key but a different alphabet: lower-case hexadecimal without dashes. A
// UUID pasted here fails on its length of 36.
bool IsAdUnitId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s) {
        if (!IsLowerHex(c)) return false;
    }
    return true;
}

// What a bad value was, without the value: a near-miss key is still a secret.
std::string Described(const json& v) {
    // A key that lost one character is reported as "a text of 31 characters", which is enough to
    // spot the slip. Keep the value itself out of any text added here, since these lines end up in
    // error messages.
    if (v.is_string())
        return "a text of " + std::to_string(v.get_ref<const std::string&>().size()) + " characters";
    if (v.is_array()) return "an array of " + std::to_string(v.size());
    return std::string("a ") + v.type_name();
}

// Returning false lets a bool function report and leave in one statement. Callers may pass a null
// `error` when they do not want the text.
bool Fail(std::string* error, std::string line) {
    if (error) *error = std::move(line);
    return false;
}

// Changes only A to Z, so "US" becomes "us" and bytes of other characters stay as they are.
std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Fills `out` and returns true only for a file that can be read, is small enough and parses as
// JSON within the depth limit. On false, `out` must not be used.
bool ReadFile(const std::filesystem::path& file, json& out, std::string* error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return Fail(error, file.string() + ": cannot read it: " + ec.message());
    // The size is checked before anything is loaded into memory. The limit is 64 * 1024 = 65536
    // bytes; a file of exactly that size still passes.
    if (size > (64u << 10))
        return Fail(error, file.string() + ": larger than 64 KiB; not an ad configuration");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that could not be opened. An empty file gets past this line, because copying
    // nothing marks `text` as failed and not `in`; the parser then refuses the empty text.
    if (!in) return Fail(error, file.string() + ": cannot read it");
    // The configuration is two levels deep; deeper nesting is refused before it is built.
    constexpr int kMaxDepth = 8;
    // The parser counts the root as depth 0, so the id in {"bannerAdUnits": ["id"]} arrives at
    // depth 2. Once depth 9 is seen the flag stays set and the callback discards all that follows.
    // Parsing still runs to the end without an exception, so the flag has to be checked
    // afterwards.
    bool tooDeep = false;
    try {
        out = json::parse(text.str(), [&tooDeep](int depth, json::parse_event_t, json&) {
            if (depth > kMaxDepth) tooDeep = true;
            return !tooDeep;
        });
    } catch (const json::parse_error& e) {
        return Fail(error, file.string() + ": " + e.what());
    } catch (const json::exception& e) {
        // A number past double range (1e400) is the parser's out_of_range, not a parse error.
        return Fail(error, file.string() + ": expected numbers within double range: " + e.what());
    }
    if (tooDeep) return Fail(error, file.string() + ": nested deeper than " + std::to_string(kMaxDepth) + " levels");
    return true;
}

}  // namespace

// Keys missing from `root` keep the value they have in `into`, which is what lets a second file
// override the first key by key. Whether every key is set is not checked here but in Load.
bool AdsConfig::Apply(const json& root, AdsConfig& into, std::string* error) {
    if (!root.is_object()) return Fail(error, "must be a JSON object (got " + Described(root) + ")");
    struct Key {
        const char* name;
        std::string AdsConfig::*field;
        bool (*valid)(const std::string&);
        const char* form;
        bool list;
    };
    // One row per accepted key: its JSON name, the field it fills, the check for its form, the
    // wording for errors, and whether the value comes wrapped in an array. A new key needs a row
    // here and an entry in the `required` list of Load.
    static const Key kKeys[] = {
        {"attributionApiKey", &AdsConfig::attributionApiKey, IsApiKey, "32 upper-case letters and digits",
         false},
        {"adRevenueAppKey", &AdsConfig::adRevenueAppKey, IsUuid,
         "a UUID of lower-case hexadecimal digits in the form 8-4-4-4-12", false},
        {"bannerAdUnits", &AdsConfig::bannerAdUnit, IsAdUnitId,
         "one ad-unit id of 32 lower-case hexadecimal digits", true},
        {"interstitialAdUnits", &AdsConfig::interstitialAdUnit, IsAdUnitId,
         "one ad-unit id of 32 lower-case hexadecimal digits", true},
        {"rewardedVideoAdUnits", &AdsConfig::rewardedVideoAdUnit, IsAdUnitId,
         "one ad-unit id of 32 lower-case hexadecimal digits", true},
    };
    // Work is done on a copy, so a bad key halfway through leaves `into` as it was, even when
    // earlier keys were fine.
    AdsConfig result = into;
    for (const auto& [name, value] : root.items()) {
        // Skipped before the lookup, so its value may be any JSON.
        if (name == "$comment") continue;
        const Key* key = nullptr;
        for (const Key& k : kKeys) {
            if (name == k.name) key = &k;
        }
        if (!key) {
            // Quoted as JSON, so a control character in the key cannot break the line.
            return Fail(error, "unknown key " + json(name).dump(-1, ' ', false, json::error_handler_t::replace));
        }
        const json* id = &value;
        if (key->list) {
            // Exactly one id is accepted because the field holds a single text. An empty array is
            // reported as "an array of 0" and a pair of ids as "an array of 2".
            if (!value.is_array() || value.size() != 1) {
                return Fail(error, "\"" + name + "\" must be an array of " + key->form + " (got " +
                                       Described(value) + ")");
            }
            id = &value[0];
        }
        // The type is tested first, since get_ref throws when the value is not a text. Every form
        // has a fixed length, so an empty text is refused as well and an override file cannot
        // blank out a key.
        if (!id->is_string() || !key->valid(id->get_ref<const std::string&>())) {
            return Fail(error, "\"" + name + "\" must be " + (key->list ? std::string("an array of ") : "") +
                                   key->form + " (got " + Described(*id) + ")");
        }
        result.*(key->field) = id->get<std::string>();
    }
    into = std::move(result);
    return true;
}

// The order of the two files decides who wins: the data file is applied second, so its keys
// replace those of the content file.
std::optional<AdsConfig> AdsConfig::Load(const std::filesystem::path& contentFile,
                                         const std::filesystem::path& dataFile, std::string* error) {
    AdsConfig config;
    for (const std::filesystem::path& file : {contentFile, dataFile}) {
        if (file.empty()) continue;
        std::error_code ec;
        // Only the data file may be absent. A content file that was named but does not exist goes
        // on to ReadFile and fails there. The error_code form keeps exists from throwing; when it
        // cannot tell, it returns false and the file is skipped.
        if (file == dataFile && !std::filesystem::exists(file, ec)) continue;
        json root;
        std::string why;
        if (!ReadFile(file, root, error)) return std::nullopt;
        if (!Apply(root, config, &why)) {
            // Apply does not know which file it was given, so the name is put in front here.
            // ReadFile already includes it.
            Fail(error, file.string() + ": " + why);
            return std::nullopt;
        }
    }
    // Checked after both files are merged, so neither has to be complete. Four keys in the content
    // file and the fifth in the data file pass.
    const std::pair<const char*, const std::string*> required[] = {
        {"attributionApiKey", &config.attributionApiKey},
        {"adRevenueAppKey", &config.adRevenueAppKey},
        {"bannerAdUnits", &config.bannerAdUnit},
        {"interstitialAdUnits", &config.interstitialAdUnit},
        {"rewardedVideoAdUnits", &config.rewardedVideoAdUnit},
    };
    for (const auto& [name, value] : required) {
        if (value->empty()) {
            const std::string where = contentFile.empty() ? dataFile.string() : contentFile.string();
            Fail(error, where + ": \"" + name + "\" is not set");
            return std::nullopt;
        }
    }
    return config;
}

// Wrappers that already exist keep the values they copied; only later ones see the change. Passing
// nullopt goes back to the empty configuration.
void AdsConfig::SetCurrent(std::optional<AdsConfig> config) { CurrentConfig() = std::move(config); }

// The reference points into the shared slot, so do not hold it across a call to SetCurrent; copy
// what has to last.
const AdsConfig& AdsConfig::Current() {
    static const AdsConfig kNone;
    return CurrentConfig() ? *CurrentConfig() : kNone;
}

// ---------------------------------------------------------------- the wrapper

KorvoServicesWrapper::KorvoServicesWrapper() : KorvoServicesWrapper(AdsConfig::Current()) {}

// Each list gets exactly one entry, even when the id is empty, so the request methods can read
// element 0 without a size check.
KorvoServicesWrapper::KorvoServicesWrapper(const AdsConfig& config)
    : attributionApiKey(config.attributionApiKey),
      adRevenueAppKey(config.adRevenueAppKey),
      bannerAdUnits{config.bannerAdUnit},
      interstitialAdUnits{config.interstitialAdUnit},
      rewardedVideoAdUnits{config.rewardedVideoAdUnit} {}

// Destroying the wrapper releases m_Alive, the only owning pointer. Handlers made by Guard may
// remain subscribed, but they find their weak pointer expired and do nothing.
KorvoServicesWrapper::~KorvoServicesWrapper() = default;

// The SDK is looked up on each call and not kept, so one that becomes available later is picked
// up. `op` names the calling operation in the warning.
sdk::AdMediation* KorvoServicesWrapper::Mediation(const char* op) const {
    sdk::AdMediation* mediation = sdk::AdMediation::Get();
    if (!mediation) engine::Log::Warning(std::string("KorvoServicesWrapper: no ad mediation SDK for ") + op);
    return mediation;
}

// Holds a weak pointer, so a handler does not keep the liveness token alive. The expiry test comes
// before the call, which is why the actions passed in may capture `this`. The returned lambda is
// not mutable, so `action` must be callable as a const object.
template <class... Args, class F>
std::function<void(const Args&...)> KorvoServicesWrapper::Guard(F action) const {
    // Only types that convert to bool, such as std::function, can be empty; for them an empty
    // action gives an empty result. Capturing lambdas do not convert, so the test is compiled out
    // for them.
    if constexpr (std::is_constructible_v<bool, F>) {
        if (!action) return nullptr;
    }
    std::weak_ptr<int> alive = m_Alive;
    return [alive, action = std::move(action)](const Args&... args) {
        if (!alive.expired()) action(args...);
    };
}

void KorvoServicesWrapper::Tracking_EnableSendingImpressionData() {
    sdk::AdMediation* mediation = Mediation("Tracking_EnableSendingImpressionData");
    if (!mediation) return;
    if (!m_Forwarder) {
        m_Forwarder = Guard<std::string, sdk::ImpressionData>(
            [this](const std::string& id, const sdk::ImpressionData& data) { OnImpression(id, data); });
    }
    // On the first call m_ForwardingTo is null and the forwarder is added; a second call with the
    // same SDK object stops here.
    if (m_ForwardingTo == mediation) return;
    m_ForwardingTo = mediation;
    mediation->OnImpressionTrackedEvent += m_Forwarder;
}

sdk::TrackingImpressionEvent KorvoServicesWrapper::MakeImpressionEvent(const std::string& adUnitId,
                                                                       const sdk::ImpressionData& d) {
    sdk::TrackingImpressionEvent e;
    e.adUnitId = adUnitId;
    e.adUnitName = d.adUnitName.value_or("");
    e.adUnit = d.adUnitFormat.value_or("");
    e.currency = d.currency.value_or("");
    // A revenue that is not a number is as good as none.
    e.revenue = d.publisherRevenue && std::isfinite(*d.publisherRevenue) ? *d.publisherRevenue : 0.0;
    e.adNetwork = d.networkName.value_or("");
    e.placement = d.networkPlacementId.value_or("");
    // Minus one keeps a missing priority distinct from a reported priority of 0.
    e.adgroupPriority = d.adGroupPriority.value_or(-1);
    e.country = Lower(d.country.value_or(""));
    e.precision = d.precision.value_or("");
    e.impressions = 1;
    e.date = "";
    e.timestamp = static_cast<double>(sdk::Utils::GetTimeStamp());
    e.advertisingId = engine::DeviceInfo::AdvertisingId();
    e.advertisingIdType = "";
    e.userId = engine::DeviceInfo::UserId();
    e.mediation = sdk::AdMediation::kName;
    e.platform = "android";
    e.bundleId = engine::DeviceInfo::ApplicationId();
    return e;
}

// Both receivers get the revenue from the finished record and not from the raw report, so a NaN or
// infinite value has become 0.0 before it is noted.
void KorvoServicesWrapper::OnImpression(const std::string& adUnitId, const sdk::ImpressionData& impression) {
    const sdk::TrackingImpressionEvent e = MakeImpressionEvent(adUnitId, impression);
    sdk::TrackingManager::Instance().SendImpressionData(e);
    BalanceLog::Note(BalanceLog::Kind::Impression, e.revenue);
}

// Connecting happens on the instance that belongs to the configured key, so the key must be in
// place when the wrapper is built.
void KorvoServicesWrapper::Attribution_Connect() {
    sdk::InstallAttribution* attribution = sdk::InstallAttribution::Get();
    if (!attribution) {
        engine::Log::Warning("KorvoServicesWrapper: no install-attribution SDK to connect");
        return;
    }
    attribution->GetInstance(attributionApiKey).Connect();
}

void KorvoServicesWrapper::AdRevenue_Initialize() {
    if (sdk::AdRevenueAnalytics* revenue = sdk::AdRevenueAnalytics::Get()) {
        revenue->Initialize(adRevenueAppKey);
    } else {
        engine::Log::Warning("KorvoServicesWrapper: no ad-revenue SDK to initialize");
    }
}

// Unlike AdRevenue_Initialize, the two user-id calls stay silent when the SDK is missing.
void KorvoServicesWrapper::AdRevenue_AddExtraUserId(const std::string& userId) {
    if (sdk::AdRevenueAnalytics* revenue = sdk::AdRevenueAnalytics::Get()) revenue->AddExtraUserId(userId);
}

void KorvoServicesWrapper::AdRevenue_ChangeUserId(const std::string& userId) {
    if (sdk::AdRevenueAnalytics* revenue = sdk::AdRevenueAnalytics::Get()) revenue->ChangeUserId(userId);
}

void KorvoServicesWrapper::Ads_Setup() {
    if (sdk::AdMediation* m = Mediation("Ads_Setup")) m->InitializeManager();
}

std::string KorvoServicesWrapper::Ads_GetAdapterConfigurationInfo() {
    sdk::AdMediation* m = Mediation("Ads_GetAdapterConfigurationInfo");
    return m ? m->GetAdapterConfigurationInfo() : std::string();
}

void KorvoServicesWrapper::Ads_LoadBannerPluginsForAdUnits() {
    if (sdk::AdMediation* m = Mediation("Ads_LoadBannerPluginsForAdUnits"))
        m->LoadPluginsForAdUnits(sdk::AdFormat::Banner, bannerAdUnits);
}

void KorvoServicesWrapper::Ads_LoadInterstitialPluginsForAdUnits() {
    if (sdk::AdMediation* m = Mediation("Ads_LoadInterstitialPluginsForAdUnits"))
        m->LoadPluginsForAdUnits(sdk::AdFormat::Interstitial, interstitialAdUnits);
}

void KorvoServicesWrapper::Ads_LoadRewardedVideoPluginsForAdUnits() {
    if (sdk::AdMediation* m = Mediation("Ads_LoadRewardedVideoPluginsForAdUnits"))
        m->LoadPluginsForAdUnits(sdk::AdFormat::RewardedVideo, rewardedVideoAdUnits);
}

void KorvoServicesWrapper::Ads_RequestBanner() {
    if (sdk::AdMediation* m = Mediation("Ads_RequestBanner"))
        m->RequestBanner(bannerAdUnits[0], bannerPosition, bannerSize);
}

void KorvoServicesWrapper::Ads_ShowBanner(const std::string& adUnitId, bool shouldShow) {
    if (sdk::AdMediation* m = Mediation("Ads_ShowBanner")) m->ShowBanner(adUnitId, shouldShow);
}

void KorvoServicesWrapper::Ads_RequestInterstitialAd() {
    if (sdk::AdMediation* m = Mediation("Ads_RequestInterstitialAd"))
        m->RequestInterstitialAd(interstitialAdUnits[0], "", "");
}

void KorvoServicesWrapper::Ads_ShowInterstitialAd(const std::string& adUnitId) {
    sdk::AdMediation* m = Mediation("Ads_ShowInterstitialAd");
    if (!m) return;
    m->ShowInterstitialAd(adUnitId);
    // Asking to show an ad does not mean it appears, so it is noted only when the SDK says this
    // unit is showing right after the request.
    if (m->IsShowing(adUnitId)) BalanceLog::Note(BalanceLog::Kind::Interstitial);
}

// Also false when there is no mediation SDK, so a caller cannot tell that apart from an ad that is
// still loading.
bool KorvoServicesWrapper::Ads_IsInterstitialReady(const std::string& adUnitId) {
    sdk::AdMediation* m = Mediation("Ads_IsInterstitialReady");
    return m && m->IsInterstitialReady(adUnitId);
}

void KorvoServicesWrapper::Ads_RequestRewardedVideo() {
    // No mediation settings, keywords or customer id; 99999 for both coordinates means no location.
    if (sdk::AdMediation* m = Mediation("Ads_RequestRewardedVideo"))
        m->RequestRewardedVideo(rewardedVideoAdUnits[0], {}, "", "", 99999, 99999, "");
}

void KorvoServicesWrapper::Ads_ShowRewardedVideo(const std::string& adUnitId) {
    sdk::AdMediation* m = Mediation("Ads_ShowRewardedVideo");
    if (!m) return;
    m->ShowRewardedVideo(adUnitId, "");
    // The same rule as for interstitials: a request that did not bring the video up is not noted.
    if (m->IsShowing(adUnitId)) BalanceLog::Note(BalanceLog::Kind::Rewarded);
}

// The lists are searched in a fixed order and the first match wins, so an id configured for both
// banners and interstitials is reported as "Banner".
std::string KorvoServicesWrapper::GetAdFormat(const std::string& adUnitId) const {
    auto in = [&adUnitId](const std::vector<std::string>& units) {
        for (const std::string& u : units) {
            if (u == adUnitId) return true;
        }
        return false;
    };
    if (in(bannerAdUnits)) return "Banner";
    if (in(interstitialAdUnits)) return "Interstitial";
    if (in(rewardedVideoAdUnits)) return "RewardedVideo";
    return "Unknown";
}

void KorvoServicesWrapper::Ads_RegisterOnImpressionTrackedEvent(UnitTextAction action) {
    sdk::AdMediation* m = Mediation("Ads_RegisterOnImpressionTrackedEvent");
    // An empty action has to be caught here. Guard would receive the lambda below, which cannot be
    // tested for emptiness, and calling the empty function inside it would throw.
    if (!m || !action) return;
    // Replaces the impression data with the format name: an impression of the configured
    // interstitial unit reaches the action as its id and "Interstitial".
    m->OnImpressionTrackedEvent += Guard<std::string, sdk::ImpressionData>(
        [this, action = std::move(action)](const std::string& id, const sdk::ImpressionData&) {
            action(id, GetAdFormat(id));
        });
}

// Operations 19 to 35 hand the SDK's handler to the event as it is; the wrapper adds nothing.
#define QUILLO_FORWARD_EVENT(Op, Event, ActionType, ...)       \
    void KorvoServicesWrapper::Op(ActionType action) {         \
        if (sdk::AdMediation* m = Mediation(#Op)) {            \
            m->Event += Guard<__VA_ARGS__>(std::move(action)); \
        }                                                      \
    }

// The types after the action type become the argument types of Guard, so they must match the
// event's signature: here the handler takes a const std::string& and a const float&. The method's
// own name is passed to Mediation for the warning. Each call adds another handler, without the
// repeat check that Tracking_EnableSendingImpressionData has.
QUILLO_FORWARD_EVENT(Ads_RegisterOnAdLoadedEvent, OnAdLoadedEvent, UnitFloatAction, std::string, float)
QUILLO_FORWARD_EVENT(Ads_RegisterOnAdFailedEvent, OnAdFailedEvent, UnitTextAction, std::string, std::string)
QUILLO_FORWARD_EVENT(Ads_RegisterOnAdClickedEvent, OnAdClickedEvent, UnitAction, std::string)
QUILLO_FORWARD_EVENT(Ads_RegisterOnInterstitialLoadedEvent, OnInterstitialLoadedEvent, UnitAction,
                     std::string)
QUILLO_FORWARD_EVENT(Ads_RegisterOnInterstitialFailedEvent, OnInterstitialFailedEvent, UnitTextAction,
                     std::string, std::string)
QUILLO_FORWARD_EVENT(Ads_RegisterOnInterstitialDismissedEvent, OnInterstitialDismissedEvent, UnitAction,
                     std::string)
QUILLO_FORWARD_EVENT(Ads_RegisterOnInterstitialExpiredEvent, OnInterstitialExpiredEvent, UnitAction,
                     std::string)
QUILLO_FORWARD_EVENT(Ads_RegisterOnInterstitialShownEvent, OnInterstitialShownEvent, UnitAction, std::string)
QUILLO_FORWARD_EVENT(Ads_RegisterOnInterstitialClickedEvent, OnInterstitialClickedEvent, UnitAction,
                     std::string)
QUILLO_FORWARD_EVENT(Ads_RegisterOnRewardedVideoLoadedEvent, OnRewardedVideoLoadedEvent, UnitAction,
                     std::string)
QUILLO_FORWARD_EVENT(Ads_RegisterOnRewardedVideoFailedEvent, OnRewardedVideoFailedEvent, UnitTextAction,
                     std::string, std::string)
QUILLO_FORWARD_EVENT(Ads_RegisterOnRewardedVideoExpiredEvent, OnRewardedVideoExpiredEvent, UnitAction,
                     std::string)
QUILLO_FORWARD_EVENT(Ads_RegisterOnRewardedVideoShownEvent, OnRewardedVideoShownEvent, UnitAction,
                     std::string)
QUILLO_FORWARD_EVENT(Ads_RegisterOnRewardedVideoClickedEvent, OnRewardedVideoClickedEvent, UnitAction,
                     std::string)
QUILLO_FORWARD_EVENT(Ads_RegisterOnRewardedVideoFailedToPlayEvent, OnRewardedVideoFailedToPlayEvent,
                     UnitTextAction, std::string, std::string)
QUILLO_FORWARD_EVENT(Ads_RegisterOnRewardedVideoReceivedRewardEvent, OnRewardedVideoReceivedRewardEvent,
                     RewardAction, std::string, std::string, float)
QUILLO_FORWARD_EVENT(Ads_RegisterOnRewardedVideoClosedEvent, OnRewardedVideoClosedEvent, UnitAction,
                     std::string)

#undef QUILLO_FORWARD_EVENT
