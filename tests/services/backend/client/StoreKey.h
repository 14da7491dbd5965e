/*
 * Makes a fresh RSA key when constructed, hands out its public half as text and signs data with
 * its private half, so a test can give the backend the public key and then present data signed to
 * match it. Both results go through the same Base64 step.
 */
#pragma once
// A throwaway RSA key pair standing in for an app store's signing key.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

namespace backend::testing {

class StoreKey {
  public:
    StoreKey() : key_(EVP_RSA_gen(2048)) {}
    ~StoreKey() { EVP_PKEY_free(key_); }
    // The object owns key_ and frees it once in the destructor. A copy would hold the same pointer
    // and free it a second time.
    StoreKey(const StoreKey&) = delete;
    StoreKey& operator=(const StoreKey&) = delete;

    // Base64 of the DER SubjectPublicKeyInfo, as the backend's setting takes it.
    std::string PublicBase64() const {
        unsigned char* der = nullptr;
        // Given a null pointer, i2d_PUBKEY allocates the buffer itself and stores its address in
        // der. The caller owns that buffer and must release it with OPENSSL_free, after the bytes
        // have been copied.
        const int size = i2d_PUBKEY(key_, &der);
        std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(size));
        OPENSSL_free(der);
        return Base64(bytes);
    }

    // Base64 of the SHA1withRSA signature of data.
    std::string Sign(const std::string& data) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        std::size_t size = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
        EVP_DigestSignInit(context, nullptr, EVP_sha1(), nullptr, key_);
        // The first call has no output buffer and reports the space needed. The second call writes
        // the signature and sets size to the length used, which is why the string is resized
        // afterwards.
        EVP_DigestSign(context, nullptr, &size, bytes, data.size());
        std::string signature(size, '\0');
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size, bytes,
                       data.size());
        EVP_MD_CTX_free(context);
        signature.resize(size);
        return Base64(signature);
    }

    static std::string Base64(const std::string& bytes) {
        // Every started group of 3 bytes becomes 4 characters, and EVP_EncodeBlock adds a
        // terminating zero. A 256-byte signature needs 4 * 86 + 1 = 345 bytes; the returned count
        // of 344 leaves the zero out, and the resize cuts it off.
        std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
        const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
        out.resize(static_cast<std::size_t>(n));
        return out;
    }

  private:
    EVP_PKEY* key_;
};

}  // namespace backend::testing
