/*
 * Moves the two balance texts from the number on screen to the number in the store. UpdateView
 * reads both balances and passes each to Count as a Currency, whose references let one routine
 * work on either set of fields. Count either jumps to the target or starts a tween that writes the
 * shown value back at each step, so a balance event in mid-count continues from the number on
 * screen. Gains also start a jingle and SpawnIcons.
 */
#include "game/progression/VCHeader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/common/SoundManager.h"
#include "game/progression/DataManager.h"
#include "game/ui/IconMove.h"
#include "game/ui/Skin.h"
#include "game/ui/ViewChildren.h"

namespace zephurra {
namespace {

constexpr float kFadeSeconds = 0.1f;

std::int32_t Clamp32(std::int64_t value) {
    // Clamped before narrowing, so 3,000,000,000 becomes 2,147,483,647 instead of wrapping to a
    // negative number.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

int VCHeader::IconCount(std::int64_t gain) {
    // A gain of 1 gives 0.5, raised to 1; 5 gives 2.5, rounded up to 3; 100 gives 50, held at 6.
    // Clamping before the cast keeps huge gains within int.
    const double wanted = std::clamp(static_cast<double>(gain) * 0.5, 1.0, double{kMaxIcons});
    return static_cast<int>(std::ceil(wanted));
}

void VCHeader::Awake() {
    textCA = view::TextAt(transform(), "can_text");
    textGO = view::TextAt(transform(), "gold_text");
}

void VCHeader::Start() {
    // The shown values are still -1 here, so the first balances appear at once, with no counting,
    // jingle or icons.
    UpdateView();
    vcHandler_ = DataManager::OnVCChanged.Add([this] { UpdateView(); });
    subscribed_ = true;
}

void VCHeader::OnDestroy() {
    // The handler captures this, so it must not outlive the component. Without a completed Start
    // there is no handler to remove, and vcHandler_ is no valid id.
    if (subscribed_)
        DataManager::OnVCChanged.Remove(vcHandler_);
    subscribed_ = false;
    // A count cut short by destruction may not reach the completion step that ends its jingle, so
    // both are stopped here.
    SoundManager::Stop(SoundType::coin);
    SoundManager::Stop(SoundType::can);
}

void VCHeader::UpdateView() {
    targetCA = DataManager::GetVC("CA");
    // Gold is shown as one sum; a sum past the text's range shows the range's end.
    targetGO = Clamp32(DataManager::GetTotalGold());
    Count({currentCA, targetCA, tweenerCA, textCA, SoundType::can, kCanIcon, kCanIconTarget});
    Count({currentGO, targetGO, tweenerGO, textGO, SoundType::coin, kGoldIcon, kGoldIconTarget});
}

void VCHeader::Count(const Currency& c) {
    // The text pointer is captured by value because the tween calls this after the Currency passed
    // in is gone.
    const auto show = [text = c.text](std::int32_t value) {
        if (text == nullptr)
            return;
        text->text = std::to_string(value);
        skin::ShrinkToFit(text, kAmountFontSize, kAmountMinFontSize);
    };
    // With nothing shown yet, or an inactive header, the number is set directly. The running tween
    // is killed first, or it would write its older value over this one.
    if (c.current == -1 || !gameObject()->activeInHierarchy()) {
        c.tweener.Kill();
        c.current = c.target;
        show(c.current);
        return;
    }
    // Held in 64 bits, since the distance between two 32-bit balances may not fit in 32.
    const std::int64_t from = c.current;
    const std::int64_t change = std::int64_t{c.target} - from;
    if (change > 0) {
        // A jingle still fading from the last count-up plays on at full volume.
        if (engine::AudioSource* source = SoundManager::FindAudioSource(c.sound))
            engine::Tween::KillTarget(source);
        SoundManager::Play(c.sound, true, 1.0f, true);
        SpawnIcons(c.icon, c.iconTarget, IconCount(change));
    }
    // Two live tweens would both write the same shown value, so the earlier one goes first.
    c.tweener.Kill();
    // About 100 units a second, within limits: a change of 30 takes 0.5 s, 150 takes 1.5 s and
    // 1000 takes 3 s.
    const float seconds = std::clamp(static_cast<float>(std::llabs(change)) / 100.0f, 0.5f, 3.0f);
    engine::Ref<VCHeader> self(this);
    std::int32_t* current = &c.current;
    const SoundType sound = c.sound;
    // Counted on the progress, so large balances stay exact.
    c.tweener =
        engine::Tween::Value(0.0f, 1.0f, seconds,
                             [self, current, from, change, show](float progress) {
                                 // The raw pointer aims at a field of this component, so it may be
                                 // used only while the reference still holds. From 100 with a
                                 // change of 50, progress 0.5 shows 125 and progress 1 lands
                                 // exactly on 150.
                                 if (!self)
                                     return;
                                 *current = static_cast<std::int32_t>(
                                     from + std::llround(static_cast<double>(change) * progress));
                                 show(*current);
                             })
            .SetTarget(this)
            .OnComplete([sound] {
                // Captures only the sound, so it needs nothing from the header; the stop waits for
                // the fade to finish.
                SoundManager::Fade(sound, 0.0f, kFadeSeconds,
                                   [sound] { SoundManager::Stop(sound); });
            });
}

void VCHeader::SpawnIcons(const char* icon, engine::Vector2 target, int count) {
    auto iconTemplate = engine::Resources::Load<engine::Template>(icon);
    engine::Transform* parent = transform()->parent();
    if (!iconTemplate) {
        engine::Log::Errorf("VCHeader: no {}", icon);
        return;
    }
    for (int i = 0; i < count; ++i) {
        engine::GameObject* made = engine::Object::Instantiate(iconTemplate, parent);
        if (made == nullptr)
            continue;
        // The third argument staggers the icons: 0 for the first, 0.25 for the sixth.
        if (auto* move = made->GetComponent<IconMove>())
            move->Init(target.x, target.y, static_cast<float>(i) * kIconInterval);
    }
}

}  // namespace zephurra
