#include "CommonObjects.h"

#include "engine/core/GameObject.h"
#include "game/backend/BackendManager.h"
#include "game/match/GameManager.h"
#include "game/match/NetworkManager.h"
#include "game/ui/ViewManager.h"

namespace zephurra::app {

std::shared_ptr<const engine::Template> CommonObjectsTemplate() {
    return std::make_shared<engine::Template>("CommonObjects", [] {
        engine::GameObject* root = engine::GameObject::Create("CommonObjects");
        // The view manager makes its canvas ("Canvas", beside it) with the event system that
        // turns touches into presses.
        engine::GameObject* managers = engine::GameObject::Create("Managers", root->transform());
        // The backend first: it sets up the sign-in that start-up calls.
        managers->AddComponent<BackendManager>();
        managers->AddComponent<ViewManager>();
        managers->AddComponent<NetworkManager>();
        managers->AddComponent<GameManager>();
        return root;
    });
}

}  // namespace zephurra::app
