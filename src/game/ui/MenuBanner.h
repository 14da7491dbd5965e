#pragma once
// The banner advertisement of the menu screens, shown and hidden through the game's
// advertisement manager when one runs.

namespace zephurra::MenuBanner {

void Show(bool shown);

}  // namespace zephurra::MenuBanner
