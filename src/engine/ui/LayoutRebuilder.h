#pragma once

namespace engine {

class RectTransform;

class LayoutRebuilder {
  public:
    // Runs the layout controllers of the tree under `root` (active objects only): widths for the
    // whole tree, then heights.
    static void Rebuild(RectTransform& root);
};

}  // namespace engine
