// The code-point texts of the font-fallback page as a user types them. Holds: a value read is never above
// 10FFFF (a long run of digits never wraps round into range), a text taken as good is hexadecimal digits
// only, and what the page writes back reads as the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dialogs/dialog_numbers.h"
#include "fuzz_check.h"
#include "platform/base/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::u16string text = platform::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(data), size));
    bool bad = false;
    const uint32_t value = dialogs::ParseHex(text, bad);
    FUZZ_CHECK(value <= dialogs::kHighestCodePoint);
    if (!bad) {
        for (char16_t c : text)
            FUZZ_CHECK((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
    }
    const std::u16string shown = dialogs::FormatHexUpper(value);
    bool again = true;
    FUZZ_CHECK(dialogs::ParseHex(shown, again) == value);
    FUZZ_CHECK(!again);
    return 0;
}
