/*
 * Finds one device that can vibrate and sends it pulses, preferring a game controller over a plain
 * haptic device. Open searches and stores the handle in a shared state, Pulse uses whichever
 * handle is set, and Close releases it and clears the state so that a later Open searches again.
 */
#include "engine/audio/Rumble.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct RumbleState {
    bool open = false;
    SDL_GameController* controller = nullptr;
    SDL_Haptic* haptic = nullptr;
};

RumbleState& State() {
    static RumbleState state;
    return state;
}

}  // namespace

bool Rumble::Open() {
    RumbleState& state = State();
    if (!state.open) {
        // Set before the search, so a failed one isn't repeated on later calls; they just return
        // false until Close.
        state.open = true;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) {
            Log::Infof("rumble: no haptics ({})", SDL_GetError());
            return false;
        }
        for (int i = 0; i < SDL_NumJoysticks() && state.controller == nullptr; ++i) {
            if (SDL_IsGameController(i))
                state.controller = SDL_GameControllerOpen(i);
        }
        if (state.controller == nullptr && SDL_NumHaptics() > 0) {
            state.haptic = SDL_HapticOpen(0);
            // A haptic device without simple rumble support is of no use to Pulse, so it is closed
            // again.
            if (state.haptic != nullptr && SDL_HapticRumbleInit(state.haptic) != 0) {
                SDL_HapticClose(state.haptic);
                state.haptic = nullptr;
            }
        }
        Log::Infof("rumble: {}", state.controller != nullptr ? "game controller"
                                 : state.haptic != nullptr   ? "haptic device"
                                                             : "no device");
    }
    return state.controller != nullptr || state.haptic != nullptr;
}

void Rumble::Close() {
    RumbleState& state = State();
    // The handles are closed before the subsystems they depend on.
    if (state.controller != nullptr)
        SDL_GameControllerClose(state.controller);
    if (state.haptic != nullptr)
        SDL_HapticClose(state.haptic);
    if (state.open)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
    state = RumbleState{};
}

bool Rumble::Pulse(int milliseconds) {
    RumbleState& state = State();
    // Negative lengths become 0; cast directly, -1 would turn into 4294967295 milliseconds, about
    // 49 days.
    const auto length = static_cast<Uint32>(milliseconds > 0 ? milliseconds : 0);
    if (state.controller != nullptr)
        return SDL_GameControllerRumble(state.controller, 0xFFFF, 0xFFFF, length) == 0;
    if (state.haptic != nullptr)
        return SDL_HapticRumblePlay(state.haptic, 1.0f, length) == 0;
    return false;
}

}  // namespace engine
