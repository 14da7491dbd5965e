#pragma once
// XvfbServer: a private virtual X server for window tests and benchmarks, so they run the same
// on a developer's desktop and on CI (which has no display). It picks a free display itself
// (Xvfb -displayfd), points DISPLAY at it and selects Mesa's software OpenGL for this process;
// destroying it stops the server.

#include <sys/types.h>

#include <memory>
#include <string>

namespace zephurra::test {

class XvfbServer {
  public:
    // nullptr with a reason when Xvfb cannot be started (not installed, or it failed).
    static std::unique_ptr<XvfbServer> Start(std::string& error, int width = 1600,
                                             int height = 1600);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return display_; }

  private:
    XvfbServer() = default;

    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace zephurra::test
