#pragma once
// Progress lines on standard error, one a happening: "[name  12.3s] text", the time being the
// game's clock since start-up. Standard output stays for the results.

#include <string>
#include <string_view>

namespace zephurra::app {

class Progress {
  public:
    explicit Progress(std::string who) : who_(std::move(who)) {}

    void SetWho(std::string who) { who_ = std::move(who); }
    const std::string& who() const { return who_; }
    void Say(std::string_view text) const;

  private:
    std::string who_;
};

}  // namespace zephurra::app
