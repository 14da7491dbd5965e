#pragma once
// The digest that signs forgeable script requests: the game sends Hash(value) next to value,
// and the backend recomputes it. Both sides must use the same four salt words, a setting
// (ZEPHURRA_DIGEST_WORDS, four comma-separated words) with a built-in default.
//
//   Muddle(s) = P + reverse(A + s + B) + S, reversed by UTF-16 units, where
//   P = the first two units of words[0], A = words[1], B = words[2] (three units each) and
//   S = the unit at index 1 of words[3];
//   Hash(s)   = lowercase hex MD5 of the UTF-8 bytes of Muddle(s).
//
// The words are a secret: nothing here logs them or puts them in an error text.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

class RequestDigest {
  public:
    using Words = std::array<std::string, 4>;

    static constexpr const char* kWordsVariable = "ZEPHURRA_DIGEST_WORDS";

    // nullopt (and the reason in error) when a word is too short or holds a comma.
    static std::optional<RequestDigest> FromWords(const Words& words, std::string* error = nullptr);
    // The built-in words.
    static RequestDigest Default();
    // setting ("w0,w1,w2,w3") when given, else ZEPHURRA_DIGEST_WORDS, else the built-in words;
    // nullopt (and the reason in error) when the setting used is malformed.
    static std::optional<RequestDigest> FromSettings(
        std::optional<std::string_view> setting = std::nullopt, std::string* error = nullptr);
    // "w0,w1,w2,w3" -> words, checking the lengths the construction needs.
    static std::optional<Words> ParseWords(std::string_view text, std::string* error = nullptr);

    // The process-wide digest the game uses, made from the environment on first use. A malformed
    // setting falls back to the built-in words, and SharedError() says why (without the words).
    static const RequestDigest& Shared();
    static const std::string& SharedError();

    std::string Muddle(std::string_view text) const;
    std::string Hash(std::string_view text) const;
    // Recomputes the digest and compares in constant time.
    bool Verify(std::string_view text, std::string_view hash) const;

    // RFC 1321 MD5 of raw bytes as 32 lowercase hex digits.
    static std::string Md5Hex(std::string_view bytes);

  private:
    explicit RequestDigest(const Words& words);

    std::u16string prefix_;  // P
    std::u16string before_;  // A
    std::u16string after_;   // B
    std::u16string suffix_;  // S
};

}  // namespace backend
