/*
 * Drives a share of the simulated clients from one thread over one ENet host. Each turn of the
 * loop reads the shared phase, lets due clients connect, join, instantiate or send, and then feeds
 * received events into the clients' state machines. Replies move a client from Connecting on to
 * Live, while Failed and Refused are end states. Relayed transforms and calls carry their send
 * time, from which the latency samples are made. Start comes first and Join before results are
 * read, because the load thread writes clients and figures without locks.
 */
#include "LoadThread.h"

#include <sched.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <type_traits>
#include <utility>

#include "BenchClock.h"
#include "RawPacket.h"
#include "WireStamp.h"
#include "services/rooms/protocol/ErrorCode.h"

namespace rooms::bench {

namespace {

using State = FleetClient::State;
using msg::MessageType;

// Counts StartJoin calls, the first included. A room creation tried after a failed match belongs
// to the same attempt.
constexpr int kMaxJoinAttempts = 8;
constexpr const char* kTemplate = "TankEntity";
constexpr const char* kMethod = "BenchTick";
// Events handled per service call before the thread looks at its send schedule again.
constexpr int kMaxEventsPerService = 4096;

// Latencies are stored in 32 bits: a negative difference becomes 0, and anything above about 71
// minutes stays at the maximum instead of wrapping to a small value.
std::uint32_t ClampUs(std::int64_t us) {
    if (us < 0) {
        return 0;
    }
    return us > std::numeric_limits<std::uint32_t>::max()
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(us);
}

// The clock covers the calling thread alone, so this has to run on the load thread itself to
// measure it.
std::int64_t ThreadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

}  // namespace

LoadThread::LoadThread(const LoadPlan& plan, RunControl& control, std::vector<FleetClient> clients)
    : plan_(plan), control_(control), clients_(std::move(clients)) {}

// The thread uses host_ until Run returns, so it is joined before the host is destroyed. Join does
// not ask it to stop: it waits for Phase::Stop or the plan's hard deadline.
LoadThread::~LoadThread() {
    Join();
    if (host_ != nullptr) {
        enet_host_destroy(host_);
    }
}

std::string LoadThread::Start() {
    if (clients_.empty() || clients_.size() > ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        return "a load thread drives 1 to " + std::to_string(ENET_PROTOCOL_MAXIMUM_PEER_ID) +
               " clients";
    }
    // No address means the host accepts no incoming connections, and the two zeros leave bandwidth
    // unlimited. One peer slot is reserved per client.
    host_ = enet_host_create(nullptr, clients_.size(), msg::kChannelCount, 0, 0);
    if (host_ == nullptr) {
        return "cannot create an ENet host for " + std::to_string(clients_.size()) + " peers";
    }
    // Thousands of peers answer in bursts; the kernel's default buffer would drop them
    // on our side and blame the server.
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, plan_.socketBufferBytes);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, plan_.socketBufferBytes);
    for (auto& c : clients_) {
        c.state = State::Waiting;
    }
    // Host and client states are set up before this point; from here until Join they belong to the
    // new thread.
    thread_ = std::thread([this]() { Run(); });
    return {};
}

void LoadThread::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void LoadThread::Run() {
    ENetEvent event;
    const auto waitMs = static_cast<enet_uint32>(std::max(0, plan_.clientWaitMs));
    while (true) {
        const std::int64_t now = NowUs();
        // Read once per turn, so the events handled below count towards this phase even if the
        // controller announces the next one meanwhile.
        const Phase phase = control_.phase.load(std::memory_order_acquire);
        if (phase == Phase::Stop || now >= plan_.hardDeadlineUs) {
            break;
        }
        // The first turn that sees Run takes the starting marks, and the first later turn in
        // another phase freezes the totals. If the loop ends straight from Run, the totals stay at
        // -1 and the percentages report "not measured".
        if (phase == Phase::Run && runStartUs_ < 0) {
            runStartUs_ = now;
            runCpuStartUs_ = ThreadCpuUs();
        } else if (phase != Phase::Run && runStartUs_ >= 0 && runWallUs_ < 0) {
            runWallUs_ = now - runStartUs_;
            runCpuUs_ = ThreadCpuUs() - runCpuStartUs_;
        }
        const std::int64_t sendsBefore = sendsQueued_;
        Advance(phase, now);
        // Puts this turn's messages on the wire before waiting or working through events, so that
        // our own event handling does not add to their measured latency.
        enet_host_flush(host_);
        int status = enet_host_service(host_, &event, waitMs);
        int handled = 0;
        while (status > 0) {
            OnEvent(event, phase);
            // Events beyond the cap stay queued in ENet for the next turn, which keeps a flood of
            // arrivals from holding up sends that are due.
            if (++handled >= kMaxEventsPerService) {
                break;
            }
            // Hands out events that are already queued without touching the socket again, so the
            // batch ends once they are used up.
            status = enet_host_check_events(host_, &event);
        }
        // SendBytes raises sendsQueued_, so an unchanged value with no events handled means that
        // the turn found no work.
        const bool idleTurn = handled == 0 && sendsQueued_ == sendsBefore;
        // Sleeping in the wait would make every datagram sent to this thread pay for
        // waking it, on the sender's core; yielding keeps threads sharing a CPU fair.
        if (waitMs == 0 && idleTurn) {
            sched_yield();
        }
        // The whole turn counts as idle, from the clock reading at its top through the yield.
        if (phase == Phase::Run && idleTurn) {
            runIdleUs_ += NowUs() - now;
        }
    }
    // This kind of disconnect notifies the server at once and produces no local event, so the
    // pointer is cleared here and not in OnEvent.
    for (auto& c : clients_) {
        if (c.peer != nullptr) {
            enet_peer_disconnect_now(c.peer, 0);
            c.peer = nullptr;
        }
    }
    enet_host_flush(host_);
}

// A run of 5,000,000 us with 1,500,000 us of idle turns gives 70. The inputs are plain fields of
// the load thread, so call this after Join.
double LoadThread::BusyPercentInRun() const {
    if (plan_.clientWaitMs != 0 || runWallUs_ <= 0) {
        return -1;
    }
    return 100.0 * static_cast<double>(runWallUs_ - runIdleUs_) / static_cast<double>(runWallUs_);
}

// Differs from the busy share in that polling and yielding cost CPU time too, and time spent
// descheduled does not count: 4,000,000 us of CPU over a 5,000,000 us run gives 80.
double LoadThread::CpuPercentInRun() const {
    if (runCpuUs_ < 0 || runWallUs_ <= 0) {
        return -1;
    }
    return 100.0 * static_cast<double>(runCpuUs_) / static_cast<double>(runWallUs_);
}

// Does the phase's outgoing work for one turn and must not block, because events are serviced only
// after it returns.
void LoadThread::Advance(Phase phase, std::int64_t now) {
    const bool arriving = plan_.arrivalUs > 0 && phase == Phase::Run;
    if (phase == Phase::Connect || phase == Phase::Join || arriving) {
        const std::int64_t limitUs = static_cast<std::int64_t>(plan_.loginTimeoutMs) * 1000;
        // The limit runs from connectStartUs and so covers the ENet handshake and the login answer
        // together. Failing a client that is still Connecting also frees its place in the connect
        // window.
        for (auto& c : clients_) {
            if ((c.state == State::Connecting || c.state == State::LoggingIn) &&
                now - c.connectStartUs > limitUs) {
                Fail(c, "no login answer in time");
            }
        }
    }
    if (phase == Phase::Connect && plan_.arrivalUs == 0) {
        // The window limits open handshakes, not logins: a place is freed when ENet reports the
        // connection. A client that fails inside StartConnect never took a place, so the loop goes
        // straight on to the next.
        while (pendingConnects_ < plan_.connectConcurrency && nextToConnect_ < clients_.size()) {
            StartConnect(clients_[nextToConnect_++], now);
        }
    } else if (phase == Phase::Join) {
        while (pendingJoins_ < plan_.joinConcurrency && nextToJoin_ < clients_.size()) {
            // The index moves past a client whether or not it can join, and never returns to it.
            // Logins should therefore be settled before the Join phase is announced.
            FleetClient& c = clients_[nextToJoin_++];
            if (c.state == State::OnMaster) {
                StartJoin(c, now);
            }
        }
    } else if (phase == Phase::Instantiate) {
        // The phase lasts many turns, but the requests go out on its first one; the flag prevents
        // a second object per client.
        if (!instantiated_) {
            instantiated_ = true;
            for (auto& c : clients_) {
                if (c.state == State::InRoom) {
                    SendInstantiate(c);
                }
            }
        }
    } else if (phase == Phase::Run && !plan_.idle) {
        // An idle plan gets neither arrivals nor traffic, since the enclosing condition excludes
        // it.
        if (plan_.arrivalUs > 0) {
            Arrive(now);
        } else if (nextDueUs_ == 0) {
            // Senders spread evenly over one period by their fleet-wide index, so the
            // server sees a steady stream rather than synchronised bursts.
            const double transformPeriod = 1e6 / plan_.transformHz;
            const double callPeriod = 1e6 / plan_.callHz;
            const double fleet = std::max<std::uint32_t>(1, plan_.totalClients);
            for (auto& c : clients_) {
                // At 10 Hz the period is 100,000 us, so in a fleet of 1,000 the client with index
                // 250 first sends 25,000 us from now.
                c.nextTransformUs =
                    now + static_cast<std::int64_t>(transformPeriod * c.index / fleet);
                c.nextCallUs = now + static_cast<std::int64_t>(callPeriod * c.index / fleet);
            }
            nextDueUs_ = now;
        }
        // nextDueUs_ holds the earliest due time among this thread's senders, which spares the
        // polling loop a scan of the clients on turns when nothing is due.
        if (now >= nextDueUs_) {
            // If no client is sending, this maximum remains and the scan rests until StartSending
            // pulls the time forward.
            std::int64_t nextDue = std::numeric_limits<std::int64_t>::max();
            for (auto& c : clients_) {
                if (c.state == State::Live && (plan_.arrivalUs == 0 || c.sending)) {
                    SendTraffic(c, now);
                    nextDue = std::min({nextDue, c.nextTransformUs, c.nextCallUs});
                }
            }
            nextDueUs_ = nextDue;
        }
    }
}

// Spreads connects over arrivalUs by fleet-wide index: with 10 s and 1,000 clients, index 250 is
// due 2.5 s after the first call. A full connect window delays clients that are due, and they
// follow as places free up.
void LoadThread::Arrive(std::int64_t now) {
    if (arrivalStartUs_ < 0) {
        arrivalStartUs_ = now;
    }
    const double fleet = std::max<std::uint32_t>(1, plan_.totalClients);
    while (pendingConnects_ < plan_.connectConcurrency && nextToConnect_ < clients_.size()) {
        FleetClient& c = clients_[nextToConnect_];
        const auto due =
            arrivalStartUs_ +
            static_cast<std::int64_t>(static_cast<double>(plan_.arrivalUs) * c.index / fleet);
        // Stopping at the first client not yet due relies on clients_ being in ascending index
        // order.
        if (now < due) {
            break;
        }
        ++nextToConnect_;
        StartConnect(c, now);
    }
}

// Called both when the client's own object appears and when another player enters, because either
// may come last. Sending needs a Live client in a full room, and the flag keeps later calls from
// resetting the schedule.
void LoadThread::StartSending(FleetClient& c, std::int64_t now) {
    if (c.sending || c.state != State::Live || c.members < plan_.roomSize) {
        return;
    }
    c.sending = true;
    // Spread over one period by the fleet-wide index, like the senders of a whole fleet.
    const double fleet = std::max<std::uint32_t>(1, plan_.totalClients);
    c.nextTransformUs = now + static_cast<std::int64_t>(1e6 / plan_.transformHz * c.index / fleet);
    c.nextCallUs = now + static_cast<std::int64_t>(1e6 / plan_.callHz * c.index / fleet);
    // Zero means no schedule exists yet, so now takes its place. Otherwise the minimum makes the
    // next scan early enough for this client's first transform.
    nextDueUs_ = std::min(nextDueUs_ == 0 ? now : nextDueUs_, c.nextTransformUs);
}

// Ends the client once: a second refusal, or the disconnect that follows the first, finds an end
// state and is not counted again.
void LoadThread::Refuse(FleetClient& c) {
    if (c.state == State::Failed || c.state == State::Refused) {
        return;
    }
    // The old state tells which window the client occupies, so the place is given back before the
    // state is overwritten. Missing this would shrink the window for the rest of the run.
    if (c.state == State::Connecting) {
        --pendingConnects_;
    } else if ((c.state == State::Joining || c.state == State::Creating) && c.joinAttempts > 0) {
        --pendingJoins_;
    }
    const bool inSession = c.state == State::Joining || c.state == State::Creating;
    c.state = State::Refused;
    control_.refused.fetch_add(1, std::memory_order_relaxed);
    // A refused join leaves the session open, so the client leaves; a refused connect is
    // closed by the server, and a second disconnect from this side could reach the slot's
    // next owner: the fleet's clients share one address and port.
    if (inSession && c.peer != nullptr) {
        enet_peer_disconnect(c.peer, 0);
    }
}

// Only begins the handshake; OnEvent continues when ENet reports the connection. The counter goes
// up last, so the early failures have no place to return.
void LoadThread::StartConnect(FleetClient& c, std::int64_t now) {
    ENetAddress address{};
    if (enet_address_set_host(&address, plan_.host.c_str()) != 0) {
        Fail(c, "cannot resolve " + plan_.host);
        return;
    }
    address.port = static_cast<enet_uint16>(plan_.port);
    c.connectStartUs = now;
    c.peer = enet_host_connect(host_, &address, msg::kChannelCount, 0);
    if (c.peer == nullptr) {
        Fail(c, "no free ENet peer");
        return;
    }
    // OnEvent finds the client through this pointer into clients_, so the vector must not grow or
    // be reordered while the thread runs.
    c.peer->data = &c;
    c.state = State::Connecting;
    ++pendingConnects_;
}

// The first attempt takes the start time and a place in the join window. Retries keep both, so the
// join time includes them and the place is counted once. Arrivals come here directly and are not
// held back by joinConcurrency.
void LoadThread::StartJoin(FleetClient& c, std::int64_t now) {
    if (c.joinAttempts == 0) {
        c.joinStartUs = now;
        ++pendingJoins_;
    }
    ++c.joinAttempts;
    msg::JoinRandom join;
    join.lobby = plan_.lobby;
    // A room size of 4 gives "mode = 'bench' AND seats = 4". SendCreate publishes these same two
    // properties, and they must change together or joiners stop matching the fleet's own rooms.
    join.filter = "mode = 'bench' AND seats = " + std::to_string(plan_.roomSize);
    join.expectedMaxPlayers = plan_.roomSize;
    Send(c, join);
    c.state = State::Joining;
}

// Follows a join that found no matching room. The client keeps its join place and attempt count,
// and JoinedRoom completes both routes.
void LoadThread::SendCreate(FleetClient& c) {
    msg::CreateRoom create;
    create.maxPlayers = plan_.roomSize;
    create.visible = true;
    create.open = true;
    create.properties = {{"mode", Value("bench")},
                         {"seats", Value(static_cast<std::int64_t>(plan_.roomSize))}};
    create.lobbyKeys = {"mode", "seats"};
    create.lobby = plan_.lobby;
    Send(c, create);
    c.state = State::Creating;
}

// The client becomes Live only when the server announces an object created by its own actor, which
// also supplies the viewId that traffic needs.
void LoadThread::SendInstantiate(FleetClient& c) {
    msg::Instantiate inst;
    inst.templateName = kTemplate;
    inst.data = ValueArray{Value(static_cast<std::int64_t>(c.index))};
    Send(c, inst);
    c.state = State::Instantiating;
}

// Sends at most one transform and one call per visit, however late the visit is. Both rates must
// be above 0 and at most 1,000,000 per second, because the catch-up loops step by a period in
// whole microseconds.
void LoadThread::SendTraffic(FleetClient& c, std::int64_t now) {
    const auto transformPeriod = static_cast<std::int64_t>(1e6 / plan_.transformHz);
    const auto callPeriod = static_cast<std::int64_t>(1e6 / plan_.callHz);
    if (now >= c.nextTransformUs) {
        ++c.transformsSent;
        if (plan_.wire == Wire::Rooms) {
            msg::Transform t;
            t.viewId = c.viewId;
            // The send time travels inside the position, and the receiving client subtracts it
            // from its own clock reading.
            t.position = WireStamp::Encode(now);
            Send(c, t);
        } else {
            RawPacket p{RawPacket::Transform, c.index, static_cast<std::uint32_t>(c.transformsSent),
                        now};
            SendBytes(c, p.Encode(plan_.rawTransformBytes), msg::kUnreliableChannel);
        }
        c.nextTransformUs += transformPeriod;
        // Missed periods are counted, not sent in a burst, and the schedule keeps its rhythm. With
        // a period of 100,000, a send due at 1,000,000 and made at 1,250,000 is next due at
        // 1,300,000, with two skipped.
        while (c.nextTransformUs <= now) {
            c.nextTransformUs += transformPeriod;
            ++c.sendsSkipped;
        }
    }
    if (now >= c.nextCallUs) {
        ++c.callsSent;
        if (plan_.wire == Wire::Rooms) {
            msg::RemoteCall call;
            call.viewId = c.viewId;
            call.method = kMethod;
            // Index, sequence number and send time, in the order and integer form that
            // OnRoomsMessage checks for.
            call.args = ValueArray{Value(static_cast<std::int64_t>(c.index)), Value(c.callsSent),
                                   Value(now)};
            Send(c, call);
        } else {
            RawPacket p{RawPacket::Call, c.index, static_cast<std::uint32_t>(c.callsSent), now};
            SendBytes(c, p.Encode(plan_.rawCallBytes), msg::kReliableChannel);
        }
        c.nextCallUs += callPeriod;
        while (c.nextCallUs <= now) {
            c.nextCallUs += callPeriod;
            ++c.sendsSkipped;
        }
    }
}

// Without a peer the message is dropped silently, though SendTraffic has already counted it as
// sent.
void LoadThread::SendBytes(FleetClient& c, const std::vector<std::uint8_t>& bytes, int channel) {
    if (c.peer == nullptr) {
        return;
    }
    const enet_uint32 flags = channel == msg::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    // ENet takes ownership of the packet when the send succeeds; on failure it is still ours to
    // free.
    if (enet_peer_send(c.peer, static_cast<enet_uint8>(channel), packet) != 0) {
        enet_packet_destroy(packet);
    }
    ++sendsQueued_;
}

// Keeps the first reason and counts the client once. The connected, joined and live counters are
// not lowered, so they tell how many clients ever got that far.
void LoadThread::Fail(FleetClient& c, std::string why) {
    if (c.state == State::Failed || c.state == State::Refused) {
        return;
    }
    if (c.state == State::Connecting) {
        --pendingConnects_;
    } else if ((c.state == State::Joining || c.state == State::Creating) && c.joinAttempts > 0) {
        --pendingJoins_;
    }
    c.state = State::Failed;
    c.failure = std::move(why);
    control_.failed.fetch_add(1, std::memory_order_relaxed);
}

void LoadThread::OnEvent(const ENetEvent& event, Phase phase) {
    auto* c = static_cast<FleetClient*>(event.peer->data);
    // A received packet belongs to the receiver, so it is freed even when no client is attached to
    // the peer.
    if (c == nullptr) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        }
        return;
    }
    // Taken per event and not per turn, so an event late in a long batch gets its own receive
    // time.
    const std::int64_t now = NowUs();
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            // A client that timed out meanwhile is no longer Connecting and has already given back
            // its place, so a late connection changes nothing. On the raw wire nothing is sent
            // here; the client waits for the Welcome packet.
            if (c->state == State::Connecting) {
                --pendingConnects_;
                c->state = State::LoggingIn;
                if (plan_.wire == Wire::Rooms) {
                    msg::Connect connect;
                    connect.protocolVersion = msg::kProtocolVersion;
                    connect.appVersion = plan_.appVersion;
                    connect.playerId = c->playerId;
                    connect.token = c->token;
                    Send(*c, connect);
                }
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (plan_.wire == Wire::Rooms) {
                OnRoomsMessage(*c, event.packet->data, event.packet->dataLength, phase, now);
            } else {
                OnRawMessage(*c, event.packet->data, event.packet->dataLength, phase, now);
            }
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            // Both links are cut because ENet may reuse the peer slot for another client.
            c->peer = nullptr;
            event.peer->data = nullptr;
            if (event.data == static_cast<enet_uint32>(ErrorCode::ServerFull)) {
                Refuse(*c);
            } else {
                Fail(*c, "disconnected (code " + std::to_string(event.data) + ")");
            }
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
    }
}

// Message types without a branch are ignored. Most replies that advance a client are checked
// against its state first, so a late one cannot revive a client that has ended.
void LoadThread::OnRoomsMessage(FleetClient& c, const std::uint8_t* data, std::size_t size,
                                Phase phase, std::int64_t now) {
    Result<msg::Message> decoded = msg::Decode(data, size);
    if (!decoded) {
        ++undecodable_;
        return;
    }
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, msg::TransformEvent>) {
                if (auto sent = WireStamp::Decode(m.position)) {
                    RecordTransform(c, *sent, phase, now);
                } else {
                    ++undecodable_;
                }
            } else if constexpr (std::is_same_v<T, msg::RemoteCallEvent>) {
                // The arguments come off the wire, so count and types are checked before they are
                // dereferenced; a mismatch counts as undecodable.
                const ValueArray* args = m.args.AsArray();
                if (args == nullptr || args->size() != 3 || !(*args)[0].IsInt() ||
                    !(*args)[1].IsInt() || !(*args)[2].IsInt()) {
                    ++undecodable_;
                    return;
                }
                RecordCall(c, static_cast<std::uint32_t>(*(*args)[0].AsInt()), *(*args)[1].AsInt(),
                           *(*args)[2].AsInt(), phase, now);
            } else if constexpr (std::is_same_v<T, msg::Connected>) {
                if (c.state == State::LoggingIn) {
                    c.state = State::OnMaster;
                    c.connectedUs = now;
                    control_.connected.fetch_add(1, std::memory_order_relaxed);
                    // Arrivals go on alone from here through joining and instantiating, while a
                    // fleet moving together waits for the next phase.
                    if (plan_.arrivalUs > 0) {
                        StartJoin(c, now);
                    }
                }
            } else if constexpr (std::is_same_v<T, msg::Refused>) {
                if (m.code == static_cast<std::int64_t>(ErrorCode::ServerFull)) {
                    Refuse(c);
                } else {
                    Fail(c, "refused: " + m.reason);
                }
            } else if constexpr (std::is_same_v<T, msg::OperationFailed>) {
                // The failed operation must match what the client is waiting for; other failures
                // are counted but leave its state alone.
                const bool joining =
                    c.state == State::Joining &&
                    m.operation == static_cast<std::int64_t>(MessageType::JoinRandom);
                const bool creating =
                    c.state == State::Creating &&
                    m.operation == static_cast<std::int64_t>(MessageType::CreateRoom);
                // The order matters: a full server ends the client, a missing match leads to
                // creating a room, and what remains is retried from the join until the eighth
                // attempt fails.
                if ((joining || creating) &&
                    m.code == static_cast<std::int64_t>(ErrorCode::ServerFull)) {
                    Refuse(c);
                } else if (joining &&
                           m.code == static_cast<std::int64_t>(ErrorCode::NoMatchingRoom)) {
                    SendCreate(c);
                } else if (joining || creating) {
                    ++operationFailures_;
                    if (c.joinAttempts >= kMaxJoinAttempts) {
                        Fail(c, "matchmaking failed: " + m.reason);
                    } else {
                        StartJoin(c, now);
                    }
                } else {
                    ++operationFailures_;
                }
            } else if constexpr (std::is_same_v<T, msg::JoinedRoom>) {
                if (c.state == State::Joining || c.state == State::Creating) {
                    // Gives back the place StartJoin took, for joined and created rooms alike.
                    --pendingJoins_;
                    c.room = m.name;
                    c.actor = m.actor;
                    c.createdRoom = m.created;
                    c.joinedUs = now;
                    c.state = State::InRoom;
                    c.members = static_cast<int>(m.actors.size());
                    control_.joined.fetch_add(1, std::memory_order_relaxed);
                    if (plan_.arrivalUs > 0) {
                        SendInstantiate(c);
                    }
                }
            } else if constexpr (std::is_same_v<T, msg::PlayerEntered>) {
                // The count starts from the actor list in JoinedRoom and follows entries and
                // exits. A player leaving lowers it but does not stop a client that is already
                // sending.
                ++c.members;
                StartSending(c, now);
            } else if constexpr (std::is_same_v<T, msg::PlayerLeft>) {
                --c.members;
            } else if constexpr (std::is_same_v<T, msg::ObjectCreated>) {
                // Objects of other room members are announced as well, so the creator is compared
                // with our own actor number.
                if (c.state == State::Instantiating && m.creator == c.actor) {
                    c.viewId = m.viewId;
                    c.state = State::Live;
                    c.reachedLive = true;
                    control_.live.fetch_add(1, std::memory_order_relaxed);
                    StartSending(c, now);
                }
            }
        },
        decoded.Get());
}

// The raw wire has no separate join or instantiate step: one Welcome makes the client connected,
// joined and live, and its sender field names the group, so 3 becomes "group-3".
void LoadThread::OnRawMessage(FleetClient& c, const std::uint8_t* data, std::size_t size,
                              Phase phase, std::int64_t now) {
    auto packet = RawPacket::Decode(data, size);
    if (!packet) {
        ++undecodable_;
        return;
    }
    switch (packet->kind) {
        case RawPacket::Welcome:
            if (c.state == State::LoggingIn) {
                c.room = "group-" + std::to_string(packet->sender);
                c.connectedUs = now;
                c.state = State::Live;
                c.reachedLive = true;
                control_.connected.fetch_add(1, std::memory_order_relaxed);
                control_.joined.fetch_add(1, std::memory_order_relaxed);
                control_.live.fetch_add(1, std::memory_order_relaxed);
            }
            break;
        case RawPacket::Transform:
            RecordTransform(c, packet->sentUs, phase, now);
            break;
        case RawPacket::Call:
            RecordCall(c, packet->sender, packet->seq, packet->sentUs, phase, now);
            break;
    }
}

// Latency is recorded in every phase, so messages arriving during the drain still count there,
// while receivedInRun_ covers the run phase alone.
void LoadThread::RecordTransform(FleetClient& c, std::int64_t sentUs, Phase phase,
                                 std::int64_t now) {
    ++c.transformsReceived;
    transformLatency_.push_back(ClampUs(now - sentUs));
    if (phase == Phase::Run) {
        ++receivedInRun_;
    }
}

void LoadThread::RecordCall(FleetClient& c, std::uint32_t sender, std::int64_t seq,
                            std::int64_t sentUs, Phase phase, std::int64_t now) {
    FleetClient::SenderTrack& track = c.Track(sender);
    // A repeated number counts as reordered too, but a gap does not. For 1, 2, 4, 3 the last call
    // is counted and lastSeq stays at 4.
    if (seq <= track.lastSeq) {
        ++c.callsReordered;
    } else {
        track.lastSeq = seq;
    }
    ++track.count;
    ++c.callsReceived;
    // Every member must see the room's calls in one order: equal hashes prove it.
    c.callOrderHash = (c.callOrderHash ^ (static_cast<std::uint64_t>(sender) * 1000003u +
                                          static_cast<std::uint64_t>(seq))) *
                      1099511628211ull;
    // The hash above depends on order and content, so a member that missed a call or entered later
    // normally ends with a different value even if nothing was reordered.
    callLatency_.push_back(ClampUs(now - sentUs));
    if (phase == Phase::Run) {
        ++receivedInRun_;
    }
}

}  // namespace rooms::bench
