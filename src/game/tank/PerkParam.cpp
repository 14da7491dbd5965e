/*
 * Keeps the equipped perks in order next to a level for each kind, and turns the list into a short
 * string and back. The levels are not stored in the string: Deserialize rebuilds them by replaying
 * it through ChangeValue.
 */
#include "game/tank/PerkParam.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/progression/DataManager.h"

namespace zephurra {

namespace {

constexpr std::size_t kPerkNameLength = 5;  // "perk" and its digit

std::string PerkPrefix(const std::string& name) {
    return name.substr(0, kPerkNameLength);
}

}  // namespace

// Points into this object so that ChangeValue can write the level; null for an unknown name.
int* PerkParam::LevelOf(const std::string& name) {
    if (name == "perk1")
        return &attack;
    if (name == "perk2")
        return &defence;
    if (name == "perk3")
        return &speed;
    if (name == "perk4")
        return &recovery;
    if (name == "perk5")
        return &load;
    if (name == "perk6")
        return &range;
    if (name == "perk7")
        return &respawn;
    return nullptr;
}

void PerkParam::ChangeValue(const std::string& name, int plusMinus) {
    if (int* level = LevelOf(name))
        *level = std::clamp(*level + plusMinus, 0, 2);
}

void PerkParam::AddPerk(const std::string& perkName) {
    perkList.push_back(perkName);
    ChangeValue(PerkPrefix(perkName), +1);
    // With two slots, perk5 and perk2 plus a new perk7 leave perk2 and perk7.
    if (perkList.size() > DataManager::perkMax) {
        // Lowered by the same prefix that raised it, so a longer name cannot leave a level behind.
        ChangeValue(PerkPrefix(perkList.front()), -1);
        perkList.erase(perkList.begin());
    }
}

std::string PerkParam::Serialize() const {
    std::string data;
    for (const auto& entry : perkList) {
        // A name too short to have a digit is left out of the string.
        if (entry.size() >= kPerkNameLength)
            data += entry[kPerkNameLength - 1];
    }
    return data;
}

void PerkParam::Deserialize(const std::optional<std::string>& data) {
    engine::Log::Info("PerkParam Deserialize " + data.value_or(""));
    attack = defence = speed = recovery = load = range = respawn = 0;
    perkList.clear();
    if (!data.has_value())
        return;
    // A character outside 1 to 7 still enters the list but moves no level.
    for (const char c : *data) {
        perkList.push_back(std::string("perk") + c);
        ChangeValue(perkList.back(), +1);
    }
}

}  // namespace zephurra
