/*
 * Walks the running game through five screens and photographs each one in two languages and two
 * orientations. Tour prepares the managers and an offline room, then runs its stages in a fixed
 * order; a stage that fails fills the error string and ends the run. Its Session does the picture
 * work: language, window size, show, settle, save, record. Scene loads, tank spawning and tweens
 * move on while ScreenshotTour::Frames steps the engine, so waits here are counted in frames.
 * Battle has to come before Result, which reuses its match records and destroys its autopilot
 * object.
 */
#include "game/ui/ScreenshotTour.h"

#include <array>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "game/match/GameManager.h"
#include "game/match/MatchPlayerData.h"
#include "game/match/NetworkManager.h"
#include "game/network/NetworkObjects.h"
#include "game/progression/DataManager.h"
#include "game/storage/LocalDataManager.h"
#include "game/tank/Autopilot.h"
#include "game/tank/AutopilotDriver.h"
#include "game/tank/Tank.h"
#include "game/ui/HomeView.h"
#include "game/ui/LobbyView.h"
#include "game/ui/ResultView.h"
#include "game/ui/ViewChildren.h"
#include "game/ui/ViewManager.h"
#include "services/rooms/client/Client.h"

namespace zephurra {
namespace {

// The step on a manual clock; the real-time path in ScreenshotTour::Frames sleeps 33 ms instead,
// close to the same length.
constexpr float kFrameSeconds = 1.0f / 30.0f;
// Frames after a change before the picture is taken: tweens of the views (pops, slides) end
// within half a second.
constexpr int kSettleFrames = 18;
constexpr const char* kStage = "stage1";
// Handed to the Autopilot as it is and mixed with the tank's ID for each bot's driver.
constexpr std::uint32_t kSeed = 7;

void Frames(int count) {
    ScreenshotTour::Frames(count);
}

// Tests before every step and once more after the last, so a condition that holds already costs no
// frame and one met on the final frame still counts. On a manual clock 60 frames are two seconds
// of game time.
bool FramesUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done())
            return true;
        Frames(1);
    }
    return done();
}

// One tank of the battle. The same row feeds the tank's creation data, its match record and,
// later, the figures on the result screen.
struct Seat {
    // Negative for bots. The local player's 0 is only a placeholder: Battle puts the local actor
    // number in its place.
    int id;
    const char* name;
    bool isAI;
    int team;
    int indexInTeam;
    int weaponID;
    int catID;
    int decoID;
    // Kills and deaths are not played out; Result writes them over whatever the short battle
    // produced.
    int kills;
    int deaths;
};

// The local player and five bots, three a side, every weapon kind once.
const std::array<Seat, 6> kSeats = {{
    {0, "Tama", false, 0, 0, 0, 1, 4, 4, 1},
    {-1001, "Kuro", true, 1, 0, 1, 3, 8, 2, 3},
    {-1002, "Mike", true, 0, 1, 2, 2, 1, 3, 2},
    {-1003, "Shiro", true, 1, 1, 3, 4, 5, 1, 2},
    {-1004, "Tora", true, 0, 2, 4, 5, 11, 2, 1},
    {-1005, "Sora", true, 1, 2, 5, 9, 9, 2, 4},
}};

// The values are positional, so their order must match what the receiver of the creation data
// expects. The id comes separately because the local player's differs from seat.id.
rooms::Value CreationData(const Seat& seat, int id) {
    return rooms::Value(rooms::ValueArray{
        rooms::Value(id), rooms::Value(std::string(seat.name)), rooms::Value(seat.isAI),
        rooms::Value(seat.team), rooms::Value(seat.indexInTeam), rooms::Value(seat.weaponID),
        rooms::Value(seat.catID), rooms::Value(seat.decoID), rooms::Value(std::string())});
}

// Good for one run: the stages lean on state left by the ones before, and destroying the Tour ends
// its Session, which puts the player's language back.
class Tour {
  public:
    Tour(const ScreenshotSurface& surface, std::filesystem::path dir, ScreenshotTour::ShotHook hook)
        : session_(surface, std::move(dir), std::move(hook)) {}

    // The chain stops at the first false, so index.json is written only after every stage has
    // succeeded. Pictures taken before a failure stay on disk and in shots().
    bool Run(std::string& error) {
        return Setup(error) && Home(error) && Mode(error) && Lobby(error) && Battle(error) &&
               Result(error) && session_.WriteIndex(error);
    }

    const std::vector<ScreenshotTour::Shot>& shots() const { return session_.shots(); }

  private:
    // The common objects the game makes at start-up, unless they exist; an offline room.
    bool Setup(std::string& error) {
        // The view manager stands for all three components: when it exists, nothing is added, and
        // a network manager that is still absent is caught by the check below.
        if (ViewManager::instance() == nullptr) {
            engine::GameObject* common = engine::GameObject::Create("CommonObjects");
            // The tour loads two scenes after this, and the managers have to outlive both loads.
            engine::Object::DontDestroyOnLoad(common);
            common->AddComponent<ViewManager>();
            common->AddComponent<GameManager>();
            common->AddComponent<NetworkManager>();
        }
        network_ = NetworkManager::instance();
        if (network_ == nullptr || ViewManager::instance() == nullptr) {
            error = "no view or network manager";
            return false;
        }
        rooms::Client& client = network_->client();
        // A client in online mode is disconnected before the mode is switched; one that is offline
        // already keeps its room.
        if (!client.OfflineMode()) {
            client.Disconnect();
            client.SetOfflineMode(true);
        }
        GameManager::SetGameStateForTests(GameState::WAIT);
        GameManager::friendMatch = FriendMatchPhase::NO;
        // The player as the others see them in the lobby and above the tank.
        DataManager::DisplayName = kSeats[0].name;
        if (!client.InRoom()) {
            network_->connect();
            // Joining may need frames to complete, so the room is polled for up to 60 of them.
            if (!FramesUntil([&client] { return client.InRoom(); }, 60)) {
                error = "the offline room did not open";
                return false;
            }
        }
        // The name repeats that of kSeats[0], and 12 and 3 are the same figures Battle puts in the
        // match records; change them together.
        client.SetLocalPlayerProperties({{NetworkManager::kNickNameKey, rooms::Value("Tama")},
                                         {"lv", rooms::Value("12")},
                                         {"rn", rooms::Value("3")}});
        // Both scenes are checked before the first picture, so a missing stage is reported here
        // and not after three screens have been photographed.
        if (!engine::SceneManager::HasScene(HomeView::kHomeScene) ||
            !engine::SceneManager::HasScene(kStage)) {
            error = "the content has no home scene or no " + std::string(kStage);
            return false;
        }
        return LoadScene(HomeView::kHomeScene, error);
    }

    // The load is asynchronous and gets at most 60 frames. Running out of frames and failing
    // outright share one message, which ends with whatever error() holds.
    static bool LoadScene(const std::string& name, std::string& error) {
        std::shared_ptr<engine::AsyncOperation> load = engine::SceneManager::LoadScene(name);
        // The result can be ignored because isDone() is tested again right below.
        FramesUntil([&load] { return load->isDone(); }, 60);
        if (!load->isDone() || !load->error().empty()) {
            error = "scene " + name + " did not load: " + load->error();
            return false;
        }
        return true;
    }

    bool Visit(const std::string& view, const std::function<void()>& show, std::string& error) {
        return session_.Shoot(view, show, error);
    }

    static void Show(VIEW view) { ScreenshotTour::ShowAgain(view); }

    bool Home(std::string& error) {
        return Visit(
            "home", [] { Show(VIEW::HomeView); }, error);
    }

    bool Mode(std::string& error) {
        return Visit(
            "mode", [] { Show(VIEW::ModeView); }, error);
    }

    // Shoot calls the lambda five times in a visit, once for each of the four pictures and once at
    // the end, so it has to cope with its own earlier rows. The chat lines follow the language in
    // force, which Shoot sets before each call.
    bool Lobby(std::string& error) {
        return Visit(
            "lobby",
            [] {
                Show(VIEW::LobbyView);
                // show() returns nothing and so cannot fail the shot: without a lobby the picture
                // is still taken, lacking the extra rows and chat.
                LobbyView* lobby = LobbyView::existing();
                if (lobby == nullptr)
                    return;
                lobby->ShowBackButton();
                lobby->UpdateMemberList();
                // Comes after the lobby has updated its own list, so the tour's rows are added to
                // the finished one.
                AddMemberRows();
                const bool ja = LocalDataManager::language() == "ja";
                lobby->updateLog("Kuro", ja ? "よろしく！" : "Hi all!");
                lobby->updateLog("Mike", ja ? "がんばろう" : "Let's win this one");
                lobby->updateLog("Tama", ja ? "いくよー" : "Ready when you are");
            },
            error);
    }

    // Friends in the lobby besides the local player, rows as the lobby writes them.
    static void AddMemberRows() {
        // The view manager is used unchecked here because Setup has already refused to go on
        // without one.
        engine::GameObject* list =
            view::Child(ViewManager::instance()->viewContainer()->Find("LobbyView"),
                        "container/playersListContainer");
        if (list == nullptr)
            return;
        // The rows of an earlier visit go first.
        for (int i = list->transform()->childCount() - 1; i >= 0; --i) {
            // The loop runs from the last child to the first because detaching a row shifts those
            // behind it. With children player, friend, friend it removes index 2, then 1, and
            // keeps 0.
            engine::GameObject* row = list->transform()->GetChild(i)->gameObject();
            if (row->name == "friend") {
                // Detached first, so the layout counts only the new rows this frame.
                row->transform()->SetParent(nullptr, false);
                engine::Object::Destroy(row);
            }
        }
        const auto row = engine::Resources::Load<engine::Template>(LobbyView::memberRowTemplate);
        for (const char* member :
             {"<color=#A0FAFF>B  Lv.9</color>  Kuro", "<color=#A0FAFF>C  Lv.4</color>  Mike"}) {
            engine::GameObject* made = engine::Object::Instantiate(row, list->transform());
            if (made == nullptr)
                return;
            // This name is the mark by which the next call recognises the row and removes it.
            made->name = "friend";
            view::SetText(made->transform(), "Text", member);
        }
    }

    // Order matters: the stage is loaded and old records cleared before the tanks are made, and
    // the tanks exist before drivers are attached and the state turns to PLAYING.
    bool Battle(std::string& error) {
        ViewManager* views = ViewManager::instance();
        // The menu view is taken down before its scene is replaced.
        views->changeView(VIEW::None);
        if (!LoadScene(kStage, error))
            return false;
        const auto local = static_cast<int>(NetworkObjects::LocalActor());
        // Starting from an empty list is what lets Result match record i with seat i.
        MatchPlayerData::ClearAll();
        for (const Seat& seat : kSeats) {
            const int id = seat.isAI ? seat.id : local;
            const rooms::Value data = CreationData(seat, id);
            // Bots are made as room objects, the local player's tank as an ordinary network
            // object.
            const bool made =
                seat.isAI ? NetworkObjects::InstantiateRoomObject(
                                "Tank", engine::Vector3::zero, engine::Quaternion::identity, data)
                          : NetworkObjects::Instantiate("Tank", engine::Vector3::zero,
                                                        engine::Quaternion::identity, data);
            if (!made) {
                error = fmt::format("cannot make the tank of {}", seat.name);
                return false;
            }
            MatchPlayerData::AddPlayerData(id, seat.name, 12, 3, seat.team, seat.indexInTeam,
                                           !seat.isAI, seat.isAI, 3, 12, 1500, 350);
        }
        // Waits up to 90 frames for the list to fill. The test is "at least six", so extra tanks
        // in the list do not hold it up.
        if (!FramesUntil([] { return Tank::tankList.size() >= kSeats.size(); }, 90)) {
            error = "the tanks did not appear";
            return false;
        }
        GameManager::playerID = local;
        GameManager::playerTeamID = kSeats[0].team;
        for (Tank* tank : Tank::tankList) {
            // Bot IDs are negative, so the sign is flipped before the cast to unsigned. ID -1001
            // gives 7 * 7919 + 1001 = 56434, and each bot gets a different seed.
            if (tank->isAI)
                tank->gameObject()->AddComponent<AutopilotDriver>(kSeed * 7919u +
                                                                  static_cast<unsigned>(-tank->ID));
        }
        // Kept in a member so that Result can remove it when the fight is over.
        autopilot_ = engine::GameObject::Create("ScreenshotAutopilot");
        autopilot_->AddComponent<Autopilot>(kSeed);
        GameManager::SetGameStateForTests(GameState::PLAYING);
        views->changeView(VIEW::GameView);
        views->ShowLoading(false);
        // A few seconds of fighting: shots in the air, marks on the ground.
        Frames(60);
        // The match runs on between pictures. Each takes 2 + 18 frames, so they show the fight
        // about 80, 100, 120 and 140 frames after it began, not one frozen moment.
        return Visit(
            "battle", [] { Show(VIEW::GameView); }, error);
    }

    // Relies on Battle having succeeded: the autopilot object and the match records come from
    // there.
    bool Result(std::string& error) {
        engine::Object::Destroy(autopilot_);
        GameManager::SetGameStateForTests(GameState::CONTINUE);
        // The match's figures on the rows, in seat order.
        for (std::size_t i = 0; i < kSeats.size() && i < MatchPlayerData::matchPlayersList.size();
             ++i) {
            // Seats and records are paired by index, and the loop ends with the shorter of the two
            // lists.
            MatchPlayerData& record = *MatchPlayerData::matchPlayersList[i];
            record.kill = kSeats[i].kills;
            record.death = kSeats[i].deaths;
            // Integer division: 4 kills give 2 assists, 3 give 1, and 1 gives 0.
            record.assist = kSeats[i].kills / 2;
        }
        return Visit(
            "result",
            [] {
                Show(VIEW::ResultView);
                ResultView* result = ResultView::instance();
                if (result == nullptr)
                    return;
                result->ShowResult(8, 5, GameManager::playerTeamID);
                // Continue and Exit come up once the experience request has answered.
                engine::Transform* exit = result->transform()->Find("container/btn_exit");
                // This steps frames inside show(), before the settling frames of Shoot. A missing
                // button ends the wait at once, and after 150 frames the picture is taken with or
                // without it.
                FramesUntil([exit] { return exit == nullptr || exit->gameObject()->activeSelf(); },
                            150);
            },
            error);
    }

    // Its destructor restores the language, which matters when a stage fails halfway through its
    // pictures.
    ScreenshotTour::Session session_;
    NetworkManager* network_ = nullptr;
    // Set by Battle, destroyed by Result; null until then.
    engine::GameObject* autopilot_ = nullptr;
};

}  // namespace

// A failure is both returned in error and logged. The shots are copied out in either case, so
// after a failure the caller still learns which files were written.
bool ScreenshotTour::RunOn(const ScreenshotSurface& surface, const std::filesystem::path& dir,
                           std::string& error, ShotHook onShot, std::vector<Shot>* shots) {
    if (engine::Engine::Current() == nullptr) {
        error = "no engine";
        return false;
    }
    Tour tour(surface, dir, std::move(onShot));
    const bool ok = tour.Run(error);
    if (!ok)
        engine::Log::Warningf("screenshots: {}", error);
    if (shots != nullptr)
        *shots = tour.shots();
    return ok;
}

// Does nothing without a current engine or with a count of zero or less.
void ScreenshotTour::Frames(int count) {
    engine::Engine* engine = engine::Engine::Current();
    for (int i = 0; i < count && engine != nullptr; ++i) {
        if (engine->manualClock() != nullptr) {
            engine->Step(kFrameSeconds);
        } else {
            // Tweens follow elapsed time here. Without the sleep, 18 quick frames could pass
            // before a half-second tween has ended.
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
            engine->RunFrame();
        }
    }
}

// Also takes the loading screen down first, so it cannot cover the picture. A view that is current
// but not found in the container is left as it is.
void ScreenshotTour::ShowAgain(VIEW view) {
    ViewManager* views = ViewManager::instance();
    if (views == nullptr)
        return;
    views->ShowLoading(false);
    if (ViewManager::currentView != view) {
        views->changeView(view);
        return;
    }
    if (engine::Transform* container = views->viewContainer()) {
        if (engine::Transform* shown = container->Find(ViewName(view))) {
            // Switching off and on within one call makes the view run its enabling code again with
            // no frame drawn in between.
            shown->gameObject()->SetActive(false);
            shown->gameObject()->SetActive(true);
        }
    }
}

// The language is remembered at this moment, so create the Session before changing the language
// for the pictures.
ScreenshotTour::Session::Session(ScreenshotSurface surface, std::filesystem::path dir,
                                 ShotHook onShot)
    : surface_(std::move(surface)),
      dir_(std::move(dir)),
      onShot_(std::move(onShot)),
      language_(LocalDataManager::language()) {}

// Covers the early returns of Shoot, which leave the language of the failed picture set. The
// screen is not shown again here.
ScreenshotTour::Session::~Session() {
    LocalDataManager::language(language_);
}

// Takes Japanese portrait, Japanese landscape, English portrait, English landscape, in that order.
// The first file that cannot be saved ends the call, and the shots before it stay recorded.
bool ScreenshotTour::Session::Shoot(const std::string& view, const std::function<void()>& show,
                                    std::string& error) {
    std::error_code code;
    // A folder that exists already is no error, and with the error code passed in, a file system
    // failure is reported instead of thrown.
    std::filesystem::create_directories(dir_, code);
    if (code) {
        error = fmt::format("cannot make {}: {}", dir_.string(), code.message());
        return false;
    }
    for (const char* language : {"ja", "en"}) {
        for (const bool portrait : {true, false}) {
            // Must precede show(), since the views pick their texts when shown.
            LocalDataManager::language(language);
            const int width = portrait ? kShortSide : kLongSide;
            const int height = portrait ? kLongSide : kShortSide;
            surface_.resize(width, height);
            // Gives the new window size two frames to reach the layout before the view is brought
            // up.
            Frames(2);
            show();
            // 18 frames of 1/30 s are 0.6 s, just over the longest tween.
            Frames(kSettleFrames);
            Shot shot;
            shot.view = view;
            shot.orientation = portrait ? "portrait" : "landscape";
            shot.language = language;
            shot.file = dir_ / fmt::format("{}-{}-{}.png", view, shot.orientation, language);
            shot.width = width;
            shot.height = height;
            // The surface counts errors from the window's opening, so the shot's share is a
            // difference: 3 before and 5 after the save give 2. Errors from the settling frames
            // fall outside it.
            const int errorsBefore = surface_.glErrors();
            if (!surface_.save(shot.file)) {
                error = "cannot write " + shot.file.string();
                return false;
            }
            shot.glErrors = surface_.glErrors() - errorsBefore;
            // Read after the save, because it describes the last frame drawn.
            shot.glyphs = surface_.glyphs();
            shots_.push_back(shot);
            // The reference points into shots_, which may move when the next shot is added, so a
            // hook that needs the data later has to copy it.
            if (onShot_)
                onShot_(shots_.back());
        }
    }
    // A game that goes on after the pictures goes on in the player's language.
    LocalDataManager::language(language_);
    // No frames are stepped afterwards; tweens started by this call finish in whatever frames the
    // caller runs next.
    show();
    return true;
}

// Uses ordered_json so the keys keep the order written here. Only bare file names are stored, so
// the folder can be moved, and the glyph and GL error counts are left out.
bool ScreenshotTour::Session::WriteIndex(std::string& error) const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Shot& shot : shots_)
        list.push_back({{"file", shot.file.filename().string()},
                        {"view", shot.view},
                        {"orientation", shot.orientation},
                        {"language", shot.language},
                        {"width", shot.width},
                        {"height", shot.height}});
    const std::filesystem::path file = dir_ / "index.json";
    std::ofstream out(file);
    out << nlohmann::ordered_json{{"shots", list}}.dump(2) << "\n";
    // A file that could not be opened shows up here too, since the stream then stays in a failed
    // state.
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace zephurra
