#pragma once

#include <optional>
#include <string>

namespace rooms {

// Where the client keeps what should outlive the process (the best region). The game backs
// it with its save store; the client never assumes more than get, set and forget.
class ClientStorage {
  public:
    virtual ~ClientStorage() = default;
    virtual std::optional<std::string> Get(const std::string& key) const = 0;
    virtual void Set(const std::string& key, const std::string& value) = 0;
    virtual void Forget(const std::string& key) = 0;
};

}  // namespace rooms
