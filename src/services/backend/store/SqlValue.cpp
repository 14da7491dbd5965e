/*
 * Converts a column to the type the caller asks for, whichever type the database delivered, and
 * reads a column past the end as null, zero or empty.
 */
#include "services/backend/store/SqlValue.h"

#include <charconv>

namespace backend {

bool SqlRow::IsNull(std::size_t column) const {
    return column >= columns_.size() || std::holds_alternative<std::nullptr_t>(columns_[column]);
}

std::int64_t SqlRow::Int(std::size_t column) const {
    if (column >= columns_.size())
        return 0;
    if (const auto* number = std::get_if<std::int64_t>(&columns_[column]))
        return *number;
    if (const auto* text = std::get_if<std::string>(&columns_[column])) {
        std::int64_t value = 0;
        // Parsing stops at the first character that doesn't fit, and value stays 0 without digits
        // or on overflow: "12.7" gives 12, "abc" gives 0.
        std::from_chars(text->data(), text->data() + text->size(), value);
        return value;
    }
    return 0;
}

std::string SqlRow::Text(std::size_t column) const {
    if (column >= columns_.size())
        return {};
    if (const auto* text = std::get_if<std::string>(&columns_[column]))
        return *text;
    if (const auto* number = std::get_if<std::int64_t>(&columns_[column]))
        return std::to_string(*number);
    return {};
}

}  // namespace backend
