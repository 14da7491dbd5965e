#pragma once
// The common objects of the game: the tree that carries the managers living for the whole run
// (sign-in and backend, views, match flow, room connection). Start-up instantiates it once and
// keeps it across scene loads.

#include <memory>

#include "engine/core/Template.h"

namespace zephurra::app {

std::shared_ptr<const engine::Template> CommonObjectsTemplate();

}  // namespace zephurra::app
