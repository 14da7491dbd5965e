// Any text must parse to a filter or an error; a filter must evaluate without fault.
#include <cstdint>
#include <string_view>

#include "services/rooms/rules/LobbyFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto filter = rooms::LobbyFilter::Parse(text);
    if (filter) {
        const rooms::ValueMap room{{"C0", rooms::Value(1)},
                                   {"C1", rooms::Value(0)},
                                   {"C2", rooms::Value(1523)},
                                   {"n", rooms::Value("x")},
                                   {"d", rooms::Value(2.5)}};
        (void)filter.Get().Matches(room);
    }
    return 0;
}
