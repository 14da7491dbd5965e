#pragma once
// The roster of the match being played: one record per participant, human or bot, kept in
// the process-wide list in seating order (humans in the room's team-list order, then filler
// bots by seat). Settlement and the result screen read it after the match; the match flow
// clears it when it resets.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zephurra {

class MatchPlayerData {
  public:
    MatchPlayerData(std::int32_t playerID, std::string nickName, std::int32_t level,
                    std::int32_t rankID, std::int32_t teamID, std::int32_t IndexInTeam,
                    bool isPlayer, bool isAI, std::uint64_t rank, std::uint64_t lv, double rating,
                    double ratingDeviation);

    // A human's actor number; a filler bot's seat number minus 1000.
    std::int32_t playerID;
    std::string nickName;
    std::int32_t level;
    std::int32_t rankID;
    std::int32_t teamID;
    std::int32_t IndexInTeam;
    std::int32_t kill = 0;
    std::int32_t death = 0;
    // Cans carried now, not a running total.
    std::int32_t food = 0;
    std::int32_t assist = 0;
    // The local player's own record.
    bool isPlayer;
    bool isAI;
    std::uint64_t rank;
    std::uint64_t lv;
    double rating;
    double ratingDeviation;

    void CountupKill();
    void CountupDeath();
    void CountupAssist();
    void UpdateFood(std::int32_t food);

    // Records are shared so that a record handed out stays valid after the list is cleared.
    static inline std::vector<std::shared_ptr<MatchPlayerData>> matchPlayersList;
    // Records added with isAI since the last ClearAll.
    static inline std::int32_t botCount = 0;

    // Appends a new record without checking for an existing one with the same id.
    static std::shared_ptr<MatchPlayerData> AddPlayerData(
        std::int32_t ID, std::string nickName, std::int32_t level, std::int32_t rankID,
        std::int32_t teamID, std::int32_t IndexInTeam, bool isPlayer, bool isAI, std::uint64_t rank,
        std::uint64_t lv, double rating, double ratingDeviation);
    static void ClearAll();
    // The first record with that id, or null.
    static std::shared_ptr<MatchPlayerData> FindById(std::int32_t playerID);

    // Counting for an id without a record does nothing.
    static void CountupKill(std::int32_t ID);
    static void CountupDeath(std::int32_t ID);
    static void CountupAssist(std::int32_t ID);
    static void UpdateFood(std::int32_t ID, std::int32_t food);
};

}  // namespace zephurra
