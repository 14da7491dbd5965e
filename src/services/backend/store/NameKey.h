#pragma once
// The key that makes display names unique ignoring case: Unicode full case folding of the
// canonically decomposed name, recomposed, so "Ärger" and "äRGER" (and an "Ä" typed as "A" plus
// a combining mark) share one key. The name itself is stored as sent.

#include <string>

namespace backend {

// Empty when the name is not valid UTF-8.
std::string NameKey(const std::string& name);

}  // namespace backend
