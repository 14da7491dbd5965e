#pragma once
// Stats: the debug overlay of the room connection's traffic. The counts restart whenever the
// client reaches the master server or joins a room; while the debug option is on and the client
// is connected, the overlay shows the totals and the per-second averages, with a "Reset" button.
//
// The component builds its own small tree in the screen area (500, 0, 250, 300) from the top
// left: a "Reset" button and the text "txt".

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "services/rooms/client/Signal.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace zephurra {

class NetworkManager;

class Stats : public engine::Component {
  public:
    struct Traffic {
        std::int64_t outgoing = 0;
        std::int64_t incoming = 0;
    };
    // Message counts of the connection since it began. The room client keeps no such counts
    // yet, so by default nothing is counted.
    static inline std::function<Traffic()> trafficSource;
    // The debug option that shows the overlay.
    static inline bool DEBUG = false;

    // Counts from now on, and turns counting on.
    void ResetStatistics();
    bool statisticsEnabled() const { return enabled_; }
    Traffic counted() const;
    std::string TotalLine() const;
    std::string AverageLine() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    static Traffic ReadSource();

    engine::Ref<NetworkManager> network_;
    rooms::SignalHandlerId connectedHandler_ = 0;
    rooms::SignalHandlerId joinedHandler_ = 0;
    engine::GameObject* overlay_ = nullptr;
    engine::Text* text_ = nullptr;
    Traffic baseline_;
    float startTime_ = 0.0f;
    bool enabled_ = false;
};

}  // namespace zephurra
