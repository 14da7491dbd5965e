#pragma once
// The experience table and the level rule, read the same way by the game and the server.
// The table is the title data's "expTable" text (assets/title/titledata.json); without one
// the default below holds. Entry L-1 is the experience at which level L starts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

class ExperienceTable {
  public:
    static constexpr const char* kTitleDataKey = "expTable";

    // The 50 levels of the title as shipped.
    static const std::vector<std::int32_t>& Default();
    // The title-data text: 32-bit integers separated by commas (blanks and a leading '+'
    // allowed). A piece that is not one ends the table there: the entries before it stay, and
    // *badPiece (when given) gets the piece. An empty text is an empty table.
    static std::vector<std::int32_t> Parse(std::string_view text,
                                           std::optional<std::string>* badPiece = nullptr);
    // 1 plus the index of the last leading entry not above the experience (1 for an empty
    // table).
    static std::int32_t LevelOf(const std::vector<std::int32_t>& table, std::uint64_t experience);
    // The entry at level - 1, the index clamped into the table; 0 for an empty table.
    static std::int32_t LevelStartExp(const std::vector<std::int32_t>& table, std::int32_t level);
};

}  // namespace backend
