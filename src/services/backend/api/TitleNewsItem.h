#pragma once
// One news item of the title.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace backend {

struct TitleNewsItem {
    std::string title;
    std::string body;
    // Unix time in seconds of publication.
    std::int64_t timestamp = 0;

    bool operator==(const TitleNewsItem&) const = default;
};

void to_json(nlohmann::json& json, const TitleNewsItem& item);
void from_json(const nlohmann::json& json, TitleNewsItem& item);

}  // namespace backend
