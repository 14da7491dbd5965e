/*
 * Covers the two halves of finding the device language: turning a locale name into a language
 * number, and choosing which environment variable supplies that name. The override is
 * process-wide, so the test that sets it also clears it before it ends.
 */
#include "platform/DeviceLanguage.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace {

using platform::DeviceLanguage;
using platform::SystemLanguage;

TEST(DeviceLanguageTest, LocaleNamesMapToPlatformNumbers) {
    // Case, the separator and a codeset or modifier suffix do not matter, so "FR_fr" is French and
    // "pt-BR" is Portuguese. Only Chinese splits further: by script if one is named, else by
    // region, so "zh-Hant-CN" is Traditional although CN alone gives Simplified.
    const std::pair<const char*, SystemLanguage> cases[] = {
        {"ja_JP.UTF-8", SystemLanguage::Japanese},
        {"en_US.UTF-8", SystemLanguage::English},
        {"de_DE.UTF-8@euro", SystemLanguage::German},
        {"pt-BR", SystemLanguage::Portuguese},
        {"FR_fr", SystemLanguage::French},
        {"af_ZA", SystemLanguage::Afrikaans},
        {"nn_NO", SystemLanguage::Norwegian},
        {"hr_HR", SystemLanguage::SerboCroatian},
        {"iw_IL", SystemLanguage::Hebrew},
        {"vi", SystemLanguage::Vietnamese},
        {"zh", SystemLanguage::Chinese},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_SG", SystemLanguage::ChineseSimplified},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh_HK", SystemLanguage::ChineseTraditional},
        {"zh-Hant-CN", SystemLanguage::ChineseTraditional},
        {"zh-Hans", SystemLanguage::ChineseSimplified},
        {"C", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},
        {"C.UTF-8", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
        {"eo", SystemLanguage::Unknown},
        {"fil_PH", SystemLanguage::Unknown},
    };
    for (const auto& [name, language] : cases)
        EXPECT_EQ(DeviceLanguage::FromLocaleName(name), language) << name;
}

TEST(DeviceLanguageTest, EnvironmentOrderAndOverride) {
    ScopedEnvironment env;
    env.Set("LC_ALL", "ko_KR.UTF-8");
    env.Set("LC_MESSAGES", "fr_FR.UTF-8");
    env.Set("LANG", "ja_JP.UTF-8");
    EXPECT_EQ(DeviceLanguage::Get(), SystemLanguage::Korean);
    // An empty LC_ALL is passed over like an unset one, which lets LC_MESSAGES win over LANG.
    env.Set("LC_ALL", "");
    EXPECT_EQ(DeviceLanguage::Get(), SystemLanguage::French);
    env.Set("LC_MESSAGES", std::nullopt);
    EXPECT_EQ(DeviceLanguage::Get(), SystemLanguage::Japanese);
    env.Set("LANG", std::nullopt);
    EXPECT_EQ(DeviceLanguage::Get(), SystemLanguage::Unknown);

    // With all three variables out of the way, Thai can only come from the override, and clearing
    // it must bring Unknown back.
    DeviceLanguage::SetOverride(SystemLanguage::Thai);
    EXPECT_EQ(DeviceLanguage::Get(), SystemLanguage::Thai);
    DeviceLanguage::SetOverride(std::nullopt);
    EXPECT_EQ(DeviceLanguage::Get(), SystemLanguage::Unknown);
}

}  // namespace
