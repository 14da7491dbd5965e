#pragma once
// MatchRecorder: watches the match this client plays and keeps its record: the states entered
// (from the room's change reports, before the room client's reports of a frame and at its end,
// so a state that lasts only part of a frame is seen too), the roster as the match core keeps it,
// the final scores, and after the result the player's new rating, level and rank, and whether the
// backend holds the match in the player's statistics. It also tells the match as it goes, one line
// a happening, on standard error.

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "MatchRecord.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "services/rooms/client/Signal.h"

namespace zephurra::app {

class Progress;

class MatchRecorder : public engine::Component {
  public:
    explicit MatchRecorder(Progress& progress) : progress_(progress) {}

    // A match began (this client is in a room) and has not been finished yet.
    bool inMatch() const { return open_; }
    // The state sequence has reached CONTINUE.
    bool reachedResult() const;
    // Completes the record once the settlement is done: reads the player's statistics back
    // from the backend, then calls done with the record. The recorder is ready for the next
    // match then.
    void Finish(std::function<void(MatchRecord)> done);
    // The room's match had already begun: a sent-home record of what was shown.
    SentHomeRecord SentHome(const std::string& message) const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Subscribe();
    void Sample();
    void Begin();
    void SampleRoster();
    void TellKills(const MatchRecord& before);
    void TellTanks();
    void ReadStatistics(int attempt);

    Progress& progress_;
    rooms::SignalScope reports_;
    bool subscribed_ = false;
    engine::FrameHookId hook_ = 0;
    bool open_ = false;
    MatchRecord record_;
    bool wasMaster_ = false;
    bool suddenDeathShown_ = false;
    bool foodEnd_ = false;
    std::set<std::string> tanksSeen_;
    // The player's "play" statistic as last read from the backend.
    std::optional<int> playCount_;
    std::function<void(MatchRecord)> finished_;
};

}  // namespace zephurra::app
