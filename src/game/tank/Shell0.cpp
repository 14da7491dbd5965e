#include "game/tank/Shell0.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace zephurra {

void Shell0::init(Tank* tank, int team_id, engine::Vector3 target, const WeaponParam& param) {
    StoreCommon(tank, team_id, target, param);
    position = transform()->position();
    speed = wp.speed;
    velocity_ = transform()->forward() * speed;
    // A shell that cannot move would otherwise hang in the air for ever.
    const float lifetime = speed > 0.0f ? wp.range / speed : 0.0f;
    Invoke("disappear", lifetime, [this] { Disappear(); });
}

void Shell0::Update() {
    if (finished_)
        return;
    FlyStep(velocity_ * engine::Time::deltaTime());
}

}  // namespace zephurra
