#pragma once
// The device's key-value save store. Values keep the type they were written with: reading a
// key as another type is a miss, like an absent key. Every write is durable when it returns.
// Failures come back as values (and are logged by the implementation), never as exceptions.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace platform {

// The alternatives' order is the stored type tag of a value; append, never reorder.
using SaveValue = std::variant<bool, std::int32_t, std::int64_t, double, std::string,
                               std::chrono::system_clock::time_point>;

class SaveStore {
  public:
    virtual ~SaveStore() = default;

    // nullopt when the key is absent or cannot be read.
    virtual std::optional<SaveValue> Read(std::string_view key) = 0;
    // False when the value could not be made durable.
    virtual bool Write(std::string_view key, const SaveValue& value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    // Deleting an absent key succeeds.
    virtual bool DeleteKey(std::string_view key) = 0;
    virtual bool DeleteAll() = 0;

    // The value when the key holds one of type T; nullopt when absent or of another type.
    template <typename T>
    std::optional<T> Get(std::string_view key) {
        auto value = Read(key);
        if (!value || !std::holds_alternative<T>(*value))
            return std::nullopt;
        return std::get<T>(std::move(*value));
    }

    template <typename T>
    T Get(std::string_view key, T fallback) {
        auto value = Get<T>(key);
        return value ? std::move(*value) : std::move(fallback);
    }

    // Typed setters, so a literal picks the intended stored type ("x" is a string, not a bool).
    bool SetBool(std::string_view key, bool value) { return Write(key, SaveValue(value)); }
    bool SetInt32(std::string_view key, std::int32_t value) { return Write(key, SaveValue(value)); }
    bool SetInt64(std::string_view key, std::int64_t value) { return Write(key, SaveValue(value)); }
    bool SetDouble(std::string_view key, double value) { return Write(key, SaveValue(value)); }
    bool SetString(std::string_view key, std::string value) {
        return Write(key, SaveValue(std::move(value)));
    }
    bool SetDateTime(std::string_view key, std::chrono::system_clock::time_point value) {
        return Write(key, SaveValue(value));
    }
};

}  // namespace platform
