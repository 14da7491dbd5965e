#pragma once
// The game's connection to zephurra-backend.
//
// Every call returns at once; a small pool of worker threads sends the requests over keep-alive
// connections and reads the answers, and the callback runs later through the Dispatcher given
// at construction (the game's main-thread queue). Each callback gets a ClientResult: the typed
// answer or a ClientError, never an exception.
//
// Requests and answers are the types of services/backend/api with their JSON mapping, the same
// the server writes. The device login keeps the session ticket (and hands the answer on
// without it); every later call sends it as a Bearer token. Calls made before a login go out
// without one and come back with code 1074 from the service.
//
// Shutdown (also run by the destructor) stops the workers and aborts the requests in flight;
// from then on no callback runs, including answers already handed to the dispatcher. Call it on
// the thread that drains the dispatcher so no callback is running at the same time.

#include "services/backend/api/CatalogItem.h"
#include "services/backend/api/DeviceLoginRequest.h"
#include "services/backend/api/GoogleReceiptRequest.h"
#include "services/backend/api/InventoryResult.h"
#include "services/backend/api/IosReceiptRequest.h"
#include "services/backend/api/LeaderboardRequest.h"
#include "services/backend/api/LeaderboardResult.h"
#include "services/backend/api/LoginResult.h"
#include "services/backend/api/PlayerEventRequest.h"
#include "services/backend/api/PlayerProfile.h"
#include "services/backend/api/PurchaseRequest.h"
#include "services/backend/api/PurchaseResult.h"
#include "services/backend/api/PushRegistration.h"
#include "services/backend/api/ReceiptResult.h"
#include "services/backend/api/RoomTokenResult.h"
#include "services/backend/api/ScriptAnswers.h"
#include "services/backend/api/ScriptRequest.h"
#include "services/backend/api/ScriptResult.h"
#include "services/backend/api/ServerTime.h"
#include "services/backend/api/StoreResult.h"
#include "services/backend/api/TitleNewsItem.h"
#include "services/backend/client/ClientResult.h"
#include "services/backend/client/ClientSettings.h"
#include "services/backend/client/Dispatcher.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backend {

class Client {
  public:
    template <typename T>
    using Callback = std::function<void(ClientResult<T>)>;

    // A bad base URL does not fail here: every call then answers kInvalidRequest.
    Client(ClientSettings settings, std::shared_ptr<Dispatcher> dispatcher);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // --- session
    // Signs in with the device id, creating the account on first use, and keeps the ticket.
    void LoginWithDevice(DeviceLoginRequest request, Callback<LoginResult> callback);
    // A token for the room server; appId names the room service (sent when not empty).
    void RequestRoomToken(std::string appId, Callback<RoomTokenResult> callback);
    // Runs a named server script. A script that fails answers ok() with ScriptResult::error set.
    void ExecuteScript(ScriptRequest request, Callback<ScriptResult> callback);

    // --- player
    // The name as stored.
    void UpdateDisplayName(std::string displayName, Callback<std::string> callback);
    void GetProfile(Callback<PlayerProfile> callback);
    // Refused with code 1139 when the profile moved past expectedVersion; the new version.
    void SetProfileLanguage(std::string language, std::int32_t expectedVersion,
                            Callback<std::int32_t> callback);
    void GetUserInventory(Callback<InventoryResult> callback);
    void RegisterAndroidPush(std::string deviceToken, Callback<Accepted> callback);
    // How many events were recorded.
    void WritePlayerEvent(PlayerEventRequest event, Callback<std::int32_t> callback);
    void WritePlayerEvents(std::vector<PlayerEventRequest> events, Callback<std::int32_t> callback);

    // --- title
    // Newest first; count absent: the service's default.
    void GetTitleNews(std::optional<std::uint32_t> count,
                      Callback<std::vector<TitleNewsItem>> callback);
    void GetCatalogItems(Callback<std::vector<CatalogItem>> callback);
    void GetStoreItems(std::string storeId, Callback<StoreResult> callback);
    void GetTime(Callback<ServerTime> callback);

    // --- economy
    void PurchaseItem(PurchaseRequest request, Callback<PurchaseResult> callback);
    void ValidateGooglePlayPurchase(GoogleReceiptRequest request, Callback<ReceiptResult> callback);
    void ValidateIosReceipt(IosReceiptRequest request, Callback<ReceiptResult> callback);

    // --- leaderboards
    void GetLeaderboard(LeaderboardRequest request, Callback<LeaderboardResult> callback);
    // Starts at the player's own line; empty when the player has no value this period.
    void GetLeaderboardAroundPlayer(std::string statisticName, std::uint32_t maxResultsCount,
                                    Callback<LeaderboardResult> callback);

    // --- state (any thread)
    bool IsSignedIn() const;
    // Empty before the first successful login.
    std::string PlayerId() const;
    // The Bearer credential; never log it.
    std::string SessionTicket() const;
    void ForgetSession();

    void Shutdown();

  private:
    struct Job;
    struct Answer;
    class Pool;

    template <typename T>
    void Send(const char* method, std::string path, std::optional<nlohmann::json> body,
              std::function<ClientResult<T>(const nlohmann::json&)> read, Callback<T> callback);

    std::unique_ptr<Pool> pool_;
};

}  // namespace backend
