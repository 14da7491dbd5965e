/*
 * Stores and reads global shader values in an extension of the current engine. Each call fetches
 * the engine afresh through CurrentGlobals, so no values are held here and a change of engine
 * changes what is read.
 */
#include "engine/render/Shader.h"

#include <utility>

#include "engine/core/Engine.h"

namespace engine {

namespace {

ShaderGlobals* CurrentGlobals() {
    Engine* engine = Engine::Current();
    return engine != nullptr ? &engine->Extension<ShaderGlobals>() : nullptr;
}

}  // namespace

void Shader::SetGlobalFloat(const std::string& name, float value) {
    if (ShaderGlobals* globals = CurrentGlobals())
        globals->floats[name] = value;
}

float Shader::GetGlobalFloat(const std::string& name) {
    const ShaderGlobals* globals = CurrentGlobals();
    if (globals == nullptr)
        return 0.0f;
    // find is used rather than operator[], so reading a name that was never set adds no entry to
    // the map.
    const auto found = globals->floats.find(name);
    return found != globals->floats.end() ? found->second : 0.0f;
}

void Shader::SetGlobalVectorArray(const std::string& name, std::vector<Vector4> values) {
    if (ShaderGlobals* globals = CurrentGlobals())
        globals->vectorArrays[name] = std::move(values);
}

std::vector<Vector4> Shader::GetGlobalVectorArray(const std::string& name) {
    const ShaderGlobals* globals = CurrentGlobals();
    if (globals == nullptr)
        return {};
    const auto found = globals->vectorArrays.find(name);
    return found != globals->vectorArrays.end() ? found->second : std::vector<Vector4>{};
}

// The pointer leads into the engine's own extension, so it must not be kept beyond that engine.
const ShaderGlobals* Shader::globals() {
    return CurrentGlobals();
}

}  // namespace engine
