// The screenshot mode on a private Xvfb: the tour runs once for the whole suite (it is the
// slow part), and each test looks at what it left: the files and their index, GL errors per
// screen, pictures that are not one flat colour, glyphs on the Japanese screens, and the key
// buttons of the menus drawn where the canvas layout put them.

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "XvfbServer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/window/Window.h"
#include "game/GameContent.h"
#include "game/backend/BackendManager.h"
#include "game/common/AssetDirectory.h"
#include "game/storage/LocalDataManager.h"
#include "game/ui/ScreenshotTour.h"
#include "game/ui/ViewManager.h"
#include "platform/MemorySaveStore.h"
#include "platform/Reachability.h"

namespace zephurra::test {
namespace {

using Shot = ScreenshotTour::Shot;

// One key button as the layout placed it and as the picture shows it.
struct ButtonCheck {
    std::string shot;
    std::string button;
    // Points on the button's middle row (away from its centred label) that show the sprite's
    // middle colour, of those looked at.
    int matching = 0;
    // Stays 0 when the button was not up or had no sprite, and is 4 once its points were sampled,
    // so this tells a missing button from a badly drawn one.
    int looked = 0;
    bool onScreen = false;
    // The label, and the pixels of the middle row under it that are not the sprite's colour.
    std::string label;
    int labelInk = 0;
    // One of kKeyButtons (else only its label is looked at).
    bool key = true;
};

// The buttons that must be up on each menu screen.
const std::map<std::string, std::vector<std::string>> kKeyButtons = {
    {"home", {"btn_login", "btn_friend", "btn_shop"}},
    {"mode", {"btn_team", "btn_food", "btn_back"}},
    {"lobby", {"btn_back", "btn_start"}},
    {"result", {"btn_exit"}},
};
// The small buttons whose labels must be drawn too.
const std::map<std::string, std::vector<std::string>> kLabelledButtons = {
    {"home", {"btn_tv", "btn_present", "btn_news", "btn_setting"}},
};
// Images that must wear their generated sprite (a plain rectangle there is a fault), from the
// shown view's root.
const std::map<std::string, std::vector<std::string>> kWornSprites = {
    {"battle", {"FireButton/target", "container/Joystick", "container/attackZone"}},
};

// Multiplies channel by channel, the way a tint acts on a sprite's colour.
engine::Color Times(engine::Color a, engine::Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Compares red, green and blue and ignores alpha. The default tolerance of 0.06 is about 15 steps
// of 255.
bool Near(engine::Color a, engine::Color b, float tolerance = 0.06f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The distinct colours of a PNG (up to a few), and its size.
struct PngSummary {
    // Stays false if the file cannot be opened or decoded.
    bool read = false;
    int width = 0;
    int height = 0;
    // Packed as 0xRRGGBB without alpha; collecting stops at 64.
    std::set<std::uint32_t> colours;
};

// Decodes the whole picture with libpng's simplified interface, then samples its colours. A
// failure at either step returns a summary with read still false.
PngSummary ReadPng(const std::filesystem::path& file) {
    PngSummary summary;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return summary;
    // PNG_IMAGE_SIZE depends on the format, so this must be set before the buffer is sized.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return summary;
    summary.read = true;
    summary.width = static_cast<int>(image.width);
    summary.height = static_cast<int>(image.height);
    // Looks at every 97th pixel. Neither 750 nor 1334 is a multiple of 97, so the samples shift
    // across the columns from row to row. A 750x1334 picture gives at most about 10,300 samples.
    for (std::size_t i = 0; i + 3 < pixels.size() && summary.colours.size() < 64; i += 4 * 97)
        summary.colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    return summary;
}

// The suite setup runs the tour once and stores what it finds in static members; the tests only
// read them. CheckButtons gathers the pixel data during the tour, while each screen is still up,
// because the widgets cannot be inspected from the files afterwards.
class ScreenshotTourTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        // The display must exist before the window is opened. 1600x1600 has room for both the
        // 750x1334 and the 1334x750 window.
        server_ = XvfbServer::Start(error, 1600, 1600);
        if (server_ == nullptr) {
            // Without a display the tests are skipped, not failed: SetUp looks at this text first.
            skip_ = "no X server can be started: " + error;
            return;
        }
        // $ZEPHURRA_SCREENS_DIR keeps the pictures for a person to look at.
        const char* keep = std::getenv("ZEPHURRA_SCREENS_DIR");
        keep_ = keep != nullptr && *keep != '\0';
        // The process id keeps runs that go on side by side out of each other's directories.
        dir_ = keep_ ? std::filesystem::path(keep)
                     : std::filesystem::temp_directory_path() /
                           fmt::format("zephurra-screens-{}", ::getpid());
        // Clears pictures of an earlier run so they cannot pass for new ones. This also empties a
        // directory named by the variable, so it should hold nothing else.
        std::filesystem::remove_all(dir_);

        LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
        LocalDataManager::language("en");
        LocalDataManager::languageSaved(true);
        LocalDataManager::loginBonusLastCheckDate(std::chrono::system_clock::now());
        // Reports the network as reachable whatever the machine's state, so the screens do not
        // depend on it.
        platform::Reachability::SetOverride(true);
        // No backend: what the screens ask of it fails at once.
        BackendManager::ResetForTests();
        backend::ClientSettings settings;
        settings.baseUrl = "http://127.0.0.1:1";
        // Bounds the wait for each connection attempt, should the refusal not come at once.
        settings.connectTimeout = std::chrono::milliseconds(200);
        BackendManager::Configure(settings);
        BackendManager::LoginDateTime = std::chrono::system_clock::now();

        engine_ = std::make_unique<engine::Engine>();
        // Drops the log output of the tour; TearDownTestSuite puts the default back.
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        ASSERT_TRUE(GameContent::Setup(AssetDirectory::Get()));
        engine::WindowSettings window;
        window.title = "screens";
        window.width = ScreenshotTour::kShortSide;
        window.height = ScreenshotTour::kLongSide;
        window_ = engine::Window::Open(window, error);
        // Returning here leaves ok_ false, so a window that failed to open cannot look like a good
        // run.
        ASSERT_NE(window_, nullptr) << error;
        // The callback reads pixels through window_, so that member has to be assigned before the
        // tour starts.
        ok_ = ScreenshotTour::Run(*window_, dir_, error_,
                                  [](const Shot& shot) { CheckButtons(shot); });
        shots_ = ReadIndex();
        // The total over the whole run, which also covers errors raised between shots; the counts
        // per shot are kept in CheckButtons.
        glErrors_ = window_->renderer().stats().glErrors;
        firstGlError_ = window_->renderer().stats().firstGlError;
    }

    static void TearDownTestSuite() {
        // The reverse of the order of creation: the window goes while the engine and the display
        // still exist.
        window_.reset();
        engine_.reset();
        server_.reset();
        engine::Log::SetSink({});
        platform::Reachability::SetOverride(std::nullopt);
        BackendManager::ResetForTests();
        // dir_ is still empty if the suite was skipped, and a kept directory is left for its
        // reader.
        if (!dir_.empty() && !keep_)
            std::filesystem::remove_all(dir_);
    }

    void SetUp() override {
        if (!skip_.empty())
            GTEST_SKIP() << skip_;
        ASSERT_TRUE(ok_) << error_;
    }

    // Reads back the picture at points on each key button's middle row.
    static void CheckButtons(const Shot& shot) {
        shotGlErrors_[shot.file.filename().string()] = shot.glErrors;
        shotGlyphs_[shot.file.filename().string()] = shot.glyphs;
        engine::Transform* views = ViewManager::instance()->viewContainer();
        // Finds a path under the first active view that has it. Inactive views may stay in the
        // container, and a button of the same name there must not be taken for the one on screen.
        const auto shown = [views](const std::string& path) -> engine::Transform* {
            for (int i = 0; i < views->childCount(); ++i) {
                if (!views->GetChild(i)->gameObject()->activeInHierarchy())
                    continue;
                if (engine::Transform* found = views->GetChild(i)->Find(path))
                    return found;
            }
            return nullptr;
        };
        if (const auto worn = kWornSprites.find(shot.view); worn != kWornSprites.end()) {
            for (const std::string& path : worn->second) {
                engine::Transform* found = shown(path);
                auto* image = found != nullptr ? found->GetComponent<engine::Image>() : nullptr;
                // A missing element, a missing Image and an Image without a sprite are all
                // recorded as bare.
                if (image == nullptr || image->sprite == nullptr)
                    bareImages_.push_back(shot.file.filename().string() + " " + path);
                // Counted whether or not the image passed, so that an empty list of bare images
                // cannot come from a tour that checked nothing.
                ++wornChecked_;
            }
        }
        // The flag marks key buttons, whose position is tested; the others are tested for their
        // label.
        std::vector<std::pair<std::string, bool>> buttons;
        if (const auto keys = kKeyButtons.find(shot.view); keys != kKeyButtons.end())
            for (const std::string& name : keys->second)
                buttons.emplace_back(name, true);
        if (const auto more = kLabelledButtons.find(shot.view); more != kLabelledButtons.end())
            for (const std::string& name : more->second)
                buttons.emplace_back(name, false);
        for (const auto& [name, key] : buttons) {
            ButtonCheck check;
            check.shot = shot.file.filename().string();
            check.button = name;
            check.key = key;
            engine::Transform* found = shown("container/" + name);
            auto* image = found != nullptr ? found->GetComponent<engine::Image>() : nullptr;
            // A non-null image implies a non-null found, so found can be used in the rest of the
            // condition.
            if (image == nullptr || !found->gameObject()->activeInHierarchy() ||
                image->sprite == nullptr) {
                // Recorded with looked at 0 and an empty label, so the tests report the button as
                // missing instead of passing over it.
                buttons_.push_back(check);
                continue;
            }
            const auto texture = engine::Resources::Load<engine::Texture>(image->sprite->texture);
            const engine::Rect r = engine::RectTransform::Of(*found)->worldRect();
            check.onScreen =
                r.xMin() >= 0 && r.yMin() >= 0 && r.xMax() <= shot.width && r.yMax() <= shot.height;
            // The colour expected on screen: the sprite's centre texel times the image's tint, or
            // the tint alone if the texture did not load.
            const engine::Color middle =
                texture != nullptr
                    ? Times(texture->GetPixel(texture->width / 2, texture->height / 2),
                            image->drawColor())
                    : image->drawColor();
            // Fractions of the width near both ends, clear of the rounded middle text area: on a
            // button 200 wide they fall 8, 14, 186 and 192 pixels from its left edge.
            for (const float f : {0.04f, 0.07f, 0.93f, 0.96f}) {
                const engine::Color seen = window_->renderer().ReadPixel(
                    static_cast<int>(r.xMin() + f * r.width), static_cast<int>(r.center().y));
                ++check.looked;
                check.matching += Near(seen, middle) ? 1 : 0;
            }
            // A button without an active text child keeps an empty label and no ink.
            if (engine::Transform* text = found->Find("Text")) {
                if (auto* label = text->GetComponent<engine::Text>();
                    label != nullptr && text->gameObject()->activeInHierarchy()) {
                    check.label = label->text;
                    const engine::Rect t = engine::RectTransform::Of(*text)->worldRect();
                    // Walks the middle 40% of the label's box one pixel at a time on three rows,
                    // the centre and 4 pixels to either side. A box 100 wide gives about 120
                    // samples. The wide tolerance of 0.25 counts a pixel as ink only when it
                    // clearly differs from the sprite.
                    for (float x = t.xMin() + 0.3f * t.width; x < t.xMin() + 0.7f * t.width; ++x)
                        for (const float y : {t.center().y, t.center().y + 4, t.center().y - 4})
                            check.labelInk += Near(window_->renderer().ReadPixel(
                                                       static_cast<int>(x), static_cast<int>(y)),
                                                   middle, 0.25f)
                                                  ? 0
                                                  : 1;
                }
            }
            buttons_.push_back(check);
        }
    }

    // Returns the shots listed in the tour's index. Parsing is told not to throw, so a missing or
    // broken file ends as an empty list, which the index test then reports as missing screens.
    static std::vector<nlohmann::json> ReadIndex() {
        std::ifstream in(dir_ / "index.json");
        const nlohmann::json index = nlohmann::json::parse(in, nullptr, false);
        if (!index.is_object() || !index.contains("shots"))
            return {};
        return index["shots"].get<std::vector<nlohmann::json>>();
    }

    // Static because gtest makes a new fixture object for every test, while the tour and its
    // results must last for the whole suite.
    static inline std::unique_ptr<XvfbServer> server_;
    static inline std::unique_ptr<engine::Engine> engine_;
    static inline std::unique_ptr<engine::Window> window_;
    static inline std::filesystem::path dir_;
    static inline bool keep_ = false;
    static inline std::string skip_;
    static inline bool ok_ = false;
    static inline std::string error_;
    static inline std::vector<nlohmann::json> shots_;
    static inline int glErrors_ = 0;
    static inline std::string firstGlError_;
    // Keyed by file name, so the number of entries is the number of distinct pictures.
    static inline std::map<std::string, int> shotGlErrors_;
    static inline std::map<std::string, int> shotGlyphs_;
    static inline std::vector<ButtonCheck> buttons_;
    static inline std::vector<std::string> bareImages_;
    static inline int wornChecked_ = 0;
};

TEST_F(ScreenshotTourTest, IndexListsEveryScreenInBothOrientationsAndLanguages) {
    std::set<std::string> seen;
    for (const nlohmann::json& shot : shots_) {
        const std::string view = shot.value("view", "");
        const std::string orientation = shot.value("orientation", "");
        // Builds keys such as "home/portrait/ja", the same form as the expected set below.
        seen.insert(view + "/" + orientation + "/" + shot.value("language", ""));
        const bool portrait = orientation == "portrait";
        EXPECT_EQ(shot.value("width", 0), portrait ? 750 : 1334) << shot.dump();
        EXPECT_EQ(shot.value("height", 0), portrait ? 1334 : 750) << shot.dump();
        const PngSummary png = ReadPng(dir_ / shot.value("file", ""));
        ASSERT_TRUE(png.read) << shot.dump();
        EXPECT_EQ(png.width, shot.value("width", 0));
        EXPECT_EQ(png.height, shot.value("height", 0));
        // A screen drawn, not one flat colour.
        EXPECT_GT(png.colours.size(), 16u) << shot.dump();
    }
    // Five views in two orientations and two languages make 20 screens.
    std::set<std::string> expected;
    for (const char* view : {"home", "mode", "lobby", "battle", "result"})
        for (const char* orientation : {"portrait", "landscape"})
            for (const char* language : {"ja", "en"})
                expected.insert(fmt::format("{}/{}/{}", view, orientation, language));
    EXPECT_EQ(seen, expected);
    // The set hides duplicates, so the plain count is compared too: a screen listed twice fails
    // here.
    EXPECT_EQ(shots_.size(), expected.size());
}

TEST_F(ScreenshotTourTest, EveryScreenDrawsWithoutGlErrors) {
    EXPECT_EQ(glErrors_, 0) << firstGlError_;
    EXPECT_EQ(shotGlErrors_.size(), 20u);
    // Repeats the check per picture, so a failure names the screen.
    for (const auto& [file, errors] : shotGlErrors_)
        EXPECT_EQ(errors, 0) << file;
}

TEST_F(ScreenshotTourTest, JapaneseScreensDrawTheirGlyphs) {
    for (const auto& [file, glyphs] : shotGlyphs_)
        EXPECT_GT(glyphs, 10) << file;
    // Japanese titles on the Japanese screens' buttons, drawn in ink over the sprite.
    int japanese = 0;
    // Goes through the buttons of the Japanese shots and skips labels that are plain ASCII, since
    // those prove nothing about Japanese glyphs.
    for (const ButtonCheck& check : buttons_) {
        if (check.shot.find("-ja.") == std::string::npos || check.label.empty())
            continue;
        SCOPED_TRACE(check.shot + " " + check.button + " " + check.label);
        // In UTF-8 every byte of a Japanese character is 0x80 or above, so one such character is
        // enough to make the label count.
        const bool ascii = std::all_of(check.label.begin(), check.label.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii)
            continue;
        ++japanese;
        EXPECT_GT(check.labelInk, 20);
    }
    // Keeps the loop from passing with every label skipped, for example if the screens stayed in
    // English.
    EXPECT_GE(japanese, 8);
}

TEST_F(ScreenshotTourTest, KeyButtonsAreDrawnWhereTheLayoutPutsThem) {
    std::set<std::string> screens;
    for (const ButtonCheck& check : buttons_) {
        if (!check.key)
            continue;
        SCOPED_TRACE(check.shot + " " + check.button);
        screens.insert(check.shot);
        EXPECT_TRUE(check.onScreen);
        // The value is either 4 or 0. Stopping here avoids judging the matches of a button that
        // was never sampled.
        ASSERT_EQ(check.looked, 4) << "not shown, or no sprite";
        // The label may cover one or two of the points.
        EXPECT_GE(check.matching, 2);
    }
    // Four screens, each in two orientations and two languages.
    EXPECT_EQ(screens.size(), 16u);
}

TEST_F(ScreenshotTourTest, EveryButtonOfTheHomeScreenShowsItsLabel) {
    int looked = 0;
    for (const ButtonCheck& check : buttons_) {
        // True for names that do not start with "home-"; rfind with position 0 tests the prefix
        // alone.
        if (check.shot.rfind("home-", 0) != 0)
            continue;
        SCOPED_TRACE(check.shot + " " + check.button);
        ++looked;
        EXPECT_FALSE(check.label.empty());
        // A lower bar than for the Japanese labels, as short Latin words cover fewer of the
        // sampled pixels.
        EXPECT_GT(check.labelInk, 5);
    }
    // Seven buttons on each of the four home screens.
    EXPECT_EQ(looked, 28);
}

TEST_F(ScreenshotTourTest, TheBattleControlsWearTheirSprites) {
    // Three images on each of the four battle shots.
    EXPECT_EQ(wornChecked_, 12);
    // Compared with an empty list, so that a failure prints the file and path of each bare image.
    EXPECT_EQ(bareImages_, std::vector<std::string>{});
}

}  // namespace
}  // namespace zephurra::test
