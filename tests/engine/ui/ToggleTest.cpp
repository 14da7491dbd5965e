/*
 * Drives three toggles through clicks and direct calls, first tied to one group and then without
 * it. The fixture's constructor builds them in a row and has each write its changes to a shared
 * log, so a test can check the order of notifications as well as the final states. Clicks go by
 * screen position, so the coordinates in the tests must agree with that row.
 */
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::uitest {
namespace {

class ToggleTest : public CanvasFixture {
  protected:
    ToggleTest() {
        group = canvasObject->AddComponent<ToggleGroup>();
        for (int i = 0; i < 3; ++i) {
            GameObject* object =
                Box("toggle", canvasObject->transform(), 100.0f * static_cast<float>(i), 0, 50, 50);
            object->AddComponent<Image>();
            auto* toggle = object->AddComponent<Toggle>();
            toggle->graphic = UiFactory::CreateImage("check", object->transform(), {20, 20});
            toggle->SetGroup(group);
            // i is captured by value, so each listener keeps its own index; toggle 1 going on logs
            // "1+".
            toggle->onValueChanged.Add(
                [this, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
            toggles.push_back(toggle);
        }
    }

    std::vector<bool> States() {
        std::vector<bool> states;
        for (Toggle* t : toggles)
            states.push_back(t->isOn());
        return states;
    }

    ToggleGroup* group = nullptr;
    std::vector<Toggle*> toggles;
    std::vector<std::string> log;
};

TEST_F(ToggleTest, GroupKeepsOneOn) {
    toggles[0]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(toggles[0]->graphic->enabled());
    EXPECT_FALSE(toggles[1]->graphic->enabled());

    // Toggle 1 covers x 100 to 150 and y 0 to 50, so this point hits it; toggle 0 reports going
    // off before toggle 1 reports going on.
    events->Click({110, 10});
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(log, (std::vector<std::string>{"0-", "1+"}));

    // The one that is on stays on when clicked again.
    events->Click({110, 10});
    // Turning it off from code is refused too, and neither attempt adds to the log.
    toggles[1]->SetIsOn(false);
    EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(log.size(), 2u);

    group->allowSwitchOff = true;
    events->Click({110, 10});
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(group->GetFirstActiveToggle(), nullptr);
}

TEST_F(ToggleTest, WithoutAGroupEachFlipsAlone) {
    for (Toggle* t : toggles)
        t->SetGroup(nullptr);
    toggles[0]->SetIsOn(true);
    toggles[2]->SetIsOn(true);
    EXPECT_EQ(States(), (std::vector<bool>{true, false, true}));
    toggles[0]->interactable = false;
    // Press returns false and leaves a toggle that is not interactable as it was, here still on.
    EXPECT_FALSE(toggles[0]->Press());
    EXPECT_TRUE(toggles[2]->Press());
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
}

}  // namespace
}  // namespace engine::uitest
