#include "GameClient.h"

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "AutoPlayer.h"
#include "CommonObjects.h"
#include "MatchRecorder.h"
#include "MenuFinger.h"
#include "OnlineScreenshots.h"
#include "Progress.h"
#include "ScaledClock.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/Rumble.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/window/Window.h"
#include "game/GameContent.h"
#include "game/backend/BackendManager.h"
#include "game/common/AssetDirectory.h"
#include "game/common/SoundManager.h"
#include "game/match/Main.h"
#include "game/match/NetworkManager.h"
#include "game/storage/LocalDataManager.h"
#include "game/ui/ScreenshotTour.h"
#include "game/ui/ViewManager.h"
#include "platform/MemorySaveStore.h"

namespace zephurra::app {
namespace {

constexpr const char* kHomeScene = "emptyScene";
// A phone held upright.
constexpr int kScreenWidth = 720;
constexpr int kScreenHeight = 1280;

void PrintLine(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// The game's log lines go to a file, to standard error, or nowhere.
void RouteLog(const std::string& path) {
    if (path == "-")
        return;
    if (path.empty()) {
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        return;
    }
    auto file = std::make_shared<std::ofstream>(path, std::ios::app);
    engine::Log::SetSink([file](engine::LogLevel level, std::string_view line) {
        const char* tag = level == engine::LogLevel::Error     ? "E "
                          : level == engine::LogLevel::Warning ? "W "
                                                               : "I ";
        *file << tag << line << '\n';
        file->flush();
    });
}

// The window's sound and rumble, closed before the window (and SDL) go.
class DeviceOutputs {
  public:
    DeviceOutputs(bool window, const Progress& progress) : open_(window) {
        if (!open_)
            return;
        // SDL picks the system's default output; SDL_AUDIODRIVER picks another.
        if (engine::AudioDevice::Open())
            progress.Say(fmt::format("sound on {} at {} Hz", engine::AudioDevice::DriverName(),
                                     engine::AudioDevice::Frequency()));
        else
            progress.Say(fmt::format("no sound: {}; the game plays silently",
                                     engine::AudioDevice::FailureReason()));
        engine::Rumble::Open();
    }
    ~DeviceOutputs() {
        if (!open_)
            return;
        engine::Rumble::Close();
        engine::AudioDevice::Close();
    }
    DeviceOutputs(const DeviceOutputs&) = delete;
    DeviceOutputs& operator=(const DeviceOutputs&) = delete;

  private:
    bool open_;
};

// The home view is up and the loading overlay of the sign-in no longer covers it.
bool HomeScreenShown() {
    return ViewManager::currentView == VIEW::HomeView &&
           MenuFinger::FindShown("HomeView") != nullptr &&
           MenuFinger::FindShown("Loading") == nullptr;
}

// Says once when the home screen is first up: after the frame that showed it was drawn and
// presented in a window (the start-up bench waits for this line), in that frame headless. Then
// the sounds get their device copies made, on the side.
void WatchForHome(engine::Engine& engine, bool window, const Progress& progress) {
    auto said = std::make_shared<bool>(false);
    // Draw hooks run in the order added: this one after the window's, which presents.
    engine.AddFrameHook(engine::FramePhase::Draw, [said, window, &progress] {
        if (*said || !HomeScreenShown())
            return;
        *said = true;
        progress.Say(window ? "home screen drawn" : "home screen up");
        // Headless there is no device to make copies for; clips load when first played.
        if (engine::AudioDevice::IsOpen())
            SoundManager::PrepareClips();
    });
}

ScreenshotTour::ShotHook SayEachShot(const Progress& progress) {
    return [&progress](const ScreenshotTour::Shot& shot) {
        progress.Say(fmt::format("{} {} {}: {}", shot.view, shot.orientation, shot.language,
                                 shot.file.filename().string()));
    };
}

}  // namespace

int GameClient::Run() {
    Progress progress(options_.name.empty() ? "player" : options_.name);
    RouteLog(options_.logPath);
    // With the servers the screenshot mode plays one real match, the autopilot at the controls.
    const bool onlineScreenshots = options_.screenshotsDir && options_.serversGiven;
    if (onlineScreenshots) {
        options_.autoplay = true;
        options_.matches = 1;
    }
    AssetDirectory::Set(options_.assetsDir);
    LocalDataManager::OpenStore(options_.dataDir);
    // The autopilot has been through the tutorial: Play leads to the mode choice.
    if (options_.autoplay)
        LocalDataManager::tutorial(true);
    backend::ClientSettings backendSettings = backend::ClientSettings::FromEnvironment();
    backendSettings.baseUrl = options_.backendUrl;
    BackendManager::Configure(backendSettings);
    BackendManager::dataDirectory = options_.dataDir;

    engine::Engine engine(std::make_unique<ScaledClock>(options_.timeScale));
    // After the engine, so it closes before the engine goes.
    std::unique_ptr<engine::Window> window;
    if (!options_.headless) {
        std::string why;
        window = engine::Window::Open({}, why);
        if (!window)
            progress.Say(fmt::format("no window ({}): running headless", why));
    }
    if (!window)
        engine::Screen::SetSize(kScreenWidth, kScreenHeight);
    const DeviceOutputs outputs(window != nullptr, progress);
    if (!GameContent::Setup(AssetDirectory::Get())) {
        progress.Say(
            fmt::format("cannot read the game's content in {}", AssetDirectory::Get().string()));
        return 1;
    }
    if (options_.screenshotsDir && (!onlineScreenshots || window == nullptr))
        return TakeScreenshots(window.get(), progress);
    auto load = engine::SceneManager::LoadScene(kHomeScene);
    engine.RunFrame();
    if (!load->isDone() || !load->error().empty()) {
        progress.Say(fmt::format("the home scene did not load: {}", load->error()));
        return 1;
    }

    // The player's side comes first, so it looks at each frame before the managers do.
    engine::GameObject* player = engine::GameObject::Create("Player");
    engine::Object::DontDestroyOnLoad(player);
    auto* recorder = player->AddComponent<MatchRecorder>(progress);
    AutoPlayer* autoplayer = nullptr;
    if (options_.autoplay) {
        AutoPlayer::Reports reports;
        reports.match = [this](const MatchRecord& record) {
            PrintLine(options_.json ? record.JsonLine() + "\n" : record.Summary());
        };
        reports.sentHome = [this](const SentHomeRecord& record) {
            PrintLine(options_.json ? record.JsonLine() + "\n" : record.Summary());
        };
        autoplayer = player->AddComponent<AutoPlayer>(options_, *recorder, progress, reports);
    }

    WatchForHome(engine, window != nullptr, progress);
    // The first scene's start-up object: common objects, 30 frames a second, the sign-in.
    progress.Say(fmt::format("signing in at {}", options_.backendUrl));
    engine::GameObject::Create("Main")->AddComponent<Main>(CommonObjectsTemplate());
    if (NetworkManager* network = NetworkManager::instance())
        network->roomsAddress = options_.roomsAddress;
    if (autoplayer == nullptr && !window)
        progress.Say("headless without --autoplay nothing presses the buttons; Ctrl-C quits");

    const auto ended = [&] {
        return stopRequested_.load() || (autoplayer != nullptr && autoplayer->finished());
    };
    std::optional<int> shotsFailed;
    if (onlineScreenshots) {
        shotsFailed = PlayForScreenshots(engine, *window, *autoplayer, progress, ended);
    } else {
        engine.Run(ended);
    }
    // Leave the room at once, so the others see this player go now rather than at a time-out.
    NetworkManager::Disconnect(false);
    engine.RunFrame();
    if (stopRequested_.load() && (autoplayer == nullptr || !autoplayer->finished())) {
        progress.Say("stopped");
        return kInterrupted;
    }
    if (shotsFailed)
        return *shotsFailed;
    return autoplayer != nullptr ? autoplayer->exitCode() : 0;
}

std::optional<int> GameClient::PlayForScreenshots(engine::Engine& engine, engine::Window& window,
                                                  AutoPlayer& autoplayer, Progress& progress,
                                                  const std::function<bool()>& ended) {
    const std::filesystem::path& dir = *options_.screenshotsDir;
    progress.Say(fmt::format("screenshots of a match through the servers into {}", dir.string()));
    ScreenshotTour::Session session(ScreenshotTour::SurfaceOf(window), dir, SayEachShot(progress));
    OnlineScreenshots shots(session);
    autoplayer.holdMenus = [&shots] { return shots.HoldsCurrentView(); };
    std::string error;
    while (true) {
        engine.Run([&] { return ended() || shots.Due(); });
        if (engine.quitRequested() || ended())
            break;
        if (!shots.ShootDue(error))
            break;
    }
    autoplayer.holdMenus = nullptr;
    if (stopRequested_.load())
        return std::nullopt;
    if (!shots.done()) {
        progress.Say(
            fmt::format("screenshots failed: {}",
                        error.empty() ? "the match ended before every screen was up" : error));
        return 1;
    }
    if (!session.WriteIndex(error)) {
        progress.Say(fmt::format("screenshots failed: {}", error));
        return 1;
    }
    progress.Say(fmt::format("wrote {}", (dir / "index.json").string()));
    return std::nullopt;
}

int GameClient::TakeScreenshots(engine::Window* window, Progress& progress) {
    if (window == nullptr) {
        progress.Say("--screenshots needs a display (for example: xvfb-run -a zephurra ...)");
        return 1;
    }
    const std::filesystem::path& dir = *options_.screenshotsDir;
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    if (made) {
        progress.Say(fmt::format("cannot make {}: {}", dir.string(), made.message()));
        return 1;
    }
    // The tour plays made-up matches: they must not reach the player's own save.
    LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
    progress.Say(fmt::format("screenshots into {}", dir.string()));
    std::string error;
    if (!ScreenshotTour::Run(*window, dir, error, SayEachShot(progress))) {
        progress.Say(fmt::format("screenshots failed: {}", error));
        return 1;
    }
    progress.Say(fmt::format("wrote {}", (dir / "index.json").string()));
    return 0;
}

}  // namespace zephurra::app
