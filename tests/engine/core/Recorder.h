#pragma once
// Test components that write each hook they receive to a shared log.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace enginetest {

using Log = std::vector<std::string>;

class Recorder : public engine::Component {
  public:
    Recorder(Log* log, std::string label) : log_(log), label_(std::move(label)) {}

    void Awake() override { Write("Awake"); }
    void OnEnable() override { Write("OnEnable"); }
    void Start() override { Write("Start"); }
    void Update() override { Write("Update"); }
    void FixedUpdate() override { Write("FixedUpdate"); }
    void LateUpdate() override { Write("LateUpdate"); }
    void OnDisable() override { Write("OnDisable"); }
    void OnDestroy() override { Write("OnDestroy"); }

  private:
    void Write(const char* hook) { log_->push_back(label_ + "." + hook); }

    Log* log_;
    std::string label_;
};

// Records only the end of its life, so it does not clutter a frame's log.
class DestroyProbe : public engine::Component {
  public:
    DestroyProbe(Log* log, std::string label) : log_(log), label_(std::move(label)) {}
    void OnDisable() override { log_->push_back(label_ + ".OnDisable"); }
    void OnDestroy() override { log_->push_back(label_ + ".OnDestroy"); }

  private:
    Log* log_;
    std::string label_;
};

inline int Count(const Log& log, const std::string& entry) {
    int count = 0;
    for (const auto& line : log)
        count += line == entry ? 1 : 0;
    return count;
}

}  // namespace enginetest
