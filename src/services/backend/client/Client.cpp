/*
 * Sends the backend's HTTP requests from a pool of worker threads and delivers typed results
 * through the dispatcher. Each public call builds a path, an optional JSON body and a reader, and
 * Send packs them with the callback into a Job. A worker performs the job on its own connection,
 * then the job's finish closure parses the answer, applies the reader and posts the callback.
 * Login stores the ticket in the pool, and later requests carry it as a bearer token. Shutdown
 * drops queued jobs, stops running ones and silences callbacks still waiting in the dispatcher.
 */
#include "services/backend/client/Client.h"

#include "services/backend/api/ErrorAnswer.h"
#include "services/backend/api/RecordJson.h"
#include "services/backend/client/BaseUrl.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace backend {

using nlohmann::json;

namespace {

constexpr std::size_t kMaxWorkers = 64;

// Percent-encodes one path segment or query value; only unreserved characters pass.
std::string Encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            // The two halves of the byte index kHex: a space, 0x20, becomes %20, and '/' becomes
            // %2F, so a name cannot add path segments.
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// Turns an empty result of FromJson, with its reason, into a Malformed error that names the call.
template <typename T>
ClientResult<T> ReadRecord(const json& value, const std::string& where) {
    std::string why;
    auto record = FromJson<T>(value, &why);
    if (!record)
        return ClientError::Malformed(where, why, 200);
    return std::move(*record);
}

// For calls whose whole answer is the result. The reader owns its copy of where, since it runs on
// a worker after the call has returned.
template <typename T>
std::function<ClientResult<T>(const json&)> Whole(std::string where) {
    return [where = std::move(where)](const json& answer) -> ClientResult<T> {
        return ReadRecord<T>(answer, where);
    };
}

// The answer read as Answer, handed on as the member `part` picks from it.
template <typename Answer, typename Part>
auto PartOf(std::string where, Part part) {
    using T = std::decay_t<std::invoke_result_t<Part, Answer&>>;
    return std::function<ClientResult<T>(const json&)>(
        [where = std::move(where), part](const json& answer) -> ClientResult<T> {
            auto read = ReadRecord<Answer>(answer, where);
            if (!read)
                return read.error();
            // part returns a reference into the local record, so the member is moved out before
            // the record goes away.
            return std::move(part(*read));
        });
}

// An error answer of the service, or a made-up one when the body is not one.
ClientError ServiceError(const std::string& where, int status, const std::string& text) {
    // The false turns exceptions off: a body that is not JSON becomes a discarded value for
    // FromJson to judge.
    const auto body = FromJson<ErrorAnswer>(json::parse(text, nullptr, false));
    if (!body) {
        // The status alone is enough here, so rate limiting is still recognised without a readable
        // body.
        if (status == 429)
            return ClientError::RateLimited(where);
        return ClientError::Malformed(where, "HTTP " + std::to_string(status) + " without an error",
                                      status);
    }
    ClientError error;
    error.code = body->code;
    // Either the HTTP status or the service's own code marks rate limiting, so callers need to
    // check only the kind.
    error.kind = status == 429 || error.code == ClientError::kTooManyRequests
                     ? ClientError::Kind::kRateLimited
                     : ClientError::Kind::kService;
    error.name = body->name;
    error.message = body->message;
    // Without a report in the body, a name X and message Y from GET /v1/time give "GET /v1/time X:
    // Y".
    error.report =
        !body->report.empty() ? body->report : where + " " + error.name + ": " + error.message;
    error.httpStatus = status;
    return error;
}

// Shared by the single and the batch event call, which post to the same route.
std::function<ClientResult<std::int32_t>(const json&)> Recorded() {
    return PartOf<EventsRecorded>("POST /v1/events",
                                  [](EventsRecorded& a) -> std::int32_t& { return a.recorded; });
}

}  // namespace

// The outcome of one request: either failure is set and status stays 0, or status and body come
// from the server. A 500 is an answer too, not a failure.
struct Client::Answer {
    std::optional<ClientError> failure;  // no HTTP answer at all
    int status = 0;
    std::string body;
};

// One queued request. It owns its strings, because the call that made it may have returned before
// a worker takes it.
struct Client::Job {
    bool post = false;
    std::string path;  // with the prefix and the query
    std::string body;
    std::string where;  // "POST /v1/…" for error reports
    std::function<void(Answer)> finish;
};

// The worker threads, their connections and the session, shared by every call.
class Client::Pool {
  public:
    Pool(ClientSettings settings, std::shared_ptr<Dispatcher> dispatcher)
        : settings_(std::move(settings)), dispatcher_(std::move(dispatcher)) {
        url_ = BaseUrl::Parse(settings_.baseUrl, &urlError_);
        // With an invalid URL there are no connections and no threads; Send checks Url() and
        // reports urlError_ for each call.
        if (!url_)
            return;
        // 0 becomes 1 and 100 becomes 64, so there is at least one worker to empty the queue.
        const std::size_t count = std::clamp<std::size_t>(settings_.workerThreads, 1, kMaxWorkers);
        busy_ = std::make_unique<std::atomic<bool>[]>(count);
        for (std::size_t i = 0; i < count; ++i) {
            auto connection = std::make_unique<httplib::Client>(url_->schemeHostPort);
            connection->set_keep_alive(true);
            // Headers and body go out in separate writes; without this each request on a
            // kept-alive connection waits for the peer's delayed acknowledgement.
            connection->set_tcp_nodelay(true);
            // Paths arrive encoded already.
            connection->set_url_encode(false);
            connection->set_connection_timeout(settings_.connectTimeout);
            // The limit applies to single waits on the socket, so a slow answer can take longer in
            // total.
            connection->set_read_timeout(settings_.requestTimeout);
            connection->set_write_timeout(settings_.requestTimeout);
            connections_.push_back(std::move(connection));
            busy_[i] = false;
        }
        // Started only after the first loop, because Work indexes connections_, which must no
        // longer grow by then.
        for (std::size_t i = 0; i < count; ++i)
            threads_.emplace_back([this, i] { Work(i); });
    }

    // The workers use the members below, so they must be joined before those are destroyed.
    ~Pool() { Shutdown(); }

    const std::optional<BaseUrl>& Url() const { return url_; }
    const std::string& UrlError() const { return urlError_; }
    const ClientSettings& Settings() const { return settings_; }

    // false after Shutdown: the job is dropped.
    bool Enqueue(Job job) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return false;
            jobs_.push_back(std::move(job));
        }
        // Notified after the lock is released, so the woken worker does not run straight into a
        // held mutex.
        wake_.notify_one();
        return true;
    }

    // Hands fn to the dispatcher; it runs only while the client is alive.
    void Deliver(std::function<void()> fn) {
        // The flag is tested here and again when the dispatcher runs fn, since a shutdown may come
        // in between. The posted closure shares ownership of the flag and can test it even after
        // the pool is gone.
        if (!dispatcher_ || !alive_->load())
            return;
        dispatcher_->Post([alive = alive_, fn = std::move(fn)] {
            if (alive->load())
                fn();
        });
    }

    // Has its own mutex because one worker may store a new login while others read the ticket for
    // their requests.
    void SetSession(std::string ticket, std::string playerId) {
        std::lock_guard lock(sessionMutex_);
        ticket_ = std::move(ticket);
        playerId_ = std::move(playerId);
    }
    // Returns a copy, so the caller's string stays valid when another thread changes the session.
    std::string Ticket() const {
        std::lock_guard lock(sessionMutex_);
        return ticket_;
    }
    std::string PlayerId() const {
        std::lock_guard lock(sessionMutex_);
        return playerId_;
    }

    // Blocks until the workers are joined, so it must not run on a worker thread, which would wait
    // for itself.
    void Shutdown() {
        // Two threads shutting down at once must not both join the workers.
        std::lock_guard shutdownLock(shutdownMutex_);
        // Lives outside the inner block, so the dropped jobs and the callbacks they hold are
        // destroyed after mutex_ is released.
        std::deque<Job> dropped;
        {
            std::lock_guard lock(mutex_);
            // A repeated call ends here once the workers are joined. A pool with an invalid URL
            // has no threads either, but its first call still goes on and clears alive_.
            if (stopping_ && threads_.empty())
                return;
            // Set under mutex_, so a worker cannot miss it between testing its wait condition and
            // going to sleep.
            stopping_ = true;
            dropped.swap(jobs_);
        }
        // Cleared before the connections are stopped, so the errors that stopping causes do not
        // reach the callbacks.
        alive_->store(false);
        wake_.notify_all();
        // A request that started just before may not have its socket yet, so stopping is
        // repeated until every worker is idle; the deadline only guards against a stuck library.
        const auto deadline = std::chrono::steady_clock::now() + settings_.connectTimeout +
                              settings_.requestTimeout + std::chrono::seconds(1);
        for (;;) {
            bool anyBusy = false;
            for (std::size_t i = 0; i < connections_.size(); ++i) {
                if (busy_[i].load()) {
                    anyBusy = true;
                    connections_[i]->stop();
                }
            }
            // With a connect limit of 5 s and a request limit of 10 s the loop gives up after 16
            // s. The joins below still wait for a worker that is busy then.
            if (!anyBusy || std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (auto& thread : threads_)
            if (thread.joinable())
                thread.join();
        threads_.clear();
    }

  private:
    // Jobs start in the order they were queued, but with several workers their answers may come
    // back in another order.
    void Work(std::size_t index) {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (stopping_)
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                // Set under the same lock that tested stopping_, so once Shutdown has set
                // stopping_ no idle worker can turn busy and its loop can trust what it reads.
                busy_[index] = true;
            }
            try {
                job.finish(Perform(*connections_[index], job));
            } catch (...) {
                // finish reports its own failures; nothing may end the worker.
            }
            // Cleared only after finish has returned, so a worker still parsing an answer counts
            // as busy.
            busy_[index] = false;
        }
    }

    Answer Perform(httplib::Client& connection, const Job& job) {
        httplib::Headers headers;
        // Read when the request is sent, not when it was queued, so a job that waited behind a
        // login can carry the new ticket. Without a session the header is left out.
        const std::string ticket = Ticket();
        if (!ticket.empty())
            headers.emplace("Authorization", "Bearer " + ticket);
        const auto started = std::chrono::steady_clock::now();
        auto result = job.post ? connection.Post(job.path, headers, job.body, "application/json")
                               : connection.Get(job.path, headers);
        if (result)
            return {std::nullopt, result->status, result->body};
        const auto error = result.error();
        // The nine tenths below leave a margin for early wake-ups: with a limit of 5000 ms, a
        // failed connect counts as a time-out from 4500 ms on, and one after 100 ms as a network
        // error.
        const auto elapsed = std::chrono::steady_clock::now() - started;
        // The library reports a time-out as a failed connect or read; the time taken tells
        // them apart from a refused or broken connection.
        const bool timedOut =
            (error == httplib::Error::Connection && elapsed >= settings_.connectTimeout * 9 / 10) ||
            ((error == httplib::Error::Read || error == httplib::Error::Write) &&
             elapsed >= settings_.requestTimeout * 9 / 10) ||
            error == httplib::Error::ConnectionTimeout;
        if (timedOut)
            return {ClientError::Timeout(job.where), 0, {}};
        return {ClientError::Network(job.where, httplib::to_string(error)), 0, {}};
    }

    ClientSettings settings_;
    std::shared_ptr<Dispatcher> dispatcher_;
    std::optional<BaseUrl> url_;
    std::string urlError_;

    // Held for all of Shutdown and taken before mutex_. Workers do not take it, so they can finish
    // while Shutdown waits for them.
    std::mutex shutdownMutex_;
    // Guards jobs_ and stopping_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    // The same index links a connection, its busy_ flag and its thread.
    std::vector<std::unique_ptr<httplib::Client>> connections_;
    std::unique_ptr<std::atomic<bool>[]> busy_;
    std::vector<std::thread> threads_;
    // Shared with closures waiting in the dispatcher, which may outlive the pool. It goes from
    // true to false once and is not set again.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);

    mutable std::mutex sessionMutex_;
    std::string ticket_;
    std::string playerId_;
};

Client::Client(ClientSettings settings, std::shared_ptr<Dispatcher> dispatcher)
    : pool_(std::make_unique<Pool>(std::move(settings), std::move(dispatcher))) {}

// The pool's own destructor calls Shutdown again, which then finds the workers joined and returns
// at once.
Client::~Client() {
    Shutdown();
}

// Errors found before queuing go through Deliver like any answer, so the caller handles them in
// the same callback.
template <typename T>
void Client::Send(const char* method, std::string path, std::optional<json> body,
                  std::function<ClientResult<T>(const json&)> read, Callback<T> callback) {
    const bool post = std::string_view(method) == "POST";
    // The query is cut off for error reports: "/v1/title/news?count=5" gives "GET /v1/title/news".
    // Without a '?' find returns npos and the path stays whole.
    const std::string where = std::string(method) + " " + path.substr(0, path.find('?'));
    // A raw pointer is enough for finish, which runs on a worker, and the workers are joined
    // before the pool is destroyed.
    Pool* pool = pool_.get();
    // Moves the callback out of Send, so each use must be followed by a return.
    const auto fail = [pool, &callback](ClientError error) {
        pool->Deliver([callback = std::move(callback), error = std::move(error)] {
            if (callback)
                callback(error);
        });
    };
    if (!pool->Url()) {
        fail(ClientError::InvalidRequest(where, "Invalid backend URL: " + pool->UrlError()));
        return;
    }
    Job job;
    job.post = post;
    // The prefix does not end in '/' and the route starts with one: "/game" and "/v1/time" give
    // "/game/v1/time".
    job.path = pool->Url()->pathPrefix + path;
    job.where = where;
    if (body) {
        try {
            // Strict: a text that is not UTF-8 is refused rather than altered.
            job.body = body->dump(-1, ' ', false, json::error_handler_t::strict);
        } catch (const std::exception&) {
            fail(ClientError::InvalidRequest(where, "The request holds text that is not UTF-8"));
            return;
        }
    } else if (post) {
        // An empty text would not be valid JSON, which the content type promises.
        job.body = "{}";
    }
    // Runs on the worker, so parsing stays out of the dispatcher's queue and only the finished
    // result is posted. It moves its captures out and can be called only once.
    job.finish = [pool, where, read = std::move(read),
                  callback = std::move(callback)](Answer answer) mutable {
        std::optional<ClientResult<T>> result;
        try {
            // Tested first, because a failure comes with status 0, which the next branch would
            // take for an HTTP error.
            if (answer.failure) {
                result.emplace(std::move(*answer.failure));
            } else if (answer.status < 200 || answer.status >= 300) {
                result.emplace(ServiceError(where, answer.status, answer.body));
            } else {
                const json parsed = json::parse(answer.body, nullptr, false);
                if (parsed.is_discarded())
                    result.emplace(ClientError::Malformed(where, "not JSON", answer.status));
                else
                    result.emplace(read(parsed));
            }
        } catch (const std::exception& e) {
            // Replaces whatever the branches above left, so a reader that throws a standard
            // exception still leads to a callback.
            result.emplace(ClientError::Malformed(where, e.what(), answer.status));
        }
        pool->Deliver([callback = std::move(callback), result = std::move(*result)] {
            if (callback)
                callback(result);
        });
    };
    // After Shutdown this returns false and the job is destroyed with its callback, which then
    // does not run.
    pool->Enqueue(std::move(job));
}

void Client::LoginWithDevice(DeviceLoginRequest request, Callback<LoginResult> callback) {
    if (request.titleId.empty())
        request.titleId = pool_->Settings().titleId;
    Pool* pool = pool_.get();
    const std::string where = "POST /v1/login/device";
    auto read = [pool, where](const json& answer) -> ClientResult<LoginResult> {
        auto result = ReadRecord<LoginResult>(answer, where);
        // A failed login returns before SetSession, so an earlier session stays in use.
        if (!result)
            return result;
        // Kept before the callback runs, so calls made from it are already signed in; the
        // ticket goes no further than this client.
        pool->SetSession(std::move(result->sessionTicket), result->playerId);
        // A moved-from string has an unspecified value, so it is emptied explicitly.
        result->sessionTicket.clear();
        return result;
    };
    Send<LoginResult>("POST", "/v1/login/device", json(request), std::move(read),
                      std::move(callback));
}

void Client::RequestRoomToken(std::string appId, Callback<RoomTokenResult> callback) {
    Send<RoomTokenResult>("POST", "/v1/rooms/token", json(RoomTokenRequest{std::move(appId)}),
                          Whole<RoomTokenResult>("POST /v1/rooms/token"), std::move(callback));
}

void Client::ExecuteScript(ScriptRequest request, Callback<ScriptResult> callback) {
    // The name is one encoded segment: "a/b" is sent as "a%2Fb".
    const std::string path = "/v1/scripts/" + Encode(request.functionName);
    // The name is captured because ReadRecord cannot fill functionName from the answer.
    auto read = [name = request.functionName, where = "POST " + path](const json& answer) {
        auto result = ReadRecord<ScriptResult>(answer, where);
        if (result)
            result->functionName = name;
        return result;
    };
    Send<ScriptResult>("POST", path, json(request), std::move(read), std::move(callback));
}

void Client::UpdateDisplayName(std::string displayName, Callback<std::string> callback) {
    // DisplayNameChange is both request and answer; the callback gets the name the server sent
    // back, not the argument.
    Send<std::string>("POST", "/v1/player/display-name",
                      json(DisplayNameChange{std::move(displayName)}),
                      PartOf<DisplayNameChange>(
                          "POST /v1/player/display-name",
                          [](DisplayNameChange& a) -> std::string& { return a.displayName; }),
                      std::move(callback));
}

void Client::GetProfile(Callback<PlayerProfile> callback) {
    Send<PlayerProfile>(
        "GET", "/v1/player/profile", std::nullopt,
        PartOf<ProfileAnswer>("GET /v1/player/profile",
                              [](ProfileAnswer& a) -> PlayerProfile& { return a.profile; }),
        std::move(callback));
}

void Client::SetProfileLanguage(std::string language, std::int32_t expectedVersion,
                                Callback<std::int32_t> callback) {
    // expectedVersion is passed on without a check here, and the callback gets the version from
    // the answer.
    Send<std::int32_t>(
        "POST", "/v1/player/profile/language",
        json(ProfileLanguageRequest{std::move(language), expectedVersion}),
        PartOf<ProfileVersion>("POST /v1/player/profile/language",
                               [](ProfileVersion& a) -> std::int32_t& { return a.version; }),
        std::move(callback));
}

void Client::GetUserInventory(Callback<InventoryResult> callback) {
    Send<InventoryResult>("GET", "/v1/player/inventory", std::nullopt,
                          Whole<InventoryResult>("GET /v1/player/inventory"), std::move(callback));
}

void Client::RegisterAndroidPush(std::string deviceToken, Callback<Accepted> callback) {
    Send<Accepted>("POST", "/v1/push/android",
                   json(PushRegistrationRequest{std::move(deviceToken)}),
                   Whole<Accepted>("POST /v1/push/android"), std::move(callback));
}

void Client::WritePlayerEvent(PlayerEventRequest event, Callback<std::int32_t> callback) {
    Send<std::int32_t>("POST", "/v1/events", json(event), Recorded(), std::move(callback));
}

void Client::WritePlayerEvents(std::vector<PlayerEventRequest> events,
                               Callback<std::int32_t> callback) {
    // The list is wrapped in PlayerEventsRequest, while WritePlayerEvent sends its event unwrapped
    // to the same route.
    Send<std::int32_t>("POST", "/v1/events", json(PlayerEventsRequest{std::move(events)}),
                       Recorded(), std::move(callback));
}

void Client::GetTitleNews(std::optional<std::uint32_t> count,
                          Callback<std::vector<TitleNewsItem>> callback) {
    std::string path = "/v1/title/news";
    // Without a count the parameter is left out altogether; a count of 0 is still sent as
    // "?count=0".
    if (count)
        path += "?count=" + std::to_string(*count);
    Send<std::vector<TitleNewsItem>>(
        "GET", std::move(path), std::nullopt,
        PartOf<NewsAnswer>("GET /v1/title/news",
                           [](NewsAnswer& a) -> std::vector<TitleNewsItem>& { return a.news; }),
        std::move(callback));
}

void Client::GetCatalogItems(Callback<std::vector<CatalogItem>> callback) {
    Send<std::vector<CatalogItem>>(
        "GET", "/v1/catalog", std::nullopt,
        PartOf<CatalogAnswer>(
            "GET /v1/catalog",
            [](CatalogAnswer& a) -> std::vector<CatalogItem>& { return a.catalog; }),
        std::move(callback));
}

void Client::GetStoreItems(std::string storeId, Callback<StoreResult> callback) {
    const std::string path = "/v1/stores/" + Encode(storeId);
    Send<StoreResult>("GET", path, std::nullopt, Whole<StoreResult>("GET " + path),
                      std::move(callback));
}

void Client::GetTime(Callback<ServerTime> callback) {
    Send<ServerTime>("GET", "/v1/time", std::nullopt, Whole<ServerTime>("GET /v1/time"),
                     std::move(callback));
}

void Client::PurchaseItem(PurchaseRequest request, Callback<PurchaseResult> callback) {
    // No retry is made here. A time-out means only that no answer came, so the purchase may still
    // have gone through.
    Send<PurchaseResult>("POST", "/v1/purchases", json(request),
                         Whole<PurchaseResult>("POST /v1/purchases"), std::move(callback));
}

void Client::ValidateGooglePlayPurchase(GoogleReceiptRequest request,
                                        Callback<ReceiptResult> callback) {
    Send<ReceiptResult>("POST", "/v1/receipts/google", json(request),
                        Whole<ReceiptResult>("POST /v1/receipts/google"), std::move(callback));
}

void Client::ValidateIosReceipt(IosReceiptRequest request, Callback<ReceiptResult> callback) {
    Send<ReceiptResult>("POST", "/v1/receipts/ios", json(request),
                        Whole<ReceiptResult>("POST /v1/receipts/ios"), std::move(callback));
}

void Client::GetLeaderboard(LeaderboardRequest request, Callback<LeaderboardResult> callback) {
    // Kept apart from path because error reports name the route without its query. A version of 3
    // would end the path in "&version=3".
    const std::string route = "/v1/leaderboards/" + Encode(request.statisticName);
    std::string path = route + "?start=" + std::to_string(request.startPosition) +
                       "&max=" + std::to_string(request.maxResultsCount);
    if (request.version)
        path += "&version=" + std::to_string(*request.version);
    Send<LeaderboardResult>("GET", std::move(path), std::nullopt,
                            Whole<LeaderboardResult>("GET " + route), std::move(callback));
}

void Client::GetLeaderboardAroundPlayer(std::string statisticName, std::uint32_t maxResultsCount,
                                        Callback<LeaderboardResult> callback) {
    // Only the name is encoded, so the slash before around-player remains a real separator.
    const std::string route = "/v1/leaderboards/" + Encode(statisticName) + "/around-player";
    Send<LeaderboardResult>("GET", route + "?max=" + std::to_string(maxResultsCount), std::nullopt,
                            Whole<LeaderboardResult>("GET " + route), std::move(callback));
}

// True while a ticket is held; whether the server still accepts it is not checked.
bool Client::IsSignedIn() const {
    return !pool_->Ticket().empty();
}

std::string Client::PlayerId() const {
    return pool_->PlayerId();
}

std::string Client::SessionTicket() const {
    return pool_->Ticket();
}

// Sends nothing to the server. Jobs already queued but not yet started go out without the header,
// as Perform reads the ticket late.
void Client::ForgetSession() {
    pool_->SetSession({}, {});
}

// Final for this client: nothing sets stopping_ or alive_ back, so later calls get no callback.
void Client::Shutdown() {
    pool_->Shutdown();
}

}  // namespace backend
