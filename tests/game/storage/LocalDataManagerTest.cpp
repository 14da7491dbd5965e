/*
 * Exercises the static settings manager against real save stores: the defaults of a fresh folder,
 * persistence across runs, caching, the choice of language, values of the wrong type and a folder
 * that cannot be used. The manager's state is shared by the whole process, so the fixture opens a
 * store in a new temporary folder before each test and attaches an empty memory store afterwards.
 * Opening the same folder again stands in for a new run of the app. The caching test swaps in a
 * counting store instead, which tells a cached answer from a fresh read.
 */
#include "game/storage/LocalDataManager.h"

#include "engine/core/Log.h"
#include "platform/DeviceLanguage.h"
#include "platform/MemorySaveStore.h"
#include "platform/SqliteSaveStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

namespace {

using platform::DeviceLanguage;
using platform::SystemLanguage;
using zephurra::CivilTime;
using zephurra::DateTime;
using zephurra::LocalDataManager;
using LDM = zephurra::LocalDataManager;

// A real in-memory store that counts the reads of each key, to see what the cache saves.
class CountingStore final : public platform::SaveStore {
  public:
    // Counts a read even when the key is missing, so a default that was not cached would show up
    // as repeated reads.
    std::optional<platform::SaveValue> Read(std::string_view key) override {
        ++reads[std::string(key)];
        return inner.Read(key);
    }
    bool Write(std::string_view key, const platform::SaveValue& value) override {
        return inner.Write(key, value);
    }
    bool HasKey(std::string_view key) override { return inner.HasKey(key); }
    bool DeleteKey(std::string_view key) override { return inner.DeleteKey(key); }
    bool DeleteAll() override { return inner.DeleteAll(); }

    // Public so that a test can change or inspect a value directly, without the manager noticing
    // and without adding to the read counts.
    platform::MemorySaveStore inner;
    std::map<std::string, int> reads;
};

class LocalDataManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string. The folder name is read back from it only after success, which leaves dir empty
        // on failure.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zephurra-local-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Fixed before the store is opened, so the default language does not depend on the machine
        // that runs the tests.
        DeviceLanguage::SetOverride(SystemLanguage::English);
        Restart();
    }
    void TearDown() override {
        // The manager is moved to another store first, so it no longer works on the folder when
        // that is deleted.
        LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
        DeviceLanguage::SetOverride(std::nullopt);
        std::filesystem::remove_all(dir);
    }

    // A new run of the app on the same save folder.
    void Restart() { ASSERT_TRUE(LocalDataManager::OpenStore(dir)); }

    std::filesystem::path dir;
};

TEST_F(LocalDataManagerTest, FreshInstallationReadsTheDefaults) {
    EXPECT_EQ(LDM::roomRegion(), "");
    EXPECT_TRUE(LDM::bgm());
    EXPECT_TRUE(LDM::se());
    EXPECT_TRUE(LDM::vibe());
    EXPECT_TRUE(LDM::fixedOrigin());
    EXPECT_FALSE(LDM::tutorial());
    EXPECT_FALSE(LDM::gameStarted());
    EXPECT_FALSE(LDM::languageSaved());
    EXPECT_FALSE(LDM::BackendPushRegistered());
    for (const auto counter : {LDM::winningStreak(), LDM::losingStreak(), LDM::todayWin(),
                               LDM::todayLose(), LDM::reviewAsked(), LDM::playCountForAd()})
        EXPECT_EQ(counter, 0);
    EXPECT_EQ(LDM::today(), "");
    // Unset dates are midnight of 1 January 1970 on the local clock. The comparison goes through
    // Local because the matching UTC instant shifts with the time zone.
    const CivilTime unset{1970, 1, 1, 0, 0, 0};
    EXPECT_EQ(CivilTime::Local(LDM::lastNewsDate()), unset);
    EXPECT_EQ(CivilTime::Local(LDM::loginBonusLastCheckDate()), unset);
    EXPECT_EQ(CivilTime::Local(LDM::loginBonusReceivedDate()), unset);
    EXPECT_EQ(LDM::lastNewsDate(), LDM::UnsetDate());
    EXPECT_EQ(LDM::language(), "en");
    // Reading is not writing: nothing was stored.
    EXPECT_FALSE(LDM::Store().HasKey("bgm"));
    // The "en" read above came from the device override. Had it been stored, a later change of
    // device language would have no effect.
    EXPECT_FALSE(LDM::Store().HasKey("language"));
}

TEST_F(LocalDataManagerTest, EveryPropertyPersistsUnderItsKeyWithItsType) {
    // Three different instants, so mixed-up keys would show. The second is one hour and 5
    // microseconds later, which fails if only whole seconds are saved; the third, 30 hours
    // earlier, falls on the previous day.
    const DateTime news = CivilTime{2024, 5, 1, 9, 30, 0}.ToUtc();
    const DateTime checked = news + std::chrono::hours(1) + std::chrono::microseconds(5);
    const DateTime received = news - std::chrono::hours(30);
    // Each value set here differs from its default, and the six counters differ from one another,
    // so a lost write or a swapped key cannot go unnoticed.
    LDM::roomRegion("jp");
    LDM::lastNewsDate(news);
    LDM::bgm(false);
    LDM::se(false);
    LDM::tutorial(true);
    LDM::loginBonusLastCheckDate(checked);
    LDM::loginBonusReceivedDate(received);
    LDM::vibe(false);
    LDM::fixedOrigin(false);
    LDM::winningStreak(3);
    LDM::losingStreak(4);
    LDM::todayWin(5);
    LDM::todayLose(6);
    LDM::today("0501");
    LDM::gameStarted(true);
    LDM::reviewAsked(1);
    LDM::playCountForAd(7);
    LDM::languageSaved(true);
    LDM::language("ja");
    LDM::BackendPushRegistered(true);

    // Without a new run, the cached properties could answer from memory and prove nothing about
    // the store.
    Restart();
    EXPECT_EQ(LDM::roomRegion(), "jp");
    EXPECT_EQ(LDM::lastNewsDate(), news);
    EXPECT_FALSE(LDM::bgm());
    EXPECT_FALSE(LDM::se());
    EXPECT_TRUE(LDM::tutorial());
    EXPECT_EQ(LDM::loginBonusLastCheckDate(), checked);
    EXPECT_EQ(LDM::loginBonusReceivedDate(), received);
    EXPECT_FALSE(LDM::vibe());
    EXPECT_FALSE(LDM::fixedOrigin());
    EXPECT_EQ(LDM::winningStreak(), 3);
    EXPECT_EQ(LDM::losingStreak(), 4);
    EXPECT_EQ(LDM::todayWin(), 5);
    EXPECT_EQ(LDM::todayLose(), 6);
    EXPECT_EQ(LDM::today(), "0501");
    EXPECT_TRUE(LDM::gameStarted());
    EXPECT_EQ(LDM::reviewAsked(), 1);
    EXPECT_EQ(LDM::playCountForAd(), 7);
    EXPECT_TRUE(LDM::languageSaved());
    EXPECT_EQ(LDM::language(), "ja");
    EXPECT_TRUE(LDM::BackendPushRegistered());

    // The keys and stored types other builds and tools rely on.
    auto& store = LDM::Store();
    // This key is not the property's name: roomRegion is kept under "roomServiceRegion".
    EXPECT_EQ(store.Get<std::string>("roomServiceRegion"), "jp");
    EXPECT_EQ(store.Get<DateTime>("lastNewsDate"), news);
    EXPECT_EQ(store.Get<bool>("bgm"), false);
    EXPECT_EQ(store.Get<std::int32_t>("winningStreak"), 3);
    EXPECT_EQ(store.Get<std::int32_t>("reviewAsked"), 1);
    EXPECT_EQ(store.Get<std::string>("language"), "ja");
    // The stored key is spelled differently from the property, and that spelling is part of the
    // save format. The next check makes sure that the property's own spelling is not written.
    EXPECT_EQ(store.Get<bool>("BackendPushRegisterd"), true);
    EXPECT_FALSE(store.HasKey("BackendPushRegistered"));
}

TEST_F(LocalDataManagerTest, CachedPropertiesReadTheStoreOncePerRun) {
    auto store = std::make_shared<CountingStore>();
    LDM::AttachStore(store);

    EXPECT_TRUE(LDM::se());
    EXPECT_TRUE(LDM::se());
    // The key is missing from the store, so this also shows that a default is cached, not just a
    // value that was found.
    EXPECT_EQ(store->reads["se"], 1);

    // A change that does not go through the setter is not seen this run...
    store->inner.SetBool("vibe", true);
    EXPECT_TRUE(LDM::vibe());
    store->inner.SetBool("vibe", false);
    EXPECT_TRUE(LDM::vibe());
    EXPECT_EQ(store->reads["vibe"], 1);

    // ...while store-backed properties ask every time.
    EXPECT_TRUE(LDM::bgm());
    store->inner.SetBool("bgm", false);
    EXPECT_FALSE(LDM::bgm());
    // One read gave the default and the second found the false written in between.
    EXPECT_EQ(store->reads["bgm"], 2);

    // A setter updates the cache and writes through; no read follows.
    LDM::fixedOrigin(false);
    EXPECT_FALSE(LDM::fixedOrigin());
    // The setter filled the cache, so this key was never read; the map's index operator gives 0
    // for an absent key.
    EXPECT_EQ(store->reads["fixedOrigin"], 0);
    EXPECT_EQ(store->inner.Get<bool>("fixedOrigin"), false);
    LDM::se(false);
    EXPECT_FALSE(LDM::se());
    EXPECT_EQ(store->reads["se"], 1);
    EXPECT_EQ(store->inner.Get<bool>("se"), false);

    // Attaching a store starts a new run: the caches are forgotten.
    LDM::AttachStore(store);
    EXPECT_FALSE(LDM::vibe());
    // The same store object is attached again, so its count goes on from 1 to 2, and the false
    // written behind the cache is now seen.
    EXPECT_EQ(store->reads["vibe"], 2);
}

TEST_F(LocalDataManagerTest, ChineseDeviceReadsEnglishButHoldsItsOwnCode) {
    DeviceLanguage::SetOverride(SystemLanguage::ChineseTraditional);
    Restart();
    EXPECT_EQ(LDM::language(), "en");
    // heldLanguage gives the code as it is held, while language turns one it cannot use into "en".
    EXPECT_EQ(LDM::heldLanguage(), "zh-Hant");
    EXPECT_FALSE(LDM::Store().HasKey("language"));

    DeviceLanguage::SetOverride(SystemLanguage::Japanese);
    Restart();
    // Nothing was stored in the run before, so the new device language decides.
    EXPECT_EQ(LDM::language(), "ja");

    // A stored choice beats the device; an unusable stored code reads as English.
    LDM::language("fr");
    EXPECT_EQ(LDM::language(), "en");
    EXPECT_EQ(LDM::heldLanguage(), "fr");
    Restart();
    EXPECT_EQ(LDM::language(), "en");
    // The store keeps "fr" itself, not the English it reads as. The device is still Japanese here,
    // so "en" also shows that an unusable choice does not fall back to the device.
    EXPECT_EQ(LDM::heldLanguage(), "fr");
}

TEST_F(LocalDataManagerTest, AValueOfAnotherTypeReadsAsTheDefault) {
    LDM::Store().SetString("winningStreak", "3");
    // Even another integer width is not converted: a 64-bit 2 reads as 0, and below a 32-bit 0
    // does not count as false for bgm.
    LDM::Store().SetInt64("todayWin", 2);
    LDM::Store().SetInt32("bgm", 0);
    LDM::Store().SetBool("language", true);
    DeviceLanguage::SetOverride(SystemLanguage::Japanese);
    Restart();
    EXPECT_EQ(LDM::winningStreak(), 0);
    EXPECT_EQ(LDM::todayWin(), 0);
    EXPECT_TRUE(LDM::bgm());
    // The default for language is the device's, hence "ja" and not "en".
    EXPECT_EQ(LDM::language(), "ja");
}

TEST_F(LocalDataManagerTest, AnUnusableSaveFolderFallsBackToThisRunOnly) {
    // A plain file stands where a parent folder is needed, so the folder below it cannot be
    // created, whatever rights the test runs with.
    std::ofstream(dir / "file") << "x";
    engine::LogCapture log;
    EXPECT_FALSE(LocalDataManager::OpenStore(dir / "file" / "zephurra"));
    EXPECT_TRUE(log.Contains("settings are kept for this run only"));
    // OpenStore returned false, yet the setters and getters must go on working for the rest of the
    // run.
    LDM::tutorial(true);
    EXPECT_TRUE(LDM::tutorial());
}

}  // namespace
