#pragma once
// This installation's anonymous identity for the backend sign-in: 16 random lowercase hex
// digits, made on first use and kept in the file "device_id" of the data folder
// (DataDirectory), so the same account comes back at every start.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class DeviceIdentifier {
  public:
    static constexpr const char* kFileName = "device_id";
    static constexpr std::size_t kLength = 16;

    // The kept id, or a new one stored first. nullopt (and the reason in *error) when no data
    // folder is known or the id cannot be stored: an id that is not kept would sign in to a new
    // account at every start.
    static std::optional<std::string> Get(
        const std::optional<std::filesystem::path>& explicitDir = std::nullopt,
        std::string* error = nullptr);

    // 16 lowercase hex digits.
    static bool IsWellFormed(const std::string& id);
};

}  // namespace platform
