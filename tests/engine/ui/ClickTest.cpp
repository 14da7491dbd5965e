/*
 * Sends pointer events through the event system and checks which button handlers run, recording
 * their names in one shared list in call order. A press starts at the topmost graphic and goes up
 * its parents to a handler that takes it; a click follows only if the release ends on that same
 * handler. The later tests reach buttons by object path instead of by position.
 */
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTest.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace engine::uitest {
namespace {

// Two buttons side by side: ok at x 0..100, cancel at x 200..300, both y 0..50.
class ClickTest : public CanvasFixture {
  protected:
    ClickTest() {
        container = Box("container", canvasObject->transform(), 0, 0, 400, 100);
        ok = MakeButton("ok", 0);
        cancel = MakeButton("cancel", 200);
        ok->onClick.Add([this] { clicks.push_back("ok"); });
        cancel->onClick.Add([this] { clicks.push_back("cancel"); });
    }

    // Places the new button again with anchors and pivot at the container's lower-left corner. As
    // the container itself starts at 0, 0, x is also the screen position.
    Button* MakeButton(const char* name, float x) {
        Button* button = UiFactory::CreateButton(name, container->transform(), {100, 50}, name);
        UiFactory::Place(*RectTransform::Of(*button->gameObject()), Vector2::zero, Vector2::zero,
                         Vector2::zero, {x, 0}, {100, 50});
        return button;
    }

    GameObject* container = nullptr;
    Button* ok = nullptr;
    Button* cancel = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(ClickTest, ClickNeedsDownAndUpOnTheSameButton) {
    // The press lands on the label, a child of the button: the button takes it.
    EXPECT_TRUE(events->Click({50, 25}));
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"});

    events->PointerDown({50, 25});
    EXPECT_TRUE(ok->IsPressed());
    // Released over the other button: the pressed one is let go, and neither of the two gets a
    // click.
    events->PointerUp({250, 25});
    EXPECT_FALSE(ok->IsPressed());
    events->PointerDown({50, 25});
    events->PointerUp({150, 25});  // released over nothing
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"});

    // Small wobble below the drag threshold is still a click.
    events->PointerDown({250, 25});
    events->PointerMove({255, 28});
    events->PointerUp({255, 28});
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "cancel"}));
}

TEST_F(ClickTest, NonInteractableButtonsDoNothingAndStillCoverWhatIsBelow) {
    Button* below = MakeButton("below", 0);
    // Puts the new button beneath ok at the same place, so a click that fell through ok would show
    // up as "below".
    below->transform()->SetAsFirstSibling();
    below->onClick.Add([this] { clicks.push_back("below"); });

    ok->interactable = false;
    events->Click({50, 25});
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(ok->IsPressed());

    ok->interactable = true;
    // The group sits on the parent, so it switches off both buttons although their own flags are
    // still true.
    auto* group = container->AddComponent<CanvasGroup>();
    group->interactable = false;
    events->Click({50, 25});
    events->Click({250, 25});
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(ok->IsInteractable());

    group->interactable = true;
    events->Click({50, 25});
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"});
}

TEST_F(ClickTest, DisabledButtonLetsTheClickReachTheHandlerAbove) {
    auto* panel = container->AddComponent<Button>();
    panel->onClick.Add([this] { clicks.push_back("container"); });
    // Only the Button component is disabled. Its graphics are still hit, and the event goes on up
    // to the container's button. This differs from a non-interactable button, which keeps the
    // click and does nothing.
    ok->SetEnabled(false);
    events->Click({50, 25});
    EXPECT_EQ(clicks, std::vector<std::string>{"container"});
}

TEST_F(ClickTest, ButtonDestroyedWhilePressedIsForgotten) {
    events->PointerDown({50, 25});
    Object::Destroy(ok->gameObject());
    // Destroy takes effect in the frame, so this step is needed for the object to be gone before
    // the release.
    engine.Step(1 / 30.f);
    EXPECT_FALSE(events->PointerUp({50, 25}));
    EXPECT_TRUE(clicks.empty());
}

// The fixture's listener was added first and has run before the throwing one, so "ok" is recorded.
// The click still counts as handled.
TEST_F(ClickTest, FailingHandlerIsLoggedAndContained) {
    ok->onClick.Add([] { throw std::runtime_error("boom"); });
    LogCapture log;
    EXPECT_TRUE(events->Click({50, 25}));
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"});
    EXPECT_TRUE(log.Contains("boom"));
}

// The trigger shares its object with the button. It takes down and up, yet the button still gets
// its click from the same events.
TEST_F(ClickTest, EventTriggerTakesOnlyTheEventsItListensFor) {
    auto* trigger = ok->gameObject()->AddComponent<EventTrigger>();
    std::vector<std::string> seen;
    trigger->AddListener(PointerEvent::Down, [&](PointerEventData& d) {
        seen.push_back("down@" + std::to_string(static_cast<int>(d.position.x)));
    });
    trigger->AddListener(PointerEvent::Up, [&](PointerEventData&) { seen.push_back("up"); });
    events->Click({50, 25});
    EXPECT_EQ(seen, (std::vector<std::string>{"down@50", "up"}));
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"});

    // Only the listener for Down goes; the one for Up stays and adds a second "up".
    trigger->RemoveAllListeners(PointerEvent::Down);
    events->Click({50, 25});
    EXPECT_EQ(seen, (std::vector<std::string>{"down@50", "up", "up"}));
}

TEST_F(ClickTest, PressButtonByPath) {
    struct Case {
        const char* path;
        bool expected;
    };
    EXPECT_TRUE(UiTest::PressButton(container, "ok"));
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"});

    cancel->interactable = false;
    GameObject* hidden =
        UiFactory::CreateButton("hidden", container->transform(), {10, 10})->gameObject();
    hidden->SetActive(false);
    // The failures have different causes: no such object, an object without a button, a button
    // that is not interactable, and an inactive one. The label is refused here although a pointer
    // press on it would reach the button, because the path must name the button itself.
    for (const Case& c : {Case{"missing", false}, Case{"ok/Text", false}, Case{"cancel", false},
                          Case{"hidden", false}, Case{"ok", true}}) {
        EXPECT_EQ(UiTest::PressButton(canvasObject, std::string("container/") + c.path), c.expected)
            << c.path;
    }
    EXPECT_FALSE(UiTest::PressButton(nullptr, "ok"));
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "ok"}));

    EXPECT_EQ(UiTest::GetText(canvasObject, "container/cancel/Text"), "cancel");
    // The label's text belongs to the child object; children are not searched, so the button
    // itself gives no text.
    EXPECT_EQ(UiTest::GetText(canvasObject, "container/cancel"), std::nullopt);
    EXPECT_TRUE(UiTest::ClickAt({50, 25}));
    EXPECT_EQ(clicks.size(), 3u);
}

}  // namespace
}  // namespace engine::uitest
