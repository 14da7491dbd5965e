// SDL's events as the engine's input: the mouse as a touch with y turned to the lower-left
// origin, fingers as pointers of their own, keys read a frame later, keyboard driving, and the
// window's size and orientation in Screen.

#include <SDL.h>

#include <memory>

#include "WindowFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace zephurra::test {
namespace {

using engine::Vector2;

constexpr int kWidth = 400;
constexpr int kHeight = 300;

class SdlInputTest : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        engine::Screen::SetSize(kWidth, kHeight);
        window = OpenWindow(kWidth, kHeight);
        ASSERT_NE(window, nullptr);
        events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = engine::UiFactory::CreateCanvas("Canvas");
        // Lower-left screen pixels (20..120, 20..70).
        button = engine::UiFactory::CreateButton("ok", canvas->transform(), {100, 50});
        engine::UiFactory::Place(*engine::RectTransform::Of(*button), {0, 0}, {0, 0}, {0, 0},
                                 {20, 20}, {100, 50});
        button->onClick.Add([this] { ++clicks; });
        // Drain what opening the window queued.
        engine.Step(1 / 30.f);
    }
    void TearDown() override { window.reset(); }

    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    static void Key(Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        Push(e);
    }
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    void Frame() { engine.Step(1 / 30.f); }

    engine::Engine engine;
    std::unique_ptr<engine::Window> window;
    engine::EventSystem* events = nullptr;
    engine::GameObject* canvas = nullptr;
    engine::Button* button = nullptr;
    int clicks = 0;
};

TEST_F(SdlInputTest, MouseClicksWhereTheCanvasIsWithYFromTheBottom) {
    // Window y runs down: 300 - 45 = 255 is the button's middle row.
    Mouse(SDL_MOUSEBUTTONDOWN, 70, 255);
    Mouse(SDL_MOUSEBUTTONUP, 70, 255);
    Frame();
    EXPECT_EQ(clicks, 1);
    // The same point read without the flip is empty canvas.
    Mouse(SDL_MOUSEBUTTONDOWN, 70, 45);
    Mouse(SDL_MOUSEBUTTONUP, 70, 45);
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(SdlInputTest, FingersArePointersOfTheirOwn) {
    Finger(SDL_FINGERDOWN, 11, 70.f / kWidth, 1 - 45.f / kHeight);
    Finger(SDL_FINGERDOWN, 12, 0.8f, 0.2f);
    Frame();
    EXPECT_TRUE(events->IsPressed(0));
    EXPECT_TRUE(events->IsPressed(1));
    // The second finger lifting does not lift the first; the first lifting on the button clicks.
    Finger(SDL_FINGERUP, 12, 0.8f, 0.2f);
    Frame();
    EXPECT_TRUE(events->IsPressed(0));
    EXPECT_FALSE(events->IsPressed(1));
    EXPECT_EQ(clicks, 0);
    Finger(SDL_FINGERUP, 11, 70.f / kWidth, 1 - 45.f / kHeight);
    Frame();
    EXPECT_FALSE(events->IsPressed(0));
    EXPECT_EQ(clicks, 1);
    // A touch SDL made up from the mouse is not a second pointer.
    SDL_Event fromMouse{};
    fromMouse.type = SDL_FINGERDOWN;
    fromMouse.tfinger.touchId = SDL_MOUSE_TOUCHID;
    Push(fromMouse);
    Frame();
    EXPECT_FALSE(events->IsPressed(0));
}

TEST_F(SdlInputTest, BackKeyReadsInTheFrameAfterItsPress) {
    Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    Frame();
    EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::Escape));
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
    Frame();
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
    Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    Frame();
    Frame();
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
    EXPECT_TRUE(engine::Input::GetKeyUp(engine::KeyCode::Escape));
    // A phone's back key is the same key.
    Key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK);
    Frame();
    EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::Escape));
}

TEST_F(SdlInputTest, KeysDriveAndSpaceFires) {
    Key(SDL_KEYDOWN, SDL_SCANCODE_W);
    Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
    Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    Frame();
    EXPECT_NEAR(engine::VirtualInput::GetAxis("Horizontal"), 0.7071f, 1e-3f);
    EXPECT_NEAR(engine::VirtualInput::GetAxis("Vertical"), 0.7071f, 1e-3f);
    EXPECT_TRUE(engine::VirtualInput::GetButton("Fire"));
    Key(SDL_KEYUP, SDL_SCANCODE_W);
    Key(SDL_KEYUP, SDL_SCANCODE_RIGHT);
    Key(SDL_KEYUP, SDL_SCANCODE_SPACE);
    Frame();
    EXPECT_EQ(engine::VirtualInput::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(engine::VirtualInput::GetAxis("Vertical"), 0.0f);
    EXPECT_FALSE(engine::VirtualInput::GetButton("Fire"));
    Frame();
    EXPECT_TRUE(engine::VirtualInput::GetButtonUp("Fire"));
}

TEST_F(SdlInputTest, SizeAndOrientationFollowTheWindow) {
    window->SetSize(300, 500);
    EXPECT_EQ(engine::Screen::width(), 300);
    EXPECT_EQ(engine::Screen::height(), 500);
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait);
    window->SetSize(640, 360);
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeLeft);
    // The game asking for a size moves the window to it.
    engine::Screen::SetResolution(500, 700, false);
    Frame();
    EXPECT_EQ(window->renderer().width(), 500);
    EXPECT_EQ(window->renderer().height(), 700);
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait);
}

}  // namespace
}  // namespace zephurra::test
