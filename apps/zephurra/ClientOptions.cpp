/*
 * Binds the settings to the command line and the environment and tests them once they are parsed.
 * AddTo has to run on the app before it parses; Read and Check belong after. CLI11 writes the
 * parsed values straight into the fields, so the struct must stay at the same address until
 * parsing is over. Ranges and word lists are refused during parsing itself, while the password's
 * length and the clash of two options wait for Check.
 */
#include "ClientOptions.h"

namespace zephurra::app {

// capture_default_str copies the field's value into the help text at the moment of the call, so a
// field changed before AddTo shows up there as the default.
void ClientOptions::AddTo(CLI::App& app) {
    app.add_option("--backend", backendUrl, "Address of zephurra-backend")
        ->envname("ZEPHURRA_BACKEND_URL")
        ->capture_default_str();
    app.add_option("--rooms", roomsAddress, "host:port of zephurra-rooms (or its region list)")
        ->envname("ZEPHURRA_ROOMS_ADDRESS")
        ->capture_default_str();
    app.add_flag("--headless", headless, "No window (without a display it runs headless too)")
        ->envname("ZEPHURRA_HEADLESS");
    app.add_flag("--autoplay", autoplay,
                 "An autopilot presses the buttons (Play, the mode, Start, Continue or Exit) and "
                 "plays the matches")
        ->envname("ZEPHURRA_AUTOPLAY");
    // Both ends belong to the range: 1 and 1000 pass, 0 and 1001 end the parse with an error.
    app.add_option("--matches", matches, "Matches the autopilot plays, then it exits home")
        ->envname("ZEPHURRA_MATCHES")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    // The words are matched exactly, case included, and foodBrawl() compares with the same "food";
    // a new mode has to be added in both places.
    app.add_option("--mode", mode, "Game mode the autopilot picks")
        ->envname("ZEPHURRA_MODE")
        ->check(CLI::IsMember({"team", "food"}))
        ->capture_default_str();
    app.add_option("--friend", friendPassword,
                   "Play in the friend room of this password (3 to 12 characters): enter it, or "
                   "create it when it does not exist")
        ->envname("ZEPHURRA_FRIEND");
    app.add_option("--name", name, "Display name of the player (set on the backend)")
        ->envname("ZEPHURRA_NAME");
    app.add_option("--seed", seed, "Seed of the autopilot's decisions")
        ->envname("ZEPHURRA_SEED")
        ->capture_default_str();
    // The field is an optional, so a folder that was not given stays apart from one that was; no
    // default is shown for it.
    app.add_option("--data-dir", dataDir,
                   "Folder of the save store and the device id (one per player on a machine)")
        ->envname("ZEPHURRA_DATA_DIR");
    app.add_option("--assets", assetsDir, "Folder of the game's content")
        ->envname("ZEPHURRA_ASSETS_DIR");
    app.add_flag("--json", json, "One JSON line per match on standard output")
        ->envname("ZEPHURRA_JSON");
    app.add_option("--time-scale", timeScale,
                   "Game seconds per real second (every client of a room at the same scale)")
        ->envname("ZEPHURRA_TIME_SCALE")
        ->check(CLI::Range(0.1, 50.0))
        ->capture_default_str();
    app.add_option("--start-after", startAfter,
                   "Seconds in the lobby before the autopilot, as master, presses Start")
        ->envname("ZEPHURRA_START_AFTER")
        ->check(CLI::Range(0.0, 3600.0))
        ->capture_default_str();
    app.add_option("--wait-players", waitPlayers,
                   "Players the master waits for in the lobby before it presses Start")
        ->envname("ZEPHURRA_WAIT_PLAYERS")
        ->check(CLI::Range(1, 6))
        ->capture_default_str();
    app.add_option("--reaction", reaction, "Seconds the autopilot takes before each menu press")
        ->envname("ZEPHURRA_REACTION")
        ->check(CLI::Range(0.0, 60.0))
        ->capture_default_str();
    app.add_option("--idle-for", idleFor,
                   "Seconds of a match the autopilot leaves its tank alone before it plays")
        ->envname("ZEPHURRA_IDLE_FOR")
        ->check(CLI::Range(0.0, 3600.0))
        ->capture_default_str();
    app.add_option("--log", logPath,
                   "The game's log lines: a file, or - for standard error (default: dropped)")
        ->envname("ZEPHURRA_LOG");
    app.add_option("--screenshots", screenshotsDir,
                   "Write every screen (both orientations and languages) as PNGs with an "
                   "index.json into this folder and exit; needs a display. With --backend or "
                   "--rooms it signs in and plays a match through those servers, else offline")
        ->envname("ZEPHURRA_SCREENSHOTS");
}

void ClientOptions::Read(const CLI::App& app) {
    // A value from the environment counts as well, because CLI11 stores it as a result of the
    // option; a default does not. Passing --backend with its default address therefore still sets
    // this. get_option throws for an unknown name, so AddTo must have registered both on this same
    // app.
    serversGiven =
        app.get_option("--backend")->count() > 0 || app.get_option("--rooms")->count() > 0;
}

std::optional<std::string> ClientOptions::Check() const {
    // Empty means no friend room and passes. Otherwise both limits are allowed: sizes 3 and 12
    // pass, 2 and 13 are refused.
    if (!friendPassword.empty() && (friendPassword.size() < 3 || friendPassword.size() > 12))
        return "--friend: a password has 3 to 12 characters";
    // This sees just the wish to run headless. A display that turns out to be missing is found
    // later, when the client tries to open its window.
    if (screenshotsDir && headless)
        return "--screenshots draws the screens and cannot run --headless";
    return std::nullopt;
}

}  // namespace zephurra::app
