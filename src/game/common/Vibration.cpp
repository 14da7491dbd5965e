/*
 * Sends both pulse lengths through one shared path that checks the player's setting, records the
 * length and then rumbles or logs it.
 */
#include "game/common/Vibration.h"

#include "engine/audio/Rumble.h"
#include "engine/core/Log.h"
#include "game/storage/LocalDataManager.h"

namespace zephurra {
namespace {

std::vector<int>& Pulses() {
    static std::vector<int> pulses;
    return pulses;
}

void Pulse(int milliseconds) {
    // With the setting off nothing is recorded either, so pulses() stays as it was.
    if (!LocalDataManager::vibe())
        return;
    Pulses().push_back(milliseconds);
    if (!engine::Rumble::Pulse(milliseconds))
        engine::Log::Infof("Vibrate {}ms", milliseconds);
}

}  // namespace

void Vibration::Vibrate() {
    Pulse(kLongMs);
}

void Vibration::VibrateShort() {
    Pulse(kShortMs);
}

const std::vector<int>& Vibration::pulses() {
    return Pulses();
}

void Vibration::ResetForTests() {
    Pulses().clear();
}

}  // namespace zephurra
