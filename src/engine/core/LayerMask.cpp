/*
 * Maps layer names to numbers and bit masks, and back, through one table built on first use. Reads
 * and renames go through the same array without a lock, so a rename shows in the next lookup.
 */
#include "engine/core/LayerMask.h"

#include <array>

namespace engine {
namespace {
std::array<std::string, LayerMask::layerCount>& Names() {
    static std::array<std::string, LayerMask::layerCount> names = [] {
        std::array<std::string, LayerMask::layerCount> initial;
        initial[0] = "Default";
        initial[1] = "TransparentFX";
        initial[2] = "Ignore Raycast";
        initial[4] = "Water";
        initial[5] = "UI";
        return initial;
    }();
    return names;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match layer 3.
    if (name.empty())
        return -1;
    const auto& names = Names();
    // When two layers share a name, the lowest number wins.
    for (int layer = 0; layer < layerCount; ++layer) {
        if (names[static_cast<std::size_t>(layer)] == name)
            return layer;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= layerCount)
        return {};
    return Names()[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (const std::string_view name : names) {
        // Water and UI give 16 | 32 = 48; the unsigned shift keeps layer 31 well defined.
        const int layer = NameToLayer(name);
        if (layer >= 0)
            mask |= static_cast<int>(1u << layer);
    }
    return mask;
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= layerCount)
        return false;
    Names()[static_cast<std::size_t>(layer)] = std::move(name);
    return true;
}

}  // namespace engine
