#pragma once
// An engine with the game's layers, the body and shell content types and the real assets
// mounted, so tests build the very templates the game uses.

#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "game/common/AssetDirectory.h"
#include "game/common/GameLayers.h"
#include "game/progression/DataManager.h"
#include "game/ui/ViewManager.h"

namespace zephurra {

void RegisterBodyContentTypes();

namespace test {

class BodyFixture : public testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    BodyFixture() {
        GameLayers::Apply();
        RegisterBodyContentTypes();
        mounted = engine::ContentLibrary::Mount(AssetDirectory::Get());
        DataManager::ResetForTests();
        ViewManager::currentView = VIEW::None;
    }
    ~BodyFixture() override {
        DataManager::ResetForTests();
        ViewManager::currentView = VIEW::None;
    }

    // A copy of a template of the assets; fails the test when it cannot be built.
    engine::GameObject* Make(const std::string& name, engine::Vector3 position = {},
                             engine::Quaternion rotation = engine::Quaternion::identity) {
        auto made = engine::Resources::Load<engine::Template>(name);
        EXPECT_NE(made, nullptr) << name;
        if (made == nullptr)
            return nullptr;
        return engine::Object::Instantiate(made, position, rotation);
    }

    // A floor whose top is y = 0, as the stages have it.
    engine::GameObject* Ground() {
        engine::GameObject* ground = engine::GameObject::Create("Ground");
        ground->tag = "Ground";
        ground->transform()->SetPosition({0, -0.5f, 0});
        auto* box = ground->AddComponent<engine::BoxCollider>();
        box->SetSize({40, 1, 40});
        return ground;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(kFrame);
    }

    engine::Engine engine;
    bool mounted = false;
};

}  // namespace test
}  // namespace zephurra
