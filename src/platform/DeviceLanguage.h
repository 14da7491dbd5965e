#pragma once
// The system language of this device. On Linux it comes from the locale environment
// (LC_ALL, then LC_MESSAGES, then LANG, the order POSIX gives them for messages).

#include "platform/SystemLanguage.h"

#include <optional>
#include <string_view>

namespace platform {

class DeviceLanguage {
  public:
    // The override when one is set, otherwise the language of the locale environment.
    static SystemLanguage Get();

    // Tests and the debug options pin the language; nullopt goes back to the environment.
    static void SetOverride(std::optional<SystemLanguage> language);

    // Maps a locale name such as "ja_JP.UTF-8", "zh_TW" or "pt-BR" to the platform number;
    // "C", "POSIX", empty and unlisted languages are Unknown.
    static SystemLanguage FromLocaleName(std::string_view locale);
};

}  // namespace platform
