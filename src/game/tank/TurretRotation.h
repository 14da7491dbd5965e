#pragma once
// Turns a turret toward an aim point: the base about its own vertical axis toward the point's
// horizontal direction (within the traverse limits), the barrels about their horizontal axis
// toward its elevation (within the elevation and depression limits), each by at most
// turnRate * frame time degrees per step. The rest pose is the pose the template gives (base
// and barrels straight ahead); the turret returns to it when neither aiming nor at rest.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"

namespace zephurra {

class TurretRotation : public engine::Component {
  public:
    // Paths below the body's root, resolved in Awake when the transforms are not set directly.
    std::string turretBasePath;
    std::string turretBarrelsPath;

    float turnRate = 180.0f;  // degrees per second
    bool limitTraverse = false;
    float leftTraverse = 60.0f;  // degrees to the left of rest
    float rightTraverse = 60.0f;
    float elevation = 60.0f;   // degrees above rest
    float depression = 10.0f;  // degrees below rest
    bool runRotationsInFixed = false;
    engine::Vector3 aimPoint;
    bool aiming = false;
    bool atRest = true;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    // Aims at once: turn rate 10800, aiming on, rest off, then one rotation step.
    void SetAimpoint(engine::Vector3 position);
    // Stops aiming and holds the current pose.
    void ClearAim();
    // One rotation step toward the aim point, or toward rest when not aiming and not at rest.
    void RotateTurret();

    void SetTurretBase(engine::Transform* base);
    void SetTurretBarrels(engine::Transform* barrels);
    engine::Transform* turretBase() const { return turretBase_.get(); }
    engine::Transform* turretBarrels() const { return turretBarrels_.get(); }
    // Degrees from rest: yaw to the right, elevation upward.
    float currentTraverse() const { return yaw_; }
    float currentElevation() const { return pitch_; }

  private:
    float TargetYaw(float fallback) const;
    float TargetPitch(float fallback) const;
    void Apply();

    engine::Ref<engine::Transform> turretBase_;
    engine::Ref<engine::Transform> turretBarrels_;
    engine::Quaternion baseRest_ = engine::Quaternion::identity;
    engine::Quaternion barrelsRest_ = engine::Quaternion::identity;
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
};

}  // namespace zephurra
