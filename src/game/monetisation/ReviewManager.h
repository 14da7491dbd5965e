#pragma once
// ReviewManager: sends the player to the app's store page when they agree to leave a review
// after ranking up. The platform has no URL opener yet, so the address is logged (the line a
// tool or test can read) instead of opened.

#include <string>

#include "game/match/SingletonComponent.h"

namespace zephurra {

class ReviewManager : public SingletonComponent<ReviewManager> {
  public:
    // The store package identifier, a product setting.
    std::string _androidID = "com.zephurra.game";

    // No in-app review sheet is used.
    bool CanReviewInApp() const { return false; }
    // The store page's address.
    std::string StoreAddress() const { return "market://details?id=" + _androidID; }
    void RequestReview();
};

}  // namespace zephurra
