/*
 * Holds one version of the title content in memory behind a single mutex. Lookups name the version
 * they want and get a copy, or nullopt when the cache holds another version or has not been given
 * that part. The Put methods pass through Admit first, which turns older content away and empties
 * the cache for newer content, so parts of two versions are not mixed.
 */
#include "services/backend/store/TitleContentCache.h"

namespace backend {

// With version_ at 7, content of 6 is refused, content of 7 joins what is held, and 8 clears
// everything before it is stored.
bool TitleContentCache::Admit(std::int64_t version) {
    if (version < version_)
        return false;
    if (version > version_) {
        version_ = version;
        catalog_.reset();
        // The index holds positions in catalog_, so it must go with it.
        catalogIndex_.clear();
        stores_.clear();
        titleData_.reset();
    }
    return true;
}

std::optional<std::vector<CatalogItem>> TitleContentCache::Catalog(std::int64_t version) {
    std::lock_guard lock(mutex_);
    if (version != version_ || !catalog_)
        return std::nullopt;
    return *catalog_;
}

std::optional<std::optional<CatalogItem>> TitleContentCache::CatalogItemOf(
    std::int64_t version, const std::string& itemId) {
    std::lock_guard lock(mutex_);
    if (version != version_ || !catalog_)
        return std::nullopt;
    const auto found = catalogIndex_.find(itemId);
    if (found == catalogIndex_.end())
        return std::optional<CatalogItem>();
    return std::optional<CatalogItem>((*catalog_)[found->second]);
}

void TitleContentCache::PutCatalog(std::int64_t version, const std::vector<CatalogItem>& catalog) {
    std::lock_guard lock(mutex_);
    if (!Admit(version))
        return;
    catalog_ = catalog;
    catalogIndex_.clear();
    // emplace keeps the first position when an item id occurs twice, unlike StoreItemOf, where the
    // last offer wins.
    for (std::size_t i = 0; i < catalog.size(); ++i)
        catalogIndex_.emplace(catalog[i].itemId, i);
}

// The pointer leads into stores_, so callers copy what they need before releasing mutex_.
const std::vector<StoreItem>* TitleContentCache::CachedStore(std::int64_t version,
                                                             const std::string& storeId) {
    if (version != version_)
        return nullptr;
    const auto found = stores_.find(storeId);
    return found == stores_.end() ? nullptr : &found->second;
}

std::optional<std::vector<StoreItem>> TitleContentCache::StoreOf(std::int64_t version,
                                                                 const std::string& storeId) {
    std::lock_guard lock(mutex_);
    const auto* offers = CachedStore(version, storeId);
    if (offers == nullptr)
        return std::nullopt;
    return *offers;
}

std::optional<std::optional<StoreItem>> TitleContentCache::StoreItemOf(std::int64_t version,
                                                                       const std::string& storeId,
                                                                       const std::string& itemId) {
    std::lock_guard lock(mutex_);
    const auto* offers = CachedStore(version, storeId);
    if (offers == nullptr)
        return std::nullopt;
    // The last offer of an item wins, as in a scan of the whole list.
    for (auto offer = offers->rbegin(); offer != offers->rend(); ++offer)
        if (offer->itemId == itemId)
            return std::optional<StoreItem>(*offer);
    // The list is cached and lacks the item, which the filled outer value tells apart from a miss.
    return std::optional<StoreItem>();
}

void TitleContentCache::PutStore(std::int64_t version, const std::string& storeId,
                                 const std::vector<StoreItem>& items) {
    // Admit runs before the empty check, so even an empty list of a newer version clears older
    // content.
    std::lock_guard lock(mutex_);
    // Any store id can be asked for; unknown ones are not kept, so the map stays bounded.
    if (!Admit(version) || items.empty())
        return;
    stores_[storeId] = items;
}

std::optional<std::map<std::string, std::string>> TitleContentCache::TitleData(
    std::int64_t version) {
    std::lock_guard lock(mutex_);
    if (version != version_ || !titleData_)
        return std::nullopt;
    return *titleData_;
}

void TitleContentCache::PutTitleData(std::int64_t version,
                                     const std::map<std::string, std::string>& data) {
    std::lock_guard lock(mutex_);
    if (!Admit(version))
        return;
    titleData_ = data;
}

}  // namespace backend
