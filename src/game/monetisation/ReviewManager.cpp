/*
 * Writes the store page's address to the info log.
 */
#include "game/monetisation/ReviewManager.h"

#include "engine/core/Log.h"

namespace zephurra {

void ReviewManager::RequestReview() {
    engine::Log::Info("RequestReview " + StoreAddress());
}

}  // namespace zephurra
