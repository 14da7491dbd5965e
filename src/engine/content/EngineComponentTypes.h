#pragma once
// The factories of the engine's own component types, handed to the registry when it is first
// used (game code registers its types through ComponentTypes::Register).

#include <functional>
#include <string>

#include "engine/content/ComponentTypes.h"

namespace engine {

using AddComponentType = std::function<void(std::string, ComponentTypes::Factory)>;

void AddRenderComponentTypes(const AddComponentType& add);
void AddPhysicsComponentTypes(const AddComponentType& add);

}  // namespace engine
