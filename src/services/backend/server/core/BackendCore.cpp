/*
 * Carries out the backend's operations on the store: login, profile, shop, receipts, events,
 * leaderboards, grants and news. A typical method checks its input, runs a lambda in a store
 * transaction, and lets Lift or FromStore turn the outcome into a value or an ApiError. Inside a
 * write, Refused carries an answer meant for the player, while a StoreError is logged and hidden
 * behind a general failure. Login stores the hash of a new ticket, and Authenticate looks that
 * hash up to find the player. Receipts raise the totalGO statistic, which the shop's level lock
 * reads.
 */
#include "services/backend/server/core/BackendCore.h"

#include "services/backend/api/RecordJson.h"
#include "services/backend/server/core/Crypto.h"
#include "services/backend/server/core/ServerLog.h"

#include <unicode/utf8.h>

#include <ctime>

namespace backend {
namespace {

using nlohmann::json;

// The kind of failure is lost here: all of them become the same 500. A caller that wants to answer
// one kind differently must look at error.kind first, as SetDisplayName does for kConflict.
ApiError FromStore(const StoreError& error) {
    // Database details stay in the server's log, never in an answer.
    ServerLog::Error("store error: " + error.message);
    return ApiError::Internal();
}

// For transactions that can only succeed or fail in the store. The value is moved out, so the
// outcome is used up.
template <typename T>
CoreResult<T> Lift(Outcome<T> outcome) {
    if (!outcome)
        return FromStore(outcome.error());
    return std::move(*outcome);
}

// For transactions that can also refuse. The refusal is tested first and passed on unchanged, so
// step.error() is read only when the store itself failed, and only that case is logged.
template <typename T>
CoreResult<T> Lift(Step<T, ApiError> step) {
    if (step.refused())
        return std::move(step.refusal());
    if (!step)
        return FromStore(step.error());
    return std::move(*step);
}

// Gives nullopt for a missing key, a value of another type or a parent that is not an object. Text
// that failed to parse without exceptions is not an object either, so callers need no separate
// check for malformed JSON. With {"productId": 7}, asking for productId gives nullopt.
std::optional<std::string> StringField(const json& object, const char* key) {
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// Display names count characters, not bytes, so Japanese names get the same 3 to 12.
std::size_t CountCharacters(const std::string& text) {
    std::size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so skipping them counts one per code point.
    // A name of three kana takes nine bytes and counts as 3. Malformed text is not noticed here;
    // WithoutControls rejects it.
    for (const unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

// Valid UTF-8 without C0 controls, DEL or the C1 controls (U+0080-U+009F, such as the 8-bit
// CSI, which terminals obey like ESC [).
bool WithoutControls(const std::string& text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    // The loop has no increment because U8_NEXT moves i past the bytes it has read.
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT sets c to a negative value for malformed UTF-8, so the first comparison rejects
        // bad encoding along with the C0 controls. The bytes C2 9B decode to U+009B and fall in
        // the second range.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return false;
    }
    return true;
}

// Keeps the store's order and positions; nothing is sorted or numbered again here.
std::vector<PlayerLeaderboardEntry> Entries(const std::vector<LeaderboardEntry>& entries) {
    std::vector<PlayerLeaderboardEntry> list;
    for (const auto& entry : entries)
        list.push_back({entry.position, entry.displayName, entry.playerId, entry.value});
    return list;
}

}  // namespace

// The season clock is built from settings_, not from the parameter, which has been moved from by
// then. Members are initialised in the order the class declares them, so settings_ has to be
// declared before seasons_. An empty clock is replaced by the system time in seconds; passing one
// lets the caller control the time behind expiries and seasons.
BackendCore::BackendCore(Store& store, ServerSettings settings, RequestDigest digest, Clock clock)
    : store_(store),
      settings_(std::move(settings)),
      digest_(std::move(digest)),
      clock_(clock ? std::move(clock)
                   : Clock([] { return static_cast<std::int64_t>(std::time(nullptr)); })),
      seasons_(settings_.seasonAnchor, settings_.seasonPeriodSeconds) {
    // Runs in the body, when the members above have been initialised.
    RegisterScripts();
}

// Works in the caller's transaction, so the balances can be read together with other data. Amounts
// already present are kept: a player with only GO 50 gets GO 50, FG 0 and CA 0.
Outcome<VirtualCurrencyBalances> BackendCore::Balances(StoreTransaction& tx,
                                                       const std::string& playerId) {
    auto balances = tx.GetBalances(playerId);
    if (!balances)
        return balances;
    // The client only updates codes it already holds, so every code is always present.
    for (const auto* code : {"GO", "FG", "CA"})
        balances->balances.try_emplace(code, 0);
    return balances;
}

// Drops rows from other seasons by comparing each row's version with the one its statistic has
// now. The time is read once, so a season change during the loop cannot split the list between two
// seasons.
std::vector<StatisticValue> BackendCore::CurrentOf(const std::vector<StatisticValue>& all) const {
    const auto now = Now();
    std::vector<StatisticValue> list;
    for (const auto& statistic : all)
        if (statistic.version == seasons_.VersionOf(statistic.name, now))
            list.push_back(statistic);
    return list;
}

// Finds or creates the device's account, opens a session and collects the parts of the player's
// data that the client asked for, all in one write transaction. That way the client gets a ticket
// and its starting data from a single call.
CoreResult<LoginResult> BackendCore::LoginWithDevice(const DeviceLoginRequest& request) {
    if (request.deviceId.empty() || request.deviceId.size() > 200)
        return ApiError::InvalidParams("deviceId is required");
    const CombinedInfoRequest& info = request.infoRequest;
    const auto now = Now();
    const std::string ticket = Crypto::RandomHex(32);
    // An empty string means no random ticket could be made. Going on would store a session under
    // the hash of an empty ticket.
    if (ticket.empty())
        return ApiError::Internal();
    auto answer = store_.Write([&](StoreTransaction& tx) -> RouteStep<LoginResult> {
        auto found = tx.FindPlayerByDevice(request.deviceId);
        if (!found)
            return found.error();
        // Stays false for an account that already existed, and becomes newlyCreated in the answer.
        bool created = false;
        if (!found->has_value()) {
            // Without createAccount an unknown device is refused, so a client can ask whether an
            // account exists without making one.
            if (!request.createAccount)
                return Refused{ApiError::AccountNotFound()};
            auto made = tx.CreatePlayer(Crypto::RandomHex(8), request.deviceId, now);
            if (!made)
                return made.error();
            // The account is read back instead of being put together here, so the code below has
            // one source for it. If CreatePlayer answers false but the account is there, login
            // goes on with newlyCreated false.
            found = tx.FindPlayerByDevice(request.deviceId);
            // A failed read and a missing row both end as a store error, so the player sees the
            // general failure and the log gets the text.
            if (!found || !found->has_value())
                return StoreError{StoreFailure::kBusy, "account vanished"};
            created = *made;
        }
        const PlayerAccount player = **found;
        // Has to come before ReadHoldings, which is also what adds the session; a banned player
        // therefore gets no ticket.
        if (player.banned)
            return Refused{ApiError::AccountBanned()};
        LoginResult result;
        result.playerId = player.playerId;
        result.sessionTicket = ticket;
        result.serverTime = now;
        result.newlyCreated = created;
        // The same sum is used for the stored session below, so the expiry told to the client
        // matches the one the store checks.
        result.ticketExpiresAt = now + settings_.ticketLifetimeSeconds;
        CombinedInfo& combined = result.infoResult;
        if (info.getPlayerProfile)
            combined.playerProfile = PlayerProfileSummary{player.playerId, player.displayName};
        // The session and the player's parts in one batch; title data then comes from the cache.
        PlayerHoldings::Parts parts;
        // The store receives only the hash, while the plain ticket goes to the client.
        // SessionPlayer hashes a presented ticket the same way, so both places must keep using the
        // same function.
        parts.addSession = PlayerHoldings::Parts::Session{Crypto::Sha256Hex(ticket),
                                                          now + settings_.ticketLifetimeSeconds};
        // The client's flags decide what is read, so parts it did not ask for cost nothing here.
        parts.inventory = info.getUserInventory;
        parts.readOnlyData = info.getUserReadOnlyData;
        parts.balances = info.getUserVirtualCurrency;
        parts.allStatistics = info.getPlayerStatistics;
        auto holdings = tx.ReadHoldings(player.playerId, parts);
        if (!holdings)
            return holdings.error();
        combined.userInventory = std::move(holdings->inventory);
        // Copied into the answer's own container by range, and left unset when the data was not
        // read.
        if (holdings->readOnlyData)
            combined.userReadOnlyData.emplace(holdings->readOnlyData->begin(),
                                              holdings->readOnlyData->end());
        if (holdings->balances) {
            // The client only updates codes it already holds, so every code is always present.
            for (const auto* code : {"GO", "FG", "CA"})
                holdings->balances->balances.try_emplace(code, 0);
            combined.userVirtualCurrency = std::move(holdings->balances);
        }
        // allStatistics reads rows of every version, so past seasons have to be filtered out
        // before they reach the client.
        if (holdings->statistics)
            combined.playerStatistics = CurrentOf(*holdings->statistics);
        if (info.getTitleData) {
            auto title = tx.GetTitleData();
            if (!title)
                return title.error();
            combined.titleData.emplace(title->begin(), title->end());
        }
        return result;
    });
    // Logins create sessions, so they also clear the expired ones now and then.
    if (answer && ++logins_ % 256 == 0)
        Prune();
    return Lift(std::move(answer));
}

// Writes instead of reading, so a database that still answers queries but accepts no changes
// counts as unhealthy. The reason goes to the log, and the caller gets only true or false.
bool BackendCore::Healthy() {
    const auto now = Now();
    auto written = store_.Write([&](StoreTransaction& tx) { return tx.TouchHealthCheck(now); });
    if (!written)
        ServerLog::Warn("health check: the database takes no writes: " + written.error().message);
    return written.ok();
}

// Removes expired sessions and old signed values in one transaction and returns how many rows went
// in total. LoginWithDevice ignores the result, so a failed clean-up does not fail a login;
// FromStore has logged it by then.
CoreResult<std::int64_t> BackendCore::Prune() {
    const auto now = Now();
    auto removed = store_.Write([&](StoreTransaction& tx) -> Outcome<std::int64_t> {
        auto sessions = tx.DeleteExpiredSessions(now);
        if (!sessions)
            return sessions;
        // Values are kept for twice the window. With a window of 300 seconds, those from before
        // now - 600 are deleted.
        auto values = tx.DeleteSignedValuesBefore(now - 2 * settings_.signedValueWindowSeconds);
        if (!values)
            return values;
        return *sessions + *values;
    });
    return Lift(std::move(removed));
}

// Turns a ticket into the player id that the other methods take. An empty ticket is turned away
// before the store is asked.
CoreResult<std::string> BackendCore::Authenticate(const std::string& ticket) {
    if (ticket.empty())
        return ApiError::NotAuthenticated();
    // Every authenticated call pays for this, so it is one statement outside a transaction; with
    // no cache in between, a ban or an expiry holds from the very next call.
    auto player =
        store_.ReadStatement([&](StoreTransaction& tx) { return SessionPlayer(tx, ticket); });
    return Lift(std::move(player));
}

// Takes the transaction as a parameter, so the lookup can also run as part of a larger one. It
// repeats the empty check because such a caller does not pass through Authenticate.
BackendCore::RouteStep<std::string> BackendCore::SessionPlayer(StoreTransaction& tx,
                                                               const std::string& ticket) {
    if (ticket.empty())
        return Refused{ApiError::NotAuthenticated()};
    auto owner = tx.FindSessionOwner(Crypto::Sha256Hex(ticket), Now());
    if (!owner)
        return owner.error();
    // An unknown and an expired ticket get the same answer, so the caller cannot tell which it
    // was.
    if (!owner->has_value())
        return Refused{ApiError::NotAuthenticated()};
    if ((*owner)->banned)
        return Refused{ApiError::AccountBanned()};
    return (*owner)->playerId;
}

// Builds a JSON Web Token signed with HMAC-SHA256. Whoever holds the same secret can check the
// player id and the expiry without asking this server.
CoreResult<RoomTokenResult> BackendCore::RoomToken(const std::string& playerId) {
    // Signing with an empty key would give tokens that anyone could make, so the feature is off
    // until a secret is set.
    if (settings_.roomTokenSecret.empty())
        return ApiError::ServiceUnavailable("Room tokens are not configured");
    const auto now = Now();
    // The JSON library turns a list of pairs that start with strings into an object, so this is
    // {"alg": ..., "typ": ...} and not an array.
    const json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    const json claims = {
        {"sub", playerId}, {"iat", now}, {"exp", now + settings_.roomTokenLifetimeSeconds}};
    // The signature covers this exact encoded text, so the same string must be both signed and
    // sent. Dumping the JSON a second time for either use would add a way for them to differ.
    const std::string signingInput =
        Crypto::Base64UrlEncode(header.dump()) + "." + Crypto::Base64UrlEncode(claims.dump());
    const std::string token =
        signingInput + "." +
        Crypto::Base64UrlEncode(Crypto::HmacSha256(settings_.roomTokenSecret, signingInput));
    return RoomTokenResult{token, now + settings_.roomTokenLifetimeSeconds};
}

// Checks length and characters before opening a transaction. A name already in use can show up as
// a kConflict error or as a false result, and both give the same answer.
CoreResult<DisplayNameChange> BackendCore::SetDisplayName(const std::string& playerId,
                                                          const DisplayNameChange& request) {
    const std::string* name = &request.displayName;
    const auto length = CountCharacters(*name);
    if (length < 3 || length > 12)
        return ApiError::InvalidParams("A display name has 3 to 12 characters");
    if (!WithoutControls(*name))
        return ApiError::InvalidParams("A display name holds no control characters");
    auto set =
        store_.Write([&](StoreTransaction& tx) { return tx.SetDisplayName(playerId, *name); });
    if (!set) {
        if (set.error().kind == StoreFailure::kConflict)
            return ApiError::NameNotAvailable();
        return FromStore(set.error());
    }
    if (!*set)
        return ApiError::NameNotAvailable();
    return DisplayNameChange{*name};
}

CoreResult<ProfileAnswer> BackendCore::GetProfile(const std::string& playerId) {
    auto player = store_.Read([&](StoreTransaction& tx) { return tx.FindPlayer(playerId); });
    if (!player)
        return FromStore(player.error());
    if (!player->has_value())
        return ApiError::AccountNotFound();
    // The first star opens the outcome and the second the optional account; both were checked
    // above.
    const auto& account = **player;
    return ProfileAnswer{PlayerProfile{account.playerId, account.displayName, account.language,
                                       static_cast<std::int32_t>(account.profileVersion)}};
}

// Changes the language only if the profile still has the version the client expects, so two
// clients cannot silently overwrite each other. On success the client gets the new version to use
// for its next change.
CoreResult<ProfileVersion> BackendCore::SetProfileLanguage(const std::string& playerId,
                                                           const ProfileLanguageRequest& request) {
    const std::string& language = request.language;
    if (language.empty() || language.size() > 16)
        return ApiError::InvalidParams("language is required");
    auto set = store_.Write([&](StoreTransaction& tx) {
        return tx.SetLanguage(playerId, language, request.expectedVersion);
    });
    if (!set)
        return FromStore(set.error());
    // No version back means the expected one did not match, and nothing is reported as changed.
    if (!set->has_value())
        return ApiError::ProfileVersionMismatch();
    return ProfileVersion{static_cast<std::int32_t>(**set)};
}

CoreResult<NewsAnswer> BackendCore::GetNews(std::int64_t count) {
    // Out-of-range counts are adjusted instead of refused: 0 becomes 1 and 500 becomes 100.
    count = std::clamp<std::int64_t>(count, 1, 100);
    auto news = store_.Read([&](StoreTransaction& tx) { return tx.GetNews(count); });
    if (!news)
        return FromStore(news.error());
    return NewsAnswer{std::move(*news)};
}

CoreResult<CatalogAnswer> BackendCore::GetCatalog() {
    auto catalog = store_.Read([](StoreTransaction& tx) { return tx.GetCatalog(); });
    if (!catalog)
        return FromStore(catalog.error());
    return CatalogAnswer{std::move(*catalog)};
}

CoreResult<StoreResult> BackendCore::GetStore(const std::string& storeId) {
    auto items = store_.Read([&](StoreTransaction& tx) { return tx.GetStore(storeId); });
    if (!items)
        return FromStore(items.error());
    // An unknown store and a store without items look the same here, and both answer 404.
    if (items->empty())
        return ApiError::ItemNotFound("No such store");
    return StoreResult{storeId, std::move(*items)};
}

// Items and balances are read in one transaction, so the answer does not combine two separate
// reads.
CoreResult<InventoryResult> BackendCore::GetInventory(const std::string& playerId) {
    auto answer = store_.Read([&](StoreTransaction& tx) -> Outcome<InventoryResult> {
        auto inventory = tx.GetInventory(playerId);
        if (!inventory)
            return inventory.error();
        auto balances = Balances(tx, playerId);
        if (!balances)
            return balances.error();
        return InventoryResult{std::move(*inventory), std::move(*balances)};
    });
    return Lift(std::move(answer));
}

// Adds a catalog item to the player within the caller's transaction, either as more uses on an
// owned instance or as a new instance. It does not check ownership, price or balance; that is up
// to the caller, as in PurchaseItem.
Outcome<ItemInstance> BackendCore::GrantItem(StoreTransaction& tx, const std::string& playerId,
                                             const CatalogItem& item,
                                             std::optional<std::string> currency,
                                             std::optional<std::uint32_t> price,
                                             const std::vector<ItemInstance>* inventory) {
    // Consumables stack their uses on the instance the player already has.
    if (item.usageCount) {
        // A caller that read the inventory in this transaction passes it in.
        std::optional<Outcome<std::vector<ItemInstance>>> read;
        // The result is held in read, declared outside this block, because inventory points into
        // it and is used after the block ends.
        if (inventory == nullptr) {
            read.emplace(tx.GetInventory(playerId));
            if (!*read)
                return read->error();
            inventory = &**read;
        }
        // The first instance with the same item id takes the uses: 3 left plus a usageCount of 5
        // gives 8. A missing count is taken as 0. The instance keeps its old purchase date,
        // currency and price, so those given for this grant are not recorded on it.
        for (const auto& owned : *inventory) {
            if (owned.itemId == item.itemId) {
                const auto uses =
                    owned.remainingUses.value_or(0) + static_cast<std::int32_t>(*item.usageCount);
                auto set = tx.SetRemainingUses(owned.itemInstanceId, uses);
                if (!set)
                    return set.error();
                ItemInstance stacked = owned;
                stacked.remainingUses = uses;
                return stacked;
            }
        }
    }
    // Reached for items without a use count and for the first consumable of its kind.
    ItemInstance instance;
    instance.itemId = item.itemId;
    instance.itemInstanceId = Crypto::RandomHex(8);
    instance.itemClass = item.itemClass;
    instance.displayName = item.displayName;
    if (item.usageCount)
        instance.remainingUses = static_cast<std::int32_t>(*item.usageCount);
    instance.purchaseDate = Now();
    instance.unitCurrency = std::move(currency);
    instance.unitPrice = price;
    auto added = tx.AddItem(playerId, instance);
    if (!added)
        return added.error();
    return instance;
}

// Tells whether an offer asks for a higher level than the player has. An offer whose custom data
// is missing, malformed or without a whole number under lv is open to everyone.
bool BackendCore::LevelLocked(const StoreItem& offer,
                              const std::vector<StatisticValue>& statistics) {
    if (!offer.customData)
        return false;
    const auto custom = json::parse(*offer.customData, nullptr, false);
    if (!custom.is_object() || !custom.contains("lv") || !custom["lv"].is_number_integer())
        return false;
    // Used when the player has no such row yet: level 1 and no gold bought.
    std::int64_t level = 1;
    std::int64_t boughtGold = 0;
    for (const auto& value : statistics) {
        // Only version 0 counts, which is also where ValidateReceipt adds to totalGO.
        if (value.version != 0)
            continue;
        if (value.name == "lv")
            level = value.value;
        else if (value.name == "totalGO")
            boughtGold = value.value;
    }
    // Any purchase recorded in totalGO lifts the lock. An offer with lv 10 is locked at level 7
    // with totalGO 0, but open at level 10 or once totalGO is 499.
    return boughtGold == 0 && custom["lv"].get<std::int64_t>() > level;
}

// Runs all checks, the payment and the grant in one write transaction. The refusals come before
// the balance changes, with insufficient funds the last that can occur, so an item is granted only
// after it has been paid for.
CoreResult<PurchaseResult> BackendCore::PurchaseItem(const std::string& playerId,
                                                     const PurchaseRequest& request) {
    const std::string& storeId = request.storeId;
    const std::string* itemId = &request.itemId;
    const std::string* currency = &request.virtualCurrency;
    const auto price = request.price;
    const auto now = Now();
    auto answer = store_.Write([&](StoreTransaction& tx) -> RouteStep<PurchaseResult> {
        PlayerHoldings::Parts parts;
        parts.inventory = true;
        // Just the two statistics that LevelLocked looks at.
        parts.statistics = {"lv", "totalGO"};
        auto holdings = tx.LockAndReadHoldings(playerId, parts);
        if (!holdings)
            return holdings.error();
        auto offers = tx.GetStore(storeId);
        if (!offers)
            return offers.error();
        const StoreItem* offer = nullptr;
        // The pointer refers into offers, which must outlive its use below. If an item were listed
        // twice, the last entry would count.
        for (const auto& candidate : *offers)
            if (candidate.itemId == *itemId)
                offer = &candidate;
        if (offer == nullptr)
            return Refused{ApiError::ItemNotFound("Not for sale")};
        const auto priced = offer->virtualCurrencyPrices.find(*currency);
        if (priced == offer->virtualCurrencyPrices.end())
            return Refused{ApiError::InvalidParams("Not sold for that currency")};
        // The client sends the price it showed the player, and the store's price must equal it. If
        // the shop now asks 120 and the request says 100, the purchase is refused instead of
        // charging an amount the player did not see.
        if (static_cast<std::int64_t>(priced->second) != price)
            return Refused{ApiError::InvalidParams("Price mismatch")};
        auto item = tx.FindCatalogItem(*itemId);
        if (!item)
            return item.error();
        if (!item->has_value())
            return Refused{ApiError::ItemNotFound("Not in the catalog")};
        const auto& inventory = *holdings->inventory;
        // Items without a use count can be owned once. Consumables skip this check because
        // GrantItem stacks them.
        if (!(*item)->usageCount)
            for (const auto& owned : inventory)
                if (owned.itemId == *itemId)
                    return Refused{ApiError::ItemAlreadyOwned()};
        if (LevelLocked(*offer, *holdings->statistics))
            return Refused{ApiError::InvalidParams("Level too low")};
        // The price is passed as a negative change, so 120 becomes -120. An empty result means the
        // balance does not cover it.
        auto paid =
            tx.ChangeBalance(playerId, *currency, -static_cast<std::int32_t>(priced->second),
                             "purchase:" + *itemId, now);
        if (!paid)
            return paid.error();
        if (!paid->has_value())
            return Refused{ApiError::InsufficientFunds()};
        // Passing the inventory read above spares GrantItem a second read in the same transaction.
        auto granted = GrantItem(tx, playerId, **item, *currency, priced->second, &inventory);
        if (!granted)
            return granted.error();
        return PurchaseResult{{std::move(*granted)}, *currency, **paid};
    });
    return Lift(std::move(answer));
}

// Common path for both stores, which differ in key, expected application and store name. It checks
// the receipt itself before opening a transaction, then marks it used and credits the gold inside
// one.
CoreResult<ReceiptResult> BackendCore::ValidateReceipt(const std::string& playerId,
                                                       const std::string& store,
                                                       const std::string& publicKey,
                                                       const std::string& receiptJson,
                                                       const std::string& signature,
                                                       const std::string& expectedPackage) {
    // A missing key is a matter of server settings, so it answers 503 and does not blame the
    // receipt.
    if (publicKey.empty())
        return ApiError::ServiceUnavailable("Receipt validation is not configured");
    // Checked on the raw text before parsing, so the fields read below come from exactly what was
    // signed.
    if (!Crypto::VerifySha1Rsa(publicKey, receiptJson, signature))
        return ApiError::InvalidReceipt("Receipt signature is not valid");
    const json purchase = json::parse(receiptJson, nullptr, false);
    const auto packageName = StringField(purchase, "packageName");
    const auto productId = StringField(purchase, "productId");
    const auto token = StringField(purchase, "purchaseToken");
    if (!packageName || !productId || !token || token->empty())
        return ApiError::InvalidReceipt("Receipt is incomplete");
    if (*packageName != expectedPackage)
        return ApiError::InvalidReceipt("Receipt is for another application");
    // A receipt without purchaseState is accepted; when present it must be the whole number 0, so
    // both 1 and the text "0" are refused. The contains test must stay first, because reading a
    // missing key from a const JSON object is undefined.
    if (purchase.contains("purchaseState") && !(purchase["purchaseState"].is_number_integer() &&
                                                purchase["purchaseState"].get<int>() == 0))
        return ApiError::InvalidReceipt("Purchase is not completed");
    const auto now = Now();
    auto answer = store_.Write([&](StoreTransaction& tx) -> RouteStep<ReceiptResult> {
        auto locked = tx.LockPlayer(playerId);
        if (!locked)
            return locked.error();
        auto item = tx.FindCatalogItem(*productId);
        if (!item)
            return item.error();
        // The product id must name a catalog item of class gold with a bundle, so a receipt for
        // any other product gives nothing.
        if (!item->has_value() || (*item)->itemClass != "gold" || !(*item)->bundle)
            return Refused{ApiError::InvalidReceipt("Product is not a gold pack")};
        const auto& bundle = *(*item)->bundle;
        const auto gold = bundle.bundledVirtualCurrencies.find("GO");
        if (gold == bundle.bundledVirtualCurrencies.end())
            return Refused{ApiError::InvalidReceipt("Product is not a gold pack")};
        // Marks the token as used before any gold is added, and a second attempt gets false and
        // stops here. Crediting first would let a repeated receipt reach the balance change.
        auto fresh = tx.UseReceipt(store, *token, playerId, *productId, now);
        if (!fresh)
            return fresh.error();
        if (!*fresh)
            return Refused{ApiError::ReceiptAlreadyUsed()};
        auto granted = tx.ChangeBalance(playerId, "GO", static_cast<std::int32_t>(gold->second),
                                        "receipt:" + store + ":" + *productId, now);
        if (!granted)
            return granted.error();
        // For a positive amount an empty result means the balance cannot take it, unlike in
        // PurchaseItem, where it means too little money.
        if (!granted->has_value())
            return Refused{ApiError::InvalidReceipt("Balance limit reached")};
        // The price in hundredths, from the catalog rather than the client.
        const auto priceIt = (*item)->virtualCurrencyPrices.find("RM");
        // A pack without an RM price counts as 1, so totalGO still rises and the level lock opens.
        // A price of 499 adds 499.
        const std::int32_t price = priceIt == (*item)->virtualCurrencyPrices.end()
                                       ? 1
                                       : static_cast<std::int32_t>(priceIt->second);
        auto total = tx.AddStatistic(playerId, "totalGO", 0, price, now);
        if (!total)
            return total.error();
        return ReceiptResult{*productId, "GO", static_cast<std::int32_t>(gold->second), **granted,
                             *total};
    });
    return Lift(std::move(answer));
}

CoreResult<ReceiptResult> BackendCore::ValidateGoogleReceipt(const std::string& playerId,
                                                             const GoogleReceiptRequest& request) {
    return ValidateReceipt(playerId, "google", settings_.googlePublicKey, request.receiptJson,
                           request.signature, settings_.googlePackageName);
}

CoreResult<ReceiptResult> BackendCore::ValidateIosReceipt(const std::string& playerId,
                                                          const IosReceiptRequest& request) {
    // The test store's receipt data: Base64 of {"json": purchase text, "signature": Base64}.
    const auto decoded = Crypto::Base64Decode(request.receiptData);
    // Data that is not Base64 becomes a null JSON value, and text that does not parse becomes a
    // discarded one. Neither is an object, so both end as malformed below.
    const json receipt = decoded ? json::parse(*decoded, nullptr, false) : json();
    // The purchase is a string inside the JSON, not a nested object, which keeps the signed bytes
    // exactly as they were for the signature check.
    const auto purchase = StringField(receipt, "json");
    const auto signature = StringField(receipt, "signature");
    if (!purchase || !signature)
        return ApiError::InvalidReceipt("Receipt data is malformed");
    return ValidateReceipt(playerId, "ios", settings_.iosPublicKey, *purchase, *signature,
                           settings_.iosBundleId);
}

// All events are checked before the first is written, and the rows go in through one transaction.
// One bad event therefore refuses the whole list, and the client need not work out which ones were
// stored.
CoreResult<EventsRecorded> BackendCore::AddEvents(const std::string& playerId,
                                                  const PlayerEventsRequest& request) {
    const auto& events = request.events;
    if (events.empty() || events.size() > 100)
        return ApiError::InvalidParams("events must be a list of 1 to 100 events");
    std::vector<PlayerEvent> rows;
    for (const auto& event : events) {
        if (event.eventName.empty() || event.eventName.size() > 100)
            return ApiError::InvalidParams("every event needs an eventName");
        const auto text = event.body.dump();
        // Measures the serialised text that will be stored: 16384 bytes pass, 16385 do not.
        if (text.size() > 16384)
            return ApiError::InvalidParams("event body too large");
        rows.push_back(PlayerEvent{playerId, event.eventName, text, Now()});
    }
    auto written = store_.Write([&](StoreTransaction& tx) -> Outcome<Done> {
        for (const auto& row : rows) {
            auto added = tx.AddPlayerEvent(row);
            if (!added)
                return added;
        }
        return Done{};
    });
    if (!written)
        return FromStore(written.error());
    return EventsRecorded{static_cast<std::int32_t>(rows.size())};
}

// The platform comes from the caller, not the request, and is handed to the store with the token
// and the current time.
CoreResult<Accepted> BackendCore::RegisterPush(const std::string& playerId,
                                               const std::string& platform,
                                               const PushRegistrationRequest& request) {
    const std::string& token = request.deviceToken;
    if (token.empty() || token.size() > 4096)
        return ApiError::InvalidParams("deviceToken is required");
    auto set = store_.Write(
        [&](StoreTransaction& tx) { return tx.SetPushToken(playerId, platform, token, Now()); });
    if (!set)
        return FromStore(set.error());
    return Accepted{};
}

ServerTime BackendCore::Time() const {
    return ServerTimeAt(Now());
}

// Shared ending of both leaderboard calls. The version is returned so the client knows which
// season it sees. Only seasonal statistics get a nextReset, and it is counted from now even when
// an older version was asked for.
CoreResult<LeaderboardResult> BackendCore::Standings(
    const std::string& statistic, std::uint32_t version,
    const Outcome<std::vector<LeaderboardEntry>>& entries) {
    if (!entries)
        return FromStore(entries.error());
    LeaderboardResult answer{Entries(*entries), version, std::nullopt};
    if (SeasonClock::IsSeasonal(statistic))
        answer.nextReset = seasons_.NextReset(Now());
    return answer;
}

// Uses the version asked for, or the current season's if none is given, so past seasons can be
// read too.
CoreResult<LeaderboardResult> BackendCore::Leaderboard(const LeaderboardRequest& request) {
    const std::int64_t start = request.startPosition;
    const std::int64_t count = std::clamp<std::int64_t>(request.maxResultsCount, 1, 100);
    const auto& statistic = request.statisticName;
    const auto version = request.version.value_or(seasons_.VersionOf(statistic, Now()));
    return Standings(statistic, version, store_.LeaderboardTop(statistic, version, start, count));
}

// Has no version parameter, so it always shows the current season around the player.
CoreResult<LeaderboardResult> BackendCore::LeaderboardAround(const std::string& playerId,
                                                             const std::string& statistic,
                                                             std::int64_t count) {
    count = std::clamp<std::int64_t>(count, 1, 100);
    const auto version = seasons_.VersionOf(statistic, Now());
    return Standings(statistic, version,
                     store_.LeaderboardAround(statistic, version, playerId, count));
}

// Open sessions need no separate handling, because SessionPlayer reads the banned flag on each
// lookup. A false result from the store is answered as an unknown account.
CoreResult<bool> BackendCore::SetBanned(const std::string& playerId, bool banned) {
    auto set = store_.Write([&](StoreTransaction& tx) { return tx.SetBanned(playerId, banned); });
    if (!set)
        return FromStore(set.error());
    if (!*set)
        return ApiError::AccountNotFound();
    return true;
}

CoreResult<std::int32_t> BackendCore::Grant(const std::string& playerId,
                                            const std::string& currency, std::int32_t amount,
                                            const std::string& reason) {
    // Any other code would show in every balance from then on.
    if (currency != "GO" && currency != "FG" && currency != "CA")
        return ApiError::InvalidParams("Unknown currency " + currency + ": GO, FG or CA");
    auto granted = store_.Write([&](StoreTransaction& tx) -> RouteStep<std::int32_t> {
        auto locked = tx.LockPlayer(playerId);
        if (!locked)
            return locked.error();
        // Stops before the balance change, so an unknown player id cannot be given a balance.
        if (!*locked)
            return Refused{ApiError::AccountNotFound()};
        auto changed = tx.ChangeBalance(playerId, currency, amount, reason, Now());
        if (!changed)
            return changed.error();
        // An empty result means the change was not made, for example when a negative amount is
        // larger than the balance.
        if (!changed->has_value())
            return Refused{ApiError::InsufficientFunds()};
        return **changed;
    });
    return Lift(std::move(granted));
}

CoreResult<std::string> BackendCore::AddNews(const std::string& title, const std::string& body) {
    // Made before the transaction so the same id can be stored and then returned to the caller.
    const std::string id = Crypto::RandomHex(8);
    auto put = store_.Write([&](StoreTransaction& tx) {
        return tx.PutNews(id, TitleNewsItem{title, body, Now()});
    });
    if (!put)
        return FromStore(put.error());
    return id;
}

}  // namespace backend
