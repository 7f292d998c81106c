// File names as the system lists them, any bytes. Holds: the name read back for the system is the same
// bytes (a name that is not UTF-8 can still be opened), a valid UTF-8 name reads as its text, and no
// name reads as text holding U+FFFD unless its bytes hold that character; the name as shown holds no
// kept byte and is the name itself when there was none.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string name = platform::NameFromNative(bytes);
    FUZZ_CHECK(platform::NativePath(name) == bytes);
    const std::u16string text = platform::Utf8ToUtf16(bytes);
    if (platform::Utf16ToUtf8(text) == bytes) FUZZ_CHECK(name == text);
    if (name.find(u'\uFFFD') != std::u16string::npos)
        FUZZ_CHECK(bytes.find("\xEF\xBF\xBD") != std::string::npos);
    const std::u16string shown = platform::DisplayName(name);
    for (size_t i = 0; i < shown.size(); ++i)
        FUZZ_CHECK(!platform::IsNameByte(shown, i));
    if (name == text) FUZZ_CHECK(shown == name);
    return 0;
}
