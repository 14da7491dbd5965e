/*
 * Builds the comparison key by decomposing, case folding and recomposing the name with ICU, giving
 * an empty string when a step fails.
 */
#include "services/backend/store/NameKey.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace backend {

std::string NameKey(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return {};
    // Invalid UTF-8 turns into U+FFFD here; refuse it rather than fold two names into one.
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    std::string check;
    text.toUTF8String(check);
    // Only valid input survives the round trip unchanged, and a name that really contains U+FFFD
    // still passes.
    if (check != name)
        return {};
    icu::UnicodeString folded = nfd->normalize(text, status);
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    const icu::UnicodeString key = nfc->normalize(folded, status);
    // ICU calls do nothing once status holds a failure, so this check covers both normalizations.
    if (U_FAILURE(status))
        return {};
    std::string out;
    key.toUTF8String(out);
    return out;
}

}  // namespace backend
