/*
 * Keeps the one shared measurer in a function-local static that starts out null; Current falls
 * back to a headless measurer while it is null, and SetCurrent swaps it.
 */
#include "engine/ui/TextMeasurer.h"

#include "engine/ui/HeadlessTextMeasurer.h"

#include <unicode/uchar.h>

namespace engine {
namespace {

std::shared_ptr<const TextMeasurer>& Installed() {
    static std::shared_ptr<const TextMeasurer> measurer;
    return measurer;
}

}  // namespace

bool TextMeasurer::IsEastAsianWide(char32_t codePoint) {
    const auto width =
        u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH;
}

const TextMeasurer& TextMeasurer::Current() {
    static const HeadlessTextMeasurer headless;
    const auto& installed = Installed();
    return installed ? *installed : headless;
}

std::shared_ptr<const TextMeasurer> TextMeasurer::SetCurrent(
    std::shared_ptr<const TextMeasurer> measurer) {
    // Hold on to the replaced measurer while a reference from Current is still in use; dropping
    // its last owner destroys it.
    auto previous = std::move(Installed());
    Installed() = std::move(measurer);
    return previous;
}

}  // namespace engine
