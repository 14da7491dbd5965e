#pragma once
// The perks a tank carries: the equipped perk names, oldest first, and the level (0 to 2) of
// each of the seven perks. Its string form (one digit per perk, "52" for perk5 then perk2) is
// what the player's read-only data and every tank's creation data carry.

#include <optional>
#include <string>
#include <vector>

namespace zephurra {

class PerkParam {
  public:
    // Equips perkName; past the player's slot count the oldest perk is dropped.
    void AddPerk(const std::string& perkName);
    // "perk1" .. "perk7"; the level moves by plusMinus within 0..2, other names change nothing.
    void ChangeValue(const std::string& name, int plusMinus);
    std::string Serialize() const;
    // Restores every perk the string names, whatever this player's own slot count.
    void Deserialize(const std::optional<std::string>& data);
    std::vector<std::string> GetPerkList() const { return perkList; }

    int Attack() const { return attack; }
    int Defence() const { return defence; }
    int Speed() const { return speed; }
    int Recovery() const { return recovery; }
    int Load() const { return load; }
    int Range() const { return range; }
    int Respawn() const { return respawn; }

  private:
    int* LevelOf(const std::string& name);

    std::vector<std::string> perkList;
    int attack = 0;
    int defence = 0;
    int speed = 0;
    int recovery = 0;
    int load = 0;
    int range = 0;
    int respawn = 0;
};

}  // namespace zephurra
