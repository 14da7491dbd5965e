/*
 * Counts room messages from a baseline and draws totals and averages in an overlay. Start hooks
 * the reset to the client's connection signals, and the button calls the same reset. Counts are
 * differences between the source's running numbers and the baseline, so a reset never touches the
 * source. Update decides each frame whether the overlay is up.
 */
#include "game/ui/Stats.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/match/NetworkManager.h"

namespace zephurra {

void Stats::Awake() {
    // Its own canvas, on top of the screens.
    engine::GameObject* canvas = engine::UiFactory::CreateCanvas("StatsCanvas", 100);
    // As a child of this object, the canvas shares its lifetime.
    canvas->transform()->SetParent(transform(), false);
    overlay_ = engine::UiFactory::CreateElement("overlay", canvas->transform(), {250.0f, 300.0f});
    engine::UiFactory::Place(*engine::RectTransform::Of(*overlay_), {0.0f, 1.0f}, {0.0f, 1.0f},
                             {0.0f, 1.0f}, {500.0f, 0.0f}, {250.0f, 300.0f});
    engine::Button* reset =
        engine::UiFactory::CreateButton("Reset", overlay_->transform(), {120.0f, 40.0f}, "Reset");
    engine::UiFactory::Place(*engine::RectTransform::Of(*reset), {0.0f, 1.0f}, {0.0f, 1.0f},
                             {0.0f, 1.0f}, engine::Vector2::zero, {120.0f, 40.0f});
    reset->onClick.Add([this] { ResetStatistics(); });
    text_ = engine::UiFactory::CreateText("txt", overlay_->transform(), "", 14, {250.0f, 260.0f});
    engine::UiFactory::Place(*text_->rectTransform(), {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f},
                             {0.0f, -40.0f}, {250.0f, 260.0f});
    text_->color = engine::Color::yellow;
    // Keeps the text from taking clicks meant for the screen beneath.
    text_->raycastTarget = false;
    overlay_->SetActive(false);
}

void Stats::Start() {
    network_ = engine::Object::FindObjectOfType<NetworkManager>(true);
    if (NetworkManager* network = network_.get()) {
        // The handler ids are kept because OnDestroy needs them to unhook lambdas that hold this
        // pointer.
        connectedHandler_ =
            network->client().onConnectedToMaster.Add([this] { ResetStatistics(); });
        joinedHandler_ = network->client().onJoinedRoom.Add(
            [this](const rooms::RoomState&) { ResetStatistics(); });
    }
}

void Stats::OnDestroy() {
    // The manager may be gone first; then there is nothing left to unhook.
    if (NetworkManager* network = network_.get()) {
        network->client().onConnectedToMaster.Remove(connectedHandler_);
        network->client().onJoinedRoom.Remove(joinedHandler_);
    }
}

void Stats::Update() {
    NetworkManager* network = network_.get();
    const bool shown = DEBUG && network != nullptr && network->client().IsConnected();
    // Switches only on a change, not every frame.
    if (overlay_->activeSelf() != shown)
        overlay_->SetActive(shown);
    if (shown)
        text_->text = TotalLine() + "\n" + AverageLine();
}

// With no source set, both counts read as zero.
Stats::Traffic Stats::ReadSource() {
    return trafficSource ? trafficSource() : Traffic{};
}

void Stats::ResetStatistics() {
    baseline_ = ReadSource();
    startTime_ = engine::Time::realtimeSinceStartup();
    enabled_ = true;
}

// Zero until the first reset. After that, a source at 120 with a baseline of 100 counts 20.
Stats::Traffic Stats::counted() const {
    if (!enabled_)
        return {};
    const Traffic now = ReadSource();
    return {now.outgoing - baseline_.outgoing, now.incoming - baseline_.incoming};
}

std::string Stats::TotalLine() const {
    const Traffic t = counted();
    return fmt::format("TOTAL\u3000 Out {:>4} | In {:>4} | Sum {:>4}", t.outgoing, t.incoming,
                       t.outgoing + t.incoming);
}

std::string Stats::AverageLine() const {
    const Traffic t = counted();
    // Whole seconds, at least 1, which avoids dividing by zero just after a reset. 45 messages in
    // 10.7 s give 45 / 10 = 4, as the division drops the rest.
    const auto seconds = std::max<std::int64_t>(
        1,
        static_cast<std::int64_t>(std::floor(engine::Time::realtimeSinceStartup() - startTime_)));
    return fmt::format("AVERAGE Out {:>4} | In {:>4} | Sum {:>4}", t.outgoing / seconds,
                       t.incoming / seconds, (t.outgoing + t.incoming) / seconds);
}

}  // namespace zephurra
