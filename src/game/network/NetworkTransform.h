#pragma once
// NetworkTransform: the transform synchroniser of a networked object. The owner sends its
// object's position and rotation every frame through the room client's unreliable channel
// (thinned to the client's serialisation rate); every other client glides its copy toward the
// last pose received at a fixed speed and turns it at a fixed rate. A copy farther than
// kTeleportDistance from the received position jumps there at once, so a respawn does not glide
// across the field.

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace zephurra {

class NetworkView;

class NetworkTransform : public engine::Component {
  public:
    static constexpr float kDefaultInterpolationSpeed = 3.0f;  // units per second
    static constexpr float kTurnRate = 720.0f;                 // degrees per second
    static constexpr float kTeleportDistance = 3.0f;           // units

    // How fast remote copies glide toward the received position (a tank sets its top speed).
    void SetFixedInterpolationSpeed(float unitsPerSecond);
    float fixedInterpolationSpeed() const { return speed_; }

    // The last pose received, or the copy's own when nothing has arrived.
    bool hasReceived() const { return received_; }
    engine::Vector3 receivedPosition() const { return targetPosition_; }
    engine::Quaternion receivedRotation() const { return targetRotation_; }

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

  private:
    friend class NetworkSession;
    friend class NetworkView;

    // Run by the session for a pose of a remote owner.
    void Receive(engine::Vector3 position, engine::Quaternion rotation);
    // Run by the session when this client takes over or gives up the object.
    void OnOwnerChanged();

    engine::Ref<NetworkView> view_;
    float speed_ = kDefaultInterpolationSpeed;
    bool received_ = false;
    engine::Vector3 targetPosition_;
    engine::Quaternion targetRotation_;
};

}  // namespace zephurra
