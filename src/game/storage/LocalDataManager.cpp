/*
 * Maps typed getters and setters onto string keys of one save store shared by the whole process.
 * Most properties go straight through Load and Save; se, vibe, fixedOrigin and language also keep
 * a static copy with a loaded flag. AttachStore swaps the store and clears those copies together,
 * and Store opens the default one when none is attached. The key strings are part of the saved
 * data, so renaming one cuts the setting off from the value a device already holds.
 */
#include "game/storage/LocalDataManager.h"

#include "engine/core/Log.h"
#include "game/common/LanguageHelper.h"
#include "platform/DataDirectory.h"
#include "platform/MemorySaveStore.h"
#include "platform/SqliteSaveStore.h"

namespace zephurra {
namespace {

// Built on first use, so it does not depend on the order in which statics are initialised. It is
// null until a store is attached, and the returned reference lets AttachStore replace it.
std::shared_ptr<platform::SaveStore>& CurrentStore() {
    static std::shared_ptr<platform::SaveStore> store;
    return store;
}

// T is the type asked of the store, so a getter has to agree with its setter on both key and type.
template <typename T>
T Load(const char* key, T fallback) {
    return LocalDataManager::Store().Get<T>(key, std::move(fallback));
}

void Save(const char* key, platform::SaveValue value) {
    LocalDataManager::Store().Write(key, value);
}

}  // namespace

bool LocalDataManager::_se = true;
bool LocalDataManager::_vibe = true;
bool LocalDataManager::_fixedOrigin = true;
// heldLanguage() returns this field without loading it, so it answers "en" until language() has
// been read or set.
std::string LocalDataManager::_language = "en";
bool LocalDataManager::_seLoaded = false;
bool LocalDataManager::_vibeLoaded = false;
bool LocalDataManager::_fixedOriginLoaded = false;
bool LocalDataManager::_languageLoaded = false;

void LocalDataManager::AttachStore(std::shared_ptr<platform::SaveStore> store) {
    CurrentStore() = std::move(store);
    _se = true;
    _vibe = true;
    _fixedOrigin = true;
    _language = "en";
    // Without clearing the flags, the cached getters would go on answering with values from the
    // previous store. Attaching a null store is possible: the next Store() call then opens the
    // default one.
    _seLoaded = false;
    _vibeLoaded = false;
    _fixedOriginLoaded = false;
    _languageLoaded = false;
}

bool LocalDataManager::OpenStore(const std::optional<std::filesystem::path>& dataDir) {
    const auto directory = platform::DataDirectory::Resolve(dataDir);
    // Stands when no directory could be resolved; a failed open replaces it with its own message.
    std::string error = "no data folder: set ZEPHURRA_DATA_DIR or HOME";
    if (directory) {
        auto opened = platform::SqliteSaveStore::OpenInDirectory(*directory);
        if (opened.store) {
            AttachStore(std::move(opened.store));
            return true;
        }
        error = std::move(opened.error);
    }
    engine::Log::Errorf("LocalDataManager: {}; settings are kept for this run only", error);
    // A store is attached on this path too, so settings still work in memory and Store() has
    // something to return.
    AttachStore(std::make_shared<platform::MemorySaveStore>());
    return false;
}

platform::SaveStore& LocalDataManager::Store() {
    // OpenStore attaches a store whether it succeeds or fails, which is what makes the dereference
    // below valid.
    if (!CurrentStore())
        OpenStore();
    return *CurrentStore();
}

DateTime LocalDataManager::UnsetDate() {
    // Midnight on the device's own clock, so the instant itself differs between time zones.
    return CivilTime{1970, 1, 1, 0, 0, 0}.ToLocal();
}

std::string LocalDataManager::roomRegion() {
    return Load<std::string>("roomServiceRegion", "");
}
void LocalDataManager::roomRegion(const std::string& value) {
    Save("roomServiceRegion", value);
}

// UnsetDate() is worked out on every call, even when a date is stored, because it is passed as the
// fallback.
DateTime LocalDataManager::lastNewsDate() {
    return Load<DateTime>("lastNewsDate", UnsetDate());
}
void LocalDataManager::lastNewsDate(DateTime value) {
    Save("lastNewsDate", value);
}

bool LocalDataManager::bgm() {
    return Load<bool>("bgm", true);
}
void LocalDataManager::bgm(bool value) {
    Save("bgm", value);
}

bool LocalDataManager::se() {
    // Only the first call reaches the store. A value written to the store by other means is not
    // seen until AttachStore clears the flag.
    if (!_seLoaded) {
        _se = Load<bool>("se", true);
        _seLoaded = true;
    }
    return _se;
}
void LocalDataManager::se(bool value) {
    _se = value;
    // A setter that runs before any getter counts as the load, so the next read uses the value
    // just set.
    _seLoaded = true;
    Save("se", value);
}

bool LocalDataManager::tutorial() {
    return Load<bool>("tutorial", false);
}
void LocalDataManager::tutorial(bool value) {
    Save("tutorial", value);
}

DateTime LocalDataManager::loginBonusLastCheckDate() {
    return Load<DateTime>("loginBonusLastCheckDate", UnsetDate());
}
void LocalDataManager::loginBonusLastCheckDate(DateTime value) {
    Save("loginBonusLastCheckDate", value);
}

DateTime LocalDataManager::loginBonusReceivedDate() {
    return Load<DateTime>("loginBonusReceivedDate", UnsetDate());
}
void LocalDataManager::loginBonusReceivedDate(DateTime value) {
    Save("loginBonusReceivedDate", value);
}

bool LocalDataManager::vibe() {
    if (!_vibeLoaded) {
        // The fallback matches the initial value of _vibe and the one AttachStore restores; keep
        // the three alike when changing the default. The same goes for se and fixedOrigin.
        _vibe = Load<bool>("vibe", true);
        _vibeLoaded = true;
    }
    return _vibe;
}
void LocalDataManager::vibe(bool value) {
    _vibe = value;
    _vibeLoaded = true;
    Save("vibe", value);
}

bool LocalDataManager::fixedOrigin() {
    if (!_fixedOriginLoaded) {
        _fixedOrigin = Load<bool>("fixedOrigin", true);
        _fixedOriginLoaded = true;
    }
    return _fixedOrigin;
}
void LocalDataManager::fixedOrigin(bool value) {
    _fixedOrigin = value;
    _fixedOriginLoaded = true;
    Save("fixedOrigin", value);
}

// Not cached, so MatchSettlement::CountResult, which reads this and writes it back plus one, works
// from the stored number.
std::int32_t LocalDataManager::winningStreak() {
    return Load<std::int32_t>("winningStreak", 0);
}
void LocalDataManager::winningStreak(std::int32_t value) {
    Save("winningStreak", value);
}

std::int32_t LocalDataManager::losingStreak() {
    return Load<std::int32_t>("losingStreak", 0);
}
void LocalDataManager::losingStreak(std::int32_t value) {
    Save("losingStreak", value);
}

// Counts for the day held in today(); MatchSettlement::CountResult sets it to 0 when that day
// changes.
std::int32_t LocalDataManager::todayWin() {
    return Load<std::int32_t>("todayWin", 0);
}
void LocalDataManager::todayWin(std::int32_t value) {
    Save("todayWin", value);
}

std::int32_t LocalDataManager::todayLose() {
    return Load<std::int32_t>("todayLose", 0);
}
void LocalDataManager::todayLose(std::int32_t value) {
    Save("todayLose", value);
}

// The day the streak and daily counters belong to, as the "MMdd" text of MatchSettlement::DayName,
// compared for equality only.
std::string LocalDataManager::today() {
    return Load<std::string>("today", "");
}
void LocalDataManager::today(const std::string& value) {
    Save("today", value);
}

bool LocalDataManager::gameStarted() {
    return Load<bool>("gameStarted", false);
}
void LocalDataManager::gameStarted(bool value) {
    Save("gameStarted", value);
}

std::int32_t LocalDataManager::reviewAsked() {
    return Load<std::int32_t>("reviewAsked", 0);
}
void LocalDataManager::reviewAsked(std::int32_t value) {
    Save("reviewAsked", value);
}

std::int32_t LocalDataManager::playCountForAd() {
    return Load<std::int32_t>("playCountForAd", 0);
}
void LocalDataManager::playCountForAd(std::int32_t value) {
    Save("playCountForAd", value);
}

bool LocalDataManager::languageSaved() {
    return Load<bool>("languageSaved", false);
}
void LocalDataManager::languageSaved(bool value) {
    Save("languageSaved", value);
}

std::string LocalDataManager::language() {
    if (!_languageLoaded) {
        // Asked without a fallback, so the device's language is looked up only when nothing is
        // stored. That code is not saved here, so a later run asks the device again until a
        // language is set.
        auto stored = Store().Get<std::string>("language");
        _language = stored ? std::move(*stored) : LanguageHelper::GetLanguageCode();
        _languageLoaded = true;
    }
    // A held "fr" is returned as "en" but stays "fr" in _language, where heldLanguage() can still
    // see it.
    return _language == "en" || _language == "ja" ? _language : std::string("en");
}
void LocalDataManager::language(const std::string& value) {
    // Kept and saved as given; the "ja"/"en" rule is applied on reading.
    _language = value;
    Save("language", value);
}

bool LocalDataManager::BackendPushRegistered() {
    // The key is spelled differently from the method, and the setter uses the same spelling.
    // Changing it would lose the flag on devices that have already saved it.
    return Load<bool>("BackendPushRegisterd", false);
}
void LocalDataManager::BackendPushRegistered(bool value) {
    Save("BackendPushRegisterd", value);
}

}  // namespace zephurra
