#pragma once
// The settings of one zephurra process: each a flag, also read from a ZEPHURRA_… environment
// variable, with a default (flag first, then the variable, then the default).

#include <CLI/CLI.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace zephurra::app {

struct ClientOptions {
    std::string backendUrl = "http://127.0.0.1:8080";
    std::string roomsAddress = "127.0.0.1:5055";
    // No window; without a display it runs headless anyway.
    bool headless = false;
    bool autoplay = false;
    // Matches the autopilot plays before it exits to the home screen and quits.
    int matches = 1;
    // "team" or "food".
    std::string mode = "team";
    // A friend room's password: the autopilot enters that room, or creates it.
    std::string friendPassword;
    // The display name to sign in with; empty keeps the account's.
    std::string name;
    std::uint32_t seed = 1;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> assetsDir;
    bool json = false;
    // Every client of a room must run at the same scale.
    double timeScale = 1.0;
    // The master presses Start once this long in the lobby with at least waitPlayers there.
    double startAfter = 0.0;
    int waitPlayers = 1;
    // Seconds the autopilot's finger takes before each press on a menu.
    double reaction = 0.5;
    // The pilot keeps its hands off the tank for this long after the match starts.
    double idleFor = 0.0;
    // "" drops the game's log lines; "-" writes them to standard error; else a file.
    std::string logPath;
    // The screenshot mode: every screen in both orientations and languages into this folder
    // (needs a display), instead of signing in and playing.
    std::optional<std::filesystem::path> screenshotsDir;
    // --backend or --rooms was given (by flag or variable): the screenshot mode then plays
    // through those servers; without them it plays offline.
    bool serversGiven = false;

    // Registers every flag on app.
    void AddTo(CLI::App& app);
    // After parsing: what app says of the values given.
    void Read(const CLI::App& app);
    // A reason when the values do not go together; nullopt when they do.
    std::optional<std::string> Check() const;
    bool foodBrawl() const { return mode == "food"; }
};

}  // namespace zephurra::app
