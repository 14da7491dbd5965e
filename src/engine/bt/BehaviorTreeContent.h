#pragma once
// The content type of the behaviour-tree component, for templates:
//
//   {"type": "BehaviorTree", "tree": "BotTree", "enabled": false}
//
// "tree" (required) names the tree in TreeLibrary (assets/bots/<tree>.json). Game code calls
// Register once, with its other content types.

namespace engine::bt {

class BehaviorTreeContent {
  public:
    static void Register();
};

}  // namespace engine::bt
