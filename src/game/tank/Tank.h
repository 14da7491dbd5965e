#pragma once
// Tank: one participant of the match, human or bot, as every client holds it. It is created by
// the room service's networked instantiation of the template "Tank" and carries the
// participant's identity, team, weapon, perks, hit points, ammunition meter and death/respawn
// state; it is the one place where the combat messages are sent and received. The visible
// body (TankEntity) and the floating label (UserUI) are objects of their own that it creates
// and destroys.
//
// Roles on a client: the local player's tank (owned here, not a bot) is driven by this
// client's input and shows its body through a delay queue; a bot is a room object driven by
// the master; a remote tank follows the transform synchroniser with its body as a child.
//
// Every message goes to all clients through the server and comes back to the sender too, so
// every client runs the receivers in one order.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/tween/Tween.h"
#include "game/network/INetworkInstantiated.h"
#include "game/tank/PerkParam.h"
#include "game/tank/Pos.h"
#include "game/tank/WeaponParam.h"
#include "services/rooms/protocol/Value.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace zephurra {

class NetworkTransform;
class NetworkView;
class TankEntity;
class TurretRotation;
class UserUI;

class Tank : public engine::Component, public INetworkInstantiated {
  public:
    // Camera height, distance and look-ahead; the view manager sets them per orientation.
    static inline float camY = 12.0f;
    static inline float camZ = 12.85f;
    static inline float camOffsetZ = 1.5f;
    // Base driving speed, units per second.
    static inline float SPEED = 2.0f;
    // Height added to aim points.
    static inline float BARREL_Y = 0.3f;
    // Seconds a revealed tank stays visible.
    static inline float STEALTH_DELAY = 1.0f;
    // Every live tank on this client, in order of creation.
    static inline std::vector<Tank*> tankList;
    // The local player tank's transform: the listening point for sound volume.
    static inline engine::Ref<engine::Transform> playerTankTrans;

    // Template paths set in the tank template: one shell per weapon kind, in weapon order.
    std::vector<std::string> shellTemplates;
    std::string muzzleTemplate = "MuzzleFlash";
    std::string wreckTemplate = "WreckExplosion";
    std::string labelTemplate = "UserUI";
    std::string entityTemplate = "TankEntity";

    int ID = 0;
    int teamID = 0;
    std::string NickName;
    int indexInTeam = 0;
    int layerMask = 0;
    int MapObjLayerMask = 0;
    bool isPlayer = false;
    bool isAI = false;
    float bulletMaxValue = 100.0f;
    float bulletLoadValue = 100.0f;
    float bulletUnit = 25.0f;
    float maxHP = 1500.0f;
    float currentHP = 1500.0f;
    float lastDamageTime = 0.0f;
    int assistAttackerID = 0;
    bool isDead = false;
    float deadTime = 0.0f;
    float lastFireTime = 0.0f;
    bool resetTurret = false;
    int weaponID = 0;
    WeaponParam wp;
    int catID = 0;
    int decoID = 0;
    PerkParam perks;
    float mySPEED = SPEED;
    int foodCount = 0;
    bool isHidden = false;
    float hiddenTargetTime = 0.0f;
    float cameraShake = 0.0f;
    float cameraShakeSin = 0.0f;
    float cameraShakeRot = 0.0f;
    std::vector<Pos> posList;
    bool movingSE = false;

    // Driving state of the local player tank.
    engine::Vector3 m_CamForward;
    engine::Vector3 m_Move;
    float h = 0.0f;
    float v = 0.0f;

    // Read-only views used by other parts.
    engine::Vector3 entityPosition() const;
    engine::Vector3 estimatedMovement() const;
    float getHPrate() const { return currentHP / maxHP; }
    NetworkView* networkView() const { return networkView_.get(); }
    TankEntity* entity() const { return tankEntity_.get(); }
    UserUI* userUI() const { return userUI_.get(); }
    engine::Transform* barrel() const { return barrel_.get(); }
    TurretRotation* tur() const { return tur_.get(); }
    // The body's transform (the name the tank's own code uses).
    engine::Transform* entitiy() const;

    // The tank of a participant, or nullptr.
    static Tank* FindById(int id);

    void OnNetworkInstantiate(const rooms::Value& data, bool isMine) override;
    // Set-up from the nine creation values; false (logged) when they are malformed.
    bool Init(const rooms::Value& data, bool isMine);
    void setTeamID(int team, int index);
    void setBodyColor(int n);
    void Reset();
    void ResetPosition(bool tweenFlag);
    void UpdateFood(bool countUp);

    // Senders.
    void beBombed(int attackerID, float damage);
    // True when a shot was sent.
    bool sendFire(engine::Vector3 target);
    void sendDead(int killerID);
    void sendRespawn();
    // The emoticon and chat panel's entry: the local player tank sends it.
    static void SendEmoticon(const std::string& message);
    void SendEmotion(const std::string& message);
    // On the master: removes every bot from the room.
    static void destroyAI();
    // Sound volume by the distance from the local player tank.
    static float CulcVolume(engine::Vector3 target);

    // Receivers.
    void RPCfire(engine::Vector3 target);
    void RPCdamage(int attackerID, float damage);
    void RPCdead(int killerID);
    void RPCspawn();
    void RPCemotion(const std::string& message);

    // Aiming and firing.
    bool adjustTarget();
    Tank* FindEnemy(Tank* ignoreTank) const;
    Tank* CheckLineOfFire(Tank* targetTank) const;
    engine::Vector3 LimitDistance(engine::Vector3 targetPos) const;
    void adjustAim(engine::Vector3 targetPos);

    // Stealth in bushes.
    void CheckStealth();
    void Hide();
    void Unhide();

    // What the tank tells views it does not own: a line for the lobby chat log (name,
    // message), an emoticon for the result view (participant ID, emoticon number), the end of
    // the tutorial's enemy. The views subscribe while they exist.
    static inline engine::Event<const std::string&, const std::string&> onLobbyChat;
    static inline engine::Event<int, int> onResultEmotion;
    static inline engine::Event<> onTutorialEnemyDead;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

  private:
    void RegisterReceivers();
    engine::Transform* MainCamera();
    void Fire(engine::Vector3 target);
    void UpdateCamera();
    void DriveLocalPlayer();
    void PushPose();
    bool TutorialOffline() const;
    engine::Vector3 EnemyAimPoint(const Tank& target) const;

    engine::Ref<NetworkView> networkView_;
    engine::Ref<engine::Rigidbody> rigidbody_;
    engine::Ref<NetworkTransform> networkTransform_;
    engine::Ref<engine::GameObject> entityObject_;
    engine::Ref<TankEntity> tankEntity_;
    engine::Ref<engine::Transform> barrel_;
    engine::Ref<TurretRotation> tur_;
    engine::Ref<engine::GameObject> label_;
    engine::Ref<UserUI> userUI_;
    engine::Ref<engine::Transform> m_Cam;
    engine::Tween bodyGlide_;
    bool initialised_ = false;
};

}  // namespace zephurra
