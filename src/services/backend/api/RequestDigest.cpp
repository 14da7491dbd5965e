/*
 * Computes and checks a salted MD5 digest of a text. Factories build the digest object, checking
 * any words that come from outside, and it keeps just the UTF-16 pieces of the salt words that the
 * formula uses. Muddle mixes those pieces with the text, Hash takes the MD5 of the result, and
 * Verify recomputes that hash for comparison. Text goes from UTF-8 to UTF-16 and back because the
 * reversal works on UTF-16 units. One process-wide instance is built on first use, together with
 * the error text that explains a fallback.
 */
#include "services/backend/api/RequestDigest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace backend {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Malformed input becomes U+FFFD, one per offending byte, so any byte string has a digest.
std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        std::uint32_t cp = 0;
        std::size_t length = 0;
        // The smallest code point that needs this sequence length. It rejects overlong forms: C0
        // 80 decodes to 0, which is below 0x80.
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            length = 2;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            length = 3;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07;
            length = 4;
            minimum = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // The length test comes first, so a sequence cut off by the end of the text is never read
        // past its last byte.
        bool valid = i + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (bytes[i + k] & 0x3F);
        }
        if (!valid || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            // Advance one byte, not the whole length, so the bytes after a bad lead are examined
            // again. E2 82 41 gives U+FFFD, U+FFFD, then 'A'.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // Beyond the 16-bit range a code point becomes a surrogate pair: U+1F600 leaves
            // 0xF600, whose top bits give D83D and low ten bits DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

// Encodes one code point in one to four bytes, for example U+20AC as E2 82 AC. It does not check
// for surrogates, so callers must replace unpaired ones first.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Reversing by units splits surrogate pairs; a unit left unpaired is encoded as U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is the upper bound: a lone unit needs at most three, and a surrogate
    // pair needs four for its two units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            const std::uint32_t cp = 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                                     (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

const RequestDigest::Words& BuiltInWords() {
    static const RequestDigest::Words words{"Zq8r", "mTk", "w3X", "pLd9"};
    return words;
}

}  // namespace

// Does no checking itself: words[3] must hold at least one unit, or substr throws. FromWords and
// ParseWords check outside words before they get here.
RequestDigest::RequestDigest(const Words& words) {
    const std::u16string w0 = Utf8ToUtf16(words[0]);
    const std::u16string w3 = Utf8ToUtf16(words[3]);
    prefix_ = w0.substr(0, 2);
    before_ = Utf8ToUtf16(words[1]);
    after_ = Utf8ToUtf16(words[2]);
    suffix_ = w3.substr(1, 1);
}

std::optional<RequestDigest> RequestDigest::FromWords(const Words& words, std::string* error) {
    static constexpr const char* kNames[] = {"first", "second", "third", "fourth"};
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Lengths count UTF-16 units after decoding, not bytes, so a character above U+FFFF counts
        // as two.
        const std::size_t units = Utf8ToUtf16(words[i]).size();
        const bool exact = i == 1 || i == 2;
        // The outer words need two units because the prefix takes units 0 and 1 and the suffix
        // takes unit 1.
        const bool ok = exact ? units == 3 : units >= 2;
        if (!ok || words[i].find(',') != std::string::npos) {
            if (error != nullptr)
                *error = std::string("the ") + kNames[i] + " digest word must have " +
                         (exact ? "exactly 3" : "at least 2") + " characters and no comma";
            return std::nullopt;
        }
    }
    return RequestDigest(words);
}

RequestDigest RequestDigest::Default() {
    return RequestDigest(BuiltInWords());
}

std::optional<RequestDigest::Words> RequestDigest::ParseWords(std::string_view text,
                                                              std::string* error) {
    Words words;
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view part = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // Tested before storing, so a fifth part never writes past the array. "a,b,c,d," has an
        // empty fifth part, which sets count to 5 and is rejected below.
        if (count == words.size()) {
            count = words.size() + 1;
            break;
        }
        words[count++] = std::string(part);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (count != words.size()) {
        if (error != nullptr)
            *error = "the digest words must be four comma-separated words";
        return std::nullopt;
    }
    // The digest built here is discarded; the call serves to check the words and fill in error.
    if (!FromWords(words, error))
        return std::nullopt;
    return words;
}

std::optional<RequestDigest> RequestDigest::FromSettings(std::optional<std::string_view> setting,
                                                         std::string* error) {
    if (!setting) {
        // An empty variable counts as unset and leads to the default, whereas an empty setting
        // passed by the caller is parsed and rejected.
        if (const char* value = std::getenv(kWordsVariable); value != nullptr && *value != '\0')
            setting = value;
    }
    if (!setting)
        return Default();
    auto words = ParseWords(*setting, error);
    if (!words)
        return std::nullopt;
    return RequestDigest(*words);
}

namespace {

struct SharedState {
    RequestDigest digest;
    std::string error;
};

const SharedState& Shared() {
    // Initialised once, even with concurrent first callers, so later changes to the environment
    // have no effect and the returned references stay valid.
    static const SharedState state = [] {
        std::string error;
        if (auto digest = RequestDigest::FromSettings(std::nullopt, &error))
            return SharedState{*digest, {}};
        return SharedState{RequestDigest::Default(),
                           error + "; the built-in words are used instead"};
    }();
    return state;
}

}  // namespace

const RequestDigest& RequestDigest::Shared() {
    // The namespace qualifier is required: a plain Shared() would find this static member instead
    // of the helper above.
    return backend::Shared().digest;
}

const std::string& RequestDigest::SharedError() {
    return backend::Shared().error;
}

std::string RequestDigest::Muddle(std::string_view text) const {
    // With A = "cde", B = "fgh" and text "12", the middle becomes "hgf21edc"; the prefix and
    // suffix are added after the reversal and keep their order.
    std::u16string middle = before_ + Utf8ToUtf16(text) + after_;
    std::reverse(middle.begin(), middle.end());
    return Utf16ToUtf8(prefix_ + middle + suffix_);
}

std::string RequestDigest::Hash(std::string_view text) const {
    return Md5Hex(Muddle(text));
}

bool RequestDigest::Verify(std::string_view text, std::string_view hash) const {
    const std::string expected = Hash(text);
    // The sizes must match first, since CRYPTO_memcmp reads expected.size() bytes from both
    // buffers. Uppercase hex does not match.
    return hash.size() == expected.size() &&
           CRYPTO_memcmp(expected.data(), hash.data(), expected.size()) == 0;
}

std::string RequestDigest::Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first, so byte 0xAF becomes "af".
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

}  // namespace backend
