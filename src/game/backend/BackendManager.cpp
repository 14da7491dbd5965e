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

struct ClientHolder {
    std::optional<backend::ClientSettings> settings;
    std::unique_ptr<backend::Client> client;
    // The queue the client delivers to: a new engine needs a new client.
    std::shared_ptr<engine::MainThreadDispatcher> queue;
};

ClientHolder& Holder() {
    static ClientHolder holder;
    return holder;
}

// The read of a script answer failed: the shape was not the one expected.
struct ParseFailure {};

std::int64_t ReadInteger(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        throw ParseFailure{};
    return it->get<std::int64_t>();
}

std::int32_t ReadInt32(const json& object, const char* key) {
    const std::int64_t value = ReadInteger(object, key);
    if (value < INT32_MIN || value > INT32_MAX)
        throw ParseFailure{};
    return static_cast<std::int32_t>(value);
}

std::uint64_t ReadUnsigned(const json& object, const char* key) {
    const std::int64_t value = ReadInteger(object, key);
    if (value < 0)
        throw ParseFailure{};
    return static_cast<std::uint64_t>(value);
}

std::string ReadText(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw ParseFailure{};
    return it->get<std::string>();
}

// Reads R with `read`; any shape it does not expect becomes "<script>: Json parse error.".
template <typename Read>
std::optional<ClientError> ReadOrParseError(const std::string& scriptName, const json& result,
                                            Read read) {
    try {
        if (!result.is_object())
            throw ParseFailure{};
        read(result);
        return std::nullopt;
    } catch (const ParseFailure&) {
    } catch (const json::exception&) {
    }
    return BackendManager::ScriptFailure(scriptName + ": Json parse error.");
}

ViewManager* Views() {
    return ViewManager::instance();
}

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
    ClientHolder& holder = Holder();
    if (holder.client)
        holder.client->Shutdown();
    holder.client.reset();
    holder.queue.reset();
    holder.settings = std::move(settings);
}

backend::Client& BackendManager::client() {
    ClientHolder& holder = Holder();
    engine::Engine* current = engine::Engine::Current();
    auto queue = current != nullptr ? current->dispatcher() : nullptr;
    if (!holder.client || holder.queue != queue) {
        if (holder.client)
            holder.client->Shutdown();
        if (!holder.settings)
            holder.settings = backend::ClientSettings::FromEnvironment();
        if (const auto target = HostAndPort(holder.settings->baseUrl))
            platform::Reachability::SetProbeTarget(target->first, target->second);
        holder.client = std::make_unique<backend::Client>(
            *holder.settings, std::make_shared<EngineDispatcher>(queue));
        holder.queue = queue;
    }
    return *holder.client;
}

void BackendManager::Install() {
    Main::backendLogin = [](bool isSilent) { Login(isSilent); };
    DataManager::SetDisplayNameRequest(
        [](const std::string& newName, DataManager::DisplayNameCallback done) {
            UpdateDisplayName(newName, std::move(done));
        });
}

void BackendManager::Awake() {
    SingletonComponent<BackendManager>::Awake();
    if (instance() == this)
        DontDestroyOnLoad(gameObject());
    Install();
}

void BackendManager::Init() {
    Install();
}

DateTime BackendManager::Now() {
    return nowSource ? nowSource() : std::chrono::system_clock::now();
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
    lastServerDate = std::chrono::system_clock::now();
    lastReceivedTime = lastServerDate;
}

// ---------------------------------------------------------------- common pieces

ClientError BackendManager::ScriptFailure(const std::string& message) {
    ClientError error;
    error.kind = ClientError::Kind::kService;
    // No service code, so nothing that acts on codes (a new sign-in, say) reacts to it.
    error.code = 0;
    error.name = "ScriptError";
    error.message = message;
    error.report = message;
    return error;
}

std::string BackendManager::LogMessage(const ClientError& error) {
    return error.report + "_" + error.name;
}

ClientResult<json> BackendManager::ReadScriptAnswer(const std::string& scriptName,
                                                    const ScriptResult& answer) {
    // A failed run carries no result; its error says more than the missing result would.
    if (answer.error)
        return ScriptFailure(scriptName + ":" + answer.error->name);
    if (!answer.functionResult || answer.functionResult->is_null())
        return ScriptFailure(scriptName + ": FunctionResult is null");
    const json& result = *answer.functionResult;
    if (result.is_object()) {
        const auto refusal = result.find("error");
        if (refusal != result.end())
            return ScriptFailure(
                scriptName + ":" +
                (refusal->is_string() ? refusal->get<std::string>() : refusal->dump()));
    }
    return result;
}

void BackendManager::Script(const std::string& name, StringMap parameters,
                            std::function<void(ClientResult<ScriptResult>)> done) {
    backend::ScriptRequest request;
    request.functionName = name;
    request.functionParameter = std::move(parameters);
    request.generatePlayStreamEvent = true;
    client().ExecuteScript(std::move(request), std::move(done));
}

std::string BackendManager::ErrorText(const ClientError& error) {
    if (!platform::Reachability::IsReachable())
        return Text(TextType::MessageUnableToConnect);
    return Text(TextType::MessageErrorOccurred) + "\n" + error.message;
}

void BackendManager::ShowRetryableError(const std::string& message, bool transparentBG,
                                        std::function<void(bool)> onClose) {
    if (ViewManager* views = Views())
        views->ShowMessageDialog(message, std::move(onClose), Text(TextType::Retry), "", true,
                                 transparentBG, ViewManager::kMiddleCenter);
}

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
    if (LoginLoading)
        return;
    if (!isSilent)
        ShowLoading(true);
    LoginLoading = true;
    Login([isSilent](ClientResult<backend::LoginResult> answer) {
        if (answer.ok())
            LoginDateTime = Now();
        if (!isSilent && answer.ok()) {
            if (pushRegistrationHook)
                pushRegistrationHook();
            if (advertisingInitHook)
                advertisingInitHook();
            GetCatalog();
        } else if (!isSilent) {
            const ClientError& error = answer.error();
            std::string message;
            if (!platform::Reachability::IsReachable())
                message = Text(TextType::MessageUnableToConnect);
            else if (error.code == ClientError::kAccountBanned)
                message = Text(TextType::MessageUnableToLogin);
            else
                message = Text(TextType::MessageErrorOccurred) + "\n" + error.message;
            ShowRetryableError(message, false, [](bool) { Login(false); });
        }
        LoginLoading = false;
    });
}

void BackendManager::Login(LoginCallback callback) {
    SilentlyAuthenticate([callback = std::move(callback)](
                             ClientResult<backend::LoginResult> login) mutable {
        if (!login.ok()) {
            callback(login.error());
            return;
        }
        BackendPlayerId = login->playerId;
        auto result = std::make_shared<backend::LoginResult>(std::move(*login));
        RequestRoomToken(result.get(), [result, callback = std::move(callback)](Error tokenError) {
            if (tokenError) {
                callback(*tokenError);
                return;
            }
            FillProfileStore(*result);
            const bool hasItems =
                DataManager::UserInventory && !DataManager::UserInventory->empty();
            const bool hasGun =
                DataManager::UserReadOnlyData && DataManager::UserReadOnlyData->contains("gun");
            if (hasItems && hasGun) {
                callback(std::move(*result));
                return;
            }
            InitPlayer([result, callback](Error initError) {
                if (initError)
                    callback(*initError);
                else
                    callback(std::move(*result));
            });
        });
    });
}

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
    request.createAccount = true;
    request.deviceModel = DeviceModel();
    request.os = OperatingSystem();
    // The title id is the client's setting; the combined request asks for every part.
    request.infoRequest = backend::CombinedInfoRequest{};
    client().LoginWithDevice(std::move(request), std::move(callback));
}

void BackendManager::HandRoomCredentials(const std::string& token) {
    if (roomCredentialsHook) {
        roomCredentialsHook(BackendPlayerId, token);
        return;
    }
    if (auto* network = engine::Object::FindObjectOfType<NetworkManager>(true))
        network->SetRoomCredentials(BackendPlayerId, token);
}

void BackendManager::RequestRoomToken(const backend::LoginResult* /*loginResult*/,
                                      ErrorCallback callback) {
    std::string appId = roomServiceAppId;
    if (appId.empty()) {
        if (const char* fromEnvironment = std::getenv("ZEPHURRA_ROOMS_APP_ID"))
            appId = fromEnvironment;
    }
    client().RequestRoomToken(
        appId, [callback = std::move(callback)](ClientResult<backend::RoomTokenResult> answer) {
            if (answer.ok()) {
                HandRoomCredentials(answer->token);
                callback(std::nullopt);
                return;
            }
            callback(answer.error());
            SendLog("request_room_token_error", LogMessage(answer.error()));
        });
}

void BackendManager::InitPlayer(ErrorCallback callback) {
    Script("InitPlayer", {}, [callback = std::move(callback)](ClientResult<ScriptResult> answer) {
        if (!answer.ok()) {
            callback(answer.error());
            SendLog("init_player_error", LogMessage(answer.error()));
            return;
        }
        callback(ReadInitPlayerAnswer(*answer));
    });
}

BackendManager::Error BackendManager::ReadInitPlayerAnswer(const ScriptResult& answer) {
    auto result = ReadScriptAnswer("InitPlayer", answer);
    if (!result.ok())
        return result.error();
    std::vector<backend::ItemInstance> items;
    auto parseError = ReadOrParseError("InitPlayer", *result, [&items](const json& r) {
        const json& grants = r.at("result").at("ItemGrantResults");
        if (!grants.is_array())
            throw ParseFailure{};
        for (const json& grant : grants) {
            backend::ItemInstance item;
            item.itemInstanceId = ReadText(grant, "ItemInstanceId");
            item.itemClass = ReadText(grant, "ItemClass");
            item.itemId = ReadText(grant, "ItemId");
            item.displayName = kInitialItemPrefix + item.itemId;
            items.push_back(std::move(item));
        }
    });
    if (parseError)
        return parseError;
    DataManager::SetUserInventory(std::move(items));
    // The read-only map exists after the login that came before; make sure anyway.
    if (!DataManager::UserReadOnlyData)
        DataManager::UserReadOnlyData = DataManager::ReadOnlyData{};
    if (result->contains("cat") && (*result)["cat"].is_string())
        DataManager::SetCurrentCatID((*result)["cat"].get<std::string>());
    if (result->contains("gun") && (*result)["gun"].is_string())
        DataManager::SetCurrentGunID((*result)["gun"].get<std::string>());
    return std::nullopt;
}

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
    const auto age = std::chrono::duration<double, std::ratio<3600>>(Now() - LoginDateTime);
    if (age.count() > kSessionHours)
        Login(true);
}

void BackendManager::CountUpDisconnect(ErrorCallback callback) {
    Script("CountUpDisconnect", {},
           [callback = std::move(callback)](ClientResult<ScriptResult> answer) {
               if (answer.ok())
                   callback(std::nullopt);
               else
                   callback(answer.error());
           });
}

void BackendManager::GetTime(std::function<void()> successCallback) {
    ShowLoading(true);
    client().GetTime(
        [successCallback = std::move(successCallback)](ClientResult<backend::ServerTime> answer) {
            if (answer.ok()) {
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
            if (ViewManager* views = Views())
                views->changeView(VIEW::HomeView);
            ShowLoading(false);
            return;
        }
        ShowRetryableError(ErrorText(*error), false, [](bool yes) {
            if (yes)
                GetCatalog();
        });
        SendLog("get_catalog_error", error->report);
    });
}

void BackendManager::SetServerDate(const std::string& text) {
    // ISO 8601 in UTC ("2026-12-23T06:00:00Z", a fraction allowed) or with a "+hh:mm" offset.
    CivilTime civil;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%*1[T ]%2d:%2d:%2d%n", &civil.year, &civil.month,
                    &civil.day, &civil.hour, &civil.minute, &civil.second, &consumed) != 6)
        return;
    if (civil.month < 1 || civil.month > 12 || civil.day < 1 || civil.day > 31 || civil.hour > 23 ||
        civil.minute > 59 || civil.second > 60 || civil.hour < 0 || civil.minute < 0 ||
        civil.second < 0)
        return;
    std::size_t at = static_cast<std::size_t>(consumed);
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
    }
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
        at += 6;
    }
    if (at != text.size())
        return;
    lastServerDate = civil.ToUtc() - offset;
    lastReceivedTime = Now();
}

std::uint64_t BackendManager::CurrentServerTimeStamp() {
    return Util::DateTimeToUnixTime(lastServerDate + (Now() - lastReceivedTime));
}

void BackendManager::ScriptWithoutResult(const std::string& name, StringMap parameters,
                                         bool askLoginOnAuthError, ErrorCallback callback) {
    Script(name, std::move(parameters),
           [name, askLoginOnAuthError,
            callback = std::move(callback)](ClientResult<ScriptResult> answer) {
               if (!answer.ok()) {
                   if (askLoginOnAuthError && IsNeedLogin(answer.error().code))
                       return;
                   callback(answer.error());
                   return;
               }
               auto result = ReadScriptAnswer(name, *answer);
               if (!result.ok())
                   callback(result.error());
               else
                   callback(std::nullopt);
           });
}

// ---------------------------------------------------------------- player data and statistics

void BackendManager::UpdateStats(const std::string& statsStr, ErrorCallback callback) {
    const std::string value = statsStr + "," + std::to_string(CurrentServerTimeStamp());
    ScriptWithoutResult("UpdateStats", {{"value", value}, {"hash", Util::Hash(value)}}, false,
                        std::move(callback));
}

void BackendManager::UpdateExp(const std::string& isWin, ExpCallback callback) {
    const std::string value = isWin + "," + std::to_string(6 - MatchPlayerData::botCount) + "," +
                              std::to_string(CurrentServerTimeStamp());
    engine::Log::Info("send UpdateExp " + value);
    Script("UpdateExp", {{"value", value}, {"hash", Util::Hash(value)}},
           [callback = std::move(callback)](ClientResult<ScriptResult> answer) {
               if (!answer.ok()) {
                   callback(answer.error(), "", 0, 0);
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
    auto result = ReadScriptAnswer("UpdateExp", answer);
    if (!result.ok()) {
        read.error = result.error();
        return read;
    }
    std::string currency = "CA";
    std::int32_t balance = 0;
    std::int32_t newRank = 0;
    auto parseError = ReadOrParseError("UpdateExp", *result, [&](const json& r) {
        DataManager::lv = ReadUnsigned(r, "newLv");
        DataManager::SetExp(ReadUnsigned(r, "newExp"));
        newRank = ReadInt32(r, "rank");
        const auto reward = r.find("reward");
        if (reward != r.end()) {
            if (reward->is_object() && reward->contains("VirtualCurrency") &&
                reward->contains("BalanceChange") && reward->contains("Balance")) {
                currency = ReadText(*reward, "VirtualCurrency");
                balance = ReadInt32(*reward, "Balance");
                engine::Log::Info("reward " + currency + ":" +
                                  std::to_string(ReadInteger(*reward, "BalanceChange")));
            }
        } else {
            engine::Log::Info("no reward");
        }
        if (r.contains("iosVer"))
            DataManager::SetTitleData("iosVer", ReadText(r, "iosVer"));
        if (r.contains("andVer"))
            DataManager::SetTitleData("andVer", ReadText(r, "andVer"));
    });
    if (parseError) {
        read.error = parseError;
        return read;
    }
    read.currency = currency;
    read.balance = balance;
    read.newRank = newRank;
    return read;
}

void BackendManager::UpdateReadOnlyData(const StringMap& map, ErrorCallback callback) {
    ScriptWithoutResult("UpdateReadOnlyData", map, true, std::move(callback));
}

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
    GetProfile([language, callback = std::move(callback)](std::int32_t version) {
        SetProfileLanguage(language, version, callback);
    });
}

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
            callback(answer.error(), std::nullopt);
            if (!IsNeedLogin(answer.error().code))
                SendLog("get_leaderboard_error", LogMessage(answer.error()));
        });
}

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
        ShowLoading(false);
        if (answer.ok()) {
            DataManager::StoreItems = std::move(answer->store);
            if (successCallback)
                successCallback();
            return;
        }
        SendLog("get_store_items_error", LogMessage(answer.error()));
        if (IsNeedLogin(answer.error().code))
            return;
        ShowRetryableError(Text(TextType::MessageErrorOccurred) + "\n" + answer.error().message,
                           true, [successCallback](bool) { GetStoreItems(successCallback); });
    });
}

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

void BackendManager::PurchaseItem(const std::string& itemID,
                                  std::function<void(const std::string&)> successCallback) {
    const auto item = DataManager::FindStoreItemByID(itemID);
    if (!item)
        return;
    const auto price = item->virtualCurrencyPrices.find("CA");
    if (price == item->virtualCurrencyPrices.end())
        return;
    ViewManager* views = Views();
    if (views == nullptr || !views->HasNetworkConnection())
        return;
    ShowLoading(true);
    backend::PurchaseRequest request;
    request.storeId = "default";
    request.itemId = itemID;
    request.price = price->second;
    request.virtualCurrency = "CA";
    client().PurchaseItem(request, [itemID, successCallback = std::move(successCallback)](
                                       ClientResult<backend::PurchaseResult> answer) {
        if (answer.ok()) {
            if (successCallback)
                successCallback(itemID);
            return;
        }
        if (IsNeedLogin(answer.error().code))
            return;
        std::string message = Text(TextType::ShopPurchaseUnsuccessful);
        if (answer.error().name == "InsufficientFunds")
            message += "\n" + Text(TextType::ShopNotEnoughCan);
        if (ViewManager* dialogs = Views())
            dialogs->ShowMessageDialog(message, nullptr, "OK", "", true, true,
                                       ViewManager::kMiddleCenter);
        SendLog("purchase_item_error", LogMessage(answer.error()));
    });
}

void BackendManager::PurchaseItemInGold(const std::string& ItemID, std::uint32_t Price,
                                        ErrorCallback callback) {
    ShowLoading(true);
    ScriptWithoutResult("PurchaseItemInGold",
                        {{"ItemId", ItemID}, {"Price", std::to_string(Price)}}, true,
                        std::move(callback));
}

void BackendManager::UnlockContainerInstance(const std::string& containerID,
                                             CurrencyCallback callback) {
    Script("UnlockContainerInstance", {{"containerID", containerID}},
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
    auto result = ReadScriptAnswer("UnlockContainerInstance", answer);
    if (!result.ok()) {
        read.error = result.error();
        return read;
    }
    std::string currency = "CA";
    std::int32_t amount = 0;
    auto parseError = ReadOrParseError("UnlockContainerInstance", *result, [&](const json& r) {
        const auto granted = r.find("VirtualCurrency");
        if (granted == r.end())
            return;
        if (!granted->is_object())
            throw ParseFailure{};
        if (granted->contains("FG")) {
            amount = ReadInt32(*granted, "FG");
            currency = "FG";
        } else if (granted->contains("CA")) {
            amount = ReadInt32(*granted, "CA");
            currency = "CA";
        }
    });
    if (parseError) {
        read.error = parseError;
        return read;
    }
    read.currency = currency;
    read.amount = amount;
    return read;
}

void BackendManager::LoginBonus(CurrencyCallback callback) {
    Script("LoginBonus", {}, [callback = std::move(callback)](ClientResult<ScriptResult> answer) {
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
    // The received date is kept even when the bonus is refused, so it is read before the
    // common checks turn a refusal into an error.
    if (!answer.error && answer.functionResult && answer.functionResult->is_object()) {
        const json& r = *answer.functionResult;
        const auto prevSec = r.find("prevSec");
        if (prevSec != r.end()) {
            if (!prevSec->is_number_integer() || prevSec->get<std::int64_t>() < 0) {
                read.error = ScriptFailure("LoginBonus: Json parse error.");
                return read;
            }
            LocalDataManager::loginBonusReceivedDate(
                Util::UnixTimeToUTCDate(prevSec->get<std::uint64_t>()));
        }
    }
    auto result = ReadScriptAnswer("LoginBonus", answer);
    if (!result.ok()) {
        read.error = result.error();
        return read;
    }
    std::string currency = "CA";
    std::int32_t balance = 0;
    auto parseError = ReadOrParseError("LoginBonus", *result, [&](const json& r) {
        const auto reward = r.find("reward");
        if (reward == r.end()) {
            engine::Log::Info("no reward");
            return;
        }
        if (reward->is_object() && reward->contains("VirtualCurrency") &&
            reward->contains("BalanceChange") && reward->contains("Balance")) {
            currency = ReadText(*reward, "VirtualCurrency");
            balance = ReadInt32(*reward, "Balance");
            engine::Log::Info("reward " + currency + ":" +
                              std::to_string(ReadInteger(*reward, "BalanceChange")));
        }
    });
    if (parseError) {
        read.error = parseError;
        return read;
    }
    read.currency = currency;
    read.amount = balance;
    return read;
}

void BackendManager::GetAdReward(CurrencyCallback callback) {
    const std::string value = std::to_string(CurrentServerTimeStamp());
    Script("GetAdReward", {{"value", value}, {"hash", Util::Hash(value)}},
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
    auto result = ReadScriptAnswer("GetAdReward", answer);
    if (!result.ok()) {
        read.error = result.error();
        return read;
    }
    std::string currency = "CA";
    std::int32_t balance = 0;
    auto parseError = ReadOrParseError("GetAdReward", *result, [&](const json& r) {
        const auto reward = r.find("reward");
        if (reward != r.end() && reward->is_object() && reward->contains("VirtualCurrency") &&
            reward->contains("Balance")) {
            currency = ReadText(*reward, "VirtualCurrency");
            balance = ReadInt32(*reward, "Balance");
        }
        if (r.contains("adRewardNextTime"))
            DataManager::NextAdRewardTime = ReadUnsigned(r, "adRewardNextTime");
    });
    if (parseError) {
        read.error = parseError;
        return read;
    }
    read.currency = currency;
    read.amount = balance;
    return read;
}

}  // namespace zephurra
