/*
 * Returns the id kept in the data folder, or makes one and stores it. Get resolves the folder,
 * tries the existing file, and only then writes a new id to a temporary file and links it to the
 * final name. What it returns is read back from that final file, so callers get only an id that is
 * really stored.
 */
#include "platform/DeviceIdentifier.h"

#include "platform/DataDirectory.h"

#include <fstream>
#include <random>
#include <system_error>

namespace platform {
namespace {

// Only the first line counts, and getline drops the newline that Get writes after the id. An
// absent, empty or malformed file gives the same nullopt.
std::optional<std::string> ReadId(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string id;
    if (!in || !std::getline(in, id))
        return std::nullopt;
    if (!DeviceIdentifier::IsWellFormed(id))
        return std::nullopt;
    return id;
}

// Each digit carries 4 random bits, so 16 digits make 64.
std::string NewId() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (std::size_t i = 0; i < DeviceIdentifier::kLength; ++i)
        id.push_back(kDigits[digit(device)]);
    return id;
}

void SetError(std::string* error, const std::string& text) {
    if (error != nullptr)
        *error = text;
}

}  // namespace

// Uppercase digits are rejected too, so a file holding them is treated as malformed.
bool DeviceIdentifier::IsWellFormed(const std::string& id) {
    if (id.size() != kLength)
        return false;
    for (const char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::optional<std::string> DeviceIdentifier::Get(
    const std::optional<std::filesystem::path>& explicitDir, std::string* error) {
    const auto dir = DataDirectory::Resolve(explicitDir);
    if (!dir) {
        SetError(error, "device id: no data folder");
        return std::nullopt;
    }
    const auto file = *dir / kFileName;
    if (auto kept = ReadId(file))
        return kept;

    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    if (ec) {
        SetError(error, "device id: cannot create " + dir->string() + ": " + ec.message());
        return std::nullopt;
    }
    // Written aside and linked into place, so a reader never sees half an id and two first
    // starts racing end up with the same one (the link of the slower fails; it reads the
    // winner's).
    const std::string id = NewId();
    // The random suffix keeps concurrent starts off each other's temporary file, and the shared
    // folder keeps both names on one file system, as a hard link requires.
    const auto temporary = *dir / (std::string(kFileName) + ".tmp-" + NewId());
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << id << '\n';
        // Flushing first brings a full disk or similar write error to light before the check.
        out.flush();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            SetError(error, "device id: cannot write in " + dir->string());
            return std::nullopt;
        }
    }
    // A malformed file is replaced; one that became readable meanwhile wins.
    if (std::filesystem::exists(file, ec) && !ReadId(file))
        std::filesystem::remove(file, ec);
    std::filesystem::create_hard_link(temporary, file, ec);
    // A separate code keeps the link's error in ec for the message below.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    if (auto kept = ReadId(file))
        return kept;
    SetError(error, "device id: cannot store " + file.string() +
                        (ec ? ": " + ec.message() : std::string()));
    return std::nullopt;
}

}  // namespace platform
