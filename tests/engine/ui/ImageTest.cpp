/*
 * Checks how an image takes its size, fill and drawing area from its sprite, and how tweens change
 * its alpha and fill over engine steps. Sprites are looked up by resource path, so they have to be
 * registered before they are set.
 */
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTween.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace engine::uitest {
namespace {

class ImageTest : public CanvasFixture {
  protected:
    ImageTest() {
        Resources::Register<Sprite>("texture/bulletMeterFrame4",
                                    Sprite::Create("bulletMeterFrame4", 128, 32));
        image = UiFactory::CreateImage("meter", canvasObject->transform(), {10, 10});
    }
    Image* image = nullptr;
};

TEST_F(ImageTest, NativeSizeFromASpriteResource) {
    UiFactory::Stretch(*image->rectTransform());
    ASSERT_TRUE(image->SetSprite("texture/bulletMeterFrame4"));
    image->SetNativeSize();
    // Stretched anchors collapse to the lower ones so the size is the sprite's.
    ExpectVector(image->rectTransform()->anchorMax(), Vector2::zero);
    ExpectVector(image->rectTransform()->rect().size(), {128, 32});
    EXPECT_FLOAT_EQ(image->preferredWidth(), 128);

    // Against a reference of 200, a sprite made at 100 pixels per unit shows each pixel as two
    // units.
    canvasObject->AddComponent<CanvasScaler>()->referencePixelsPerUnit = 200;
    // Brings the new reference value to the canvas without running a frame. The size then doubles
    // by 200 / 100, from 128 x 32 to 256 x 64.
    canvas->ForceUpdate();
    image->SetNativeSize();
    ExpectVector(image->rectTransform()->rect().size(), {256, 64});

    LogCapture log;
    EXPECT_FALSE(image->SetSprite("texture/missing"));
    // A failed lookup clears the sprite set before instead of keeping it.
    EXPECT_EQ(image->sprite, nullptr);
    EXPECT_TRUE(log.Contains("texture/missing"));
    image->SetNativeSize();  // nothing to size to
    ExpectVector(image->rectTransform()->rect().size(), {256, 64});
}

TEST_F(ImageTest, FillAmountIsClampedAndPreserveAspectFits) {
    image->type = Image::Type::Filled;
    image->SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1);
    image->SetFillAmount(-0.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0);

    image->SetSprite("texture/bulletMeterFrame4");
    image->rectTransform()->SetSizeDelta({100, 100});
    ExpectRect(image->drawingRect(), {-50, -50, 100, 100});
    image->preserveAspect = true;
    // The sprite is 4 to 1, so a width of 100 allows a height of 25, centred in the square: from
    // -12.5 to 12.5.
    ExpectRect(image->drawingRect(), {-50, -12.5f, 100, 25});
}

TEST_F(ImageTest, TweensFadeAndFillOverTime) {
    image->color = Color::red;
    UiTween::Fade(image, 0, 1);
    UiTween::FillAmount(image, 0.5f, 0.5f).SetEase(Ease::Linear);
    // Uses up the zero step, so the 0.25 that follows counts in full. The fade is then a quarter
    // done (1 to 0.75), and the fill half done (1 to 0.5, now at 0.75).
    engine.Step(0);
    engine.Step(0.25f);
    EXPECT_NEAR(image->color.a, 0.75f, 1e-4f);
    EXPECT_NEAR(image->fillAmount(), 0.75f, 1e-4f);
    EXPECT_EQ(image->color.r, 1);
    // Brings the total to 1 s. The fill ended at 0.5 s and must hold its end value through the
    // longer step.
    engine.Step(0.75f);
    EXPECT_NEAR(image->color.a, 0, 1e-6f);
    EXPECT_NEAR(image->fillAmount(), 0.5f, 1e-6f);

    // Destroying the image ends its tweens long before they would complete.
    Tween fade = UiTween::Fade(image, 1, 10);
    Object::Destroy(image->gameObject());
    engine.Step(0.5f);
    engine.Step(0.5f);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(fade.IsComplete());
}

}  // namespace
}  // namespace engine::uitest
