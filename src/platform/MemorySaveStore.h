#pragma once
// A save store that lives only as long as the process: the fallback when no save file can be
// opened, so the game still runs (its settings are simply not kept).

#include "platform/SaveStore.h"

#include <map>
#include <string>

namespace platform {

class MemorySaveStore final : public SaveStore {
  public:
    std::optional<SaveValue> Read(std::string_view key) override;
    bool Write(std::string_view key, const SaveValue& value) override;
    bool HasKey(std::string_view key) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;

  private:
    std::map<std::string, SaveValue, std::less<>> values_;
};

}  // namespace platform
