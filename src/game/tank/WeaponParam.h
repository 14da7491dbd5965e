#pragma once
// The numbers of one weapon kind, read from the custom data of its catalog item ("gun1" to
// "gun6"). Built on demand; a tank owns its copy and multiplies its perks into it.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace zephurra {

class WeaponParam {
  public:
    // Catalog item identifier, "gun" followed by the weapon number + 1.
    std::string Name = "gun1";
    // The number after "gun"; 0 when that is not a whole number.
    std::int32_t ID = 1;
    float power = 300.0f;
    float range = 5.0f;
    float magazine = 4.0f;
    float load = 1.0f;
    float speed = 8.0f;
    // Localised texts by language code; null when the catalog gives none.
    nlohmann::json name;
    nlohmann::json detail;

    // Without a catalog item or its custom data the defaults stand.
    static WeaponParam CreateFromID(const std::string& weaponID);
    // weaponID 0 to 5 names "gun1" to "gun6".
    static WeaponParam CreateFromID(int weaponID);
};

}  // namespace zephurra
