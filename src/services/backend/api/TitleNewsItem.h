#pragma once
// One news item of the title.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace backend {

struct TitleNewsItem {
    std::string title;
    std::string body;
    // Unix time in seconds of publication.
    std::int64_t timestamp = 0;

    bool operator==(const TitleNewsItem&) const = default;
};

// GET /v1/title/news: newest first.
struct NewsAnswer {
    std::vector<TitleNewsItem> news;
};

void to_json(nlohmann::json& json, const TitleNewsItem& item);
void from_json(const nlohmann::json& json, TitleNewsItem& item);
void to_json(nlohmann::json& json, const NewsAnswer& answer);
void from_json(const nlohmann::json& json, NewsAnswer& answer);

}  // namespace backend
