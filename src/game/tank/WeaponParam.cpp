/*
 * Builds a weapon's numbers by laying catalog values over the defaults of a fresh WeaponParam.
 * CreateFromID takes the ID from the name, looks up the catalog item and parses its custom data as
 * JSON, and ReadNumber then replaces one field at a time. A missing item, unreadable JSON or a bad
 * number therefore still yields a usable object.
 */
#include "game/tank/WeaponParam.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "engine/core/Log.h"
#include "game/progression/DataManager.h"

namespace zephurra {

namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// from_chars does not accept a leading plus, so it is removed first. The end check refuses partial
// matches: " +12 " gives 12, but "12a" gives 0, as does a number too large for 32 bits.
std::int32_t ParseWholeNumber(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

std::optional<float> ParseDecimal(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Catalog data is authored by hand, so a bad number keeps the default instead of stopping the
// tank from being built.
void ReadNumber(const nlohmann::json& data, const char* key, const std::string& item,
                float& field) {
    // An absent key keeps the default silently; only a present but unusable value is logged.
    const auto it = data.find(key);
    if (it == data.end())
        return;
    std::optional<float> value;
    if (it->is_string())
        value = ParseDecimal(it->get_ref<const std::string&>());
    else if (it->is_number())
        value = static_cast<float>(it->get<double>());
    // from_chars also reads "inf" and "nan", so the finite check keeps them out of the field.
    if (value.has_value() && std::isfinite(*value))
        field = *value;
    else
        engine::Log::Warningf("WeaponParam {}: {} is not a number: {}", item, key, it->dump());
}

}  // namespace

WeaponParam WeaponParam::CreateFromID(const std::string& weaponID) {
    WeaponParam param;
    param.Name = weaponID;
    // "gun3" gives 3, and a name of three characters or fewer gives 0.
    param.ID = weaponID.size() > 3 ? ParseWholeNumber(std::string_view(weaponID).substr(3)) : 0;

    const auto item = DataManager::FindCatalogItemByID(weaponID);
    if (!item.has_value() || !item->customData.has_value())
        return param;

    // With exceptions turned off, malformed text comes back as a discarded value, which fails the
    // is_object test below.
    const auto data = nlohmann::json::parse(*item->customData, nullptr, false);
    if (!data.is_object()) {
        engine::Log::Warningf("WeaponParam {}: custom data is not a JSON object", weaponID);
        return param;
    }
    ReadNumber(data, "power", weaponID, param.power);
    ReadNumber(data, "range", weaponID, param.range);
    ReadNumber(data, "magazine", weaponID, param.magazine);
    ReadNumber(data, "load", weaponID, param.load);
    ReadNumber(data, "speed", weaponID, param.speed);
    if (const auto it = data.find("name"); it != data.end() && it->is_object())
        param.name = *it;
    if (const auto it = data.find("detail"); it != data.end() && it->is_object())
        param.detail = *it;
    return param;
}

WeaponParam WeaponParam::CreateFromID(int weaponID) {
    return CreateFromID("gun" + std::to_string(weaponID + 1));
}

}  // namespace zephurra
