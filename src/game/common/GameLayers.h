#pragma once
// The game's physics layers and which of them meet. Apply() names the layers and sets the
// collision matrix (both process-wide project settings); call it at start-up, before content
// that names these layers is built. Queries (rays, sphere casts) choose layers by mask and do
// not look at the matrix.

#include <array>
#include <string_view>

namespace zephurra {

class GameLayers {
  public:
    static constexpr int Default = 0;
    static constexpr int Food = 8;
    static constexpr int MapObj = 9;
    static constexpr int TankEntity = 10;        // tank bodies (triggers)
    static constexpr int HiddenWall = 11;        // invisible boundary walls
    static constexpr int PlayerTankEntity = 12;  // the local player's tank body
    static constexpr int TankPhysics = 13;       // the Tank object's driving collider
    static constexpr int Shell = 14;
    static constexpr int Bush = 15;

    struct Named {
        int layer;
        std::string_view name;
    };
    static constexpr std::array<Named, 8> names = {{{Food, "Food"},
                                                    {MapObj, "MapObj"},
                                                    {TankEntity, "TankEntity"},
                                                    {HiddenWall, "HiddenWall"},
                                                    {PlayerTankEntity, "PlayerTankEntity"},
                                                    {TankPhysics, "TankPhysics"},
                                                    {Shell, "Shell"},
                                                    {Bush, "Bush"}}};

    // Whether two layers meet in the game's matrix (symmetric). A game layer meets only the
    // layers listed for it; pairs of engine layers keep colliding.
    static bool Collide(int layer1, int layer2);
    static void Apply();
};

}  // namespace zephurra
