/*
 * Turns a match record, or the note of a client sent home, into text: one JSON line for programs
 * or a few lines for people. Both forms of a match take the outcome from Result, so they cannot
 * disagree. The functions just read the record. A JSON line comes without a line break, which the
 * caller adds, while a summary ends with its own.
 */
#include "MatchRecord.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace zephurra::app {
namespace {

// The number is the index, so the order of the names must follow the numbering of the match
// states. Numbers outside 0 to 6 give "?".
const char* StateName(int state) {
    static const char* const names[] = {"WAIT", "WAIT_END", "COUNTDOWN", "PLAYING",
                                        "END",  "CONTINUE", "NONE"};
    return state >= 0 && state <= 6 ? names[state] : "?";
}

}  // namespace

// Scores 3:5 make team 1 the winner: "win" for playerTeam 1, "lose" for playerTeam 0. Equal scores
// are a draw before any team is looked at.
std::string MatchRecord::Result() const {
    if (score0 == score1)
        return "draw";
    const int winner = score1 > score0 ? 1 : 0;
    return playerTeam == winner ? "win" : "lose";
}

std::string MatchRecord::JsonLine() const {
    nlohmann::ordered_json line;
    line["player"] = player;
    line["name"] = name;
    line["mode"] = foodBrawl ? "food" : "team";
    line["stage"] = stage;
    nlohmann::ordered_json seats = nlohmann::ordered_json::array();
    for (const RosterEntry& r : roster) {
        // Each inner pair starts with a string, which makes nlohmann build an object here and not
        // an array of arrays.
        seats.push_back({{"id", r.id},
                         {"name", r.name},
                         {"team", r.team},
                         {"bot", r.bot},
                         {"kills", r.kills},
                         {"deaths", r.deaths},
                         {"assists", r.assists},
                         {"food", r.food}});
    }
    line["roster"] = std::move(seats);
    line["scores"] = {score0, score1};
    // The states stay numbers here; Summary writes their names.
    line["states"] = states;
    line["result"] = Result();
    line["rating"] = rating;
    line["level"] = level;
    line["rank"] = rank;
    line["backend"] = {{"statistics written", statisticsWritten}};
    // Names are the players' own text: never let bad bytes end the line.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string MatchRecord::Summary() const {
    std::string text = fmt::format("{} on stage {}: {} {}:{} (your team {})\n",
                                   foodBrawl ? "Food brawl" : "Team match", stage, Result(), score0,
                                   score1, playerTeam);
    const char* last = foodBrawl ? "cans" : "assists";
    for (int team = 0; team < 2; ++team) {
        text += fmt::format("  team {}\n", team);
        for (const RosterEntry& r : roster) {
            if (r.team != team)
                continue;
            // Names are padded to 22 places but not cut, so a longer one pushes its row to the
            // right.
            text += fmt::format("    {:<22} {:>2} kills {:>2} deaths {:>2} {}{}{}\n", r.name,
                                r.kills, r.deaths, foodBrawl ? r.food : r.assists, last,
                                r.bot ? "  (bot)" : "", r.id == player ? "  (you)" : "");
        }
    }
    std::string path;
    // States 0, 2, 3 become "WAIT > COUNTDOWN > PLAYING". The std::string is needed because two
    // plain character pointers cannot be added.
    for (int s : states)
        path += (path.empty() ? "" : " > ") + std::string(StateName(s));
    text += fmt::format("  states: {}\n", path);
    text += fmt::format("  rating {:.1f}, level {}, rank {}; statistics {}\n", rating, level, rank,
                        statisticsWritten ? "written to the backend" : "NOT written");
    return text;
}

std::string SentHomeRecord::JsonLine() const {
    nlohmann::ordered_json line;
    line["player"] = player;
    line["name"] = name;
    line["sent home"] = message;
    // An indent of -1 keeps the object on one line, and the replace handler swaps invalid UTF-8 in
    // the name or message for a substitute character where dump would otherwise throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string SentHomeRecord::Summary() const {
    return fmt::format("Sent home before a match: {}\n", message);
}

}  // namespace zephurra::app
