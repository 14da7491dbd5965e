/*
 * Keeps a small panel of name, meters, food count and emotion bubble over a target in the world.
 * Awake looks up the template's parts, then init names the target and sets the panel up for the
 * player or for others. From then on LateUpdate moves it, while the update methods change single
 * parts as values come in. Parts the template lacks stay null, and the methods that use them skip
 * them.
 */
#include "game/ui/UserUI.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTween.h"
#include "game/common/Util.h"

namespace zephurra {
namespace {

// A missing path is logged; an object that exists without the component returns null with no
// message.
template <typename T>
T* Find(engine::Transform* root, std::string_view path) {
    engine::Transform* found = root->Find(path);
    if (found == nullptr) {
        engine::Log::Errorf("UserUI: no {}", path);
        return nullptr;
    }
    return found->gameObject()->GetComponent<T>();
}

// Meters are filled by scaling their width, 0 for empty and 1 for full.
void SetScaleX(engine::RectTransform* rect, float x) {
    if (rect == nullptr)
        return;
    engine::Vector3 scale = rect->transform()->localScale();
    scale.x = x;
    rect->transform()->SetLocalScale(scale);
}

}  // namespace

void UserUI::Awake() {
    engine::Transform* root = transform();
    bulletMeterRT = Find<engine::RectTransform>(root, "BulletMeterBG/BulletMeter");
    bulletUnitMeterRT = Find<engine::RectTransform>(root, "BulletMeterBG/BulletUnitMeter");
    lifeMeterRT = Find<engine::RectTransform>(root, "LifeMeterBG/LifeMeter");
    lifeMeterImg = lifeMeterRT != nullptr ? lifeMeterRT->GetComponent<engine::Image>() : nullptr;
    food = Find<engine::Text>(root, "Food");
    emotionImg = Find<engine::Image>(root, "emotion");
    // The template may come without a group, but UpdateVisible needs one for fading.
    canvasGroup = GetComponent<engine::CanvasGroup>();
    if (canvasGroup == nullptr)
        canvasGroup = gameObject()->AddComponent<engine::CanvasGroup>();
    if (emotionImg != nullptr)
        emotionImg->gameObject()->SetActive(false);
}

void UserUI::init(const std::string& userName, engine::Transform* targetObj, bool isPlayer,
                  int magazine) {
    target = targetObj;
    offset = isPlayer ? engine::Vector3{0.0f, 1.0f, 0.0f} : engine::Vector3{0.0f, 0.9f, 0.0f};
    if (auto* name = Find<engine::Text>(transform(), "NameText"))
        name->text = userName.empty() ? "No name" : userName;
    // The ammunition meter shows for the player only, with a frame picture chosen by magazine
    // size: 3 loads "texture/bulletMeterFrame3".
    if (engine::Transform* meter = transform()->Find("BulletMeterBG")) {
        meter->gameObject()->SetActive(isPlayer);
        if (isPlayer)
            Util::LoadImageFromResources(meter->gameObject()->GetComponent<engine::Image>(),
                                         "texture/bulletMeterFrame" + std::to_string(magazine));
    }
    updateFood(0);
    Follow();
}

// Places the panel at once, so it does not appear where it was when it was hidden.
void UserUI::OnEnable() {
    Follow();
}

// Runs after the frame's updates, so the panel follows where the target has moved to.
void UserUI::LateUpdate() {
    Follow();
}

void UserUI::Follow() {
    engine::Transform* followed = target.get();
    engine::Camera* camera = engine::Camera::main();
    // Without a target or a main camera the panel stays where it is.
    if (followed == nullptr || camera == nullptr)
        return;
    const engine::Vector3 screen = camera->WorldToScreenPoint(followed->position() + offset);
    transform()->SetPosition({screen.x, screen.y, 0.0f});
}

// The value is on a scale of 0 to 100. With 70 and a unit of 30 the first bar shows 0.7 and the
// second 0.6, the two whole shots available. A unit of zero empties the second bar.
void UserUI::updateBulletMeter(float value, float bulletUnit) {
    SetScaleX(bulletMeterRT, value / 100.0f);
    const float wholeShots = bulletUnit > 0.0f ? std::floor(value / bulletUnit) * bulletUnit : 0.0f;
    SetScaleX(bulletUnitMeterRT, wholeShots / 100.0f);
}

void UserUI::updateHPMeter(float current, float max) {
    const float rate = max > 0.0f ? current / max : 0.0f;
    SetScaleX(lifeMeterRT, rate);
    // Only a drop flashes. An earlier fade is stopped first, or it would go on overwriting the
    // damage colour.
    if (rate < prevLifeMeter && lifeMeterImg != nullptr) {
        engine::Tween::KillTarget(lifeMeterImg);
        lifeMeterImg->color = damagedColor;
        engine::UiTween::Color(lifeMeterImg, lifeColor, 0.2f).SetDelay(0.1f);
    }
    prevLifeMeter = rate;
}

void UserUI::updateFood(int count) {
    if (food == nullptr)
        return;
    food->text = std::to_string(count);
    food->gameObject()->SetActive(count > 0);
}

// Teammates stay on screen, at half opacity when not visible; others are switched off entirely.
void UserUI::UpdateVisible(bool isPlayerTeam, bool visible) {
    gameObject()->SetActive(isPlayerTeam || visible);
    if (canvasGroup != nullptr)
        canvasGroup->alpha = isPlayerTeam && !visible ? 0.5f : 1.0f;
}

void UserUI::ShowEmotion(int id) {
    if (emotionImg == nullptr)
        return;
    emotionImg->gameObject()->SetActive(true);
    Util::LoadImageFromResources(emotionImg, "emoticon/emoticon" + std::to_string(id));
    engine::Transform* t = emotionImg->transform();
    // Stops a pop still running from the previous emotion before the scale restarts at zero.
    engine::Tween::KillTarget(t);
    t->SetLocalScale(engine::Vector3::zero);
    engine::Tween::Scale(t, engine::Vector3::one, 0.2f).SetEase(engine::Ease::OutExpo);
    // Without this, an emotion shown 1.5 s after another would be hidden by the first timer after
    // only 0.5 s.
    CancelInvoke("HideEmotion");
    engine::Image* bubble = emotionImg;
    Invoke("HideEmotion", 2.0f, [bubble] { bubble->gameObject()->SetActive(false); });
}

}  // namespace zephurra
