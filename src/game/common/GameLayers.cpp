#include "game/common/GameLayers.h"

#include <string>
#include <utility>

#include "engine/core/LayerMask.h"
#include "engine/physics/Physics.h"

namespace zephurra {
namespace {

// Every pair that touches a game layer and meets; each pair once.
constexpr std::array<std::pair<int, int>, 12> meetingPairs = {{
    {GameLayers::TankPhysics, GameLayers::Default},
    {GameLayers::TankPhysics, GameLayers::MapObj},
    {GameLayers::TankPhysics, GameLayers::HiddenWall},
    {GameLayers::TankPhysics, GameLayers::TankPhysics},
    // The shell's body reports hits on breakable crates and walls.
    {GameLayers::Shell, GameLayers::Default},
    {GameLayers::Shell, GameLayers::MapObj},
    // Bodies are triggers: they count bushes and pick up cans.
    {GameLayers::TankEntity, GameLayers::Bush},
    {GameLayers::TankEntity, GameLayers::Food},
    {GameLayers::PlayerTankEntity, GameLayers::Bush},
    {GameLayers::PlayerTankEntity, GameLayers::Food},
    // Static map pieces among themselves and with the ground never make reports; allowed so
    // that a map piece given a body behaves like ground.
    {GameLayers::MapObj, GameLayers::Default},
    {GameLayers::MapObj, GameLayers::MapObj},
}};

bool IsGameLayer(int layer) {
    for (const auto& named : GameLayers::names) {
        if (named.layer == layer)
            return true;
    }
    return false;
}

}  // namespace

bool GameLayers::Collide(int layer1, int layer2) {
    if (!IsGameLayer(layer1) && !IsGameLayer(layer2))
        return true;
    for (const auto& [a, b] : meetingPairs) {
        if ((a == layer1 && b == layer2) || (a == layer2 && b == layer1))
            return true;
    }
    return false;
}

void GameLayers::Apply() {
    for (const auto& named : names)
        engine::LayerMask::SetLayerName(named.layer, std::string(named.name));
    for (int a = 0; a < engine::LayerMask::layerCount; ++a) {
        for (int b = a; b < engine::LayerMask::layerCount; ++b)
            engine::Physics::IgnoreLayerCollision(a, b, !Collide(a, b));
    }
}

}  // namespace zephurra
