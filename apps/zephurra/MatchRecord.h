#pragma once
// What one client saw of one match, as it prints it at the end: a JSON line (--json) or a short
// readable summary.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zephurra::app {

struct RosterEntry {
    int id = 0;
    std::string name;
    int team = 0;
    bool bot = false;
    int kills = 0;
    int deaths = 0;
    int assists = 0;
    int food = 0;
};

struct MatchRecord {
    // The local player's actor number in the room.
    std::int64_t player = 0;
    std::string name;
    bool foodBrawl = false;
    int stage = 0;
    // In seating order.
    std::vector<RosterEntry> roster;
    int score0 = 0;
    int score1 = 0;
    int playerTeam = 0;
    // The match states this client entered, in order (their numbers).
    std::vector<int> states;
    double rating = 0;
    std::uint64_t level = 0;
    std::uint64_t rank = 0;
    bool statisticsWritten = false;

    // "win", "lose" or "draw" for the player's team.
    std::string Result() const;
    std::string JsonLine() const;
    std::string Summary() const;
};

// A client sent back home before a match (a late join, say), with the message it was shown.
struct SentHomeRecord {
    std::int64_t player = 0;
    std::string name;
    std::string message;

    std::string JsonLine() const;
    std::string Summary() const;
};

}  // namespace zephurra::app
