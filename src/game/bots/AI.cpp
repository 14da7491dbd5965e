#include "game/bots/AI.h"

#include <algorithm>
#include <cmath>

#include "engine/bt/BehaviorTree.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "game/bots/BotNavigation.h"
#include "game/common/Util.h"
#include "game/match/GameManager.h"
#include "game/network/NetworkObjects.h"
#include "game/network/NetworkSession.h"
#include "game/network/NetworkView.h"
#include "game/tank/AutopilotDriver.h"
#include "game/tank/Tank.h"
#include "game/tank/TankEntity.h"

namespace zephurra {
namespace {

using engine::Vector3;

float Now() {
    return engine::Time::realtimeSinceStartup();
}

// Corners closer than this (squared) are reached.
constexpr float kReachedSqr = 0.01f;
// Destination probes start this high above the asked point and look this far down.
constexpr float kProbeHeight = 10.0f;
constexpr float kProbeLength = 20.0f;
// Goals stand a little above the ground they were found on.
constexpr float kGoalLift = 0.07f;
// Ground contact: how far up the ray starts and how far down it looks, and how much of the way
// to the ground's tilt and height each frame takes.
constexpr float kGroundRayLift = 0.1f;
constexpr float kGroundRayLength = 1.0f;
constexpr float kTiltBlend = 0.3f;
constexpr float kHeightBlend = 0.2f;

}  // namespace

const std::array<std::string, 64> AI::nameList = {
    "Altay",      "Elefant",    "Leopard",    "Bulldog",   "Grizzly",    "M4A1",
    "SK105",      "Vickers",    "Zulfiqar",   "Ariete",    "Sherman",    "Challenger 2",
    "TAM",        "Abrams",     "Patton",     "Locust",    "Stuart",     "F_Monster",
    "Tetrarch",   "Scorpion",   "T80",        "BT-7",      "milkshake",  "potato",
    "ANNA",       "mustafa",    "kung pao",   "brig",      "kingkong",   "JUN",
    "MRZ",        "Vince",      "Nataly",     "Centurion", "Rampage",    "panther",
    "tina",       "DevilMan",   "elliot2019", "HS123",     "bacon eggs", "William",
    "jonas",      "tobas",      "tuig48",     "MadHero",   "Rogan",      "whoami",
    "checkheck",  "konstantin", "zo bots",    "anthem",    "Derek",      "Aladdin",
    "snow cakes", "tetn",       "kivalo",     "jaxon",     "nomachin33", "KAZUMA",
    "ken ken",    "alex",       "linda",      "magmag",
};

void AI::ShuffleName(const std::string& seed) {
    shuffledNameList =
        Util::Shuffle(std::vector<std::string>(nameList.begin(), nameList.end()), seed);
}

std::string AI::GetRandomName(int nameIndex) {
    if (shuffledNameList.empty())
        ShuffleName("");
    const std::size_t next = nameIndex >= -1 ? static_cast<std::size_t>(nameIndex + 1) : 0;
    return next < shuffledNameList.size() ? shuffledNameList[next] : shuffledNameList[0];
}

void AI::Awake() {
    layerMask = engine::LayerMask::GetMask("Default", "MapObj", "HiddenWall");
    if (!myTank)
        myTank = GetComponent<Tank>();
    ListenForMasterSwitch();
}

void AI::ListenForMasterSwitch() {
    NetworkView* view = GetComponent<NetworkView>();
    view_ = view;
    if (view == nullptr)
        return;
    ownerHandler_ = view->onOwnerChanged.Add([this](std::int64_t, std::int64_t) { Reset(); });
}

void AI::OnDestroy() {
    if (NetworkView* view = view_.get())
        view->onOwnerChanged.Remove(ownerHandler_);
}

void AI::init(TankEntity* entity, Tank* tank) {
    tankEntity = entity;
    myTank = tank;
    Reset();
}

void AI::Reset() {
    targetTank.reset();
    StopMove();
    posList.clear();
    SetTreeEnabled(Thinks() && !standAside_);
}

void AI::ResetPosition() {
    Reset();
}

bool AI::Thinks() const {
    if (TEST_MODE)
        return true;
    // A bot is a room object: whoever is master of the room it lives in drives it.
    if (const NetworkView* view = view_.get(); view != nullptr && view->bound())
        return view->session()->IsMasterClient();
    return NetworkObjects::IsMasterClient();
}

bool AI::SetDestination(Vector3 pos) {
    const float now = Now();
    if (now - prevTargetTime < kDestinationInterval)
        return false;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(pos + Vector3{0.0f, kProbeHeight, 0.0f}, Vector3::down, hit,
                                  kProbeLength, layerMask))
        return false;
    if (hit.collider == nullptr || !hit.collider->gameObject()->CompareTag("Ground"))
        return false;
    const Vector3 goal = hit.point + Vector3{0.0f, kGoalLift, 0.0f};
    if (!BotNavigation::Ensure())
        return false;
    engine::NavMeshPath route;
    if (!engine::NavSucceeded(engine::NavMesh::CalculatePath(transform()->position(), goal,
                                                             engine::NavMesh::AllAreas, route)) ||
        route.corners.empty())
        return false;
    // Only an accepted route replaces the one being followed.
    path = std::move(route);
    currentPositionIndex = 1;
    prevTargetTime = now;
    return true;
}

bool AI::RandomTargetPosition() {
    const int x = engine::Random::Range(-6, 6);
    const int z = engine::Random::Range(-6, 6);
    return SetDestination(Vector3{static_cast<float>(x), 0.0f, static_cast<float>(z)});
}

void AI::StopMove() {
    path.Clear();
    currentPositionIndex = 1;
}

void AI::Start() {
    standAside_ = GetComponent<AutopilotDriver>() != nullptr;
    if (standAside_)
        SetTreeEnabled(false);
    else if (Thinks())
        // Baked while the match counts down rather than at the first route.
        BotNavigation::Ensure();
}

void AI::Update() {
    Tank* tank = myTank.get();
    if (tank == nullptr)
        return;
    if (!standAside_ && GetComponent<AutopilotDriver>() != nullptr) {
        standAside_ = true;
        SetTreeEnabled(false);
    }
    if (standAside_)
        return;
    if (!TEST_MODE && GameManager::currenGameState() != GameState::PLAYING)
        return;
    if (tank->isDead) {
        posList.clear();
        return;
    }
    if (!Thinks()) {
        // The room keeps the bot's object in step with the master; the body sits on it.
        if (TankEntity* body = tankEntity.get())
            body->setPosition(transform()->position(), transform()->rotation());
        return;
    }
    Aim(*tank);
    FollowPath();
    ShowDelayed();
    prevRot = transform()->rotation();
}

void AI::Aim(Tank& tank) {
    const float now = Now();
    targetTank = tank.FindEnemy(nullptr);
    if (!targetTank || now <= nextFireTime)
        return;
    targetTank = tank.CheckLineOfFire(targetTank.get());
    if (const Tank* target = targetTank.get()) {
        tank.sendFire(target->entityPosition() + target->estimatedMovement());
        nextFireTime = now + engine::Random::Range(0.75f, 1.0f);
    }
}

void AI::FollowPath() {
    if (path.corners.size() <= 1)
        return;
    engine::Transform* t = transform();
    Vector3 position = t->position();
    const auto index = static_cast<std::size_t>(currentPositionIndex);
    if (index >= path.corners.size()) {
        StopMove();
        return;
    }
    // Reached is judged where the bot stood before this frame's move.
    if ((path.corners[index] - position).sqrMagnitude() < kReachedSqr) {
        if (index + 1 >= path.corners.size()) {
            StopMove();
            return;
        }
        ++currentPositionIndex;
    }
    const Vector3 corner = path.corners[static_cast<std::size_t>(currentPositionIndex)];
    position = Vector3::MoveTowards(position, corner, engine::Time::deltaTime() * Tank::SPEED);
    m_Move = corner - position;

    engine::Quaternion rotation = t->rotation();
    // Standing on the corner gives no heading; the bot keeps the one it had.
    if (m_Move.x * m_Move.x + m_Move.z * m_Move.z > 1e-10f)
        rotation = engine::Quaternion::Euler(
            0.0f, std::atan2(m_Move.x, m_Move.z) * engine::Mathf::Rad2Deg, 0.0f);

    engine::RaycastHit ground;
    if (engine::Physics::Raycast(position + Vector3::up * kGroundRayLift, Vector3::down, ground,
                                 kGroundRayLength, layerMask)) {
        const engine::Quaternion tilted =
            engine::Quaternion::FromToRotation(rotation * Vector3::up, ground.normal) * rotation;
        rotation = engine::Quaternion::Slerp(prevRot, tilted, kTiltBlend);
        // Straight down to the ground: a linear blend (a spherical one of position vectors
        // would swing the bot sideways near the stage's centre).
        position = Vector3::Lerp(position, ground.point, kHeightBlend);
    }
    t->SetPositionAndRotation(position, rotation);
}

void AI::ShowDelayed() {
    engine::Transform* t = transform();
    posList.emplace_back(t->position(), t->rotation());
    const auto delay = static_cast<std::size_t>(std::max(0, GameManager::waitFrame));
    while (posList.size() > delay) {
        const Pos shown = posList.front();
        posList.erase(posList.begin());
        if (TankEntity* body = tankEntity.get())
            body->setPosition(shown.position, shown.rotation);
    }
}

void AI::SetTreeEnabled(bool on) {
    engine::bt::BehaviorTree* behavior = GetComponent<engine::bt::BehaviorTree>();
    if (behavior == nullptr)
        return;
    behavior->SetVariableValue(kMyTankVariable, myTank);
    // Switched on again it starts afresh at the root.
    if (on && behavior->enabled())
        behavior->SetEnabled(false);
    behavior->SetEnabled(on);
}

}  // namespace zephurra
