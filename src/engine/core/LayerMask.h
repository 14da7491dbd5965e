#pragma once
// Layers: 32 numbered layers with names, and masks of them for physics queries. The table
// starts with 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"; the game
// names its own layers at start-up. The table is process-wide, like a project setting, and
// belongs to the main thread.

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    static constexpr int layerCount = 32;

    int value = 0;

    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < layerCount && (value & (1 << layer)) != 0;
    }

    // -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // Empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    template <typename... Names>
    static int GetMask(Names... names) {
        return GetMask({std::string_view(names)...});
    }
    // Names (or, with an empty name, unnames) a layer; false for a layer outside 0-31.
    static bool SetLayerName(int layer, std::string name);
};

}  // namespace engine
