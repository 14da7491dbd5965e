#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/rooms/protocol/Result.h"
#include "services/rooms/server/ServerConfig.h"

namespace rooms {

// The regions clients may measure and pick from, given as
// "name=host:port,name=host:port" or as a file with one "name host:port" per line
// ('#' starts a comment).
class RegionList {
  public:
    static Result<std::vector<RegionEntry>> ParseInline(std::string_view text);
    static Result<std::vector<RegionEntry>> ParseFile(const std::string& path);
};

}  // namespace rooms
