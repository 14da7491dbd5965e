#pragma once
// ContentFields: typed reads of a component entry's fields for factories. A missing field
// gives the fallback; a field of the wrong shape gives the fallback too, is logged with the
// file, object and component being built, and makes ok() false, so the factory can refuse to
// make a half-configured component:
//
//   ContentFields f(fields);
//   const float radius = f.GetFloat("radius", 0.5f);
//   if (!f.ok()) return nullptr;
//   auto* sphere = object.AddComponent<SphereCollider>(); ...
//
// Vectors are arrays of numbers ([x, y, z]); colours [r, g, b] or [r, g, b, a] with channels
// 0..1; rotations Euler degrees [x, y, z] (applied Z, X, Y).

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

class ContentFields {
  public:
    explicit ContentFields(const nlohmann::json& fields) : fields_(fields) {}

    // nullptr when absent (or when the entry is not an object).
    const nlohmann::json* Get(std::string_view key) const;
    bool Has(std::string_view key) const { return Get(key) != nullptr; }

    float GetFloat(std::string_view key, float fallback) const;
    int GetInt(std::string_view key, int fallback) const;
    bool GetBool(std::string_view key, bool fallback) const;
    std::string GetString(std::string_view key, std::string fallback = {}) const;
    Vector3 GetVector3(std::string_view key, Vector3 fallback) const;
    Vector4 GetVector4(std::string_view key, Vector4 fallback) const;
    Color GetColor(std::string_view key, Color fallback) const;
    Quaternion GetEuler(std::string_view key, Quaternion fallback) const;
    std::vector<float> GetFloatList(std::string_view key) const;
    std::vector<int> GetIntList(std::string_view key) const;
    std::vector<std::string> GetStringList(std::string_view key) const;
    std::vector<Vector3> GetVector3List(std::string_view key) const;

    // False once a read met a field of the wrong shape (each one is logged).
    bool ok() const { return ok_; }
    // Logs a problem of the factory's own (a value out of range, ...) the same way.
    void Fail(std::string_view key, std::string_view problem) const;

    // Shapes of single JSON values, for factories that walk nested fields themselves.
    static bool ToVector3(const nlohmann::json& value, Vector3& out);
    static bool ToVector4(const nlohmann::json& value, Vector4& out);
    static bool ToColor(const nlohmann::json& value, Color& out);

  private:
    const nlohmann::json& fields_;
    mutable bool ok_ = true;
};

// Where content is being built ("assets/templates/Tank.json: Tank/turret: TurretRotation"),
// for log lines of factories and components. Scopes nest; the builder opens them.
class ContentContext {
  public:
    explicit ContentContext(std::string where);
    ~ContentContext();
    ContentContext(const ContentContext&) = delete;
    ContentContext& operator=(const ContentContext&) = delete;

    // The innermost place, or "content" outside any build.
    static std::string Where();

  private:
    std::string previous_;
};

}  // namespace engine
