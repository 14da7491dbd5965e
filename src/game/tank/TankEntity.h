#pragma once
// TankEntity: the visible tank, a body object of its own that follows its Tank. It colours
// hull, turret and barrel by team, dresses the cat driver with its texture and decoration,
// scrolls the track belt with the distance travelled, nods the hull when it stops, draws two
// track-mark lines behind it, dims or hides itself for stealth, counts the bush volumes it is
// inside and passes shell hits on to its tank.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {
class Collider;
class GameObject;
class LineRenderer;
class Material;
class MeshRenderer;
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine

namespace zephurra {

class Tank;
class TurretRotation;

class TankEntity : public engine::Component {
  public:
    // Bush volumes live on this physics layer.
    static constexpr int kBushLayer = 15;
    // Track marks: points per side and their spacing.
    static constexpr int kTrailPoints = 20;
    static constexpr float kTrailSpacing = 0.08f;

    // Paths below the body's root, set in the body template.
    std::string beltPath = "TankBelt";
    std::string tankBodyPath = "TankBody";
    std::string catPath = "Turret/Cat";
    std::string turretPath = "Turret/TurretMesh";
    std::string barrelMeshPath = "Turret/Barrels/BarrelMesh";
    std::string barrelHeadPath = "Turret/Barrels/BarrelMesh/BarrelHead";

    int layerMask = 0;
    // Index = the creation data's team number: team 0, team 1, a tank without a team yet,
    // then three spares.
    std::array<engine::Color, 6> bodyColors = {
        engine::Color{0.0f, 0.84705883f, 1.0f, 1.0f},
        engine::Color{1.0f, 0.2627451f, 0.6745098f, 1.0f},
        engine::Color{0.61960787f, 0.9f, 0.48235294f, 1.0f},
        engine::Color{1.0f, 0.0f, 0.0f, 1.0f},
        engine::Color{0.0f, 1.0f, 0.0f, 1.0f},
        engine::Color{0.0f, 0.0f, 1.0f, 1.0f},
    };
    float beltSpeed = 0.0f;
    float f = 0.0f;
    engine::Vector3 defaultPos;
    engine::Vector3 prevPos;
    engine::Vector3 moveVec;
    float tmpSpeed = 0.0f;
    // Stop rocking.
    float speed = 0.0f;
    float speed_s = 0.0f;
    float damper = 1.0f;
    float last_speed = 0.0f;
    int currentColorIndex = 0;
    std::vector<engine::Vector3> posListL;
    std::vector<engine::Vector3> posListR;
    engine::Vector3 prevPosL;
    engine::Vector3 prevPosR;

    void setTank(Tank* tank);
    Tank* tank() const { return tank_.get(); }
    // The tank's team and ID; 0 without a tank.
    int teamID() const;
    int ID() const;
    // The displacement between the last two poses, scaled to about a second's travel.
    engine::Vector3 estimatedMovement() const { return moveVec * 10.0f; }
    int hideLayerCount() const { return _hideLayerCount; }

    // A pose from a delay queue.
    void setPosition(engine::Vector3 newPos, engine::Quaternion newRot);
    // "cat/cat<id>"; without that texture the cat keeps its current one.
    void setCatTexture(int id);
    // "deco/deco<Id>" under the cat (0: none), and the ears from the catalog's "ear".
    void SetDeco(int Id);
    // Hull colour `index` with its value shifted by offsetV (the shade 70 darker).
    void setBodyColor(int index, int offsetV);
    // The hull at offsetV, and the cat (and decoration) greyed when offsetV is negative.
    void setBodyBrightness(int offsetV);
    // Stealth: a friendly tank dims, an enemy vanishes.
    void UpdateVisible(bool isPlayerTeam, bool b);
    // Clears both track marks and starts them again at trans.
    void ResetTrail(engine::Transform* trans);
    // A shell hit on this body, passed on to the tank.
    void beBombed(int tankID, float damage);

    TurretRotation* turretRotation() const { return turretRotation_.get(); }
    engine::Transform* barrelHead() const { return barrelHead_.get(); }
    engine::Transform* cat() const { return cat_.get(); }
    engine::GameObject* belt() const { return belt_.get(); }
    engine::GameObject* tankBody() const { return tankBody_.get(); }
    engine::LineRenderer* trailL() const { return trailL_.get(); }
    engine::LineRenderer* trailR() const { return trailR_.get(); }
    // The body's own material copies (null when the template has no such renderer).
    const std::shared_ptr<engine::Material>& bodyMaterial() const { return bodyMaterial_; }
    const std::shared_ptr<engine::Material>& beltMaterial() const { return beltMaterial_; }
    const std::shared_ptr<engine::Material>& catMaterial() const { return catMaterial_; }
    const std::shared_ptr<engine::Material>& decoMaterial() const { return decoMaterial_; }
    engine::SkinnedMeshRenderer* catRenderer() const { return catRenderer_.get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnDestroy() override;

  private:
    static std::shared_ptr<engine::Material> OwnCopy(engine::MeshRenderer* renderer);
    static float EarWeight(int decoId);
    void UpdateTrack(engine::Vector3 current, engine::Vector3& last,
                     std::vector<engine::Vector3>& points, engine::LineRenderer* line);

    engine::Ref<Tank> tank_;
    engine::Ref<TurretRotation> turretRotation_;
    engine::Ref<engine::GameObject> belt_;
    engine::Ref<engine::GameObject> tankBody_;
    engine::Ref<engine::Transform> cat_;
    engine::Ref<engine::Transform> turret_;
    engine::Ref<engine::Transform> barrelMesh_;
    engine::Ref<engine::Transform> barrelHead_;
    engine::Ref<engine::SkinnedMeshRenderer> catRenderer_;
    engine::Ref<engine::LineRenderer> trailL_;
    engine::Ref<engine::LineRenderer> trailR_;
    std::shared_ptr<engine::Material> beltMaterial_;
    std::shared_ptr<engine::Material> bodyMaterial_;
    std::shared_ptr<engine::Material> catMaterial_;
    std::shared_ptr<engine::Material> decoMaterial_;
    int _hideLayerCount = 0;
};

}  // namespace zephurra
