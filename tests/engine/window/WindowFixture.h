#pragma once
// Window tests share one private Xvfb per test process; without any X server they skip.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "XvfbServer.h"
#include "engine/core/Color.h"
#include "engine/window/Window.h"

namespace zephurra::test {

class WindowFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // A shown window of that size on the current engine; null (the test failed) otherwise.
    static std::unique_ptr<engine::Window> OpenWindow(int width, int height);

    // Each channel within tolerance (alpha is not compared).
    static ::testing::AssertionResult ColorNear(engine::Color actual, engine::Color expected,
                                                float tolerance = 0.03f);

  private:
    static std::unique_ptr<XvfbServer> server_;
    static std::string skipReason_;
};

}  // namespace zephurra::test
