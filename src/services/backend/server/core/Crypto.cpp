/*
 * Wraps OpenSSL calls so that callers deal only in strings: random hex, digests, MACs, Base64 and
 * an RSA signature check. The helpers share no state except the digest object that Sha256()
 * fetches once. VerifySha1Rsa passes both its key and its signature through Base64Decode, which
 * also accepts the URL-safe alphabet that Base64UrlEncode writes. RandomHex, Base64Decode and
 * VerifySha1Rsa report failure as an empty string, nullopt and false.
 */
#include "services/backend/server/core/Crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <vector>

namespace backend {
namespace {

std::string Hex(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 0xF]);
    }
    return out;
}

// Fetched once: the implicit fetch behind EVP_sha256() looks the algorithm up again on every
// digest, under a lock all threads share, and every authenticated request hashes its ticket.
const EVP_MD* Sha256() {
    // Initialising a local static is thread-safe, so racing first calls still fetch once. A failed
    // fetch is remembered too, and calls then use EVP_sha256().
    static const EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return fetched != nullptr ? fetched : EVP_sha256();
}

}  // namespace

// Gives two characters per byte, so 16 bytes make 32. When the generator fails the result is
// empty, which callers must not use as a random value.
std::string Crypto::RandomHex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1)
        return {};
    return Hex(buffer.data(), buffer.size());
}

std::string Crypto::Sha256Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest, &size, Sha256(), nullptr);
    return Hex(digest, size);
}

// Returns the 32 raw MAC bytes, not hex. They may include zero bytes, so the string is built with
// an explicit size.
std::string Crypto::HmacSha256(std::string_view key, std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(Sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &size);
    return std::string(reinterpret_cast<const char*>(digest), size);
}

std::string Crypto::Base64UrlEncode(std::string_view data) {
    // EVP_EncodeBlock also writes a terminating NUL, hence the extra character. One input byte
    // needs 5, the call returns 4, and 2 remain once the '=' padding is cut.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int size = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(data.data()),
                                     static_cast<int>(data.size()));
    out.resize(static_cast<std::size_t>(size));
    while (!out.empty() && out.back() == '=')
        out.pop_back();
    for (auto& c : out) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return out;
}

std::optional<std::string> Crypto::Base64Decode(std::string_view text) {
    std::string clean;
    for (const char c : text) {
        if (c == '-')
            clean.push_back('+');
        else if (c == '_')
            clean.push_back('/');
        else if (c != '\n' && c != '\r' && c != ' ')
            clean.push_back(c);
    }
    // Restores the padding that URL-safe text leaves out, as EVP_DecodeBlock takes only whole
    // groups of four.
    while (clean.size() % 4 != 0)
        clean.push_back('=');
    if (clean.empty())
        return std::string();
    std::string out(clean.size() / 4 * 3, '\0');
    const int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(clean.data()),
                                     static_cast<int>(clean.size()));
    if (size < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as decoded zero bytes: "TQ" becomes "TQ==", decodes to 3
    // bytes, and dropping 2 leaves "M".
    std::size_t padding = 0;
    for (auto it = clean.rbegin(); it != clean.rend() && *it == '='; ++it)
        ++padding;
    out.resize(static_cast<std::size_t>(size) - padding);
    return out;
}

bool Crypto::VerifySha1Rsa(std::string_view base64PublicKey, std::string_view data,
                           std::string_view base64Signature) {
    const auto der = Base64Decode(base64PublicKey);
    const auto signature = Base64Decode(base64Signature);
    if (!der || !signature || der->empty() || signature->empty())
        return false;
    const auto* cursor = reinterpret_cast<const unsigned char*>(der->data());
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der->size()));
    if (key == nullptr)
        return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // EVP_DigestVerify can return a negative value on error, which would convert to true, so
    // results are compared with 1. Both free calls below run on success and failure alike; a null
    // context is accepted.
    bool valid =
        context != nullptr &&
        EVP_DigestVerifyInit(context, nullptr, EVP_sha1(), nullptr, key) == 1 &&
        EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature->data()),
                         signature->size(), reinterpret_cast<const unsigned char*>(data.data()),
                         data.size()) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return valid;
}

}  // namespace backend
