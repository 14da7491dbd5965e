#pragma once

#include <string_view>

namespace rooms {

// Plain log lines on stdout with a UTC time and a level. Never given secrets.
class ServerLog {
  public:
    static void Info(std::string_view line);
    static void Warn(std::string_view line);
    static void Error(std::string_view line);
};

}  // namespace rooms
