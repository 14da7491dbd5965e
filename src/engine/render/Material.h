#pragma once
// Material: a shader name and the named properties it is drawn with ("_BaseColor",
// "_MainTex", ...). A material is plain data shared by the renderers that hold it; a renderer
// that changes its look takes its own copy first (std::make_shared<Material>(*shared)), since
// a copy shares nothing but the textures' pixels.
//
// Each property kind has its own names, so a float and a colour may share a name; reading a
// missing property gives a neutral value (black, 0, zero, nullptr).

#include <map>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector4.h"
#include "engine/render/Texture.h"

namespace engine {

class Material {
  public:
    // The main colour's property name.
    static constexpr const char* kBaseColor = "_BaseColor";

    explicit Material(std::string shader = "toon");

    std::string name;
    std::string shader;

    void SetColor(const std::string& property, Color value);
    Color GetColor(const std::string& property) const;
    bool HasColor(const std::string& property) const;

    void SetFloat(const std::string& property, float value);
    float GetFloat(const std::string& property) const;
    bool HasFloat(const std::string& property) const;

    void SetVector(const std::string& property, Vector4 value);
    Vector4 GetVector(const std::string& property) const;
    bool HasVector(const std::string& property) const;

    void SetTexture(const std::string& property, std::shared_ptr<Texture> value);
    std::shared_ptr<Texture> GetTexture(const std::string& property) const;
    bool HasTexture(const std::string& property) const;

    // A property of any kind by that name.
    bool HasProperty(const std::string& property) const;

    // "_BaseColor" (white until set).
    Color color() const;
    void SetColorMain(Color value);

    // Every property, for the renderer to bind.
    const std::map<std::string, Color>& colors() const { return colors_; }
    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, Vector4>& vectors() const { return vectors_; }
    const std::map<std::string, std::shared_ptr<Texture>>& textures() const { return textures_; }

  private:
    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
};

}  // namespace engine
