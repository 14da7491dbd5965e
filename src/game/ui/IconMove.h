#pragma once
// IconMove: a currency icon that bursts from the middle of the screen and flies to its place
// on the currency header, then goes. The header spawns a few per gain ("view/IconCA",
// "view/IconGO"), each a little later than the one before.
//
// Positions are screen pixels from the lower-left corner (the icon's world position under the
// overlay canvas); the target is an offset from the top-left corner of the views' container,
// so it follows the long-side margin the view manager keeps.

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"

namespace zephurra {

class IconMove : public engine::Component {
  public:
    static constexpr float kBurstSeconds = 0.15f;
    static constexpr float kBurstRadius = 50.0f;
    static constexpr float kFlySeconds = 0.7f;

    float posX = 0.0f;
    float posY = 0.0f;
    float delay = 0.0f;

    // Starts the flight: the burst after `delay` seconds, then the flight to the header.
    void Init(float posX, float posY, float delay);
    void MoveToHeader();
    // Destroys the icon.
    void Kill();

    // Where the icon ends, in screen pixels, for the current orientation and margin.
    engine::Vector3 HeaderPoint() const;

    void Awake() override;
};

}  // namespace zephurra
