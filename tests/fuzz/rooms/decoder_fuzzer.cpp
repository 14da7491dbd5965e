// Any bytes must decode to a message or an error; a decoded message must re-encode to
// bytes that decode again.
#include <cstdint>
#include <cstdlib>

#include "services/rooms/protocol/Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto decoded = rooms::msg::Decode(data, size);
    if (!decoded) {
        return 0;
    }
    std::visit(
        [](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (!std::is_same_v<T, std::monostate>) {
                const auto bytes = rooms::msg::Encode(m);
                auto again = rooms::msg::Decode(bytes.data(), bytes.size());
                // Equality is not checked: a NaN inside an Any field is never equal to itself.
                if (!again) {
                    std::abort();
                }
            }
        },
        decoded.Get());
    return 0;
}
