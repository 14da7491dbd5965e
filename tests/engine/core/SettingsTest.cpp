/*
 * Checks the layer table, the type-name helper and the screen settings through static calls. The
 * layer test runs without an Engine and blanks the slots it named before it ends, while the screen
 * test builds an Engine first and reads the starting values from it. Refused screen settings are
 * judged twice: the old value must remain, and the captured log must hold one line for each
 * refusal.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeName.h"

namespace outer::inner {
struct Widget {};
template <typename T>
struct Box {};
}  // namespace outer::inner

namespace enginetest {
namespace {

using namespace engine;

TEST(LayerMask, NamesAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("MapObj"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);

    ASSERT_TRUE(LayerMask::SetLayerName(9, "MapObj"));
    EXPECT_EQ(LayerMask::NameToLayer("MapObj"), 9);
    EXPECT_EQ(LayerMask::LayerToName(9), "MapObj");
    // Layers 0 and 9 give bits 1 and 512, so the mask is 513.
    EXPECT_EQ(LayerMask::GetMask("Default", "MapObj"), (1 << 0) | (1 << 9));
    // An unknown name adds no bit, which leaves only bit 0 of "Default".
    EXPECT_EQ(LayerMask::GetMask({"Default", "nothing"}), 1);
    ASSERT_TRUE(LayerMask::SetLayerName(31, "Top"));
    // Bit 31 is the sign bit of a 32-bit int, so the comparison is made in unsigned.
    EXPECT_EQ(static_cast<unsigned>(LayerMask::GetMask("Top")), 1u << 31);

    // 31 is the highest index accepted; 32 is refused with false.
    EXPECT_FALSE(LayerMask::SetLayerName(32, "x"));
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_TRUE((LayerMask{1 << 9}).Contains(9));
    EXPECT_FALSE((LayerMask{1 << 9}).Contains(8));

    // An empty name frees the slot, so the lookup below gives -1 again.
    LayerMask::SetLayerName(9, "");
    LayerMask::SetLayerName(31, "");
    EXPECT_EQ(LayerMask::NameToLayer("MapObj"), -1);
}

TEST(TypeName, DropsNamespaces) {
    EXPECT_EQ(TypeName<outer::inner::Widget>(), "Widget");
    // Namespaces must go from the template argument too, not just from the outer name.
    EXPECT_EQ(TypeName<outer::inner::Box<outer::inner::Widget>>(), "Box<Widget>");
    EXPECT_EQ(TypeName<int>(), "int");
}

TEST(Screen, DefaultsAndRefusedValues) {
    Engine engine;
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    EXPECT_EQ(Screen::currentResolution().refreshRate, 60);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::deviceOrientation(), DeviceOrientation::Unknown);

    Screen::SetResolution(720, 1280, true, 60);
    Screen::SetRefreshRate(120);
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::currentResolution().refreshRate, 120);

    LogCapture capture;
    Screen::SetSize(0, 100);
    Screen::SetRefreshRate(-1);
    Screen::SetDpi(0.0f);
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::currentResolution().refreshRate, 120);
    EXPECT_FLOAT_EQ(Screen::dpi(), 96.0f);
    // One line each for the zero width, the negative rate and the zero dpi.
    EXPECT_EQ(capture.Lines().size(), 3u);
}

}  // namespace
}  // namespace enginetest
