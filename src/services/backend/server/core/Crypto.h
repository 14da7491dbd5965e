#pragma once
// The few cryptographic helpers the server needs, on OpenSSL.

#include <optional>
#include <string>
#include <string_view>

namespace backend {

class Crypto {
  public:
    // Hex of `bytes` random bytes from the system's secure generator.
    static std::string RandomHex(std::size_t bytes);
    static std::string Sha256Hex(std::string_view data);
    static std::string HmacSha256(std::string_view key, std::string_view data);
    static std::string Base64UrlEncode(std::string_view data);
    static std::optional<std::string> Base64Decode(std::string_view text);
    // SHA1withRSA (PKCS#1 v1.5) check of `data` against a Base64 DER public key.
    static bool VerifySha1Rsa(std::string_view base64PublicKey, std::string_view data,
                              std::string_view base64Signature);
};

}  // namespace backend
