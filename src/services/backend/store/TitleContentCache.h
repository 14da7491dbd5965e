#pragma once
// Parsed title content (catalog, stores, title data) shared by every connection of a Store.
// Entries are labelled with the content version the database held when they were read; the
// version only grows (every change to those tables bumps it, whichever process makes it), so
// a transaction that reads a newer version drops everything older.

#include "services/backend/api/CatalogItem.h"
#include "services/backend/api/StoreItem.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace backend {

class TitleContentCache {
  public:
    std::optional<std::vector<CatalogItem>> Catalog(std::int64_t version);
    // nullopt when the catalog of this version is not cached; an empty inner value when the
    // cached catalog has no such item.
    std::optional<std::optional<CatalogItem>> CatalogItemOf(std::int64_t version,
                                                            const std::string& itemId);
    void PutCatalog(std::int64_t version, const std::vector<CatalogItem>& catalog);

    std::optional<std::vector<StoreItem>> StoreOf(std::int64_t version, const std::string& storeId);
    // nullopt when the store of this version is not cached; an empty inner value when the
    // cached store does not offer the item.
    std::optional<std::optional<StoreItem>> StoreItemOf(std::int64_t version,
                                                        const std::string& storeId,
                                                        const std::string& itemId);
    void PutStore(std::int64_t version, const std::string& storeId,
                  const std::vector<StoreItem>& items);

    std::optional<std::map<std::string, std::string>> TitleData(std::int64_t version);
    void PutTitleData(std::int64_t version, const std::map<std::string, std::string>& data);

  private:
    // Under mutex_: true when entries of this version may be stored.
    bool Admit(std::int64_t version);
    // Under mutex_: the cached offers of a store of this version, or null.
    const std::vector<StoreItem>* CachedStore(std::int64_t version, const std::string& storeId);

    std::mutex mutex_;
    std::int64_t version_ = -1;
    std::optional<std::vector<CatalogItem>> catalog_;
    std::map<std::string, std::size_t> catalogIndex_;
    std::map<std::string, std::vector<StoreItem>> stores_;
    std::optional<std::map<std::string, std::string>> titleData_;
};

}  // namespace backend
