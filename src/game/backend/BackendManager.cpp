/*
 * Carries the game's requests to the backend through one shared client and writes player and shop
 * data from the answers into DataManager before callbacks run. A login is a chain: device sign-in,
 * room token, profile store, then first-time setup where items or a gun are missing. Script calls
 * can fail twice, in the call itself or in the script's own answer, and the Read methods handle
 * the second kind. Server time is kept as a date plus a monotonic moment, and timestamps for
 * hashed requests come from that pair.
 */
#include "game/backend/BackendManager.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "game/backend/EngineDispatcher.h"
#include "game/common/LanguageHelper.h"
#include "game/common/Util.h"
#include "game/match/Main.h"
#include "game/match/MatchPlayerData.h"
#include "game/match/NetworkManager.h"
#include "game/progression/DataManager.h"
#include "game/storage/LocalDataManager.h"
#include "game/ui/ViewManager.h"
#include "platform/DeviceIdentifier.h"
#include "platform/Reachability.h"
#include "services/backend/client/BaseUrl.h"

namespace zephurra {
namespace {

using backend::ClientError;
using backend::ClientResult;
using backend::ScriptResult;
using nlohmann::json;

// Logs a payment ("reward FG:50") or "no reward"; true for a payment with its change.
bool LogReward(const std::optional<backend::CurrencyReward>& reward) {
    if (!reward) {
        engine::Log::Info("no reward");
        return false;
    }
    // A reward without a change counts as unpaid, so the callers keep their defaults of "CA" and
    // 0.
    if (!reward->balanceChange)
        return false;
    engine::Log::Info("reward " + reward->virtualCurrency + ":" +
                      std::to_string(*reward->balanceChange));
    return true;
}

// The settings outlive the client, so a client rebuilt for another engine connects the same way.
struct ClientHolder {
    std::optional<backend::ClientSettings> settings;
    std::unique_ptr<backend::Client> client;
    // The queue the client delivers to: a new engine needs a new client.
    std::shared_ptr<engine::MainThreadDispatcher> queue;
};

// A function-local static is built on first use, so it does not depend on the order in which other
// globals are built.
ClientHolder& Holder() {
    static ClientHolder holder;
    return holder;
}

ViewManager* Views() {
    return ViewManager::instance();
}

// Does nothing without a view manager, so backend calls also work where no views exist.
void ShowLoading(bool shown) {
    if (ViewManager* views = Views())
        views->ShowLoading(shown);
}

const std::string& Text(TextType type) {
    return LanguageHelper::GetText(type);
}

// "host" and port of "http://host:port" for the reachability probe.
std::optional<std::pair<std::string, std::uint16_t>> HostAndPort(const std::string& url) {
    const auto parsed = backend::BaseUrl::Parse(url);
    if (!parsed)
        return std::nullopt;
    std::string rest = parsed->schemeHostPort;
    const bool tls = rest.rfind("https://", 0) == 0;
    rest = rest.substr(rest.find("://") + 3);
    std::uint16_t port = tls ? 443 : 80;
    std::string host = rest;
    // A bracketed IPv6 host contains colons itself, so the port is looked for only after the
    // closing bracket. The +2 steps over "]:".
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string::npos)
            return std::nullopt;
        host = rest.substr(1, close - 1);
        if (close + 1 < rest.size() && rest[close + 1] == ':')
            port = static_cast<std::uint16_t>(std::atoi(rest.c_str() + close + 2));
    } else if (const auto colon = rest.rfind(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = static_cast<std::uint16_t>(std::atoi(rest.c_str() + colon + 1));
    }
    return std::make_pair(host, port);
}

// A failed uname gives "unknown", so the login request still has a value to send.
std::string DeviceModel() {
    utsname names{};
    if (uname(&names) != 0)
        return "unknown";
    return names.machine;
}

std::string OperatingSystem() {
    utsname names{};
    if (uname(&names) != 0)
        return "unknown";
    return std::string(names.sysname) + " " + names.release;
}

}  // namespace

// ---------------------------------------------------------------- settings and hooks

void BackendManager::Configure(backend::ClientSettings settings) {
    // Nothing is built here: the next client() call makes a client from these settings. References
    // from earlier client() calls end here.
    ClientHolder& holder = Holder();
    if (holder.client)
        holder.client->Shutdown();
    holder.client.reset();
    holder.queue.reset();
    holder.settings = std::move(settings);
}

// Builds the client on first use and again when the current engine's queue differs from the one it
// delivers to. Fetch it for each request instead of keeping the reference, as a rebuild destroys
// the old object. The holder keeps the old queue alive, so a new one cannot appear at the same
// address and pass for it. Without an engine the queue is null, and the client is replaced once an
// engine exists.
backend::Client& BackendManager::client() {
    ClientHolder& holder = Holder();
    engine::Engine* current = engine::Engine::Current();
    auto queue = current != nullptr ? current->dispatcher() : nullptr;
    if (!holder.client || holder.queue != queue) {
        if (holder.client)
            holder.client->Shutdown();
        // The environment is read only when Configure gave nothing, and the result is kept for
        // later rebuilds.
        if (!holder.settings)
            holder.settings = backend::ClientSettings::FromEnvironment();
        // The probe aims at the backend's own host, so IsReachable speaks for the service the
        // requests go to. A URL that does not parse leaves the earlier target in place.
        if (const auto target = HostAndPort(holder.settings->baseUrl))
            platform::Reachability::SetProbeTarget(target->first, target->second);
        holder.client = std::make_unique<backend::Client>(
            *holder.settings, std::make_shared<EngineDispatcher>(queue));
        holder.queue = queue;
    }
    return *holder.client;
}

// Calling this again just sets the same two handlers, so both Awake and Init may do it.
void BackendManager::Install() {
    Main::backendLogin = [](bool isSilent) { Login(isSilent); };
    DataManager::SetDisplayNameRequest(
        [](const std::string& newName, DataManager::DisplayNameCallback done) {
            UpdateDisplayName(newName, std::move(done));
        });
}

void BackendManager::Awake() {
    SingletonComponent<BackendManager>::Awake();
    // Checked after the base Awake; a second copy of the component is not kept across scene loads.
    if (instance() == this)
        DontDestroyOnLoad(gameObject());
    Install();
}

void BackendManager::Init() {
    Install();
}

// Wall-clock time, used for the session's age and for timestamps until a server date is known.
DateTime BackendManager::Now() {
    return nowSource ? nowSource() : std::chrono::system_clock::now();
}

// Used for elapsed time, since setting the device's clock does not move it.
BackendManager::SteadyTime BackendManager::SteadyNow() {
    return steadySource ? steadySource() : std::chrono::steady_clock::now();
}

void BackendManager::ResetForTests() {
    ClientHolder& holder = Holder();
    if (holder.client)
        holder.client->Shutdown();
    holder.client.reset();
    holder.queue.reset();
    holder.settings.reset();
    BackendPlayerId.clear();
    LoginDateTime = DateTime{};
    LoginLoading = false;
    dataDirectory.reset();
    roomServiceAppId.clear();
    roomCredentialsHook = nullptr;
    pushRegistrationHook = nullptr;
    advertisingInitHook = nullptr;
    nowSource = nullptr;
    steadySource = nullptr;
    // The two times below get real values, but this flag keeps CurrentServerTimeStamp from using
    // them until a server date arrives.
    serverDateKnown = false;
    lastServerDate = std::chrono::system_clock::now();
    lastReceivedTime = std::chrono::steady_clock::now();
}

// ---------------------------------------------------------------- common pieces

ClientError BackendManager::ScriptFailure(const std::string& message) {
    ClientError error;
    error.kind = ClientError::Kind::kService;
    // No service code, so nothing that acts on codes (a new sign-in, say) reacts to it.
    error.code = 0;
    error.name = "ScriptError";
    error.message = message;
    // LogMessage reads report, not message, so both hold the text.
    error.report = message;
    return error;
}

// A ScriptFailure made from "no gun" is logged as "no gun_ScriptError".
std::string BackendManager::LogMessage(const ClientError& error) {
    return error.report + "_" + error.name;
}

// The result passed to done says only whether the call went through. A refusal by the script
// itself sits inside ScriptResult, so callers must read that too before they report success.
void BackendManager::Script(const std::string& name, StringMap parameters,
                            std::function<void(ClientResult<ScriptResult>)> done) {
    backend::ScriptRequest request;
    request.functionName = name;
    request.functionParameter = std::move(parameters);
    request.generatePlayStreamEvent = true;
    client().ExecuteScript(std::move(request), std::move(done));
}

// Reachability is asked first: when the network is down, that message replaces the error's own
// text.
std::string BackendManager::ErrorText(const ClientError& error) {
    if (!platform::Reachability::IsReachable())
        return Text(TextType::MessageUnableToConnect);
    return Text(TextType::MessageErrorOccurred) + "\n" + error.message;
}

// Without a view manager no dialog opens and onClose does not run, so nothing is retried.
void BackendManager::ShowRetryableError(const std::string& message, bool transparentBG,
                                        std::function<void(bool)> onClose) {
    if (ViewManager* views = Views())
        views->ShowMessageDialog(message, std::move(onClose), Text(TextType::Retry), "", true,
                                 transparentBG, ViewManager::kMiddleCenter);
}

// A failed log request is reported to the callback alone and is not logged in turn, which would
// loop while the service is down.
void BackendManager::SendLog(const std::string& eventName, const std::string& errorMessage,
                             std::function<void(bool)> callback) {
    backend::PlayerEventRequest event;
    event.eventName = eventName;
    event.body = json{{"error", errorMessage}};
    client().WritePlayerEvent(std::move(event),
                              [callback = std::move(callback)](ClientResult<std::int32_t> answer) {
                                  if (callback)
                                      callback(answer.ok());
                              });
}

// ---------------------------------------------------------------- session and login

void BackendManager::Login(bool isSilent) {
    // A call during a running login is dropped, even a loud one during a silent one; the first
    // decides what is shown.
    if (LoginLoading)
        return;
    if (!isSilent)
        ShowLoading(true);
    LoginLoading = true;
    Login([isSilent](ClientResult<backend::LoginResult> answer) {
        // Set on success only, so after a failed renewal ExtendSession still sees an old session
        // and tries again.
        if (answer.ok())
            LoginDateTime = Now();
        // Only a loud login runs the hooks and goes on to the catalog, which opens the home view.
        // A silent one renews the session under the current view, and its failure shows nothing.
        if (!isSilent && answer.ok()) {
            if (pushRegistrationHook)
                pushRegistrationHook();
            if (advertisingInitHook)
                advertisingInitHook();
            GetCatalog();
        } else if (!isSilent) {
            // The order matters: an unreachable service hides the other causes, then a ban gets
            // its own text, and the rest show the service's message.
            const ClientError& error = answer.error();
            std::string message;
            if (!platform::Reachability::IsReachable())
                message = Text(TextType::MessageUnableToConnect);
            else if (error.code == ClientError::kAccountBanned)
                message = Text(TextType::MessageUnableToLogin);
            else
                message = Text(TextType::MessageErrorOccurred) + "\n" + error.message;
            // The answer is ignored: however the dialog closes, a loud login starts again.
            ShowRetryableError(message, false, [](bool) { Login(false); });
        }
        // Cleared last, so a Login called directly from the hooks or GetCatalog above would be
        // dropped.
        LoginLoading = false;
    });
}

// Answers with the first error of the chain or with the login result once all steps are done. An
// error stops the later steps but does not undo earlier ones: the player id stays set when the
// room token fails.
void BackendManager::Login(LoginCallback callback) {
    SilentlyAuthenticate([callback = std::move(callback)](
                             ClientResult<backend::LoginResult> login) mutable {
        if (!login.ok()) {
            callback(login.error());
            return;
        }
        // Must be set before the token request, because HandRoomCredentials passes it on with the
        // token.
        BackendPlayerId = login->playerId;
        // A time of zero or less is taken as absent, and an earlier server date stays in force.
        if (login->serverTime > 0)
            TakeServerTime(DateTime(std::chrono::seconds(login->serverTime)));
        // Shared because the result must live through the asynchronous steps below, and
        // std::function needs captures it can copy. The step that answers moves the content out.
        auto result = std::make_shared<backend::LoginResult>(std::move(*login));
        RequestRoomToken(result.get(), [result, callback = std::move(callback)](Error tokenError) {
            // A token error ends the login before the profile store is touched, so DataManager
            // keeps what it had.
            if (tokenError) {
                callback(*tokenError);
                return;
            }
            // Has to come before the two checks, which read DataManager and not the result.
            FillProfileStore(*result);
            // Both must be there: an inventory of three items without a "gun" entry still goes
            // through InitPlayer.
            const bool hasItems =
                DataManager::UserInventory && !DataManager::UserInventory->empty();
            const bool hasGun =
                DataManager::UserReadOnlyData && DataManager::UserReadOnlyData->contains("gun");
            if (hasItems && hasGun) {
                callback(std::move(*result));
                return;
            }
            // What InitPlayer grants goes to DataManager only; the login result handed on still
            // shows the state before it.
            InitPlayer([result, callback](Error initError) {
                if (initError)
                    callback(*initError);
                else
                    callback(std::move(*result));
            });
        });
    });
}

// Missing parts are stored as empty collections, not skipped. An answer without an inventory
// therefore leads Login to InitPlayer. The display name is the exception: without a profile it
// stays as it was.
void BackendManager::FillProfileStore(const backend::LoginResult& result) {
    const backend::CombinedInfo& info = result.infoResult;
    if (info.playerProfile)
        DataManager::DisplayName = info.playerProfile->displayName;
    DataManager::SetPlayerStatistics(
        info.playerStatistics.value_or(std::vector<backend::StatisticValue>{}));
    DataManager::SetUserInventory(
        info.userInventory.value_or(std::vector<backend::ItemInstance>{}));
    DataManager::SetUserReadOnlyData(info.userReadOnlyData.value_or(DataManager::ReadOnlyData{}));
    DataManager::SetUserVirtualCurrency(
        info.userVirtualCurrency ? info.userVirtualCurrency->balances : DataManager::CurrencyMap{});
    DataManager::SetTitleData(info.titleData.value_or(DataManager::StringMap{}));
}

void BackendManager::SilentlyAuthenticate(LoginCallback callback) {
    std::string reason;
    const auto deviceId = platform::DeviceIdentifier::Get(dataDirectory, &reason);
    if (!deviceId) {
        engine::Log::Error(reason);
        ClientError error = ClientError::InvalidRequest("login", reason);
        // Answered through the queue like every other answer, never inside the call.
        if (engine::Engine* current = engine::Engine::Current()) {
            current->dispatcher()->Post(
                [callback = std::move(callback), error] { callback(error); });
        }
        return;
    }
    backend::DeviceLoginRequest request;
    request.deviceId = *deviceId;
    // The first login from a device creates its account, so there is no separate sign-up step.
    request.createAccount = true;
    request.deviceModel = DeviceModel();
    request.os = OperatingSystem();
    // The title id is the client's setting; the combined request asks for every part.
    request.infoRequest = backend::CombinedInfoRequest{};
    client().LoginWithDevice(std::move(request), std::move(callback));
}

void BackendManager::HandRoomCredentials(const std::string& token) {
    // The hook replaces the usual delivery. Without a hook or a NetworkManager the token is not
    // kept.
    if (roomCredentialsHook) {
        roomCredentialsHook(BackendPlayerId, token);
        return;
    }
    if (auto* network = engine::Object::FindObjectOfType<NetworkManager>(true))
        network->SetRoomCredentials(BackendPlayerId, token);
}

void BackendManager::RequestRoomToken(const backend::LoginResult* /*loginResult*/,
                                      ErrorCallback callback) {
    // An id set in code wins over the environment. With neither, the request goes out with an
    // empty id.
    std::string appId = roomServiceAppId;
    if (appId.empty()) {
        if (const char* fromEnvironment = std::getenv("ZEPHURRA_ROOMS_APP_ID"))
            appId = fromEnvironment;
    }
    client().RequestRoomToken(
        appId, [callback = std::move(callback)](ClientResult<backend::RoomTokenResult> answer) {
            if (answer.ok()) {
                // Handed over before the callback, so the credentials are in place when the login
                // goes on.
                HandRoomCredentials(answer->token);
                callback(std::nullopt);
                return;
            }
            // The caller hears the error first; the log request follows and does not hold it up.
            callback(answer.error());
            SendLog("request_room_token_error", LogMessage(answer.error()));
        });
}

void BackendManager::InitPlayer(ErrorCallback callback) {
    Script(backend::InitPlayerAnswer::kFunctionName, {},
           [callback = std::move(callback)](ClientResult<ScriptResult> answer) {
               // Only a failed call is logged here. A refusal in the script's answer goes to the
               // callback through ReadInitPlayerAnswer.
               if (!answer.ok()) {
                   callback(answer.error());
                   SendLog("init_player_error", LogMessage(answer.error()));
                   return;
               }
               callback(ReadInitPlayerAnswer(*answer));
           });
}

BackendManager::Error BackendManager::ReadInitPlayerAnswer(const ScriptResult& answer) {
    auto read = ReadScriptAnswer<backend::InitPlayerAnswer>(answer);
    if (!read)
        return read.error();
    // The inventory is built from the grants in the answer, which saves a second request for it.
    std::vector<backend::ItemInstance> items;
    for (const backend::ItemGrantResult& grant : read->itemGrantResults) {
        backend::ItemInstance item;
        item.itemInstanceId = grant.itemInstanceId;
        item.itemClass = grant.itemClass;
        item.itemId = grant.itemId;
        // The display name is put together from the prefix and the item id, not taken from the
        // grant.
        item.displayName = kInitialItemPrefix + item.itemId;
        items.push_back(std::move(item));
    }
    DataManager::SetUserInventory(std::move(items));
    // The read-only map exists after the login that came before; make sure anyway.
    if (!DataManager::UserReadOnlyData)
        DataManager::UserReadOnlyData = DataManager::ReadOnlyData{};
    if (read->cat)
        DataManager::SetCurrentCatID(*read->cat);
    if (read->gun)
        DataManager::SetCurrentGunID(*read->gun);
    return std::nullopt;
}

// Besides testing the code, this opens the login dialog, whose closing starts a loud login. On
// true the user is already being asked, so callers skip their own error dialog. It returns true
// without a view manager too, though no dialog appears then.
bool BackendManager::IsNeedLogin(int errorCode) {
    if (errorCode != ClientError::kNotAuthenticated && errorCode != ClientError::kAccountBanned)
        return false;
    if (ViewManager* views = Views())
        views->ShowMessageDialog(
            Text(TextType::MessageNeedToLogin), [](bool) { Login(false); }, Text(TextType::Login),
            "", true, true, ViewManager::kMiddleCenter);
    return true;
}

void BackendManager::ExtendSession() {
    // The ratio counts in hours with fractions: 5400 seconds give 1.5.
    const auto age = std::chrono::duration<double, std::ratio<3600>>(Now() - LoginDateTime);
    if (age.count() > kSessionHours)
        Login(true);
}

// Reports whether the call went through; the script's own answer is not read.
void BackendManager::CountUpDisconnect(ErrorCallback callback) {
    Script(backend::CountUpDisconnectAnswer::kFunctionName, {},
           [callback = std::move(callback)](ClientResult<ScriptResult> answer) {
               if (answer.ok())
                   callback(std::nullopt);
               else
                   callback(answer.error());
           });
}

// After success the loading view is still shown while the callback runs. It is hidden here only
// for a failure that does not ask for a login.
void BackendManager::GetTime(std::function<void()> successCallback) {
    ShowLoading(true);
    client().GetTime(
        [successCallback = std::move(successCallback)](ClientResult<backend::ServerTime> answer) {
            if (answer.ok()) {
                SetServerDate(answer->time);
                if (successCallback)
                    successCallback();
                return;
            }
            if (!IsNeedLogin(answer.error().code))
                ShowLoading(false);
        });
}

void BackendManager::GetCatalog() {
    ShowLoading(true);
    GetCatalogItems([](Error error) {
        if (!error) {
            // The view changes while the loading view still covers it; the cover goes afterwards.
            if (ViewManager* views = Views())
                views->changeView(VIEW::HomeView);
            ShowLoading(false);
            return;
        }
        // Unlike the login dialog, this one tries again only on a yes.
        ShowRetryableError(ErrorText(*error), false, [](bool yes) {
            if (yes)
                GetCatalog();
        });
        // GetCatalogItems has already logged the failure under its own event name; this event
        // marks that the catalog step of a login failed.
        SendLog("get_catalog_error", error->report);
    });
}

// Text that does not parse to its end returns early and leaves the earlier server time in force.
void BackendManager::SetServerDate(const std::string& text) {
    // ISO 8601 in UTC ("2026-12-23T06:00:00Z", a fraction allowed) or with a "+hh:mm" offset.
    CivilTime civil;
    // %n stores where the seconds ended and does not count towards the 6. The starred set takes a
    // "T" or a space and is not counted either.
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%*1[T ]%2d:%2d:%2d%n", &civil.year, &civil.month,
                    &civil.day, &civil.hour, &civil.minute, &civil.second, &consumed) != 6)
        return;
    // Signs pass "%2d", so negative values need their own test. Second 60 is let through for leap
    // seconds.
    if (civil.month < 1 || civil.month > 12 || civil.day < 1 || civil.day > 31 || civil.hour > 23 ||
        civil.minute > 59 || civil.second > 60 || civil.hour < 0 || civil.minute < 0 ||
        civil.second < 0)
        return;
    std::size_t at = static_cast<std::size_t>(consumed);
    // Fraction digits are stepped over and dropped; the time is kept in whole seconds.
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
    }
    // Stays zero for "Z" and also for text that ends without a zone, which is read as UTC.
    std::chrono::seconds offset{0};
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int hours = 0;
        int minutes = 0;
        if (std::sscanf(text.c_str() + at + 1, "%2d:%2d", &hours, &minutes) != 2 || hours > 23 ||
            minutes > 59)
            return;
        offset = std::chrono::hours(hours) + std::chrono::minutes(minutes);
        if (text[at] == '-')
            offset = -offset;
        // Six characters: sign, two digits, colon, two digits. A short "+9:00" has five, so the
        // position passes the end and the check below refuses the text.
        at += 6;
    }
    if (at != text.size())
        return;
    // The offset is taken off to reach UTC: 15:00:00 with "+09:00" becomes 06:00:00.
    TakeServerTime(civil.ToUtc() - offset);
}

// The date and the monotonic moment belong together: changing one without the other would shift
// later timestamps.
void BackendManager::TakeServerTime(DateTime serverTime) {
    lastServerDate = serverTime;
    lastReceivedTime = SteadyNow();
    serverDateKnown = true;
}

std::uint64_t BackendManager::CurrentServerTimeStamp() {
    // The device's clock may be off by any amount and may be set while the game runs; the
    // monotonic clock only moves forward at the rate of real time.
    if (!serverDateKnown)
        return Util::DateTimeToUnixTime(Now());
    // A server time of 1000 s received at steady second 50 gives 1030 at steady second 80. The
    // cast is needed because the two clocks may count in different units.
    const auto elapsed =
        std::chrono::duration_cast<DateTime::duration>(SteadyNow() - lastReceivedTime);
    return Util::DateTimeToUnixTime(lastServerDate + elapsed);
}

// For scripts where the caller needs nothing but success or an error. With askLoginOnAuthError
// set, an error that IsNeedLogin takes over does not reach the callback, so callers must not count
// on an answer in that case.
template <typename Answer>
void BackendManager::ScriptWithoutResult(StringMap parameters, bool askLoginOnAuthError,
                                         ErrorCallback callback) {
    Script(
        Answer::kFunctionName, std::move(parameters),
        [askLoginOnAuthError, callback = std::move(callback)](ClientResult<ScriptResult> answer) {
            if (!answer.ok()) {
                if (askLoginOnAuthError && IsNeedLogin(answer.error().code))
                    return;
                callback(answer.error());
                return;
            }
            callback(ReadPlainAnswer<Answer>(*answer));
        });
}

// ---------------------------------------------------------------- player data and statistics

void BackendManager::UpdateStats(const std::string& statsStr, ErrorCallback callback) {
    // Built once and used for both fields, since the hash must cover the exact text sent and the
    // timestamp could change between two calls. Stats "3,1" at time 1000 give "3,1,1000".
    const std::string value = statsStr + "," + std::to_string(CurrentServerTimeStamp());
    ScriptWithoutResult<backend::UpdateStatsAnswer>({{"value", value}, {"hash", Util::Hash(value)}},
                                                    false, std::move(callback));
}

void BackendManager::UpdateExp(const std::string& isWin, ExpCallback callback) {
    // With isWin "1", two bots and time 1000 this is "1,4,1000". As in UpdateStats, the hash
    // covers the whole text.
    const std::string value = isWin + "," + std::to_string(6 - MatchPlayerData::botCount) + "," +
                              std::to_string(CurrentServerTimeStamp());
    engine::Log::Info("send UpdateExp " + value);
    Script(backend::UpdateExpAnswer::kFunctionName, {{"value", value}, {"hash", Util::Hash(value)}},
           [callback = std::move(callback)](ClientResult<ScriptResult> answer) {
               if (!answer.ok()) {
                   callback(answer.error(), "", 0, 0);
                   // An expired session is renewed silently, without a dialog. The failed update
                   // is not sent again here.
                   if (answer.error().code == ClientError::kNotAuthenticated)
                       Login(true);
                   return;
               }
               const ExpAnswer read = ReadUpdateExpAnswer(*answer);
               callback(read.error, read.currency, read.balance, read.newRank);
           });
}

BackendManager::ExpAnswer BackendManager::ReadUpdateExpAnswer(const ScriptResult& answer) {
    ExpAnswer read;
    auto result = ReadScriptAnswer<backend::UpdateExpAnswer>(answer);
    if (!result.ok()) {
        read.error = result.error();
        return read;
    }
    // Level and experience are stored before the reward is looked at, so they count even when
    // nothing was paid.
    DataManager::lv = result->newLv;
    DataManager::SetExp(result->newExp);
    read.currency = "CA";
    // LogReward is true only when a reward exists, so the dereferences below need this test.
    // Otherwise the caller gets "CA" and 0.
    if (LogReward(result->reward)) {
        read.currency = result->reward->virtualCurrency;
        read.balance = result->reward->balance;
    }
    // An absent version leaves the title data from the login as it is.
    if (result->iosVer)
        DataManager::SetTitleData("iosVer", *result->iosVer);
    if (result->andVer)
        DataManager::SetTitleData("andVer", *result->andVer);
    read.newRank = result->rank;
    return read;
}

// An authentication error opens the login dialog and the callback is not called.
void BackendManager::UpdateReadOnlyData(const StringMap& map, ErrorCallback callback) {
    ScriptWithoutResult<backend::UpdateReadOnlyDataAnswer>(map, true, std::move(callback));
}

// An empty string means success; other text is the error message. When the login dialog takes
// over, the callback does not run.
void BackendManager::UpdateDisplayName(const std::string& newName,
                                       std::function<void(const std::string&)> callback) {
    client().UpdateDisplayName(newName,
                               [callback = std::move(callback)](ClientResult<std::string> answer) {
                                   if (answer.ok()) {
                                       callback("");
                                       return;
                                   }
                                   if (IsNeedLogin(answer.error().code))
                                       return;
                                   callback(answer.error().message);
                                   SendLog("update_display_name_error", LogMessage(answer.error()));
                               });
}

void BackendManager::GetProfile(std::function<void(std::int32_t)> callback) {
    client().GetProfile(
        [callback = std::move(callback)](ClientResult<backend::PlayerProfile> answer) {
            // A failed request answers 0, so the callback runs either way but cannot tell the
            // cause.
            callback(answer.ok() ? answer->version : 0);
        });
}

void BackendManager::SetProfileLanguage(const std::string& language, std::int32_t profileVersion,
                                        std::function<void(bool)> callback) {
    client().SetProfileLanguage(
        language, profileVersion,
        [callback = std::move(callback)](ClientResult<std::int32_t> answer) {
            if (callback)
                callback(answer.ok());
        });
}

void BackendManager::SetLanguage(const std::string& language, std::function<void(bool)> callback) {
    // The profile's version has to be read first because the language request carries it. If the
    // read fails, the request still goes out with version 0.
    GetProfile([language, callback = std::move(callback)](std::int32_t version) {
        SetProfileLanguage(language, version, callback);
    });
}

// The callback runs on success only; a failure is logged and leaves the stored news alone.
void BackendManager::ReadTitleNews(std::function<void()> callback) {
    client().GetTitleNews(
        std::nullopt,
        [callback = std::move(callback)](ClientResult<std::vector<backend::TitleNewsItem>> answer) {
            if (!answer.ok()) {
                SendLog("read_title_news_error", LogMessage(answer.error()));
                return;
            }
            DataManager::SetTitleNews(std::move(*answer));
            if (callback)
                callback();
        });
}

void BackendManager::GetLeaderboard(const std::string& statsName, LeaderboardCallback callback) {
    backend::LeaderboardRequest request;
    request.statisticName = statsName;
    request.startPosition = 0;
    request.maxResultsCount = 100;
    client().GetLeaderboard(
        request, [callback = std::move(callback)](ClientResult<backend::LeaderboardResult> answer) {
            if (answer.ok()) {
                engine::Log::Info(
                    "leaderboard next reset " +
                    (answer->nextReset ? std::to_string(*answer->nextReset) : std::string("none")));
                callback(std::nullopt, std::move(answer->leaderboard));
                return;
            }
            // The callback gets the error even when a login dialog follows; that case only skips
            // the log.
            callback(answer.error(), std::nullopt);
            if (!IsNeedLogin(answer.error().code))
                SendLog("get_leaderboard_error", LogMessage(answer.error()));
        });
}

// Works like GetLeaderboard but opens no login dialog: an authentication error is passed on and
// logged like the others.
void BackendManager::GetLeaderboardAroundPlayer(const std::string& statsName,
                                                LeaderboardCallback callback) {
    client().GetLeaderboardAroundPlayer(
        statsName, 1,
        [callback = std::move(callback)](ClientResult<backend::LeaderboardResult> answer) {
            if (answer.ok()) {
                callback(std::nullopt, std::move(answer->leaderboard));
                return;
            }
            callback(answer.error(), std::nullopt);
            SendLog("get_leaderboard_around_player_error", LogMessage(answer.error()));
        });
}

// ---------------------------------------------------------------- economy

void BackendManager::GetCatalogItems(ErrorCallback callback) {
    client().GetCatalogItems(
        [callback = std::move(callback)](ClientResult<std::vector<backend::CatalogItem>> answer) {
            if (answer.ok()) {
                // Stored before the callback, so the home view that GetCatalog opens finds the
                // items.
                DataManager::CatalogItems = std::move(*answer);
                callback(std::nullopt);
                return;
            }
            callback(answer.error());
            SendLog("get_catalog_items_error", LogMessage(answer.error()));
        });
}

void BackendManager::GetStoreItems(std::function<void()> successCallback) {
    ShowLoading(true);
    client().GetStoreItems("default", [successCallback = std::move(successCallback)](
                                          ClientResult<backend::StoreResult> answer) {
        // Hidden before anything else, so neither the callback nor a dialog runs under the loading
        // view.
        ShowLoading(false);
        if (answer.ok()) {
            DataManager::StoreItems = std::move(answer->store);
            if (successCallback)
                successCallback();
            return;
        }
        // Logged before the login test, so authentication errors are recorded as well.
        SendLog("get_store_items_error", LogMessage(answer.error()));
        if (IsNeedLogin(answer.error().code))
            return;
        // Any closing asks again with the same callback, which is copied because it may be needed
        // for several attempts.
        ShowRetryableError(Text(TextType::MessageErrorOccurred) + "\n" + answer.error().message,
                           true, [successCallback](bool) { GetStoreItems(successCallback); });
    });
}

// Takes no callback. On failure the stored inventory and balances stay as they were.
void BackendManager::GetUserInventory() {
    client().GetUserInventory([](ClientResult<backend::InventoryResult> answer) {
        if (!answer.ok()) {
            SendLog("get_user_inventry_error", LogMessage(answer.error()));
            return;
        }
        DataManager::SetUserInventory(std::move(answer->inventory));
        DataManager::SetUserVirtualCurrency(std::move(answer->virtualCurrency.balances));
    });
}

void BackendManager::PurchaseItem(const std::string& itemID, PurchaseCallback callback) {
    // Every path answers, so the caller never waits for a purchase that was not sent.
    const auto refuse = [&](ClientError error) {
        // Runs before PurchaseItem returns, not through the queue. The callback is held by
        // reference, so refuse may be used only until the request below takes it.
        if (callback)
            callback(std::move(error), itemID);
    };
    const auto item = DataManager::FindStoreItemByID(itemID);
    if (!item) {
        refuse(ScriptFailure("PurchaseItem: " + itemID + " is not in the store"));
        return;
    }
    // The price comes from the loaded store, not from the caller, so GetStoreItems must have
    // filled it first.
    const auto price = item->virtualCurrencyPrices.find("CA");
    if (price == item->virtualCurrencyPrices.end()) {
        refuse(ScriptFailure("PurchaseItem: " + itemID + " has no price in CA"));
        return;
    }
    ViewManager* views = Views();
    // A missing view manager counts as no connection.
    if (views == nullptr || !views->HasNetworkConnection()) {
        refuse(ClientError::Network("PurchaseItem", "no network connection"));
        return;
    }
    // Comes after the last refusal, so a refused purchase does not raise the loading view.
    ShowLoading(true);
    backend::PurchaseRequest request;
    request.storeId = "default";
    request.itemId = itemID;
    request.price = price->second;
    request.virtualCurrency = "CA";
    client().PurchaseItem(request, [itemID, callback = std::move(callback)](
                                       ClientResult<backend::PurchaseResult> answer) {
        if (answer.ok()) {
            if (callback)
                callback(std::nullopt, itemID);
            return;
        }
        const ClientError& error = answer.error();
        // When the login dialog takes over, the purchase dialog and the log are skipped, but the
        // callback below still gets the error.
        if (!IsNeedLogin(error.code)) {
            std::string message = Text(TextType::ShopPurchaseUnsuccessful);
            if (error.name == "InsufficientFunds")
                message += "\n" + Text(TextType::ShopNotEnoughCan);
            if (ViewManager* dialogs = Views())
                dialogs->ShowMessageDialog(message, nullptr, "OK", "", true, true,
                                           ViewManager::kMiddleCenter);
            SendLog("purchase_item_error", LogMessage(error));
        }
        if (callback)
            callback(error, itemID);
    });
}

// The price travels as decimal text because script parameters are strings. After an authentication
// error the login dialog opens and the callback does not run.
void BackendManager::PurchaseItemInGold(const std::string& ItemID, std::uint32_t Price,
                                        ErrorCallback callback) {
    ShowLoading(true);
    ScriptWithoutResult<backend::PurchaseItemInGoldAnswer>(
        {{"ItemId", ItemID}, {"Price", std::to_string(Price)}}, true, std::move(callback));
}

void BackendManager::UnlockContainerInstance(const std::string& containerID,
                                             CurrencyCallback callback) {
    Script(backend::UnlockContainerInstanceAnswer::kFunctionName, {{"containerID", containerID}},
           [callback = std::move(callback)](ClientResult<ScriptResult> answer) {
               if (!answer.ok()) {
                   callback(answer.error(), "", 0);
                   return;
               }
               const CurrencyAnswer read = ReadContainerAnswer(*answer);
               callback(read.error, read.currency, read.amount);
           });
}

BackendManager::CurrencyAnswer BackendManager::ReadContainerAnswer(const ScriptResult& answer) {
    CurrencyAnswer read;
    auto result = ReadScriptAnswer<backend::UnlockContainerInstanceAnswer>(answer);
    if (!result.ok()) {
        read.error = result.error();
        return read;
    }
    read.currency = "CA";
    // Free gold first: a container that grants both reports the gold.
    for (const char* code : {"FG", "CA"}) {
        // {"CA": 30, "FG": 5} gives "FG" and 5; with neither code present the answer stays "CA"
        // and 0.
        if (const auto it = result->virtualCurrency.find(code);
            it != result->virtualCurrency.end()) {
            read.currency = code;
            read.amount = it->second;
            break;
        }
    }
    return read;
}

void BackendManager::LoginBonus(CurrencyCallback callback) {
    Script(backend::LoginBonusAnswer::kFunctionName, {},
           [callback = std::move(callback)](ClientResult<ScriptResult> answer) {
               if (!answer.ok()) {
                   callback(answer.error(), "", 0);
                   return;
               }
               const CurrencyAnswer read = ReadLoginBonusAnswer(*answer);
               callback(read.error, read.currency, read.amount);
           });
}

BackendManager::CurrencyAnswer BackendManager::ReadLoginBonusAnswer(const ScriptResult& answer) {
    CurrencyAnswer read;
    // Parsed without turning the script's own error into a failure, because a refused bonus still
    // carries the received date to keep.
    auto result = ParseScriptAnswer<backend::LoginBonusAnswer>(answer);
    if (!result.ok()) {
        read.error = result.error();
        return read;
    }
    // The received date is kept even when the bonus is refused.
    if (result->prevSec)
        LocalDataManager::loginBonusReceivedDate(Util::UnixTimeToUTCDate(*result->prevSec));
    // The refusal becomes an ordinary error only now, with the function's name in front of the
    // script's text. It has no service code, so no login is asked for.
    if (result->error) {
        read.error = ScriptFailure(std::string(backend::LoginBonusAnswer::kFunctionName) + ":" +
                                   *result->error);
        return read;
    }
    read.currency = "CA";
    if (LogReward(result->reward)) {
        read.currency = result->reward->virtualCurrency;
        read.amount = result->reward->balance;
    }
    return read;
}

void BackendManager::GetAdReward(CurrencyCallback callback) {
    // The timestamp alone is the value, and the hash covers that same text.
    const std::string value = std::to_string(CurrentServerTimeStamp());
    Script(backend::GetAdRewardAnswer::kFunctionName,
           {{"value", value}, {"hash", Util::Hash(value)}},
           [callback = std::move(callback)](ClientResult<ScriptResult> answer) {
               if (!answer.ok()) {
                   callback(answer.error(), "", 0);
                   return;
               }
               const CurrencyAnswer read = ReadAdRewardAnswer(*answer);
               callback(read.error, read.currency, read.amount);
           });
}

BackendManager::CurrencyAnswer BackendManager::ReadAdRewardAnswer(const ScriptResult& answer) {
    CurrencyAnswer read;
    engine::Log::Info("GetAdReward " + (answer.functionResult ? answer.functionResult->dump()
                                                              : std::string("null")));
    auto result = ReadScriptAnswer<backend::GetAdRewardAnswer>(answer);
    if (!result.ok()) {
        read.error = result.error();
        return read;
    }
    read.currency = "CA";
    // Taken without LogReward, so a reward that states no change still counts here; the whole
    // answer has been logged above.
    if (result->reward) {
        read.currency = result->reward->virtualCurrency;
        read.amount = result->reward->balance;
    }
    // An answer without a next time keeps the one already stored.
    if (result->adRewardNextTime)
        DataManager::NextAdRewardTime = *result->adRewardNextTime;
    return read;
}

}  // namespace zephurra
