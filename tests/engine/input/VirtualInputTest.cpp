#include "engine/input/VirtualInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

// Presses "Fire" in its Update of frame 2 and releases it in frame 5.
class Presser : public Component {
  public:
    void Update() override {
        if (Time::frameCount() == 2)
            VirtualInput::SetButtonDown("Fire");
        if (Time::frameCount() == 5)
            VirtualInput::SetButtonUp("Fire");
    }
};

// Writes down the frames in which its Update saw a press or a release.
class Reader : public Component {
  public:
    void Update() override {
        if (VirtualInput::GetButtonDown("Fire"))
            downs.push_back(Time::frameCount());
        if (VirtualInput::GetButtonUp("Fire"))
            ups.push_back(Time::frameCount());
        if (VirtualInput::GetButton("Fire"))
            held.push_back(Time::frameCount());
    }
    std::vector<int> downs, ups, held;
};

TEST(VirtualInput, PressesAndReleasesAreSeenOnceInTheFrameAfter) {
    // Whichever of writer and reader updates first, the reader sees each change once.
    for (bool readerFirst : {true, false}) {
        SCOPED_TRACE(readerFirst ? "reader first" : "presser first");
        Engine engine;
        Reader* reader = nullptr;
        if (readerFirst)
            reader = GameObject::Create("reader")->AddComponent<Reader>();
        GameObject::Create("presser")->AddComponent<Presser>();
        if (!readerFirst)
            reader = GameObject::Create("reader")->AddComponent<Reader>();
        for (int i = 0; i < 8; ++i)
            engine.Step(kFrame);
        EXPECT_EQ(reader->downs, std::vector<int>{3});
        EXPECT_EQ(reader->ups, std::vector<int>{6});
        const std::vector<int> held =
            readerFirst ? std::vector<int>{3, 4, 5} : std::vector<int>{2, 3, 4};
        EXPECT_EQ(reader->held, held);
    }
}

TEST(VirtualInput, ButtonStateFrameByFrame) {
    Engine engine;
    engine.Step(kFrame);
    VirtualInput::SetButtonDown("Jump");
    // Held at once, pressed only for the next frame's readers.
    EXPECT_TRUE(VirtualInput::GetButton("Jump"));
    EXPECT_FALSE(VirtualInput::GetButtonDown("Jump"));
    engine.Step(kFrame);
    EXPECT_TRUE(VirtualInput::GetButtonDown("Jump"));
    // Pressing a held button again is not a new press.
    VirtualInput::SetButtonDown("Jump");
    engine.Step(kFrame);
    EXPECT_FALSE(VirtualInput::GetButtonDown("Jump"));
    EXPECT_TRUE(VirtualInput::GetButton("Jump"));

    VirtualInput::SetButtonUp("Jump");
    EXPECT_FALSE(VirtualInput::GetButton("Jump"));
    EXPECT_FALSE(VirtualInput::GetButtonUp("Jump"));
    engine.Step(kFrame);
    EXPECT_TRUE(VirtualInput::GetButtonUp("Jump"));
    engine.Step(kFrame);
    EXPECT_FALSE(VirtualInput::GetButtonUp("Jump"));

    // A release of a button that is not held is no release.
    VirtualInput::SetButtonUp("Jump");
    VirtualInput::SetButtonUp("Never");
    engine.Step(kFrame);
    EXPECT_FALSE(VirtualInput::GetButtonUp("Jump"));
    EXPECT_FALSE(VirtualInput::GetButtonUp("Never"));
    EXPECT_FALSE(VirtualInput::GetButton("Never"));
    EXPECT_FALSE(VirtualInput::GetButtonDown("Never"));
}

TEST(VirtualInput, AxesReadWhatWasSet) {
    Engine engine;
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0);
    VirtualInput::SetAxis("Horizontal", -0.75f);
    VirtualInput::SetAxis("Vertical", 2.5f);  // kept as given
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), -0.75f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical"), 2.5f);
    engine.Step(kFrame);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), -0.75f);
}

TEST(VirtualInput, StateIsPerEngineAndResetClearsIt) {
    {
        Engine engine;
        VirtualInput::SetAxis("Horizontal", 1);
        VirtualInput::SetButtonDown("Fire");
        VirtualInput::Reset();
        EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0);
        EXPECT_FALSE(VirtualInput::GetButton("Fire"));
        VirtualInput::SetAxis("Vertical", 1);
        VirtualInput::SetButtonDown("Fire");
    }
    // No engine: nothing kept, nothing read.
    VirtualInput::SetAxis("Vertical", 1);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical"), 0);
    Engine engine;
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical"), 0);
    EXPECT_FALSE(VirtualInput::GetButton("Fire"));
}

}  // namespace
}  // namespace engine
