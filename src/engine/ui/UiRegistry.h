#pragma once
// The enabled canvases and event systems of one engine, each in the order they were enabled
// (an engine extension, so every test's engine starts with none).

#include <vector>

namespace engine {

class Canvas;
class EventSystem;

class UiRegistry {
  public:
    // Of the current engine; nullptr with no engine.
    static UiRegistry* Current();

    void Add(Canvas* canvas);
    void Remove(Canvas* canvas);
    const std::vector<Canvas*>& canvases() const { return canvases_; }

    void Add(EventSystem* eventSystem);
    void Remove(EventSystem* eventSystem);
    const std::vector<EventSystem*>& eventSystems() const { return eventSystems_; }

  private:
    std::vector<Canvas*> canvases_;
    std::vector<EventSystem*> eventSystems_;
};

}  // namespace engine
