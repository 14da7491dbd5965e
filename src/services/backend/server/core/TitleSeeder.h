#pragma once
// Loads the title content from readable JSON files (catalog.json, stores.json, titledata.json,
// news.json) into the store, in one transaction. Loading the same files again changes nothing.

#include "services/backend/server/core/CoreResult.h"
#include "services/backend/store/Store.h"

#include <filesystem>

namespace backend {

struct SeedCounts {
    std::size_t catalogItems = 0;
    std::size_t storeItems = 0;
    std::size_t titleData = 0;
    std::size_t news = 0;
};

class TitleSeeder {
  public:
    // Errors name the file and what is wrong with it.
    static CoreResult<SeedCounts> Seed(Store& store, const std::filesystem::path& directory);
};

}  // namespace backend
