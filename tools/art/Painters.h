#pragma once
// The painters, one per family of texture names. Each answers a canvas of the size the
// manifest gives, or nothing for a name it does not know.

#include <memory>
#include <string>

#include "Canvas.h"

namespace art {

// "cat/cat<n>" (the wrap of the driver's head sphere) and "icon/cat<n>" (a flat face).
std::unique_ptr<Canvas> PaintCat(const std::string& name, int width, int height);
// "deco/deco<n>", "icon/deco<n>", "icon/gun<n>", "emoticon/emoticon<n>", "texture/icon*".
std::unique_ptr<Canvas> PaintItem(const std::string& name, int width, int height);
// "texture/bulletMeterFrame<n>", panels and buttons.
std::unique_ptr<Canvas> PaintInterface(const std::string& name, int width, int height);
// "stage/*" and "tank/*".
std::unique_ptr<Canvas> PaintWorld(const std::string& name, int width, int height);

// The number at the end of a name ("cat/cat12" -> 12), or -1.
int TrailingNumber(const std::string& name);

}  // namespace art
