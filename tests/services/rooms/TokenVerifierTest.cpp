/*
 * Checks token verification against a fixed time that is handed to Verify, so the expiry cases do
 * not depend on the real clock. One good token is accepted first, then a table of variants must
 * each be refused with its own code and a reason.
 */
#include "services/rooms/server/TokenVerifier.h"

#include <gtest/gtest.h>

namespace rooms {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;

TEST(RoomsTokenVerifier, AcceptsOnlyAFreshTokenForThePlayerSignedWithTheSecret) {
    const TokenVerifier verifier("shared-secret");
    const std::string good = TokenVerifier::Sign("player-1", kNow + 60, "shared-secret");
    EXPECT_TRUE(verifier.Verify(good, "player-1", kNow).Ok());

    struct Case {
        const char* what;
        std::string token;
        std::string player;
        ErrorCode code;
    };
    std::string tampered = good;
    // The first dot ends the header, so two places on is the second character of the payload.
    // Flipping its lowest bit changes the payload while the signature stays as it was.
    tampered[tampered.find('.') + 2] ^= 1;
    // A token whose header claims no signature at all.
    const std::string unsigned_ = "eyJhbGciOiJub25lIn0.eyJzdWIiOiJwbGF5ZXItMSJ9.";
    // Expiry is exclusive: a token that ends at kNow is already expired at kNow, while the good
    // one ends 60 later.
    const Case cases[] = {
        {"expired", TokenVerifier::Sign("player-1", kNow - 1, "shared-secret"), "player-1",
         ErrorCode::TokenExpired},
        {"expiring now", TokenVerifier::Sign("player-1", kNow, "shared-secret"), "player-1",
         ErrorCode::TokenExpired},
        {"other secret", TokenVerifier::Sign("player-1", kNow + 60, "other"), "player-1",
         ErrorCode::InvalidToken},
        {"other player", good, "player-2", ErrorCode::InvalidToken},
        {"tampered payload", tampered, "player-1", ErrorCode::InvalidToken},
        {"alg none", unsigned_, "player-1", ErrorCode::InvalidToken},
        {"empty", "", "player-1", ErrorCode::InvalidToken},
        {"not a jwt", "a.b", "player-1", ErrorCode::InvalidToken},
        {"four parts", good + ".x", "player-1", ErrorCode::InvalidToken},
        {"bad base64", "!!.??.**", "player-1", ErrorCode::InvalidToken},
    };
    for (const Case& c : cases) {
        const auto outcome = verifier.Verify(c.token, c.player, kNow);
        EXPECT_EQ(outcome.code, c.code) << c.what;
        EXPECT_FALSE(outcome.reason.empty()) << c.what;
    }
}

TEST(RoomsTokenVerifier, NoSecretRefusesEverything) {
    const TokenVerifier verifier("");
    // Signer and verifier are given the same secret, and the code still differs from the
    // InvalidToken of a wrong signature.
    const auto outcome = verifier.Verify(TokenVerifier::Sign("p", kNow + 60, ""), "p", kNow);
    EXPECT_EQ(outcome.code, ErrorCode::NotAuthenticated);
}

}  // namespace
}  // namespace rooms
