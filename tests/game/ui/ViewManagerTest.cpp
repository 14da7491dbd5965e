/*
 * Checks how the view manager fits the game to a screen and switches between views. At start-up it
 * scales the resolution down and works out margins and a match factor; after that it watches the
 * screen frame by frame and, on a turn, lays out camera, canvas and views one frame later. The
 * tests therefore change the screen or device first, step two frames and then read the results.
 * View changes act at once, reuse views already created and hide open dialogs, with requests
 * recorded for counting.
 */
#include <cmath>

#include "ViewsFixture.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "game/tank/Tank.h"
#include "game/ui/HomeView.h"
#include "game/ui/ModeView.h"

namespace zephurra::test {
namespace {

using engine::DeviceOrientation;
using Kind = ViewManager::Request::Kind;

class ViewManagerTest : public ViewsFixture {};

// A plain TEST without the fixture, because each case needs a manager that starts up on its own
// screen size.
TEST(ViewManagerStartUp, LowersTheResolutionAndSetsTheMarginsAndMatchFactor) {
    struct Case {
        int width, height;
        int newWidth, newHeight;
        float topBottom, leftRight, match;
    };
    // On the first phone the short side becomes 750 and the long one 1920 * 750 / 1080, cut to
    // 1333. On the tablet the long side becomes 1334 and the short one 1000; a 9:16 area is 1334 *
    // 0.5625 = 750.375 wide, which leaves (1000 - 750.375) / 2 = 124.8125 on either side.
    const Case cases[] = {
        {1080, 1920, 750, 1333, 0.0f, 0.0f, 0.0f},        // a 9:16 phone
        {1125, 2436, 750, 1624, 68.0f, 0.0f, 0.0f},       // a tall phone: long-side inset
        {1536, 2048, 1000, 1334, 0.0f, 124.8125f, 1.0f},  // a tablet: short-side inset
        // Smaller than the design: kept (a hair squarer than 9:16, so matched by height).
        {640, 1136, 640, 1136, 0.0f, 0.5f, 1.0f},
        {1920, 1080, 1333, 750, 0.0f, 0.0f, 1.0f},        // landscape 16:9
        {2048, 1536, 1334, 1000, 0.0f, 124.8125f, 0.0f},  // landscape tablet
    };
    for (const Case& c : cases) {
        // A new engine for each round, gone at its end, so the manager of one case does not linger
        // into the next. The screen size is set before the component is added, as start-up reads
        // it.
        engine::Engine own;
        engine::Screen::SetSize(c.width, c.height);
        ViewManager* manager =
            engine::GameObject::Create("CommonObjects")->AddComponent<ViewManager>();
        ASSERT_EQ(ViewManager::instance(), manager);
        EXPECT_EQ(engine::Screen::width(), c.newWidth) << c.width << "x" << c.height;
        EXPECT_EQ(engine::Screen::height(), c.newHeight) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(ViewManager::TopBottomMargin, c.topBottom) << c.width;
        EXPECT_NEAR(ViewManager::LeftRightMargin, c.leftRight, 1e-3f) << c.width;
        EXPECT_FLOAT_EQ(manager->startMatchFactor, c.match) << c.width;
        // The manager keeps the width from before the reduction, and the aspect ratio is also
        // taken from the original size, free of the rounding in the new one.
        EXPECT_EQ(manager->defaultScreenWidth, c.width);
        EXPECT_FLOAT_EQ(ViewManager::aspectRatio,
                        static_cast<float>(c.width) / static_cast<float>(c.height));
    }
}

TEST_F(ViewManagerTest, FirstFrameAndEveryTurnRelayOutCameraCanvasAndViews) {
    Start(false);
    int raised = 0;
    views->OnScreenRotation.Add([&] { ++raised; });
    // Cleared so that the values checked below can only come from the layout.
    Tank::camY = Tank::camZ = Tank::camOffsetZ = 0.0f;
    Step(2);  // seen in the first frame, laid out one frame later
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(ViewManager::isPortrait);
    EXPECT_FLOAT_EQ(Tank::camY, 13.0f);
    EXPECT_FLOAT_EQ(Tank::camZ, 13.0f);
    EXPECT_FLOAT_EQ(Tank::camOffsetZ, 1.5f);
    engine::CanvasScaler* scaler = views->canvasScaler();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->referenceResolution, (engine::Vector2{750.0f, 1334.0f}));
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0.0f);
    // Further frames without a turn must not raise the event again.
    Step(5);
    EXPECT_EQ(raised, 1);

    // A device lying flat goes by the screen's shape.
    engine::Screen::SetSize(1334, 750);
    engine::Screen::SetDeviceOrientation(DeviceOrientation::FaceUp);
    // The size now says landscape while the device gives no direction; LandscapeLeft is what gets
    // recorded for it.
    Step(2);
    EXPECT_EQ(raised, 2);
    EXPECT_FALSE(ViewManager::isPortrait);
    EXPECT_EQ(views->PrevOrientation, DeviceOrientation::LandscapeLeft);
    EXPECT_FLOAT_EQ(Tank::camY, 7.15f);
    EXPECT_FLOAT_EQ(Tank::camZ, 7.15f);
    EXPECT_FLOAT_EQ(Tank::camOffsetZ, 1.0f);
    EXPECT_EQ(scaler->referenceResolution, (engine::Vector2{1334.0f, 750.0f}));
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 1.0f);

    // Left to right: laid out again, with the same results; the margins stay.
    engine::Screen::SetDeviceOrientation(DeviceOrientation::LandscapeRight);
    Step(2);
    EXPECT_EQ(raised, 3);
    EXPECT_FALSE(ViewManager::isPortrait);
    EXPECT_FLOAT_EQ(ViewManager::TopBottomMargin, 0.0f);
}

TEST_F(ViewManagerTest, FieldOfViewFollowsTheOrientation) {
    // Turns a horizontal angle into a vertical one: tan(18.5625 / 2) is about 0.163, divided by
    // 0.5625 about 0.291, whose arctangent doubled is about 32.4 degrees.
    EXPECT_NEAR(ViewManager::calcVertivalFOV(18.5625f, 0.5625f), 32.4f, 0.05f);
    Start(false);
    engine::GameObject* object = engine::GameObject::Create("Main Camera");
    object->tag = "MainCamera";
    auto* camera = object->AddComponent<engine::Camera>();
    Step(2);
    // Portrait derives the angle from the camera's real aspect, so the expected value is computed
    // the same way; landscape uses a fixed 30.
    EXPECT_NEAR(camera->fieldOfView, ViewManager::calcVertivalFOV(18.5625f, camera->aspect()),
                1e-4f);
    engine::Screen::SetSize(1334, 750);
    Step(2);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 30.0f);
}

TEST_F(ViewManagerTest, ViewsAreCreatedOnceInactiveThroughInstanceAndActiveThroughChangeView) {
    Start();
    // Asking for the instance creates the view but leaves it inactive; changeView later activates
    // this same object, which the counts of one per type confirm.
    ModeView* mode = ModeView::instance();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(Under("ModeView"), mode->gameObject());
    EXPECT_FALSE(mode->gameObject()->activeSelf());
    EXPECT_EQ(ModeView::instance(), mode);
    EXPECT_FALSE(ModeView::hide());  // not showing: the back key is not its

    views->changeView(VIEW::HomeView);
    engine::GameObject* home = Under("HomeView");
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->activeSelf());
    EXPECT_EQ(ViewManager::currentView, VIEW::HomeView);

    views->changeView(VIEW::ModeView);
    EXPECT_TRUE(mode->gameObject()->activeSelf());
    EXPECT_FALSE(home->activeSelf());
    EXPECT_EQ(engine::Object::FindObjectsOfType<ModeView>(true).size(), 1u);
    EXPECT_EQ(engine::Object::FindObjectsOfType<HomeView>(true).size(), 1u);

    // The view already current: nothing at all, not even a session extension.
    views->ClearRequests();
    capture.Clear();
    views->changeView(VIEW::ModeView);
    EXPECT_TRUE(views->requests().empty());
    EXPECT_FALSE(capture.Contains("change View"));

    views->changeView(VIEW::None);
    EXPECT_FALSE(mode->gameObject()->activeSelf());
    EXPECT_FALSE(home->activeSelf());
}

TEST_F(ViewManagerTest, AViewChangeHidesOpenDialogsWithoutDestroyingThem) {
    Start();
    views->changeView(VIEW::HomeView);
    views->ShowMessageDialog("hello", nullptr, "OK", "", true);
    engine::GameObject* dialog = views->go.get();
    ASSERT_NE(dialog, nullptr);
    // The Ref turns false once its object is destroyed, so after a step it tells a hidden dialog
    // from a destroyed one.
    const engine::Ref<engine::GameObject> kept(dialog);
    views->changeView(VIEW::ModeView);
    Step();
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->activeSelf());
    // No longer current: the back key goes to the mode view.
    EXPECT_TRUE(ModeView::hide());
    EXPECT_EQ(ViewManager::currentView, VIEW::HomeView);
}

TEST_F(ViewManagerTest, LoadingOverlayShowsTheLoadingText) {
    Start(false);
    views->ShowLoading(true);
    engine::GameObject* overlay = engine::GameObject::Find("Canvas/Loading");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_EQ(engine::UiTest::GetText(overlay, "txt"), LanguageHelper::GetText(TextType::Loading));
    // Only hides the overlay, so the pointer found earlier can still be read. Showing and hiding
    // are recorded as separate kinds, one each.
    views->ShowLoading(false);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(Count(Kind::ShowLoading), 1);
    EXPECT_EQ(Count(Kind::HideLoading), 1);
}

}  // namespace
}  // namespace zephurra::test
