#pragma once
// BackendManager: the game's only way to the game backend. Sign-in and session (the device
// login with the player's data, the room-service token, the new-player set-up, the 12-hour
// renewal), player data and statistics, and the economy. Every operation is static and returns
// at once; its callback runs later on the main thread (the engine's dispatcher phase).
//
// Script answers are read one way throughout, each as its script's answer type of
// services/backend/api: a script that failed, gave no result, refused ({"error": ...}) or
// answered in another shape becomes an error whose message starts with the script's name.
// Backend failures are written back to the backend as "..._error" events.
//
// Signed values carry the server's time: the last one the server told (at sign-in, or in a
// GetTime answer) moved on by the monotonic clock, so a device whose clock is wrong still
// stamps what the server accepts.
//
// The component is kept across scene loads; when it wakes it installs the start-up sign-in
// (Main::backendLogin) and the profile store's display-name request.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/common/DateTime.h"
#include "game/match/SingletonComponent.h"
#include "services/backend/api/RecordJson.h"
#include "services/backend/client/Client.h"

namespace zephurra {

class BackendManager : public SingletonComponent<BackendManager> {
  public:
    using Error = std::optional<backend::ClientError>;
    using ErrorCallback = std::function<void(Error error)>;
    using LoginCallback = std::function<void(backend::ClientResult<backend::LoginResult>)>;
    // (error, currency code, amount or balance); currency "" and 0 on a backend error.
    using CurrencyCallback =
        std::function<void(Error error, const std::string& currency, std::int32_t amount)>;
    // (error, currency code, balance, new rank).
    using ExpCallback = std::function<void(Error error, const std::string& currency,
                                           std::int32_t balance, std::int32_t newRank)>;
    using LeaderboardEntries = std::vector<backend::PlayerLeaderboardEntry>;
    using LeaderboardCallback =
        std::function<void(Error error, std::optional<LeaderboardEntries> entries)>;
    using StringMap = std::map<std::string, std::string>;
    // (error, item id): no error once the item is bought. Also called when nothing was sent
    // (the item not in the store, no price in cans, no network), with an error saying why.
    using PurchaseCallback = std::function<void(Error error, const std::string& itemID)>;
    using SteadyTime = std::chrono::steady_clock::time_point;

    // Display name of items granted by the new-player set-up: this prefix and the item id.
    static constexpr const char* kInitialItemPrefix = "初期アイテム";
    static constexpr double kSessionHours = 12.0;

    // --- state
    static inline std::string BackendPlayerId;
    // Local time of the last successful sign-in; the unset value lies far enough back that
    // the first ExtendSession signs in.
    static inline DateTime LoginDateTime = DateTime{};
    static inline bool LoginLoading = false;

    // --- settings and hooks
    // The backend's address and timeouts; without a call, ClientSettings::FromEnvironment().
    // Replaces the client (requests in flight are dropped).
    static void Configure(backend::ClientSettings settings);
    static backend::Client& client();
    // Where the device id is kept; nullopt: the DataDirectory rules.
    static inline std::optional<std::filesystem::path> dataDirectory;
    // The room service's application id sent with the token request ("" sends none);
    // ZEPHURRA_ROOMS_APP_ID when not set here.
    static inline std::string roomServiceAppId;
    // Receives the room credentials (player id, token). Unset: the NetworkManager of the
    // loaded scenes, when there is one.
    static inline std::function<void(const std::string& playerId, const std::string& token)>
        roomCredentialsHook;
    // Later subsystems of the visible start-up, called in this order before the catalog.
    static inline std::function<void()> pushRegistrationHook;
    static inline std::function<void()> advertisingInitHook;
    // The wall clock (sign-in age; time stamps before the server has told its time); tests
    // move it.
    static inline std::function<DateTime()> nowSource;
    // The monotonic clock that moves the server's time on; tests move it.
    static inline std::function<SteadyTime()> steadySource;
    // Sets Main::backendLogin and the profile store's display-name request.
    static void Install();

    // --- session and login
    static void Login(bool isSilent);
    static void Login(LoginCallback callback);
    static void SilentlyAuthenticate(LoginCallback callback);
    static void RequestRoomToken(const backend::LoginResult* loginResult, ErrorCallback callback);
    static void InitPlayer(ErrorCallback callback);
    // True when the code needs a new sign-in; then the log-in-again dialog is open.
    static bool IsNeedLogin(int errorCode);
    static void ExtendSession();
    static void CountUpDisconnect(ErrorCallback callback);
    // Keeps the loading overlay up on success; the caller hides it.
    static void GetTime(std::function<void()> successCallback);
    static void GetCatalog();
    // An ISO 8601 text; ignored when it is not one.
    static void SetServerDate(const std::string& text);
    static std::uint64_t CurrentServerTimeStamp();
    static void SendLog(const std::string& eventName, const std::string& errorMessage,
                        std::function<void(bool)> callback = nullptr);

    // --- player data and statistics
    static void UpdateStats(const std::string& statsStr, ErrorCallback callback);
    // isWin: "1" won, "-1" lost, "0" draw or friend match.
    static void UpdateExp(const std::string& isWin, ExpCallback callback);
    static void UpdateReadOnlyData(const StringMap& map, ErrorCallback callback);
    static void UpdateDisplayName(const std::string& newName,
                                  std::function<void(const std::string& answer)> callback);
    static void SetLanguage(const std::string& language, std::function<void(bool)> callback);
    // The profile's version, 0 when it cannot be read.
    static void GetProfile(std::function<void(std::int32_t version)> callback);
    static void SetProfileLanguage(const std::string& language, std::int32_t profileVersion,
                                   std::function<void(bool)> callback);
    static void ReadTitleNews(std::function<void()> callback);
    static void GetLeaderboard(const std::string& statsName, LeaderboardCallback callback);
    static void GetLeaderboardAroundPlayer(const std::string& statsName,
                                           LeaderboardCallback callback);

    // --- economy
    static void GetCatalogItems(ErrorCallback callback);
    static void GetStoreItems(std::function<void()> successCallback);
    static void GetUserInventory();
    static void PurchaseItem(const std::string& itemID, PurchaseCallback callback);
    static void PurchaseItemInGold(const std::string& ItemID, std::uint32_t Price,
                                   ErrorCallback callback);
    static void UnlockContainerInstance(const std::string& containerID, CurrencyCallback callback);
    static void LoginBonus(CurrencyCallback callback);
    static void GetAdReward(CurrencyCallback callback);

    // --- answer readings (the callbacks' work, without the request)
    struct CurrencyAnswer {
        Error error;
        std::string currency;  // "" on an error
        std::int32_t amount = 0;
    };
    struct ExpAnswer {
        Error error;
        std::string currency;  // "" on an error
        std::int32_t balance = 0;
        std::int32_t newRank = 0;
    };
    // Each stores what its operation stores (inventory and equipment; level and experience;
    // the bonus date; the next ad time) and returns what the callback gets.
    static Error ReadInitPlayerAnswer(const backend::ScriptResult& answer);
    // Only success or the common error reading: "UpdateStats", "UpdateReadOnlyData" and
    // "PurchaseItemInGold".
    template <typename Answer>
    static Error ReadPlainAnswer(const backend::ScriptResult& answer) {
        auto read = ReadScriptAnswer<Answer>(answer);
        return read ? Error{} : Error{read.error()};
    }
    static ExpAnswer ReadUpdateExpAnswer(const backend::ScriptResult& answer);
    static CurrencyAnswer ReadContainerAnswer(const backend::ScriptResult& answer);
    static CurrencyAnswer ReadLoginBonusAnswer(const backend::ScriptResult& answer);
    static CurrencyAnswer ReadAdRewardAnswer(const backend::ScriptResult& answer);
    // The script's answer, refusals included, or the error named after the script (it failed,
    // gave no result, or answered in another shape).
    template <typename Answer>
    static backend::ClientResult<Answer> ParseScriptAnswer(const backend::ScriptResult& answer) {
        const std::string name = Answer::kFunctionName;
        // A failed run carries no result; its error says more than the missing result would.
        if (answer.error)
            return ScriptFailure(name + ":" + answer.error->name);
        if (!answer.functionResult || answer.functionResult->is_null())
            return ScriptFailure(name + ": FunctionResult is null");
        auto read = backend::FromJson<Answer>(*answer.functionResult);
        if (!read)
            return ScriptFailure(name + ": Json parse error.");
        return std::move(*read);
    }
    // The same with a refusal as the error "<script>:<refusal>".
    template <typename Answer>
    static backend::ClientResult<Answer> ReadScriptAnswer(const backend::ScriptResult& answer) {
        auto read = ParseScriptAnswer<Answer>(answer);
        if (read && read->error)
            return ScriptFailure(std::string(Answer::kFunctionName) + ":" + *read->error);
        return read;
    }
    // An error raised by the game itself (no service code), message as given.
    static backend::ClientError ScriptFailure(const std::string& message);
    // The message of a backend error's log event: its report, "_" and the code's name.
    static std::string LogMessage(const backend::ClientError& error);

    // Drops the client, every hook and the state above.
    static void ResetForTests();

    void Awake() override;
    void Init() override;

  private:
    static DateTime Now();
    static SteadyTime SteadyNow();
    // The server's time at this moment of the monotonic clock.
    static void TakeServerTime(DateTime serverTime);
    static void Script(const std::string& name, StringMap parameters,
                       std::function<void(backend::ClientResult<backend::ScriptResult>)> done);
    // A script whose answer carries nothing to read beyond success or the common error reading;
    // with askLoginOnAuthError a not-authenticated or banned answer goes to IsNeedLogin instead.
    template <typename Answer>
    static void ScriptWithoutResult(StringMap parameters, bool askLoginOnAuthError,
                                    ErrorCallback callback);
    static void ShowRetryableError(const std::string& message, bool transparentBG,
                                   std::function<void(bool)> onClose);
    static std::string ErrorText(const backend::ClientError& error);
    static void FillProfileStore(const backend::LoginResult& result);
    static void HandRoomCredentials(const std::string& token);

    // The server's time as last told, and the monotonic time at which it was told; until the
    // server has told it, the stamp is the device's clock.
    static inline bool serverDateKnown = false;
    static inline DateTime lastServerDate = std::chrono::system_clock::now();
    static inline SteadyTime lastReceivedTime = std::chrono::steady_clock::now();
};

}  // namespace zephurra
