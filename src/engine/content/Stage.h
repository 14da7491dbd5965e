#pragma once
// Stage: a scene read from assets/stages/<name>.json.
//
//   {"comment": "...",
//    "objects": [ ...objects, as in a template... ],
//    "breakables": [{"template": "Crate", "position": [x, y, z], "rotation": [x, y, z]}, ...]}
//
// Loading the scene builds the objects. Breakables are not built by the scene: they are
// networked room objects, so whoever runs the room places them (Resources::Load<Stage>(name)
// gives the list).

#include <string>
#include <vector>

#include "engine/content/ObjectSpec.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

struct StagePlacement {
    std::string templateName;
    Vector3 position;
    Quaternion rotation;
};

class Stage {
  public:
    std::string name;
    std::string file;
    std::vector<ObjectSpec> objects;
    std::vector<StagePlacement> breakables;

    // Makes the stage's objects in the active scene (the scene builder calls this).
    void BuildObjects() const;
};

}  // namespace engine
