/*
 * Converts the profile and the requests and answers around it to and from JSON. Answers are read
 * with the strict helpers, which report a wrong type by field name. Requests are read with
 * TextIfGiven, where a text of the wrong type counts as missing and gives the same "required"
 * message.
 */
#include "services/backend/api/PlayerProfile.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const PlayerProfile& profile) {
    json = {{"playerId", profile.playerId},
            {"version", profile.version},
            {"language", profile.language}};
    WriteOptional(json, "displayName", profile.displayName);
}

void from_json(const nlohmann::json& json, PlayerProfile& profile) {
    RequireObject(json, "profile");
    profile.playerId = ReadString(json, "playerId");
    profile.displayName = ReadOptionalString(json, "displayName");
    // Absent or null gives the default here and for the version below; a present value of the
    // wrong type still throws.
    profile.language = ReadOptionalString(json, "language").value_or("");
    profile.version = ReadOptionalInt<std::int32_t>(json, "version").value_or(0);
}

void to_json(nlohmann::json& json, const ProfileAnswer& answer) {
    json = {{"profile", answer.profile}};
}

void from_json(const nlohmann::json& json, ProfileAnswer& answer) {
    RequireObject(json, "profile answer");
    answer.profile = Field(json, "profile").get<PlayerProfile>();
}

void to_json(nlohmann::json& json, const ProfileLanguageRequest& request) {
    json = {{"language", request.language}, {"expectedVersion", request.expectedVersion}};
}

void from_json(const nlohmann::json& json, ProfileLanguageRequest& request) {
    const auto language = TextIfGiven(json, "language");
    if (!language)
        throw RecordError("language is required");
    request.language = *language;
    // Reset first, so a reused request does not keep an older version when the key is absent.
    request.expectedVersion = 0;
    // This tests for the key alone, so an explicit null is refused, as are 1.0 and "1".
    if (json.contains("expectedVersion")) {
        const auto& expected = json.at("expectedVersion");
        if (!expected.is_number_integer())
            throw RecordError("expectedVersion must be an integer");
        // Read as 64 bits though profile versions have 32: 3000000000 is carried through as a
        // number for the comparison instead of being refused here.
        request.expectedVersion = AsInt<std::int64_t>(expected, "expectedVersion");
    }
}

void to_json(nlohmann::json& json, const ProfileVersion& answer) {
    json = {{"version", answer.version}};
}

void from_json(const nlohmann::json& json, ProfileVersion& answer) {
    RequireObject(json, "profile version");
    // Required here, unlike in PlayerProfile, since the version is all this answer carries.
    answer.version = ReadInt<std::int32_t>(json, "version");
}

void to_json(nlohmann::json& json, const DisplayNameChange& change) {
    json = {{"displayName", change.displayName}};
}

void from_json(const nlohmann::json& json, DisplayNameChange& change) {
    const auto name = TextIfGiven(json, "displayName");
    if (!name)
        throw RecordError("displayName is required");
    change.displayName = *name;
}

}  // namespace backend
