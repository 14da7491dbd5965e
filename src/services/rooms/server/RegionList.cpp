/*
 * Turns region lists into entries of a name and a host:port address, read from one comma-separated
 * string or from a file line by line. Both parsers trim the text, skip blank items and share one
 * address check. The first bad entry fails the whole parse, so a caller gets the complete list or
 * an error, not a part.
 */
#include "services/rooms/server/RegionList.h"

#include <fstream>
#include <sstream>

namespace rooms {

namespace {

bool ValidAddress(const std::string& address) {
    // The last colon separates the port, so the host part may contain colons itself; it is only
    // required not to be empty.
    const std::size_t colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= address.size()) {
        return false;
    }
    for (std::size_t i = colon + 1; i < address.size(); ++i) {
        if (address[i] < '0' || address[i] > '9') {
            return false;
        }
    }
    // Converting at most six digits keeps std::stol within its range: 99999999 is cut to 999999,
    // which the range check then refuses.
    const long port = std::stol(address.substr(colon + 1, 6));
    return port > 0 && port < 65536;
}

std::string Trim(std::string_view s) {
    const std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) {
        return {};
    }
    const std::size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace

Result<std::vector<RegionEntry>> RegionList::ParseInline(std::string_view text) {
    std::vector<RegionEntry> out;
    std::size_t start = 0;
    // With <= a trailing comma leads to one more pass over an empty item, which is skipped. After
    // the last item start is size + 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string item = Trim(text.substr(start, end - start));
        if (!item.empty()) {
            const std::size_t eq = item.find('=');
            RegionEntry entry;
            // Without a '=' both fields stay empty, and the check below refuses the item.
            if (eq != std::string::npos) {
                entry.name = Trim(item.substr(0, eq));
                entry.address = Trim(item.substr(eq + 1));
            }
            if (entry.name.empty() || !ValidAddress(entry.address)) {
                return Result<std::vector<RegionEntry>>::Failure("bad region entry: " + item);
            }
            out.push_back(std::move(entry));
        }
        start = end + 1;
    }
    return out;
}

Result<std::vector<RegionEntry>> RegionList::ParseFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        return Result<std::vector<RegionEntry>>::Failure("cannot read region file " + path);
    }
    std::vector<RegionEntry> out;
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#', find returns npos and substr keeps the whole line.
        const std::string content = Trim(line.substr(0, line.find('#')));
        if (content.empty()) {
            continue;
        }
        std::istringstream fields(content);
        RegionEntry entry;
        std::string extra;
        fields >> entry.name >> entry.address;
        // Reading a third field has to fail, so "eu host:7000 extra" is refused.
        if (entry.name.empty() || !ValidAddress(entry.address) || (fields >> extra)) {
            return Result<std::vector<RegionEntry>>::Failure("bad region line: " + content);
        }
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace rooms
