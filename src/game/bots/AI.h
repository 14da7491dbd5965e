#pragma once
// AI: the driver of a bot's tank. Every client has it on every bot, but only the master thinks:
// there it aims and fires at the nearest visible enemy, follows the navigation route that the
// bot's behaviour tree chooses through SetDestination, keeps the tank on the ground and shows
// the body through the same delay queue as the player's own tank. Elsewhere it only puts the
// body where the room keeps the bot's object. A master switch resets every driver, so the
// trees stop on the old master and start on the new one, from where the bots stand.
//
// It also owns the bot names and the seeded shuffle by the room's name, so every client names
// the filler bots alike.

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/nav/NavMeshPath.h"
#include "game/tank/Pos.h"

namespace zephurra {

class NetworkView;
class Tank;
class TankEntity;

class AI : public engine::Component {
  public:
    static const std::array<std::string, 64> nameList;
    // nameList in the order of the last ShuffleName.
    static inline std::vector<std::string> shuffledNameList;

    // The order depends only on the list and the seed.
    static void ShuffleName(const std::string& seed);
    // The name after nameIndex in the shuffled list; the first one past the end.
    static std::string GetRandomName(int nameIndex);

    // The name of the tree variable that holds the bot's own tank.
    static constexpr const char* kMyTankVariable = "myTank";
    // Routes are asked for at most this often (real seconds).
    static constexpr float kDestinationInterval = 1.0f;

    // Ground rays: "Default", "MapObj", "HiddenWall".
    int layerMask = 0;
    // Recent poses, shown waitFrame frames late.
    std::vector<Pos> posList;
    engine::Ref<TankEntity> tankEntity;
    engine::Ref<Tank> myTank;
    // From the bot to its current corner.
    engine::Vector3 m_Move;
    // The enemy aimed at this frame; the behaviour tasks read it.
    engine::Ref<Tank> targetTank;
    // Real time before which the bot does not fire again.
    float nextFireTime = 0.0f;
    engine::Quaternion prevRot = engine::Quaternion::identity;
    engine::NavMeshPath path;
    // The corner being approached; corner 0 is where the route started.
    int currentPositionIndex = 1;
    // Real time of the last accepted destination.
    float prevTargetTime = -std::numeric_limits<float>::infinity();
    // Thinks without a room and outside PLAYING (tests).
    bool TEST_MODE = false;

    // Called by the tank when it is created as a bot.
    void init(TankEntity* entity, Tank* tank);
    // Forgets the target and the route; the tree runs only where this client is the master.
    void Reset();
    // The tank was put back on its spawn place.
    void ResetPosition();

    // The movement interface of the behaviour tasks. A refused destination (too soon after the
    // last one, no "Ground" under it, no route) leaves the current route as it was.
    bool SetDestination(engine::Vector3 pos);
    bool RandomTargetPosition();
    bool IsPathEmpty() const { return path.corners.size() < 2; }
    void StopMove();

    // This client thinks for the bots: the master of the bot's room (or TEST_MODE).
    bool Thinks() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Aim(Tank& tank);
    void FollowPath();
    void ShowDelayed();
    void SetTreeEnabled(bool on);
    void ListenForMasterSwitch();

    // Set while another driver (the autopilot's stand-in of tools and benches) drives the tank.
    bool standAside_ = false;
    // The owner-change handler on the tank's view: a bot belongs to whoever is master, so its
    // owner changes exactly when the master does.
    engine::Ref<NetworkView> view_;
    std::uint64_t ownerHandler_ = 0;
};

}  // namespace zephurra
