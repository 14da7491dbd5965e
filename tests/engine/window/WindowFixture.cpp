/*
 * Gives each window test a display to draw on, or a reason to skip. The suite setup ends with a
 * running private server, a display taken from the environment, or a filled skipReason_, and the
 * per-test SetUp turns that reason into a skip.
 */
#include "WindowFixture.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace zephurra::test {

std::unique_ptr<XvfbServer> WindowFixture::server_;
std::string WindowFixture::skipReason_;

void WindowFixture::SetUpTestSuite() {
    if (server_ != nullptr)
        return;
    std::string error;
    server_ = XvfbServer::Start(error);
    if (server_ == nullptr) {
        // A display of the developer's own still serves; CI has none and needs Xvfb.
        const char* display = std::getenv("DISPLAY");
        // An empty DISPLAY counts as none, just like an unset one.
        if (display == nullptr || *display == '\0')
            skipReason_ = "no X server can be started: " + error;
        else
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    }
}

void WindowFixture::TearDownTestSuite() {
    server_.reset();
}

void WindowFixture::SetUp() {
    // The skip returns from this function only; a derived SetUp must ask IsSkipped() before it
    // goes on.
    if (!skipReason_.empty())
        GTEST_SKIP() << skipReason_;
}

std::unique_ptr<engine::Window> WindowFixture::OpenWindow(int width, int height) {
    std::string error;
    engine::WindowSettings settings;
    settings.title = "test";
    settings.width = width;
    settings.height = height;
    settings.resizable = true;
    auto window = engine::Window::Open(settings, error);
    // ASSERT_NE would not compile in a function that returns a value, so the failure is recorded
    // and the null still reaches the caller, who must check it.
    EXPECT_NE(window, nullptr) << error;
    return window;
}

::testing::AssertionResult WindowFixture::ColorNear(engine::Color actual, engine::Color expected,
                                                    float tolerance) {
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << fmt::format("colour ({:.3f}, {:.3f}, {:.3f}) is not ({:.3f}, {:.3f}, {:.3f})",
                          actual.r, actual.g, actual.b, expected.r, expected.g, expected.b);
}

}  // namespace zephurra::test
