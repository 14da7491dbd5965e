/*
 * Keeps the match roster in one process-wide list that the static methods share. AddPlayerData
 * appends records and keeps botCount in step, the static counters look a record up by id and pass
 * the call to it, and ClearAll empties both list and count. There is no locking here, so calls
 * must not overlap across threads.
 */
#include "game/match/MatchPlayerData.h"

#include <utility>

#include "engine/core/Log.h"

namespace zephurra {

MatchPlayerData::MatchPlayerData(std::int32_t playerID, std::string nickName, std::int32_t level,
                                 std::int32_t rankID, std::int32_t teamID, std::int32_t IndexInTeam,
                                 bool isPlayer, bool isAI, std::uint64_t rank, std::uint64_t lv,
                                 double rating, double ratingDeviation)
    : playerID(playerID),
      nickName(std::move(nickName)),
      level(level),
      rankID(rankID),
      teamID(teamID),
      IndexInTeam(IndexInTeam),
      isPlayer(isPlayer),
      isAI(isAI),
      rank(rank),
      lv(lv),
      rating(rating),
      ratingDeviation(ratingDeviation) {}

void MatchPlayerData::CountupKill() {
    ++kill;
}
void MatchPlayerData::CountupDeath() {
    ++death;
}
void MatchPlayerData::CountupAssist() {
    ++assist;
}
// Replaces the value, unlike the counters above: a call with 3 and then 1 leaves 1.
void MatchPlayerData::UpdateFood(std::int32_t food) {
    this->food = food;
}

std::shared_ptr<MatchPlayerData> MatchPlayerData::AddPlayerData(
    std::int32_t ID, std::string nickName, std::int32_t level, std::int32_t rankID,
    std::int32_t teamID, std::int32_t IndexInTeam, bool isPlayer, bool isAI, std::uint64_t rank,
    std::uint64_t lv, double rating, double ratingDeviation) {
    auto record = std::make_shared<MatchPlayerData>(ID, std::move(nickName), level, rankID, teamID,
                                                    IndexInTeam, isPlayer, isAI, rank, lv, rating,
                                                    ratingDeviation);
    engine::Log::Infof("AddPlayerData r={} rd={}", rating, ratingDeviation);
    // The list and the caller share this one record, so later counts show up in both.
    matchPlayersList.push_back(record);
    if (isAI)
        ++botCount;
    return record;
}

void MatchPlayerData::ClearAll() {
    matchPlayersList.clear();
    // Reset together with the list, or the next match would start with the old bots still counted.
    botCount = 0;
}

// Scans from the front, so with duplicate ids the earliest record takes every count and later ones
// stay untouched.
std::shared_ptr<MatchPlayerData> MatchPlayerData::FindById(std::int32_t playerID) {
    for (const auto& record : matchPlayersList) {
        if (record->playerID == playerID)
            return record;
    }
    return nullptr;
}

void MatchPlayerData::CountupKill(std::int32_t ID) {
    if (auto record = FindById(ID))
        record->CountupKill();
}

void MatchPlayerData::CountupDeath(std::int32_t ID) {
    if (auto record = FindById(ID))
        record->CountupDeath();
}

void MatchPlayerData::CountupAssist(std::int32_t ID) {
    if (auto record = FindById(ID))
        record->CountupAssist();
}

void MatchPlayerData::UpdateFood(std::int32_t ID, std::int32_t food) {
    if (auto record = FindById(ID))
        record->UpdateFood(food);
}

}  // namespace zephurra
