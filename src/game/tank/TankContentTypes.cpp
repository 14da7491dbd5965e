// Content factories of the networked tank and the fire control.

#include <nlohmann/json.hpp>

#include "engine/content/ComponentTypes.h"
#include "engine/content/ContentFields.h"
#include "engine/core/GameObject.h"
#include "game/network/NetworkTransform.h"
#include "game/network/NetworkView.h"
#include "game/tank/FireButton.h"
#include "game/tank/Tank.h"

namespace zephurra {
namespace {

// {"type": "Tank", "shells": ["Shell0", ..., "Shell5"], "muzzle": "MuzzleFlash",
//  "wreck": "WreckExplosion", "label": "UserUI", "entity": "TankEntity"}
engine::Component* MakeTank(engine::GameObject& object, const nlohmann::json& entry) {
    const engine::ContentFields fields(entry);
    std::vector<std::string> shells = fields.GetStringList("shells");
    if (fields.Has("shells") && shells.empty())
        fields.Fail("shells", "must name at least one shell template");
    const std::string muzzle = fields.GetString("muzzle", "MuzzleFlash");
    const std::string wreck = fields.GetString("wreck", "WreckExplosion");
    const std::string label = fields.GetString("label", "UserUI");
    const std::string body = fields.GetString("entity", "TankEntity");
    if (!fields.ok())
        return nullptr;
    auto* tank = object.AddComponent<Tank>();
    tank->shellTemplates = std::move(shells);
    tank->muzzleTemplate = muzzle;
    tank->wreckTemplate = wreck;
    tank->labelTemplate = label;
    tank->entityTemplate = body;
    return tank;
}

// {"type": "FireButton", "autoAimOnly": false}
engine::Component* MakeFireButton(engine::GameObject& object, const nlohmann::json& entry) {
    const engine::ContentFields fields(entry);
    const bool autoAimOnly = fields.GetBool("autoAimOnly", false);
    if (!fields.ok())
        return nullptr;
    auto* button = object.AddComponent<FireButton>();
    button->AutoAimOnly(autoAimOnly);
    return button;
}

// {"type": "NetworkView"} / {"type": "NetworkTransform"}: the room fills them in.
template <typename T>
engine::Component* MakePlain(engine::GameObject& object, const nlohmann::json&) {
    return object.AddComponent<T>();
}

}  // namespace

void RegisterTankContentTypes() {
    // The networked objects' own components, for the networked templates; a registration of
    // the network layer's own wins.
    if (!engine::ComponentTypes::Has("NetworkView"))
        engine::ComponentTypes::Register("NetworkView", MakePlain<NetworkView>);
    if (!engine::ComponentTypes::Has("NetworkTransform"))
        engine::ComponentTypes::Register("NetworkTransform", MakePlain<NetworkTransform>);
    engine::ComponentTypes::Register("Tank", MakeTank);
    engine::ComponentTypes::Register("FireButton", MakeFireButton);
}

}  // namespace zephurra
