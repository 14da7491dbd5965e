/*
 * Converts news items, and the answer that wraps a list of them, to and from JSON.
 */
#include "services/backend/api/TitleNewsItem.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const TitleNewsItem& item) {
    json = {{"title", item.title}, {"body", item.body}, {"timestamp", item.timestamp}};
}

void from_json(const nlohmann::json& json, TitleNewsItem& item) {
    RequireObject(json, "news item");
    item.title = ReadString(json, "title");
    item.body = ReadString(json, "body");
    item.timestamp = ReadInt<std::int64_t>(json, "timestamp");
}

void to_json(nlohmann::json& json, const NewsAnswer& answer) {
    json = {{"news", answer.news}};
}

void from_json(const nlohmann::json& json, NewsAnswer& answer) {
    RequireObject(json, "news answer");
    // The array's order is kept, since nothing sorts here. The list is built before it is
    // assigned, so an exception from one item leaves answer.news as it was.
    answer.news = Field(json, "news").get<std::vector<TitleNewsItem>>();
}

}  // namespace backend
