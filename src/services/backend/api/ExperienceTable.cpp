/*
 * Parses comma-separated experience thresholds and converts between experience and level. Index k
 * of a table holds the experience at which level k + 1 starts, so LevelOf scans the values and
 * LevelStartExp goes straight to an index.
 */
#include "services/backend/api/ExperienceTable.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace backend {
namespace {

// Drops a leading plus because from_chars rejects it, and requires the whole trimmed text to be a
// number: " +20 " gives 20, while "20x", blanks or an overflow give nullopt.
std::optional<std::int32_t> ParsePiece(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    if (text.front() == '+')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

const std::vector<std::int32_t>& ExperienceTable::Default() {
    static const std::vector<std::int32_t> table = {
        0,     20,     60,     120,    200,    300,    420,    560,    720,    900,
        1110,  1350,   1630,   1950,   2310,   2710,   3160,   3660,   4260,   4960,
        5760,  6660,   7660,   8810,   10110,  11610,  13310,  15310,  17610,  20310,
        23410, 27010,  31110,  35810,  41110,  47210,  54110,  61910,  70610,  80410,
        91310, 103410, 116710, 131410, 147510, 165410, 185110, 206810, 230510, 256510};
    return table;
}

std::vector<std::int32_t> ExperienceTable::Parse(std::string_view text,
                                                 std::optional<std::string>* badPiece) {
    std::vector<std::int32_t> table;
    if (text.empty())
        return table;
    while (true) {
        const auto comma = text.find(',');
        const auto piece = text.substr(0, comma);
        const auto value = ParsePiece(piece);
        // Stops at the first bad piece and returns what came before: "0,20,x,60" gives {0, 20} and
        // reports "x". badPiece is not touched on success.
        if (!value) {
            if (badPiece != nullptr)
                *badPiece = std::string(piece);
            return table;
        }
        table.push_back(*value);
        if (comma == std::string_view::npos)
            return table;
        text.remove_prefix(comma + 1);
    }
}

std::int32_t ExperienceTable::LevelOf(const std::vector<std::int32_t>& table,
                                      std::uint64_t experience) {
    std::int32_t level = 1;
    for (std::size_t k = 0; k < table.size(); ++k) {
        // Relies on ascending thresholds. With the default table, 130 passes 120 and stops at 200,
        // giving level 4. Entries of zero or less never stop the scan, which also keeps negatives
        // out of the unsigned cast.
        if (table[k] > 0 && static_cast<std::uint64_t>(table[k]) > experience)
            break;
        level = static_cast<std::int32_t>(k) + 1;
    }
    return level;
}

std::int32_t ExperienceTable::LevelStartExp(const std::vector<std::int32_t>& table,
                                            std::int32_t level) {
    if (table.empty())
        return 0;
    const std::int64_t last = static_cast<std::int64_t>(table.size()) - 1;
    // Levels outside the table take its nearest end. Widening first keeps the subtraction from
    // overflowing at the smallest level.
    const std::int64_t index = std::clamp<std::int64_t>(std::int64_t{level} - 1, 0, last);
    return table[static_cast<std::size_t>(index)];
}

}  // namespace backend
