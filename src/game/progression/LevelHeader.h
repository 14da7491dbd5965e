#pragma once
// LevelHeader: the player's level, the experience inside it and a meter, following the profile
// store's experience event. A gain is played one level at a time: the meter fills to the end
// of the level, the number pops, the next level's meter starts empty, and the last segment
// stops where the experience is. It only reads the store.
//
// Tree: "level_txt" and "exp_txt" (texts) and "meter/mask", whose width is the fill (190 for
// a whole level); the fill itself hangs under the mask, which clips it.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace zephurra {

class LevelHeader : public engine::Component {
  public:
    static constexpr float kMeterWidth = 190.0f;
    static constexpr float kMeterHeight = 30.0f;
    static constexpr float kPopScale = 1.8f;
    static constexpr float kPopSeconds = 0.2f;

    std::int64_t newExp = 0;
    std::int64_t prevExp = 0;
    std::int32_t prevLv = 1;
    std::int32_t newLv = 1;
    std::int32_t currentLv = 1;
    std::int64_t currentExp = 0;
    std::int64_t startExp = 0;
    std::int64_t endExp = 0;
    std::int64_t deltaExp = 0;
    std::int64_t nextExp = 0;
    std::int64_t targetExp = 0;
    std::int64_t expInLv = 0;

    engine::RectTransform* rt = nullptr;
    engine::Text* level_txt = nullptr;
    engine::Text* exp_txt = nullptr;

    // The store's experience event; shows the change at once when the header is not active.
    void OnExpChanged(std::uint64_t prevExp, std::uint64_t newExp);
    // Animates the meter within currentLv, towards the end of the level or newExp.
    void UpdateView();
    // The store's experience as it is, without animation.
    void ShowDirect();
    // After a segment: the next level (with the pop), or the end.
    void CheckNextLevel();
    void ScaleDown();

    static std::int32_t GetLevelFromExp(std::int64_t exp);
    static std::int64_t GetExpFromLevel(std::int32_t lv);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void SetMeter(float width);
    void SetLevelText(std::int32_t level);
    // Ends the running segment or pop where it is, the number back at its size.
    void StopAnimation();

    bool subscribed_ = false;
    engine::EventHandlerId expHandler_ = 0;
    engine::Tween meterTween_;
    engine::Tween popTween_;
};

}  // namespace zephurra
