/*
 * Shows a tank's body: places it, colours it, scrolls its belts, draws its track marks and dresses
 * the cat that rides on it. Awake has to come first, because it finds the parts by path and makes
 * the material copies that the colour methods later write to. Each setPosition call measures the
 * step since the previous one, and Update turns that step into belt scrolling and extends the two
 * tracks. Enabling the body resets brightness, child visibility and the bush count, while
 * disabling it clears the tracks. Identity and damage go through to the Tank given to setTank.
 */
#include "game/tank/TankEntity.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/progression/DataManager.h"
#include "game/tank/HsvColor.h"
#include "game/tank/Tank.h"
#include "game/tank/TurretRotation.h"

namespace zephurra {

using engine::Color;
using engine::GameObject;
using engine::Mathf;
using engine::Transform;
using engine::Vector3;

namespace {

// How much darker the hull's shade colour is than its lit colour, in HSV value steps.
constexpr int kShadeOffset = 70;
// A track mark sits behind and beside the body's centre, just above the ground.
constexpr float kTrackSide = 0.22f;
constexpr float kTrackBack = 0.22f;
constexpr float kTrackUp = 0.1f;

Vector3 TrackPoint(const Transform& trans, float side) {
    return trans.position() + trans.right() * (kTrackSide * side) - trans.forward() * kTrackBack +
           trans.up() * kTrackUp;
}

GameObject* FindObject(const Transform& root, const std::string& path) {
    if (path.empty())
        return nullptr;
    Transform* found = root.Find(path);
    return found != nullptr ? found->gameObject() : nullptr;
}

}  // namespace

// Without a copy of its own, recolouring this body would also change whatever else shares the
// material. The result is nullptr when there is nothing to copy, and the setters skip a null
// material.
std::shared_ptr<engine::Material> TankEntity::OwnCopy(engine::MeshRenderer* renderer) {
    if (renderer == nullptr || renderer->material() == nullptr)
        return nullptr;
    auto copy = std::make_shared<engine::Material>(*renderer->material());
    renderer->SetMaterial(copy);
    return copy;
}

void TankEntity::Awake() {
    layerMask = engine::LayerMask::GetMask("Default");
    const Transform& root = *transform();
    belt_ = FindObject(root, beltPath);
    tankBody_ = FindObject(root, tankBodyPath);
    cat_ = root.Find(catPath);
    turret_ = root.Find(turretPath);
    barrelMesh_ = root.Find(barrelMeshPath);
    barrelHead_ = root.Find(barrelHeadPath);
    turretRotation_ = GetComponent<TurretRotation>();

    if (GameObject* belt = belt_.get())
        beltMaterial_ = OwnCopy(belt->GetComponent<engine::MeshRenderer>());
    if (Transform* cat = cat_.get()) {
        catRenderer_ = cat->GetComponent<engine::SkinnedMeshRenderer>();
        catMaterial_ = OwnCopy(catRenderer_.get());
    }
    if (GameObject* body = tankBody_.get())
        bodyMaterial_ = OwnCopy(body->GetComponent<engine::MeshRenderer>());
    // Hull, turret and barrel share one colour.
    if (bodyMaterial_ != nullptr) {
        // These parts get the same material object, not further copies, so one write in
        // setBodyColor recolours all three.
        for (Transform* part : {turret_.get(), barrelMesh_.get()}) {
            if (part == nullptr)
                continue;
            if (auto* renderer = part->GetComponent<engine::MeshRenderer>())
                renderer->SetMaterial(bodyMaterial_);
        }
    }
    f = engine::Random::Range(0.0f, 10.0f);
    defaultPos = root.localPosition();
    if (GameObject* left = FindObject(root, "trailL"))
        trailL_ = left->GetComponent<engine::LineRenderer>();
    if (GameObject* right = FindObject(root, "trailR"))
        trailR_ = right->GetComponent<engine::LineRenderer>();
}

void TankEntity::OnEnable() {
    // The next step is measured from where the body stands now, so a relocation made while it was
    // disabled does not count as driving.
    prevPos = transform()->position();
    _hideLayerCount = 0;
    setBodyBrightness(0);
    // Undoes the enemy case of UpdateVisible, which switches off the children and not this object.
    for (int i = 0; i < transform()->childCount(); ++i)
        transform()->GetChild(i)->gameObject()->SetActive(true);
}

void TankEntity::OnDisable() {
    ResetTrail(transform());
}

void TankEntity::OnDestroy() {
    tank_.reset();
    beltMaterial_.reset();
    bodyMaterial_.reset();
    catMaterial_.reset();
    decoMaterial_.reset();
}

void TankEntity::setTank(Tank* tank) {
    tank_ = tank;
}

// With no tank attached, this and ID report 0 and beBombed does nothing.
int TankEntity::teamID() const {
    const Tank* tank = tank_.get();
    return tank != nullptr ? tank->teamID : 0;
}

int TankEntity::ID() const {
    const Tank* tank = tank_.get();
    return tank != nullptr ? tank->ID : 0;
}

void TankEntity::beBombed(int tankID, float damage) {
    if (Tank* tank = tank_.get())
        tank->beBombed(tankID, damage);
}

// The offset shifts the HSV value of both colours: 0 puts the shade 70 below the table colour, and
// -100 puts the lit colour 100 below and the shade 170 below. The index is stored even without a
// material, since setBodyBrightness reuses it.
void TankEntity::setBodyColor(int index, int offsetV) {
    // The index comes from creation data another client sent; keep it inside the table.
    index = Mathf::Clamp(index, 0, static_cast<int>(bodyColors.size()) - 1);
    currentColorIndex = index;
    if (bodyMaterial_ == nullptr)
        return;
    const Color base = bodyColors[static_cast<std::size_t>(index)];
    bodyMaterial_->SetColor("_BaseColor", HsvColor::Offset(base, 0, 0, offsetV));
    bodyMaterial_->SetColor("_1st_ShadeColor",
                            HsvColor::Offset(base, 0, 0, offsetV - kShadeOffset));
}

void TankEntity::setBodyBrightness(int offsetV) {
    setBodyColor(currentColorIndex, offsetV);
    // Any negative offset gives the cat and decoration the same grey, 0.6 lit and 0.48 in shade.
    const Color c = offsetV < 0 ? Color{0.6f, 0.6f, 0.6f, 1.0f} : Color::white;
    for (const auto& material : {catMaterial_, decoMaterial_}) {
        if (material == nullptr)
            continue;
        material->SetColor("_BaseColor", c);
        material->SetColor("_1st_ShadeColor", c * 0.8f);
    }
}

// A hidden teammate is only darkened, so the player's team still sees it. For others the children
// are switched off while this object stays active, so its own Update keeps running.
void TankEntity::UpdateVisible(bool isPlayerTeam, bool b) {
    if (isPlayerTeam) {
        setBodyBrightness(b ? 0 : -100);
        return;
    }
    for (int i = 0; i < transform()->childCount(); ++i)
        transform()->GetChild(i)->gameObject()->SetActive(b);
}

void TankEntity::setCatTexture(int id) {
    auto texture = engine::Resources::Load<engine::Texture>("cat/cat" + std::to_string(id));
    // If the texture fails to load, the cat keeps its previous one.
    if (texture == nullptr || catMaterial_ == nullptr)
        return;
    catMaterial_->SetTexture("_BaseMap", texture);
    catMaterial_->SetTexture("_1st_ShadeMap", texture);
}

// The "ear" entry may be a number or a string, so 80 and "80" both give 80. A missing item, bad
// JSON or any other type gives 0, which leaves the ears unfolded.
float TankEntity::EarWeight(int decoId) {
    const auto item = DataManager::FindCatalogItemByID("deco" + std::to_string(decoId));
    if (!item.has_value() || !item->customData.has_value())
        return 0.0f;
    // The last argument turns exceptions off: malformed text yields a discarded value, which fails
    // the object test below.
    const auto data = nlohmann::json::parse(*item->customData, nullptr, false);
    if (!data.is_object())
        return 0.0f;
    const auto ear = data.find("ear");
    if (ear == data.end())
        return 0.0f;
    if (ear->is_number())
        return ear->get<float>();
    if (!ear->is_string())
        return 0.0f;
    const std::string& text = ear->get_ref<const std::string&>();
    float value = 0.0f;
    // Parsing stops at the first character that does not fit, so "80%" gives 80, while an empty
    // string is an error and gives 0. The finite test rejects "inf" and "nan".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && std::isfinite(value) ? value : 0.0f;
}

void TankEntity::SetDeco(int Id) {
    if (Transform* cat = cat_.get()) {
        // Counting up by index relies on Destroy leaving the child list unchanged until the loop
        // has ended.
        for (int i = 0; i < cat->childCount(); ++i)
            Destroy(cat->GetChild(i)->gameObject());
        decoMaterial_.reset();
        // An Id of 0 or less only removes the old decoration.
        if (Id > 0) {
            auto deco = engine::Resources::Load<engine::Template>("deco/deco" + std::to_string(Id));
            if (deco != nullptr) {
                if (GameObject* made = Instantiate(deco, cat))
                    decoMaterial_ = OwnCopy(made->GetComponentInChildren<engine::MeshRenderer>());
            }
        }
    }
    // A hat folds the ears.
    if (auto* renderer = catRenderer_.get())
        renderer->SetBlendShapeWeight(0, EarWeight(Id));
}

void TankEntity::setPosition(Vector3 newPos, engine::Quaternion newRot) {
    moveVec = newPos - prevPos;
    tmpSpeed = moveVec.magnitude();
    defaultPos = prevPos = newPos;
    Transform* trans = transform();
    trans->SetPositionAndRotation(newPos, newRot);

    // After a stop the hull nods forward and back, a little less every frame.
    if (tmpSpeed > 0.001f) {
        speed = 0.0f;
        speed_s = 0.0f;
        damper = 1.0f;
        last_speed = 0.0f;
    } else {
        // The phase starts at 0, so the nod begins without a jerk. The damper shrinks with each
        // call: after 10 calls at rest it is about 0.54, which limits the swing to about 2.7.
        speed = last_speed + std::sin(speed_s) * 5.0f * damper;
        speed_s += engine::Time::deltaTime() * 5.0f;
        damper *= 0.94f;
        last_speed *= 0.8f;
    }
    // The rotation was set afresh from newRot above, so the nod is added once per call and does
    // not build up.
    trans->SetLocalRotation(trans->localRotation() *
                            engine::Quaternion::AngleAxis(speed, Vector3::right));
}

void TankEntity::Update() {
    f += engine::Time::deltaTime();
    // The shader receives the total distance, not a rate, so the belt holds still when the steps
    // are zero.
    beltSpeed += tmpSpeed;
    if (beltMaterial_ != nullptr)
        beltMaterial_->SetFloat("_Speed", beltSpeed);

    // No track marks in the air.
    const Transform& trans = *transform();
    engine::RaycastHit hit;
    // The ray starts 0.1 above the body's position, so it finds ground down to 0.9 below it.
    if (!engine::Physics::Raycast(trans.position() + Vector3::up * 0.1f, Vector3::down, hit, 1.0f,
                                  layerMask))
        return;
    UpdateTrack(TrackPoint(trans, 1.0f), prevPosR, posListR, trailR_.get());
    UpdateTrack(TrackPoint(trans, -1.0f), prevPosL, posListL, trailL_.get());
}

// Adds evenly spaced points from the last mark towards the current position. The last mark is the
// caller's field and stops up to one spacing short, so the remainder carries over to the next
// frame.
void TankEntity::UpdateTrack(Vector3 current, Vector3& last, std::vector<Vector3>& points,
                             engine::LineRenderer* line) {
    const Vector3 offset = current - last;
    const float distance = offset.magnitude();
    if (distance <= kTrailSpacing)
        return;
    const Vector3 direction = offset / distance;
    // After a long jump only the last points would be kept: skip the ones that would be dropped.
    const int needed = static_cast<int>(std::ceil(distance / kTrailSpacing)) - 1;
    // Leaves the loop one point more than is kept. A jump of 3.5 spacings needs 3 points, as the
    // loop stops with 0.5 left.
    if (needed > kTrailPoints + 1)
        last += direction * (kTrailSpacing * static_cast<float>(needed - kTrailPoints - 1));
    while (Vector3::Distance(current, last) > kTrailSpacing) {
        last += direction * kTrailSpacing;
        points.push_back(last);
    }
    if (points.size() > static_cast<std::size_t>(kTrailPoints))
        points.erase(points.begin(), points.end() - kTrailPoints);
    if (line != nullptr)
        line->SetPositions(points);
}

// With a null transform the marks are cleared but the starting points stay as they were.
void TankEntity::ResetTrail(Transform* trans) {
    posListL.clear();
    posListR.clear();
    if (auto* left = trailL_.get())
        left->SetPositions({});
    if (auto* right = trailR_.get())
        right->SetPositions({});
    if (trans == nullptr)
        return;
    prevPosR = TrackPoint(*trans, 1.0f);
    prevPosL = TrackPoint(*trans, -1.0f);
}

// Counts overlapping bushes instead of setting a flag: stepping from one bush into a touching one
// goes 1, 2, 1 and does not pass through 0.
void TankEntity::OnTriggerEnter(engine::Collider* other) {
    if (other != nullptr && other->gameObject()->layer() == kBushLayer)
        ++_hideLayerCount;
}

void TankEntity::OnTriggerExit(engine::Collider* other) {
    // The count restarts at 0 when the body is shown again; an exit whose enter came before that
    // must not take it below 0.
    if (other != nullptr && other->gameObject()->layer() == kBushLayer)
        _hideLayerCount = Mathf::Max(0, _hideLayerCount - 1);
}

}  // namespace zephurra
