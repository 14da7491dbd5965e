/*
 * Plays experience changes on the level meter as a chain of tweens. OnExpChanged sets the start
 * and the goal, UpdateView runs one segment inside currentLv, and its completion calls
 * CheckNextLevel, which either pops the number and returns to UpdateView through ScaleDown or ends
 * in ShowDirect. The public number fields carry the state from one callback to the next, so a new
 * change must stop the running tweens before it overwrites them.
 */
#include "game/progression/LevelHeader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/progression/DataManager.h"
#include "game/ui/ViewChildren.h"

namespace zephurra {
namespace {

// Caps at the largest signed value, so a huge amount cannot turn negative in the cast.
std::int64_t Wide(std::uint64_t exp) {
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(exp, std::numeric_limits<std::int64_t>::max()));
}

}  // namespace

// A negative amount cast to unsigned would become enormous and land on the top level, so it counts
// as 0.
std::int32_t LevelHeader::GetLevelFromExp(std::int64_t exp) {
    return DataManager::GetLevel(static_cast<std::uint64_t>(std::max<std::int64_t>(exp, 0)));
}

std::int64_t LevelHeader::GetExpFromLevel(std::int32_t lv) {
    return DataManager::GetLevelStartExp(lv);
}

void LevelHeader::OnEnable() {
    // OnDisable keeps the subscription, so this guard stops a second enable from adding another
    // handler.
    if (!subscribed_) {
        subscribed_ = true;
        level_txt = view::TextAt(transform(), "level_txt");
        exp_txt = view::TextAt(transform(), "exp_txt");
        if (engine::GameObject* mask = view::Child(transform(), "meter/mask"))
            rt = engine::RectTransform::Of(*mask);
        expHandler_ = DataManager::OnExpChanged.Add(
            [this](std::uint64_t previous, std::uint64_t next) { OnExpChanged(previous, next); });
    }
    // Equal old and new values lead UpdateView straight to ShowDirect, so enabling plays no
    // animation.
    const std::uint64_t exp = DataManager::exp();
    OnExpChanged(exp, exp);
}

void LevelHeader::OnDisable() {
    // Whatever was playing is shown whole when the header comes back.
    StopAnimation();
}

void LevelHeader::OnDestroy() {
    // The handler captures this and must not stay in the static event after the header is gone.
    if (subscribed_)
        DataManager::OnExpChanged.Remove(expHandler_);
    subscribed_ = false;
}

void LevelHeader::OnExpChanged(std::uint64_t previous, std::uint64_t next) {
    StopAnimation();
    currentExp = prevExp = Wide(previous);
    newExp = Wide(next);
    prevLv = currentLv = GetLevelFromExp(prevExp);
    newLv = GetLevelFromExp(newExp);
    // While inactive only the numbers are recorded; OnEnable starts again from the store's value.
    if (!gameObject()->activeInHierarchy())
        return;
    engine::Log::Infof("lv={}=>{} exp={}=>{}", prevLv, newLv, prevExp, newExp);
    UpdateView();
}

void LevelHeader::UpdateView() {
    startExp = GetExpFromLevel(currentLv);
    nextExp = GetExpFromLevel(currentLv + 1);
    deltaExp = nextExp - startExp;
    // Example with level starts 0, 100, 250 and a gain from 80 to 130: the first segment ends at
    // 100 and moves the meter from 152 to 190; the second runs from 100 to 130 of a 150-wide
    // level, so from 0 to 38.
    endExp = currentLv < newLv ? nextExp : newExp;
    expInLv = currentExp - startExp;
    targetExp = endExp - startExp;
    // A zero deltaExp marks the top level, where the clamped table lookup gives the same start
    // twice; dividing by it below must be avoided.
    if (deltaExp == 0 || newExp == prevExp) {
        ShowDirect();
        return;
    }
    const float c = static_cast<float>(expInLv) / static_cast<float>(deltaExp);
    const float e = static_cast<float>(targetExp) / static_cast<float>(deltaExp);
    SetMeter(c * kMeterWidth);
    SetLevelText(currentLv);
    engine::Ref<LevelHeader> self(this);
    // The duration is the share of the level being filled, in seconds, but at least 0.1, so a tiny
    // gain is still visible.
    meterTween_ =
        engine::Tween::Value(
            c * kMeterWidth, e * kMeterWidth, std::clamp(e - c, 0.1f, 1.0f),
            [self](float width) {
                LevelHeader* header = self.get();
                if (header == nullptr)
                    return;
                header->SetMeter(width);
                header->SetLevelText(header->currentLv);
                if (header->exp_txt != nullptr)
                    header->exp_txt->text =
                        std::to_string(std::llround(width / kMeterWidth * header->deltaExp)) +
                        " / " + std::to_string(header->deltaExp);
            })
            .SetTarget(this)
            .SetEase(engine::Ease::Linear)
            .OnComplete([self] {
                if (LevelHeader* header = self.get())
                    header->CheckNextLevel();
            });
}

void LevelHeader::CheckNextLevel() {
    // The finished segment's end is the next level's start, so the next meter begins at 0.
    currentExp = endExp;
    if (currentLv >= newLv) {
        ShowDirect();
        return;
    }
    ++currentLv;
    SetLevelText(currentLv);
    // With no label there is nothing to pop, so the next segment starts directly.
    if (level_txt == nullptr) {
        UpdateView();
        return;
    }
    engine::Ref<LevelHeader> self(this);
    popTween_ =
        engine::Tween::Scale(level_txt->transform(), engine::Vector3::one * kPopScale, kPopSeconds)
            .SetEase(engine::Ease::OutCubic)
            .OnComplete([self] {
                if (LevelHeader* header = self.get())
                    header->ScaleDown();
            });
}

void LevelHeader::ScaleDown() {
    if (level_txt == nullptr)
        return;
    engine::Ref<LevelHeader> self(this);
    // Kept in the same member as the growing half, so StopAnimation reaches whichever half is
    // running.
    popTween_ = engine::Tween::Scale(level_txt->transform(), engine::Vector3::one, kPopSeconds)
                    .SetEase(engine::Ease::InCubic)
                    .OnComplete([self] {
                        if (LevelHeader* header = self.get())
                            header->UpdateView();
                    });
}

void LevelHeader::ShowDirect() {
    // Reads the store again instead of relying on the animated fields, so the chain ends on the
    // current value.
    newExp = Wide(DataManager::exp());
    newLv = GetLevelFromExp(newExp);
    startExp = GetExpFromLevel(newLv);
    nextExp = GetExpFromLevel(newLv + 1);
    deltaExp = nextExp - startExp;
    expInLv = newExp - startExp;
    SetLevelText(newLv);
    if (deltaExp != 0) {
        if (exp_txt != nullptr)
            exp_txt->text = std::to_string(expInLv) + " / " + std::to_string(deltaExp);
        SetMeter(static_cast<float>(expInLv) / static_cast<float>(deltaExp) * kMeterWidth);
    } else {
        if (exp_txt != nullptr)
            exp_txt->text = "MAX";
        SetMeter(kMeterWidth);
    }
}

void LevelHeader::SetMeter(float width) {
    // A table out of order can put the experience outside its level; the meter stays in its
    // frame.
    if (rt != nullptr)
        rt->SetSizeDelta({std::clamp(width, 0.0f, kMeterWidth), kMeterHeight});
}

void LevelHeader::SetLevelText(std::int32_t level) {
    if (level_txt != nullptr)
        level_txt->text = std::to_string(level);
}

void LevelHeader::StopAnimation() {
    meterTween_.Kill();
    popTween_.Kill();
    // A pop cut short would otherwise leave the number enlarged, at up to 1.8 times its size.
    if (level_txt != nullptr)
        level_txt->transform()->SetLocalScale(engine::Vector3::one);
}

}  // namespace zephurra
