#pragma once
// UserUI: the label that floats over a tank: its name, health meter, ammunition meter (the
// player's own tank only), food count and emoticon bubble. The tank creates it under the
// screen's canvas and drives it; the label follows the tank's body on screen every frame.
//
// Tree ("UserUI"): "NameText", "BulletMeterBG" ("BulletMeter", "BulletUnitMeter"),
// "LifeMeterBG" ("LifeMeter"), "Food", "emotion".

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {
class CanvasGroup;
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

namespace zephurra {

class UserUI : public engine::Component {
  public:
    static inline const engine::Color damagedColor{1.0f, 0.8235294f, 0.8627451f, 1.0f};
    static inline const engine::Color lifeColor{1.0f, 0.0f, 0.29803923f, 1.0f};

    engine::Ref<engine::Transform> target;
    engine::Vector3 offset{0.0f, 0.9f, 0.0f};
    engine::RectTransform* bulletMeterRT = nullptr;
    engine::RectTransform* bulletUnitMeterRT = nullptr;
    engine::RectTransform* lifeMeterRT = nullptr;
    engine::Image* lifeMeterImg = nullptr;
    float prevLifeMeter = 1.0f;
    engine::Text* food = nullptr;
    engine::Image* emotionImg = nullptr;
    engine::CanvasGroup* canvasGroup = nullptr;

    void init(const std::string& userName, engine::Transform* targetObj, bool isPlayer,
              int magazine);
    void updateBulletMeter(float value, float bulletUnit);
    void updateHPMeter(float current, float max);
    void updateFood(int count);
    // A hidden enemy's label disappears; a hidden teammate's stays, at half opacity.
    void UpdateVisible(bool isPlayerTeam, bool visible);
    void ShowEmotion(int id);

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

  private:
    // Puts the label at the screen point of the target (plus offset).
    void Follow();
};

}  // namespace zephurra
