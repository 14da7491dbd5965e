#pragma once
// VCHeader: the cans and gold balances, following the profile store's balance event. A gain
// counts up with a looping jingle while a few currency icons fly in from the middle of the
// screen; spending counts down quietly. It only reads the store.
//
// Tree: the texts "can_text" and "gold_text". The icons ("view/IconCA", "view/IconGO") are
// made beside the header, under its parent.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Vector2.h"
#include "engine/tween/Tween.h"
#include "game/common/SoundType.h"

namespace engine {
class Text;
}

namespace zephurra {

class VCHeader : public engine::Component {
  public:
    static constexpr const char* kCanIcon = "view/IconCA";
    static constexpr const char* kGoldIcon = "view/IconGO";
    // Where each currency's icons land, from the top-left corner of the views' container.
    static constexpr engine::Vector2 kCanIconTarget{40.0f, -74.0f};
    static constexpr engine::Vector2 kGoldIconTarget{202.0f, -72.0f};
    static constexpr int kMaxIcons = 6;
    static constexpr float kIconInterval = 0.05f;
    // The balances' size; a long one shrinks to its field, down to the smallest size.
    static constexpr int kAmountFontSize = 28;
    static constexpr int kAmountMinFontSize = 14;

    // Shown and wanted balances; -1 until first shown.
    std::int32_t currentCA = -1;
    std::int32_t currentGO = -1;
    std::int32_t targetCA = -1;
    std::int32_t targetGO = -1;
    engine::Tween tweenerCA;
    engine::Tween tweenerGO;
    engine::Text* textCA = nullptr;
    engine::Text* textGO = nullptr;

    // The store's balance event: count each currency to its new balance.
    void UpdateView();

    // Icons for a gain: one per started two units, one to six.
    static int IconCount(std::int64_t gain);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    struct Currency {
        std::int32_t& current;
        std::int32_t target;
        engine::Tween& tweener;
        engine::Text* text;
        SoundType sound;
        const char* icon;
        engine::Vector2 iconTarget;
    };
    void Count(const Currency& currency);
    void SpawnIcons(const char* icon, engine::Vector2 target, int count);

    bool subscribed_ = false;
    engine::EventHandlerId vcHandler_ = 0;
};

}  // namespace zephurra
