/*
 * Keeps a material's properties in four maps, one for each kind of value, keyed by name. Setters
 * insert or overwrite, and getters share one lookup that falls back to a default.
 */
#include "engine/render/Material.h"

#include <utility>

namespace engine {

namespace {

// Uses find because operator[] would insert the missing name and make the Has methods report it.
// The fallback's type follows from the map alone, which lets GetTexture pass a plain nullptr.
template <typename Map>
typename Map::mapped_type Read(const Map& map, const std::string& property,
                               typename Map::mapped_type fallback) {
    const auto found = map.find(property);
    return found != map.end() ? found->second : fallback;
}

}  // namespace

// Inside the parentheses shader means the parameter, which is moved into the member of that name.
Material::Material(std::string shader) : shader(std::move(shader)) {}

void Material::SetColor(const std::string& property, Color value) {
    colors_[property] = value;
}

Color Material::GetColor(const std::string& property) const {
    return Read(colors_, property, Color::black);
}

bool Material::HasColor(const std::string& property) const {
    return colors_.contains(property);
}

void Material::SetFloat(const std::string& property, float value) {
    floats_[property] = value;
}

float Material::GetFloat(const std::string& property) const {
    return Read(floats_, property, 0.0f);
}

bool Material::HasFloat(const std::string& property) const {
    return floats_.contains(property);
}

void Material::SetVector(const std::string& property, Vector4 value) {
    vectors_[property] = value;
}

Vector4 Material::GetVector(const std::string& property) const {
    return Read(vectors_, property, Vector4::zero);
}

bool Material::HasVector(const std::string& property) const {
    return vectors_.contains(property);
}

void Material::SetTexture(const std::string& property, std::shared_ptr<Texture> value) {
    // Storing nullptr still creates an entry, so HasTexture is then true although GetTexture
    // returns nullptr.
    textures_[property] = std::move(value);
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& property) const {
    return Read(textures_, property, nullptr);
}

bool Material::HasTexture(const std::string& property) const {
    return textures_.contains(property);
}

bool Material::HasProperty(const std::string& property) const {
    return HasColor(property) || HasFloat(property) || HasVector(property) || HasTexture(property);
}

Color Material::color() const {
    // Falls back to white, while GetColor with the same name gives black when the colour is unset.
    return Read(colors_, kBaseColor, Color::white);
}

void Material::SetColorMain(Color value) {
    SetColor(kBaseColor, value);
}

}  // namespace engine
