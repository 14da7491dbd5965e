#pragma once
// Values bound to statement parameters and read from result rows.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace backend {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;
using SqlParams = std::vector<SqlValue>;

class SqlRow {
  public:
    explicit SqlRow(std::vector<SqlValue> columns) : columns_(std::move(columns)) {}

    bool IsNull(std::size_t column) const;
    // PostgreSQL answers in text, so integers are parsed from text as well.
    std::int64_t Int(std::size_t column) const;
    std::string Text(std::size_t column) const;
    std::size_t Size() const { return columns_.size(); }

  private:
    std::vector<SqlValue> columns_;
};

using SqlRows = std::vector<SqlRow>;

}  // namespace backend
