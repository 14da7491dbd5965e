/*
 * Keeps save values in an ordered map in memory, where a write replaces the earlier value and
 * deletions report success.
 */
#include "platform/MemorySaveStore.h"

namespace platform {

std::optional<SaveValue> MemorySaveStore::Read(std::string_view key) {
    // The map's transparent comparator lets a string_view be looked up without building a string.
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

bool MemorySaveStore::Write(std::string_view key, const SaveValue& value) {
    values_.insert_or_assign(std::string(key), value);
    return true;
}

bool MemorySaveStore::HasKey(std::string_view key) {
    return values_.find(key) != values_.end();
}

bool MemorySaveStore::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it != values_.end())
        values_.erase(it);
    // Deleting an absent key also counts as success.
    return true;
}

bool MemorySaveStore::DeleteAll() {
    values_.clear();
    return true;
}

}  // namespace platform
