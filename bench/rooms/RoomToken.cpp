/*
 * Builds a compact JWT: header and claims are each turned into unpadded base64url and joined by a
 * dot, that text is signed with HMAC-SHA256, and the raw signature bytes are encoded the same way
 * as the third part.
 */
#include "RoomToken.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <nlohmann/json.hpp>

namespace rooms::bench {

namespace {

std::string Base64Url(std::string_view in) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : in) {
        acc = (acc << 8) | c;
        bits += 8;
        // Between bytes 0, 2 or 4 bits wait in acc; bits already written shift out at the top.
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(acc >> bits) & 0x3F];
        }
    }
    // Left-over bits are filled with zeros on the right: the byte 0x4D gives 010011 and then 01,
    // which becomes 010000, so the output is TQ.
    if (bits > 0) {
        out += kAlphabet[(acc << (6 - bits)) & 0x3F];
    }
    return out;
}

}  // namespace

std::string RoomToken::Sign(std::string_view playerId, std::int64_t expirySeconds,
                            std::string_view secret) {
    const nlohmann::json claims = {{"sub", std::string(playerId)}, {"exp", expirySeconds}};
    const std::string body =
        Base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." + Base64Url(claims.dump());
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(body.data()), body.size(), mac, &length);
    return body + "." + Base64Url(std::string_view(reinterpret_cast<const char*>(mac), length));
}

}  // namespace rooms::bench
