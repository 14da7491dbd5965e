/*
 * Bobs one can each frame and, on the master alone, reports a tank body touching it to
 * GameManager. The touch itself changes nothing here; the can is hidden or shown when UpdateOwner
 * is called with the new owner.
 */
#include "game/match/Food.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/common/GameLayers.h"
#include "game/match/GameManager.h"
#include "game/network/NetworkObjects.h"
#include "game/tank/TankEntity.h"

namespace zephurra {

void Food::Init(int id) {
    id_ = id;
    gameObject()->name = "Food" + std::to_string(id);
}

void Food::UpdateOwner(int ownerid) {
    ownerID_ = ownerid;
    gameObject()->SetActive(ownerid == 0);
}

void Food::Start() {
    can = transform()->Find("can");
}

void Food::Update() {
    // Per frame, not per second: the bob keeps the frame rate's pace.
    py = std::sin(f) * 0.1f;
    // At 0.1 a frame, a full bob takes about 63 frames (2 pi / 0.1).
    f += 0.1f;
    if (can != nullptr)
        can->SetLocalPosition({0.0f, py, 0.0f});
}

void Food::OnTriggerEnter(engine::Collider* other) {
    if (other == nullptr || !NetworkObjects::IsMasterClient())
        return;
    const int layer = other->gameObject()->layer();
    if (layer != GameLayers::TankEntity && layer != GameLayers::PlayerTankEntity)
        return;
    const TankEntity* body = other->GetComponentInParent<TankEntity>(true);
    GameManager* game = GameManager::instance();
    if (body == nullptr || game == nullptr)
        return;
    game->UpdateFood(id_, body->ID(), body->teamID());
}

}  // namespace zephurra
