/*
 * Reads a process's memory lines from its /proc status file and its CPU ticks from its stat file
 * into one Sample; cpuSeconds stays 0 when stat yields no text.
 */
#include "ProcessProbe.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace rooms::bench {

std::optional<ProcessProbe::Sample> ProcessProbe::Read(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid);
    std::ifstream status(dir + "/status");
    if (!status) {
        return std::nullopt;
    }
    Sample sample;
    bool sawRss = false;
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string key;
        std::int64_t value = 0;
        fields >> key >> value;
        if (key == "VmRSS:") {
            sample.rssKb = value;
            sawRss = true;
        } else if (key == "VmHWM:") {
            sample.peakRssKb = value;
        }
    }
    // Kernel threads and zombies have a status file but no VmRSS line, so they end here as well.
    if (!sawRss) {
        return std::nullopt;
    }
    std::ifstream stat(dir + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields counted from 3 start after its ')'.
    const std::size_t close = text.rfind(')');
    if (close != std::string::npos) {
        // Stepping 2 past the parenthesis also passes the space after it, so the first word read
        // is field 3.
        std::istringstream fields(text.substr(close + 2));
        std::string skip;
        // Eleven skips (3 to 13) leave fields 14 and 15, user and system time in clock ticks: 250
        // ticks at 100 per second make 2.5 s.
        for (int i = 3; i < 14; ++i) {
            fields >> skip;
        }
        long long user = 0;
        long long system = 0;
        fields >> user >> system;
        sample.cpuSeconds = static_cast<double>(user + system) / sysconf(_SC_CLK_TCK);
    }
    return sample;
}

}  // namespace rooms::bench
