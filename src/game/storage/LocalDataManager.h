#pragma once
// Settings kept on this device only: typed properties, each on one key of the save store.
// "Store" properties ask the store on every read; cached ones (se, vibe, fixedOrigin,
// language) read it once per run. Every setter writes through at once.
//
// The store is attached at start-up (OpenStore) or by tests (AttachStore); the first use
// without one opens the default save folder.

#include "game/common/DateTime.h"
#include "platform/SaveStore.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zephurra {

class LocalDataManager {
  public:
    // Replaces the store and forgets what the cached properties held.
    static void AttachStore(std::shared_ptr<platform::SaveStore> store);
    // Opens the save file in the data folder (DataDirectory rules) and attaches it. When that
    // fails the error is logged, an in-memory store is attached, and the result is false.
    static bool OpenStore(const std::optional<std::filesystem::path>& dataDir = std::nullopt);
    static platform::SaveStore& Store();

    // The default of the date properties: 1970-01-01 00:00:00 local time.
    static DateTime UnsetDate();

    static std::string roomRegion();
    static void roomRegion(const std::string& value);
    static DateTime lastNewsDate();
    static void lastNewsDate(DateTime value);
    static bool bgm();
    static void bgm(bool value);
    static bool se();
    static void se(bool value);
    static bool tutorial();
    static void tutorial(bool value);
    static DateTime loginBonusLastCheckDate();
    static void loginBonusLastCheckDate(DateTime value);
    static DateTime loginBonusReceivedDate();
    static void loginBonusReceivedDate(DateTime value);
    static bool vibe();
    static void vibe(bool value);
    static bool fixedOrigin();
    static void fixedOrigin(bool value);
    static std::int32_t winningStreak();
    static void winningStreak(std::int32_t value);
    static std::int32_t losingStreak();
    static void losingStreak(std::int32_t value);
    static std::int32_t todayWin();
    static void todayWin(std::int32_t value);
    static std::int32_t todayLose();
    static void todayLose(std::int32_t value);
    static std::string today();
    static void today(const std::string& value);
    static bool gameStarted();
    static void gameStarted(bool value);
    static std::int32_t reviewAsked();
    static void reviewAsked(std::int32_t value);
    static std::int32_t playCountForAd();
    static void playCountForAd(std::int32_t value);
    static bool languageSaved();
    static void languageSaved(bool value);
    // "ja" or "en"; any other held code reads as "en".
    static std::string language();
    static void language(const std::string& value);
    static bool BackendPushRegistered();
    static void BackendPushRegistered(bool value);

    // The language as held, before the "ja"/"en" rule (the device code on a first run).
    static const std::string& heldLanguage() { return _language; }

  private:
    static bool _se;
    static bool _vibe;
    static bool _fixedOrigin;
    static std::string _language;
    static bool _seLoaded;
    static bool _vibeLoaded;
    static bool _fixedOriginLoaded;
    static bool _languageLoaded;
};

}  // namespace zephurra
