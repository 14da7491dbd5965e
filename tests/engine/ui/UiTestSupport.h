#pragma once
// Shared set-up for the canvas tests: an engine on the manual clock, an 800 x 600 screen, a root
// canvas at scale 1 (so canvas units are screen pixels, origin at the lower left) and an event
// system.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

#include <gtest/gtest.h>

namespace engine::uitest {

inline void ExpectRect(const Rect& actual, const Rect& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

inline void ExpectVector(Vector2 actual, Vector2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

class CanvasFixture : public ::testing::Test {
  protected:
    CanvasFixture() {
        Screen::SetSize(800, 600);
        canvasObject = UiFactory::CreateCanvas("Canvas");
        canvas = canvasObject->GetComponent<Canvas>();
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        canvas->ForceUpdate();
    }

    // An element placed with its lower-left corner at (x, y) in screen pixels.
    GameObject* Box(const char* name, Transform* parent, float x, float y, float w, float h) {
        GameObject* object = UiFactory::CreateElement(name, parent, {w, h});
        UiFactory::Place(*RectTransform::Of(*object), Vector2::zero, Vector2::zero, Vector2::zero,
                         {x, y}, {w, h});
        return object;
    }

    Engine engine;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
};

}  // namespace engine::uitest
