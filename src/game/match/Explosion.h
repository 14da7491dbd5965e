#pragma once
// Explosion: an effect object that removes itself two seconds after it starts.

#include "engine/core/Component.h"

namespace zephurra {

class Explosion : public engine::Component {
  public:
    static constexpr float kLifetime = 2.0f;

    void Start() override;
};

}  // namespace zephurra
