/*
 * Awake does all the work behind the process-wide inited flag, and each step copes with a missing
 * piece: no template or no sign-in function logs an error and the rest goes on.
 */
#include "game/match/Main.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"

namespace zephurra {

int Main::VSyncCountFor(int refreshRate) {
    switch (refreshRate) {
        case 30:
            return 1;
        // 60 Hz with a count of 2 gives 30 frames a second, matching kTargetFrameRate.
        case 60:
            return 2;
        default:
            return 0;
    }
}

void Main::Awake() {
    if (inited)
        return;
    // Set before Instantiate, so another Awake during the copy already stops at the guard.
    inited = true;

    if (commonObjectsTemplate != nullptr) {
        if (engine::GameObject* common = Instantiate(commonObjectsTemplate))
            DontDestroyOnLoad(common);
    } else {
        engine::Log::Error("Main: the common objects template is missing");
    }

    if (engine::Engine* current = engine::Engine::Current()) {
        current->SetVSyncCount(VSyncCountFor(engine::Screen::currentResolution().refreshRate));
        current->SetTargetFrameRate(kTargetFrameRate);
    }

    if (backendLogin) {
        backendLogin(false);
    } else {
        engine::Log::Error("Main: no backend sign-in is set up");
    }
}

}  // namespace zephurra
