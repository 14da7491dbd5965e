#pragma once
// Shader: the values every material's shader sees (wind, light, the trees' bend points). They
// belong to the current engine (ShaderGlobals, an engine extension), so each test starts
// without any; with no engine the setters do nothing and the getters read empty values.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Vector4.h"

namespace engine {

// The engine's global shader values, for the renderer to bind.
struct ShaderGlobals {
    std::map<std::string, float> floats;
    std::map<std::string, std::vector<Vector4>> vectorArrays;
};

class Shader {
  public:
    static void SetGlobalFloat(const std::string& name, float value);
    // 0 when never set.
    static float GetGlobalFloat(const std::string& name);
    static void SetGlobalVectorArray(const std::string& name, std::vector<Vector4> values);
    // Empty when never set.
    static std::vector<Vector4> GetGlobalVectorArray(const std::string& name);

    // The current engine's values; nullptr when no engine exists.
    static const ShaderGlobals* globals();
};

}  // namespace engine
