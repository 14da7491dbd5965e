/*
 * Checks and issues HS256 JSON Web Tokens: header, payload and signature in unpadded base64url,
 * joined by dots. Verify splits and decodes the token, recomputes the HMAC, and parses the JSON
 * only once the signature matches; then it checks algorithm, subject and expiry, and the first
 * failed check decides the outcome. Sign builds its tokens with the same alphabet and HMAC helper,
 * so both sides must change together.
 */
#include "services/rooms/server/TokenVerifier.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <nlohmann/json.hpp>
#include <optional>

namespace rooms {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string Base64UrlEncode(std::string_view in) {
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : in) {
        // At most 4 bits are pending here, so the low 12 bits hold all that matters; older bits
        // shift out of the unsigned value or are masked off.
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(acc >> bits) & 0x3F];
        }
    }
    if (bits > 0) {
        // Leftover bits are padded with zeros on the right and no '=' is added: the single byte
        // 'M' (01001101) gives 010011 and 010000, which is "TQ".
        out += kAlphabet[(acc << (6 - bits)) & 0x3F];
    }
    return out;
}

std::optional<std::string> Base64UrlDecode(std::string_view in) {
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        int v;
        if (c >= 'A' && c <= 'Z') {
            v = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            v = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            v = c - '0' + 52;
        } else if (c == '-') {
            v = 62;
        } else if (c == '_') {
            v = 63;
        } else {
            // Padding is refused too, since '=' is outside the alphabet.
            return std::nullopt;
        }
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    // Six bits left over mean a lone final character, as in lengths 1 or 5, which cannot hold a
    // whole byte.
    if (bits >= 6) {
        return std::nullopt;
    }
    return out;
}

// Returns the raw 32 digest bytes, which may include zeros, so the string is built with an
// explicit length.
std::string Hmac(std::string_view secret, std::string_view data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &length);
    return std::string(reinterpret_cast<const char*>(mac), length);
}

}  // namespace

TokenVerifier::Outcome TokenVerifier::Verify(std::string_view token, std::string_view playerId,
                                             std::int64_t nowSeconds) const {
    const Outcome invalid{ErrorCode::InvalidToken, "invalid token"};
    if (secret_.empty()) {
        return {ErrorCode::NotAuthenticated, "server has no token secret"};
    }
    const std::size_t first = token.find('.');
    // A missing first dot carries npos into second, so the next test covers both "a" and "a.b";
    // its other half refuses a third dot.
    const std::size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        return invalid;
    }
    auto header = Base64UrlDecode(token.substr(0, first));
    auto payload = Base64UrlDecode(token.substr(first + 1, second - first - 1));
    auto signature = Base64UrlDecode(token.substr(second + 1));
    if (!header || !payload || !signature) {
        return invalid;
    }
    // The MAC covers the encoded text as received, including the dot between the parts, not the
    // decoded JSON.
    const std::string expected = Hmac(secret_, token.substr(0, second));
    // The sizes must be compared first, because CRYPTO_memcmp reads expected.size() bytes from
    // both sides. It takes the same time wherever the bytes differ.
    if (signature->size() != expected.size() ||
        CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0) {
        return {ErrorCode::InvalidToken, "invalid token signature"};
    }
    // The signature is good; the claims can now be trusted to be the backend's.
    auto headerJson = nlohmann::json::parse(*header, nullptr, false);
    // With exceptions turned off, malformed JSON gives a discarded value, which fails the
    // is_object test below.
    auto claims = nlohmann::json::parse(*payload, nullptr, false);
    if (!headerJson.is_object() || !claims.is_object()) {
        return invalid;
    }
    auto alg = headerJson.find("alg");
    // The header never selects the algorithm; the signature was already checked as HMAC-SHA256,
    // and any other name is refused.
    if (alg == headerJson.end() || !alg->is_string() || *alg != "HS256") {
        return {ErrorCode::InvalidToken, "unsupported token algorithm"};
    }
    auto sub = claims.find("sub");
    if (sub == claims.end() || !sub->is_string() || sub->get<std::string>() != playerId) {
        return {ErrorCode::InvalidToken, "token is not for this player"};
    }
    auto exp = claims.find("exp");
    if (exp == claims.end() || !exp->is_number()) {
        return {ErrorCode::InvalidToken, "token has no expiry"};
    }
    // No leeway is given: an exp of 1000 passes at 999 and is expired at 1000. Reading a double
    // also accepts fractional times.
    if (exp->get<double>() <= static_cast<double>(nowSeconds)) {
        return {ErrorCode::TokenExpired, "token expired"};
    }
    return {};
}

// expirySeconds is a point in time on the same clock as Verify's nowSeconds, not a lifetime.
std::string TokenVerifier::Sign(std::string_view subject, std::int64_t expirySeconds,
                                std::string_view secret) {
    const std::string header = Base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    nlohmann::json claims = {{"sub", std::string(subject)}, {"exp", expirySeconds}};
    const std::string body = header + "." + Base64UrlEncode(claims.dump());
    return body + "." + Base64UrlEncode(Hmac(secret, body));
}

}  // namespace rooms
