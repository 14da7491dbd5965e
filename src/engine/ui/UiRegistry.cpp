/*
 * Keeps raw, unowned pointers in the order of their last Add, so whatever is added must be removed
 * before it is destroyed.
 */
#include "engine/ui/UiRegistry.h"

#include "engine/core/Engine.h"

#include <algorithm>

namespace engine {
namespace {

template <typename T>
void Erase(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

UiRegistry* UiRegistry::Current() {
    Engine* engine = Engine::Current();
    return engine ? &engine->Extension<UiRegistry>() : nullptr;
}

void UiRegistry::Add(Canvas* canvas) {
    // Erasing first avoids duplicates and moves a repeated canvas to the end: adding the first of
    // two again makes it the second.
    Erase(canvases_, canvas);
    canvases_.push_back(canvas);
}

void UiRegistry::Remove(Canvas* canvas) {
    Erase(canvases_, canvas);
}

void UiRegistry::Add(EventSystem* eventSystem) {
    Erase(eventSystems_, eventSystem);
    eventSystems_.push_back(eventSystem);
}

void UiRegistry::Remove(EventSystem* eventSystem) {
    Erase(eventSystems_, eventSystem);
}

}  // namespace engine
