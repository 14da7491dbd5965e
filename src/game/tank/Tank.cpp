/*
 * Builds a tank from its network creation data and runs it through driving, firing, damage, death
 * and respawn. Awake registers the RPC receivers, and Init must succeed before Update does
 * anything. Shots, hits, deaths and respawns go out through the send methods and beBombed, and
 * take effect in the matching RPC method; the tutorial calls some of those methods directly.
 * Health, stealth, reload and respawn timers advance in Update. tankList holds the tanks between
 * Awake and OnDestroy, and target search, ID lookup and bot removal walk it.
 */
#include "game/tank/Tank.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Utf8.h"
#include "game/bots/AI.h"
#include "game/common/SoundManager.h"
#include "game/common/SoundType.h"
#include "game/common/Vibration.h"
#include "game/common/WordChecker.h"
#include "game/match/GameManager.h"
#include "game/match/MatchPlayerData.h"
#include "game/network/NetworkObjects.h"
#include "game/network/NetworkTransform.h"
#include "game/network/NetworkView.h"
#include "game/tank/FireButton.h"
#include "game/tank/Shell.h"
#include "game/tank/TankEntity.h"
#include "game/tank/TurretRotation.h"
#include "game/ui/GameView.h"
#include "game/ui/UserUI.h"
#include "game/ui/ViewManager.h"

namespace zephurra {
namespace {

using engine::Vector3;

constexpr std::size_t kMaxEmotionLength = 100;
constexpr float kTutorialDamage = 800.0f;
// Seconds since lastFireTime before the local player's next release fires. Follow-up shells of a
// burst also move lastFireTime, so a burst whose last shell leaves 0.3 s after the first blocks
// firing for about 0.55 s.
constexpr float kFireInterval = 0.25f;
constexpr float kBurstDelay = 0.15f;
constexpr int kBurstWeapon = 3;
constexpr int kLobbedWeapon = 1;
constexpr int kPlayerEntityLayer = 12;

// The shot, damage, death and stealth times are all taken from this clock, so they can be compared
// with one another.
float Now() {
    return engine::Time::realtimeSinceStartup();
}

Vector3 ToVector3(const rooms::Vec3& v) {
    return {v.x, v.y, v.z};
}

// A short array or a value of another type gives the fallback instead of an error, and a fraction
// is cut off, so 2.9 reads as 2.
int IntAt(const rooms::ValueArray& values, std::size_t index, int fallback) {
    if (index >= values.size() || !values[index].IsNumber())
        return fallback;
    return static_cast<int>(values[index].NumberOr(fallback));
}

std::string StringAt(const rooms::ValueArray& values, std::size_t index) {
    if (index >= values.size())
        return {};
    const std::string* text = values[index].AsString();
    return text != nullptr ? *text : std::string();
}

bool BoolAt(const rooms::ValueArray& values, std::size_t index) {
    if (index >= values.size())
        return false;
    const bool* flag = values[index].AsBool();
    return flag != nullptr && *flag;
}

// "/e0" .. "/e4" name an emoticon; anything else is chat text.
int EmoticonNumber(const std::string& message) {
    if (message.rfind("/e", 0) != 0 || message.size() == 2)
        return -1;
    int number = -1;
    const char* first = message.data() + 2;
    const char* last = message.data() + message.size();
    // Parsing stops at the first non-digit, so "/e1x" yields 1 but leaves end short of last and
    // counts as chat. "/e7" parses fully and fails the range check, while "/e04" is accepted as 4.
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end != last || number < 0 || number > 4)
        return -1;
    return number;
}

GameView* Hud() {
    return GameView::instance();
}

}  // namespace

// The visible body can trail the tank object or glide on its own, so this may differ from
// transform()->position(). Without a body the tank object's position stands in.
Vector3 Tank::entityPosition() const {
    const engine::Transform* body = entitiy();
    return body != nullptr ? body->position() : transform()->position();
}

Vector3 Tank::estimatedMovement() const {
    const TankEntity* body = entity();
    return body != nullptr ? body->estimatedMovement() : Vector3::zero;
}

engine::Transform* Tank::entitiy() const {
    engine::GameObject* body = entityObject_.get();
    return body != nullptr ? body->transform() : nullptr;
}

Tank* Tank::FindById(int id) {
    for (Tank* tank : tankList) {
        if (tank->ID == id)
            return tank;
    }
    return nullptr;
}

void Tank::Awake() {
    // The tank is listed before Init has run, so code that walks tankList can meet one that has no
    // body, label or team yet.
    tankList.push_back(this);
    layerMask = engine::LayerMask::GetMask("Default");
    MapObjLayerMask = engine::LayerMask::GetMask("MapObj");
    networkView_ = GetComponent<NetworkView>();
    rigidbody_ = GetComponent<engine::Rigidbody>();
    networkTransform_ = GetComponent<NetworkTransform>();
    if (engine::Rigidbody* body = rigidbody_.get())
        body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    MainCamera();
    if (GameManager* game = GameManager::instance())
        game->UpdateTreeBend();
    RegisterReceivers();
}

engine::Transform* Tank::MainCamera() {
    // A stage may bring its camera after the tank.
    if (!m_Cam) {
        if (engine::Camera* camera = engine::Camera::main())
            m_Cam = camera->transform();
    }
    return m_Cam.get();
}

// Each receiver checks the type of its argument and silently drops a message that does not fit, so
// the RPC methods get well-formed values. RPCdamage wants exactly two numbers, attacker first and
// damage second, in the order beBombed packs them.
void Tank::RegisterReceivers() {
    NetworkView* view = networkView_.get();
    if (view == nullptr) {
        engine::Log::Error("Tank has no NetworkView");
        return;
    }
    view->RegisterRpc(
        "RPCfire",
        [this](const rooms::Value& args) {
            if (const rooms::Vec3* target = args.AsVec3())
                RPCfire(ToVector3(*target));
        },
        this);
    view->RegisterRpc(
        "RPCdamage",
        [this](const rooms::Value& args) {
            const rooms::ValueArray* values = args.AsArray();
            if (values == nullptr || values->size() != 2 || !(*values)[0].IsNumber() ||
                !(*values)[1].IsNumber())
                return;
            RPCdamage(IntAt(*values, 0, 0), static_cast<float>((*values)[1].NumberOr(0)));
        },
        this);
    view->RegisterRpc(
        "RPCdead",
        [this](const rooms::Value& args) {
            if (args.IsNumber())
                RPCdead(static_cast<int>(args.NumberOr(0)));
        },
        this);
    view->RegisterRpc(
        "RPCspawn", [this](const rooms::Value&) { RPCspawn(); }, this);
    view->RegisterRpc(
        "RPCemotion",
        [this](const rooms::Value& args) {
            if (const std::string* message = args.AsString())
                RPCemotion(*message);
        },
        this);
}

void Tank::OnNetworkInstantiate(const rooms::Value& data, bool isMine) {
    Init(data, isMine);
}

// The array holds ID, name, bot flag, team, index in team, weapon, cat and decoration at 0 to 7,
// and an optional perk string at 8. With fewer than eight entries this returns false and
// initialised_ stays unset, so Update keeps returning at once.
bool Tank::Init(const rooms::Value& data, bool isMine) {
    const rooms::ValueArray* values = data.AsArray();
    if (values == nullptr || values->size() < 8) {
        engine::Log::Errorf("Tank creation data is malformed: {}", data.ToString());
        return false;
    }
    const rooms::ValueArray& d = *values;

    ID = IntAt(d, 0, 0);
    gameObject()->name = fmt::format("Tank{}", ID);
    NickName = StringAt(d, 1);
    isAI = BoolAt(d, 2);
    isPlayer = isMine && !isAI;

    const int lastWeapon = std::max(0, static_cast<int>(shellTemplates.size()) - 1);
    // Fire indexes shellTemplates with this number, so an ID outside the list is pulled to its
    // nearest end. An empty list gives 0, which Fire's own bounds check then rejects.
    weaponID = std::clamp(IntAt(d, 5, 0), 0, lastWeapon);
    wp = WeaponParam::CreateFromID(weaponID);
    // bulletUnit is the load one trigger pull costs: a full load of 100 and a magazine of 4 would
    // make it 25. A magazine of 0 skips the division and leaves the unit as it was.
    if (wp.magazine > 0)
        bulletUnit = bulletMaxValue / wp.magazine;

    catID = IntAt(d, 6, 0);
    decoID = IntAt(d, 7, 0);
    perks = PerkParam();
    if (d.size() > 8 && d[8].IsString())
        perks.Deserialize(*d[8].AsString());
    else
        perks.Deserialize(std::nullopt);

    // Perks scale this tank's own parameters, which Fire later hands to its shells, so this must
    // follow CreateFromID. Attack 2 gives power times 1.1, Range 3 gives range times 1.3 and Speed
    // 2 gives speed times 1.4.
    wp.power *= 1.0f + 0.05f * perks.Attack();
    wp.range *= 1.0f + 0.1f * perks.Range();
    mySPEED = SPEED * (1.0f + 0.2f * perks.Speed());
    if (NetworkTransform* sync = networkTransform_.get())
        sync->SetFixedInterpolationSpeed(mySPEED);

    // The local player's and the bots' bodies are placed by their delay queues; a remote
    // tank's body rides on the synchronised tank object.
    const auto bodyTemplate = engine::Resources::Load<engine::Template>(entityTemplate);
    engine::GameObject* body = nullptr;
    if (bodyTemplate == nullptr) {
        engine::Log::Errorf("Tank: no template {}", entityTemplate);
    } else if (isPlayer || isAI) {
        body = engine::Object::Instantiate(bodyTemplate, transform()->position(),
                                           transform()->rotation(), transform()->parent());
    } else {
        body = engine::Object::Instantiate(bodyTemplate, transform());
    }
    entityObject_ = body;
    if (body != nullptr) {
        tankEntity_ = body->GetComponent<TankEntity>();
        tur_ = body->GetComponentInChildren<TurretRotation>(true);
    }
    if (TankEntity* tankEntity = tankEntity_.get()) {
        tankEntity->setTank(this);
        tankEntity->setCatTexture(catID);
        tankEntity->SetDeco(decoID);
        barrel_ = tankEntity->barrelHead();
    }

    engine::GameObject* labelParent = engine::GameObject::Find("Canvas/userUI");
    if (const auto labelTmpl = engine::Resources::Load<engine::Template>(labelTemplate)) {
        label_ = engine::Object::Instantiate(
            labelTmpl, labelParent != nullptr ? labelParent->transform() : nullptr);
    } else {
        engine::Log::Errorf("Tank: no template {}", labelTemplate);
    }
    if (engine::GameObject* label = label_.get())
        userUI_ = label->GetComponent<UserUI>();
    if (UserUI* ui = userUI_.get())
        ui->init(NickName, entitiy(), isPlayer, static_cast<int>(wp.magazine));

    // Needs the body made above, because it also paints it, and must come before Reset, whose
    // spawn point depends on teamID and indexInTeam.
    setTeamID(IntAt(d, 3, 0), IntAt(d, 4, 0));

    engine::Log::Infof("TANK INIT ====={} isPlayer={} isAI={} {}", ID, isPlayer, isAI, NickName);

    if (isAI) {
        AI* driver = GetComponent<AI>();
        if (driver == nullptr)
            driver = gameObject()->AddComponent<AI>();
        driver->init(tankEntity_.get(), this);
    }

    if (isPlayer) {
        gameObject()->name = "TankLocal";
        if (body != nullptr) {
            body->name = "TankEntityLocal";
            body->SetLayer(kPlayerEntityLayer);
        }
        // CulcVolume measures loudness from this transform, and OnDestroy clears it again.
        playerTankTrans = transform();
    }

    initialised_ = true;
    Reset();

    engine::Log::Infof(
        "TANK PERKS {} Attack={} Defence={} Speed={} Recovery={} Load={} Range={} Respawn={}", ID,
        perks.Attack(), perks.Defence(), perks.Speed(), perks.Recovery(), perks.Load(),
        perks.Range(), perks.Respawn());
    return true;
}

// The colour gets the raw team number before it is reduced, so a lobby tank is painted as 2 while
// teamID becomes 0.
void Tank::setTeamID(int team, int index) {
    setBodyColor(team);
    indexInTeam = index;
    // 2 is a lobby tank without a team yet; it counts as team 0, as anything else would.
    teamID = team == 1 ? 1 : 0;
}

void Tank::setBodyColor(int n) {
    if (TankEntity* body = entity())
        body->setBodyColor(n, 0);
}

// Brings the tank to its starting state, both at the end of Init and on each accepted respawn:
// full load and health, no assist attacker, no food, and collisions on. Gravity goes on only for
// the local player's tank.
void Tank::Reset() {
    ResetPosition(false);
    isDead = false;
    if (engine::GameObject* body = entityObject_.get())
        body->SetActive(true);
    bulletLoadValue = bulletMaxValue;
    currentHP = maxHP;
    if (engine::GameObject* label = label_.get())
        label->SetActive(true);
    if (UserUI* ui = userUI()) {
        ui->updateBulletMeter(bulletLoadValue, bulletUnit);
        ui->updateHPMeter(currentHP, maxHP);
    }
    if (engine::Rigidbody* body = rigidbody_.get()) {
        body->SetDetectCollisions(true);
        body->SetUseGravity(isPlayer);
    }
    assistAttackerID = 0;
    UpdateFood(false);
    // Visible, and unable to hide again for the reveal delay.
    isHidden = true;
    // Unhide returns at once for a tank that is not hidden, so the flag is raised just before to
    // make it restart the delay and refresh the visuals.
    Unhide();
    if (UserUI* ui = userUI())
        ui->UpdateVisible(teamID == GameManager::playerTeamID, true);
    if (isPlayer) {
        if (GameView* hud = Hud())
            hud->SetDamage(1.0f);
    }
}

// Indices 0, 1 and 2 stand at x = -0.8, 0 and 0.8. Team 0 starts at z = -11 with no turn, team 1
// at z = 11 turned by 180 degrees, so the two sides face each other. With tweenFlag the tank
// object still jumps at once and just the visible body glides, for 1 s after a 0.5 s wait.
void Tank::ResetPosition(bool tweenFlag) {
    Vector3 spawn{indexInTeam * 0.8f - 0.8f, 5.0f, teamID * 22.0f - 11.0f};
    engine::RaycastHit hit;
    // The ray starts 5 units up and sets the tank 0.05 above the ground it finds. If it finds
    // none, the tank starts at height 5.
    if (engine::Physics::Raycast(spawn, Vector3::down, hit, 20.0f, layerMask))
        spawn = hit.point + Vector3{0.0f, 0.05f, 0.0f};
    const engine::Quaternion facing = engine::Quaternion::Euler(0, teamID == 0 ? 0.0f : 180.0f, 0);
    transform()->SetPositionAndRotation(spawn, facing);

    // A glide still running from an earlier reset would keep pulling the body towards its old end
    // point.
    bodyGlide_.Kill();
    if (engine::Transform* body = entitiy()) {
        if (tweenFlag) {
            bodyGlide_ = engine::Tween::Move(body, spawn, 1.0f)
                             .SetDelay(0.5f)
                             .SetEase(engine::Ease::InOutCubic);
        } else {
            body->SetPosition(spawn);
        }
        body->SetRotation(facing);
    }

    // Poses recorded before the jump would otherwise be replayed by PushPose and drag the body
    // back to where it was.
    posList.clear();
    if (isAI) {
        if (AI* driver = GetComponent<AI>())
            driver->ResetPosition();
    }
    if (TankEntity* body = entity())
        body->ResetTrail(transform());
    if (isPlayer) {
        SoundManager::Stop(SoundType::catapiller);
        movingSE = false;
    }
}

// True adds one item, false empties the count. The label and the match data are updated together
// so that both show the same number.
void Tank::UpdateFood(bool countUp) {
    foodCount = countUp ? foodCount + 1 : 0;
    if (UserUI* ui = userUI())
        ui->updateFood(foodCount);
    MatchPlayerData::UpdateFood(ID, foodCount);
}

bool Tank::TutorialOffline() const {
    return !NetworkObjects::IsConnected() && ViewManager::currentView == VIEW::TutorialView;
}

// Damage is not applied here but in RPCdamage. In the offline tutorial that method is called
// directly with a fixed amount, and the damage passed in is ignored.
void Tank::beBombed(int attackerID, float damage) {
    if (TutorialOffline()) {
        RPCdamage(attackerID, kTutorialDamage);
        return;
    }
    if (NetworkView* view = networkView())
        view->RPC("RPCdamage",
                  rooms::Value(rooms::ValueArray{rooms::Value(attackerID), rooms::Value(damage)}));
}

// Returns true when the shot has been paid for. The target is cut to weapon range before it is
// sent, so receivers aim at the same point as the shooter.
bool Tank::sendFire(Vector3 target) {
    if (bulletLoadValue < bulletUnit) {
        if (isPlayer) {
            if (GameView* hud = Hud())
                hud->VisibleNoAmmo(true);
        }
        return false;
    }
    target = LimitDistance(target);
    adjustAim(target);
    // Keeps Update from sending the turret back to rest between this aim and the shot; Fire sets
    // the flag again.
    resetTurret = false;
    if (NetworkObjects::IsConnected()) {
        if (NetworkView* view = networkView())
            view->RPC("RPCfire", rooms::Value(rooms::Vec3{target.x, target.y, target.z}));
    } else if (ViewManager::currentView == VIEW::TutorialView) {
        RPCfire(target);
    }
    // The load is taken here, once per trigger pull, and not in Fire, so the three shells of a
    // burst cost a single unit.
    bulletLoadValue -= bulletUnit;
    lastFireTime = Now();
    return true;
}

void Tank::sendDead(int killerID) {
    if (ViewManager::currentView == VIEW::TutorialView) {
        RPCdead(killerID);
        return;
    }
    // A human's death is announced by its owner and by the master; the receiver drops the
    // second.
    if (GameManager::currenGameState() != GameState::PLAYING)
        return;
    if (!isPlayer && !NetworkObjects::IsMasterClient())
        return;
    if (NetworkView* view = networkView())
        view->RPC("RPCdead", rooms::Value(killerID));
}

void Tank::sendRespawn() {
    if (NetworkView* view = networkView())
        view->RPC("RPCspawn");
}

// The first tank in tankList marked as the local player's speaks; without one the message is
// dropped.
void Tank::SendEmoticon(const std::string& message) {
    for (Tank* tank : tankList) {
        if (tank->isPlayer) {
            tank->SendEmotion(message);
            return;
        }
    }
}

void Tank::SendEmotion(const std::string& message) {
    // Cut before the word check, so the check sees exactly the text that would be sent.
    const std::string text(engine::Utf8::Prefix(message, kMaxEmotionLength));
    if (GameManager::currenGameState() == GameState::WAIT && WordChecker::hasBadWord(text)) {
        // Only this player sees a flagged lobby line.
        onLobbyChat.Invoke(NickName, text);
        return;
    }
    if (NetworkView* view = networkView())
        view->RPC("RPCemotion", rooms::Value(text));
}

void Tank::destroyAI() {
    if (!NetworkObjects::IsMasterClient())
        return;
    engine::Log::Info("Destroy AI tank");
    // Destroying a tank takes it out of tankList in OnDestroy, so the loop walks a copy.
    const std::vector<Tank*> tanks = tankList;
    const std::int64_t me = NetworkObjects::LocalActor();
    for (Tank* tank : tanks) {
        NetworkView* view = tank->networkView();
        if (!tank->isAI || view == nullptr)
            continue;
        if (view->ownerActorNr() != me)
            view->TransferOwnership(me);
        NetworkObjects::Destroy(view);
    }
}

float Tank::CulcVolume(Vector3 target) {
    const engine::Transform* listener = playerTankTrans.get();
    if (listener == nullptr)
        return 1.0f;
    const float distance = Vector3::Distance(listener->position(), target);
    return std::max(0.1f, std::min(1.0f, 1.0f - 0.125f * distance));
}

void Tank::RPCfire(Vector3 target) {
    if (isDead)
        return;
    Fire(target);
    SoundManager::Play(fmt::format("shot{}", weaponID), false, CulcVolume(transform()->position()),
                       false);
    // The burst weapon fires again after 0.15 s and 0.3 s at the same target point. Fire reads the
    // barrel afresh each time, so later shells leave from wherever the tank is by then, and the
    // death check inside the call stops the rest of a burst when the tank dies.
    if (weaponID == kBurstWeapon) {
        for (int shot = 1; shot <= 2; ++shot) {
            Invoke("Fire", kBurstDelay * shot, [this, target] {
                if (!isDead)
                    Fire(target);
            });
        }
    }
}

// Creates the shell and muzzle flash at the barrel's pose, or at the tank's own when there is no
// barrel. The shell's init follows right after creation, because it supplies the owner, team,
// target and perk-scaled parameters.
void Tank::Fire(Vector3 target) {
    adjustAim(target);
    engine::Transform* head = barrel();
    const Vector3 origin = head != nullptr ? head->position() : transform()->position();
    const engine::Quaternion rotation =
        head != nullptr ? head->rotation() : transform()->rotation();
    if (weaponID >= 0 && weaponID < static_cast<int>(shellTemplates.size())) {
        const auto shellTemplate =
            engine::Resources::Load<engine::Template>(shellTemplates[weaponID]);
        engine::GameObject* shellObject =
            shellTemplate != nullptr ? engine::Object::Instantiate(shellTemplate, origin, rotation)
                                     : nullptr;
        if (Shell* shell = shellObject != nullptr ? shellObject->GetComponent<Shell>() : nullptr)
            shell->init(this, teamID, target, wp);
        else
            engine::Log::Errorf("Tank{}: no shell {}", ID, shellTemplates[weaponID]);
    }
    lastFireTime = Now();
    // Starts the one-second wait, counted from lastFireTime, after which Update returns the turret
    // to rest.
    resetTurret = true;
    if (const auto muzzle = engine::Resources::Load<engine::Template>(muzzleTemplate)) {
        if (engine::GameObject* flash = engine::Object::Instantiate(muzzle, origin, rotation))
            Destroy(flash, 1.0f);
    }
    if (TurretRotation* turret = tur())
        turret->ClearAim();
    Unhide();
}

// Defence 2 turns 100 damage into 90. Health stops at 0, and a tank already there skips the whole
// block, so later hits neither send a second death nor replace the assist attacker; they still
// reveal the tank.
void Tank::RPCdamage(int attackerID, float damage) {
    if (perks.Defence() > 0)
        damage *= 1.0f - 0.05f * perks.Defence();
    if (currentHP > 0) {
        currentHP = std::max(0.0f, currentHP - damage);
        if (UserUI* ui = userUI())
            ui->updateHPMeter(currentHP, maxHP);
        if (isPlayer) {
            // Restarts the shake that UpdateCamera plays, even when one is already running.
            cameraShakeRot = 0;
            cameraShake = 1;
            if (GameView* hud = Hud())
                hud->SetDamage(getHPrate());
            if (currentHP > 0)
                Vibration::VibrateShort();
            else
                Vibration::Vibrate();
        }
        lastDamageTime = Now();
        if (currentHP > 0) {
            SoundManager::Play(SoundType::damage, false, CulcVolume(transform()->position()), false,
                               0);
            // The assist goes to whoever lands the hit that leaves two thirds of the health or
            // less, as long as no one holds it yet. Update clears it once the tank recovers.
            if (assistAttackerID == 0 && getHPrate() <= 0.666f)
                assistAttackerID = attackerID;
        } else {
            sendDead(attackerID);
            if (GameView* hud = Hud())
                hud->updateLog(attackerID, ID);
        }
    }
    Unhide();
}

// The death can be announced more than once. The isDead check lets the first message through and
// drops the others, so score, kill and death are counted once per life.
void Tank::RPCdead(int killerID) {
    const bool tutorial = ViewManager::currentView == VIEW::TutorialView;
    if ((GameManager::currenGameState() != GameState::PLAYING && !tutorial) || isDead)
        return;
    isDead = true;
    deadTime = Now();
    if (engine::GameObject* body = entityObject_.get())
        body->SetActive(false);
    if (engine::Rigidbody* body = rigidbody_.get()) {
        body->SetUseGravity(false);
        body->SetDetectCollisions(false);
    }

    if (isPlayer) {
        // The Respawn perk is passed along because it shortens the wait that the timer counts
        // down.
        if (GameView* hud = Hud())
            hud->startSpawnTimer(killerID, perks.Respawn());
    } else if (killerID == NetworkObjects::LocalActor()) {
        if (GameView* hud = Hud())
            hud->VisibleKill(true, ID);
    }
    if (engine::GameObject* label = label_.get())
        label->SetActive(false);

    GameManager* game = GameManager::instance();
    if (game != nullptr && GameManager::currentGameMode() == GameMode::TEAM_MATCH) {
        // The point goes to the other team: 1 - 0 = 1 and 1 - 1 = 0.
        game->AddScore(1 - teamID);
    } else if (game != nullptr && GameManager::currentGameMode() == GameMode::FOOD_BRAWL) {
        // Must run before ResetPosition below, since the food falls where the body is now, not at
        // the spawn point.
        game->DropFood(ID, teamID, entityPosition());
        UpdateFood(false);
    }

    const engine::Transform* body = entitiy();
    // The wreck's pose is also read before ResetPosition moves the body away.
    const Vector3 wreckAt = body != nullptr ? body->position() : transform()->position();
    const engine::Quaternion wreckRot =
        body != nullptr ? body->rotation() : transform()->rotation();
    if (const auto wreck = engine::Resources::Load<engine::Template>(wreckTemplate)) {
        if (engine::GameObject* explosion = engine::Object::Instantiate(wreck, wreckAt, wreckRot))
            Destroy(explosion, 2.0f);
    }
    SoundManager::Play(SoundType::explosion, false, CulcVolume(transform()->position()), false, 0);

    // The tutorial ends here, with no move to the spawn point and no kill, death or assist
    // counted.
    if (tutorial) {
        onTutorialEnemyDead.Invoke();
        return;
    }
    // The local player's camera glides to the spawn point while the tank is dead.
    ResetPosition(isPlayer);
    MatchPlayerData::CountupKill(killerID);
    MatchPlayerData::CountupDeath(ID);
    // 0 means that nobody holds an assist, and a killer gets none for his own kill.
    if (assistAttackerID != 0 && assistAttackerID != killerID)
        MatchPlayerData::CountupAssist(assistAttackerID);
}

// The master repeats its request until the tank lives, so one that arrives late finds isDead false
// and must not reset a tank already back in play.
void Tank::RPCspawn() {
    if (GameManager::currenGameState() == GameState::PLAYING && isDead)
        Reset();
}

// Emoticons go to the result screen's listeners in the CONTINUE state and to the tank's label
// otherwise. Text goes to the lobby chat or the game log, depending on the view; in other views it
// is dropped.
void Tank::RPCemotion(const std::string& message) {
    const int emoticon = EmoticonNumber(message);
    if (emoticon >= 0) {
        if (GameManager::currenGameState() == GameState::CONTINUE)
            onResultEmotion.Invoke(ID, emoticon);
        else if (UserUI* ui = userUI())
            ui->ShowEmotion(emoticon);
        return;
    }
    if (ViewManager::currentView == VIEW::LobbyView) {
        onLobbyChat.Invoke(NickName, message);
    } else if (ViewManager::currentView == VIEW::GameView) {
        if (GameView* hud = Hud())
            hud->updateLog(teamID, NickName, message);
    }
}

// The early returns narrow the work step by step. Outside PLAYING and WAIT just the camera runs
// and the engine sound stops; a dead tank waits for its respawn; stealth, healing and turret rest
// run for living tanks; reloading needs ownership; and driving is for the local player.
void Tank::Update() {
    if (!initialised_)
        return;
    const GameState state = GameManager::currenGameState();
    const float now = Now();
    if (state != GameState::PLAYING && state != GameState::WAIT) {
        UpdateCamera();
        if (isPlayer && movingSE) {
            SoundManager::Stop(SoundType::catapiller);
            movingSE = false;
        }
        return;
    }
    // The master alone asks for the respawn, and each Respawn level takes one second off the wait.
    if (isDead) {
        // The request repeats every period until the tank is alive again.
        if (NetworkObjects::IsMasterClient() &&
            now >= deadTime + GameManager::RESPAWN_DELAY - static_cast<float>(perks.Respawn())) {
            // Starting the wait again keeps the master from sending a request on each frame.
            deadTime = now;
            sendRespawn();
        }
        UpdateCamera();
        return;
    }

    CheckStealth();

    // Healing is computed on each client without a message. Without the perk it starts 3 s after
    // the last damage at 120 per second; Recovery 2 starts it after 1.2 s at 192 per second.
    if (now >= lastDamageTime + 3.0f - 0.9f * perks.Recovery()) {
        currentHP = std::min(
            maxHP, currentHP + engine::Time::deltaTime() * (120.0f + 36.0f * perks.Recovery()));
        if (UserUI* ui = userUI())
            ui->updateHPMeter(currentHP, maxHP);
        // An attacker loses the claim to an assist once the tank has healed past a third of its
        // health.
        if (getHPrate() > 0.333f)
            assistAttackerID = 0;
        if (isPlayer) {
            if (GameView* hud = Hud())
                hud->SetDamage(getHPrate());
        }
    }

    if (resetTurret && now - lastFireTime > 1.0f) {
        if (TurretRotation* turret = tur()) {
            turret->turnRate = 180.0f;
            turret->aiming = false;
            turret->atRest = false;
        }
        resetTurret = false;
    }

    // The load matters just to the side that pulls the trigger, so it is refilled by the owner
    // alone.
    const NetworkView* view = networkView();
    if (view == nullptr || !view->isMine())
        return;
    // With wp.load 1 and Load 2 this adds 18 * 1.6 = 28.8 per second, up to the full load.
    bulletLoadValue =
        std::min(bulletMaxValue, bulletLoadValue + wp.load * 18.0f * engine::Time::deltaTime() *
                                                       (1.0f + 0.3f * perks.Load()));
    if (UserUI* ui = userUI())
        ui->updateBulletMeter(bulletLoadValue, bulletUnit);

    if (!isPlayer)
        return;
    // The order matters: driving moves the tank, PushPose records that pose and moves the body,
    // and the camera then follows the body's new position.
    DriveLocalPlayer();
    PushPose();
    UpdateCamera();
}

void Tank::DriveLocalPlayer() {
    if (bulletLoadValue >= bulletUnit) {
        if (GameView* hud = Hud())
            hud->VisibleNoAmmo(false);
    }
    h = engine::VirtualInput::GetAxis("Horizontal");
    v = engine::VirtualInput::GetAxis("Vertical");

    const engine::Transform* cam = MainCamera();
    const Vector3 camForward = cam != nullptr ? cam->forward() : Vector3::forward;
    const Vector3 camRight = cam != nullptr ? cam->right() : Vector3::right;
    // The camera looks down at the field, so its forward is flattened and brought back to length
    // 1; otherwise pushing forward would move more slowly than pushing sideways.
    m_CamForward = Vector3{camForward.x, 0.0f, camForward.z}.normalized();
    m_Move = m_CamForward * v + camRight * h;

    Vector3 move = transform()->InverseTransformDirection(m_Move);
    move = Vector3::ProjectOnPlane(move, Vector3::up);
    // Both axes at full give a length of 1.41, which is cut to 1 so that diagonals are no faster.
    // Shorter input is left alone, so a light push drives slowly.
    if (move.magnitude() > 1.0f)
        move.Normalize();

    if (move != Vector3::zero) {
        move *= engine::Time::deltaTime() * mySPEED;
        // x comes first because yaw is measured from the forward axis: a move of (1, 0, 0) turns
        // by 90 degrees, (0, 0, 1) by none.
        transform()->Rotate(0.0f, std::atan2(move.x, move.z) * engine::Mathf::Rad2Deg, 0.0f);
        transform()->Translate(move);
        if (!movingSE) {
            SoundManager::Play(SoundType::catapiller, true, 1.0f, true, 0.0f);
            movingSE = true;
        }
    } else if (movingSE) {
        SoundManager::Stop(SoundType::catapiller);
        movingSE = false;
    }

    // The release is read in the frame after it, once.
    if (engine::VirtualInput::GetButtonUp("Fire") && FireButton::isTapped &&
        Now() - lastFireTime > kFireInterval) {
        // Must come before sendFire, because it rewrites FireButton::hitPoint, the point sendFire
        // is given. The target marker appears when the shot was paid for and was not simply sent
        // straight ahead.
        const bool straightAhead = adjustTarget();
        if (sendFire(FireButton::hitPoint) && !straightAhead)
            FireButton::ShowTarget();
    }
}

// Shows the body waitFrame frames late. With waitFrame 3 the fourth pose pushed releases the
// first; with 0 or less the pose is used in the same frame. The loop also drains the queue when
// waitFrame gets smaller.
void Tank::PushPose() {
    posList.push_back(Pos(transform()->position(), transform()->rotation()));
    const std::size_t delay = static_cast<std::size_t>(std::max(0, GameManager::waitFrame));
    while (posList.size() > delay) {
        const Pos pose = posList.front();
        posList.erase(posList.begin());
        if (TankEntity* body = entity())
            body->setPosition(pose.position, pose.rotation);
    }
}

void Tank::UpdateCamera() {
    if (!isPlayer)
        return;
    engine::Transform* cam = MainCamera();
    if (cam == nullptr)
        return;
    // Mirrors the camera for team 1, so each team sees the field from its own side.
    const float s = teamID == 0 ? 1.0f : -1.0f;
    const Vector3 body = entityPosition();
    const Vector3 offset = ViewManager::isPortrait ? Vector3{0.0f, camY, (camOffsetZ - camZ) * s}
                                                   : Vector3{camZ * s, camY, camOffsetZ * s};
    Vector3 position = body + offset;
    // A shake starts at 1 and falls by 4 per second, so it lasts about 0.25 s and moves the camera
    // by at most 0.1 units. It returns before LookAt, so the camera keeps its rotation meanwhile.
    if (cameraShake > 0) {
        const Vector3 shake{0.0f, std::sin(cameraShakeSin) * cameraShake * 0.1f, 0.0f};
        const engine::Quaternion roll =
            engine::Quaternion::AngleAxis(cameraShakeRot, Vector3::forward);
        position += cam->rotation() * (roll * shake);
        cam->SetPosition(position);
        // The angle is in radians and advances by 1 per frame, wrapped at a full turn so that it
        // stays small.
        cameraShakeSin = std::fmod(cameraShakeSin + 1.0f, 2.0f * engine::Mathf::PI);
        cameraShakeRot += 10.0f;
        cameraShake -= engine::Time::deltaTime() * 4.0f;
        return;
    }
    cam->SetPosition(position);
    cam->LookAt(body + Vector3{0.0f, 0.0f, camOffsetZ * s});
}

// Tilts the local player's tank to the slope below it. The ray starts 0.1 above the tank's origin
// so that it does not begin in the ground, and finding nothing within 1 unit leaves the rotation
// as it is.
void Tank::FixedUpdate() {
    if (!isPlayer)
        return;
    const GameState state = GameManager::currenGameState();
    if (state != GameState::PLAYING && state != GameState::WAIT)
        return;
    engine::RaycastHit hit;
    const Vector3 from = transform()->position() + Vector3::up * 0.1f;
    if (!engine::Physics::Raycast(from, Vector3::down, hit, 1.0f, layerMask))
        return;
    const engine::Quaternion current = transform()->rotation();
    const engine::Quaternion aligned =
        engine::Quaternion::FromToRotation(transform()->up(), hit.normal) * current;
    // Takes 30% of the remaining tilt per physics step, so about a third is left after three steps
    // (0.7^3 = 0.343) and edges in the ground do not make the tank snap.
    transform()->SetRotation(engine::Quaternion::Slerp(current, aligned, 0.3f));
}

// Adds the body's estimated movement so that the shot leads a moving enemy.
Vector3 Tank::EnemyAimPoint(const Tank& target) const {
    return target.entityPosition() + Vector3{0.0f, BARREL_Y, 0.0f} + target.estimatedMovement();
}

// Settles FireButton::hitPoint before a shot and returns true only when auto aim found no enemy
// and fires straight ahead. A manual tap on something other than the ground keeps its point
// unchanged.
bool Tank::adjustTarget() {
    const bool autoAim = FireButton::isAutoAim;
    if (FireButton::hitTag != "Ground" && !autoAim)
        return false;
    Tank* candidate = nullptr;
    // 0.49 is 0.7 squared: a tap within 0.7 units of the player's own body picks the nearest
    // enemy, just as auto aim does.
    if ((FireButton::hitPoint - entityPosition()).sqrMagnitude() < 0.49f || autoAim)
        candidate = CheckLineOfFire(FindEnemy(nullptr));
    if (candidate != nullptr) {
        FireButton::hitPoint = EnemyAimPoint(*candidate);
        return false;
    }
    if (autoAim) {
        const engine::Transform* head = barrel();
        const Vector3 origin = head != nullptr ? head->position() : transform()->position();
        // 100 units is merely a far point along the tank's forward; LimitDistance pulls it back to
        // the weapon's range.
        FireButton::hitPoint = LimitDistance(origin + transform()->forward() * 100.0f);
        return true;
    }
    FireButton::hitPoint += Vector3{0.0f, BARREL_Y, 0.0f};
    return false;
}

// Nearest tank of the other team within 1.2 times the weapon's range, so range 10 looks 12 units
// far; nullptr when there is none. Distances stay squared to avoid a root per tank, and nearestSqr
// starts at the limit, so one comparison checks both reach and nearness.
Tank* Tank::FindEnemy(Tank* ignoreTank) const {
    const float now = Now();
    const float reach = 1.2f * wp.range;
    const Vector3 here = transform()->position();
    Tank* nearest = nullptr;
    float nearestSqr = reach * reach;
    for (Tank* tank : tankList) {
        if (tank == ignoreTank || tank->teamID == teamID)
            continue;
        // A hidden tank stops being a target once its hiddenTargetTime has passed.
        if (tank->isHidden && now >= tank->hiddenTargetTime)
            continue;
        const float sqr = (tank->transform()->position() - here).sqrMagnitude();
        if (sqr < nearestSqr) {
            nearest = tank;
            nearestSqr = sqr;
        }
    }
    return nearest;
}

// Prefers another enemy when a map object stands between the barrel and the chosen one. The second
// choice is not tested for obstacles, and with no other enemy the blocked one is kept. The lobbed
// weapon skips the test because its arc goes over obstacles.
Tank* Tank::CheckLineOfFire(Tank* targetTank) const {
    if (targetTank == nullptr || weaponID == kLobbedWeapon)
        return targetTank;
    const engine::Transform* head = barrel();
    const Vector3 origin = head != nullptr ? head->position() : transform()->position();
    const Vector3 aim = targetTank->transform()->position() + Vector3{0.0f, BARREL_Y, 0.0f};
    const float distance =
        Vector3::Distance(transform()->position(), targetTank->transform()->position());
    if (!engine::Physics::Raycast(origin, aim - origin, distance, MapObjLayerMask))
        return targetTank;
    Tank* other = FindEnemy(targetTank);
    return other != nullptr ? other : targetTank;
}

// Measured from the barrel, not the tank's centre. With range 10, a point 25 away becomes the
// point 10 away on the same line, and a nearer one is returned unchanged.
Vector3 Tank::LimitDistance(Vector3 targetPos) const {
    const engine::Transform* head = barrel();
    const Vector3 origin = head != nullptr ? head->position() : transform()->position();
    const Vector3 offset = targetPos - origin;
    if (offset.magnitude() <= wp.range)
        return targetPos;
    return origin + offset.normalized() * wp.range;
}

void Tank::adjustAim(Vector3 targetPos) {
    float aimHeight = BARREL_Y;
    // The lobbed shell takes its launch angle from the rotation it is created with, which is the
    // barrel's. The turret is therefore aimed 4 units above the target, or 0.5 when the target is
    // within 1 unit of the body.
    if (weaponID == kLobbedWeapon)
        aimHeight = Vector3::Distance(targetPos, entityPosition()) > 1.0f ? 4.0f : 0.5f;
    if (TurretRotation* turret = tur())
        turret->SetAimpoint(targetPos + Vector3{0.0f, aimHeight, 0.0f});
}

// A count of 0 means no cover. In the open, hiddenTargetTime is moved to the present on each
// check, so a tank entering cover hides at the next one. The delay set by Unhide therefore holds
// back a tank that was revealed while it stays in cover.
void Tank::CheckStealth() {
    const TankEntity* body = entity();
    const int count = body != nullptr ? body->hideLayerCount() : 0;
    if (isHidden) {
        if (count == 0)
            Unhide();
        return;
    }
    if (count == 0)
        hiddenTargetTime = Now();
    else if (Now() >= hiddenTargetTime)
        Hide();
}

void Tank::Hide() {
    if (isHidden)
        return;
    isHidden = true;
    const bool isPlayerTeam = teamID == GameManager::playerTeamID;
    if (TankEntity* body = entity())
        body->UpdateVisible(isPlayerTeam, false);
    if (UserUI* ui = userUI())
        ui->UpdateVisible(isPlayerTeam, false);
}

// Does nothing for a visible tank, so firing or being hit again does not push hiddenTargetTime
// further out.
void Tank::Unhide() {
    if (!isHidden)
        return;
    isHidden = false;
    hiddenTargetTime = Now() + STEALTH_DELAY;
    const bool isPlayerTeam = teamID == GameManager::playerTeamID;
    if (TankEntity* body = entity())
        body->UpdateVisible(isPlayerTeam, true);
    if (UserUI* ui = userUI())
        ui->UpdateVisible(isPlayerTeam, true);
}

// The food is dropped first, because its position comes from the body destroyed at the end.
void Tank::OnDestroy() {
    if (GameManager::currentGameMode() == GameMode::FOOD_BRAWL &&
        GameManager::currenGameState() == GameState::PLAYING) {
        // A leaving tank drops what it carries.
        if (GameManager* game = GameManager::instance())
            game->DropFood(ID, teamID, entityPosition());
    }
    if (isPlayer)
        SoundManager::Stop(SoundType::catapiller);
    // tankList holds plain pointers, so leaving this one in would make the next walk through the
    // list read a destroyed tank.
    tankList.erase(std::remove(tankList.begin(), tankList.end(), this), tankList.end());
    if (playerTankTrans.get() == transform())
        playerTankTrans.reset();
    // Stops the glide before the body it moves is destroyed.
    bodyGlide_.Kill();
    // The body of a player or bot sits beside the tank in the scene and the label belongs to the
    // UI, so neither would go with the tank's own object.
    Destroy(entityObject_.get());
    Destroy(label_.get());
}

}  // namespace zephurra
