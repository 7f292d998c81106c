// The templates of the configured programs (INI values) and a selection or clipboard text inserted
// into them. Input: the template, a NUL, the inserted text. Holds: every argument of an expansion comes
// from one blank-separated piece of the template (an inserted text never adds arguments), the length
// limits hold, and text put into a web address carries only address characters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/base/strings.h"
#include "settings/program_launch.h"

namespace {

size_t Pieces(const std::u16string& text) {
    size_t n = 0;
    bool quoted = false, any = false;
    for (char16_t c : text) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if ((c == u' ' || c == u'\t') && !quoted) {
            n += any ? 1 : 0;
            any = false;
        } else {
            any = true;
        }
    }
    return n + (any ? 1 : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16 * 1024) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t nul = bytes.find('\0');
    const std::u16string tmpl = platform::Utf8ToUtf16(bytes.substr(0, nul));
    const std::u16string inserted = nul == std::string::npos ? u"" : platform::Utf8ToUtf16(bytes.substr(nul + 1));

    if (auto args = settings::ExpandParameterTemplate(tmpl, inserted, 42)) {
        FUZZ_CHECK(args->size() == Pieces(tmpl));
    }
    if (auto r = settings::SelectionShellRequest(u"https://s.example/?q=%s", tmpl, inserted, inserted, 160)) {
        FUZZ_CHECK(r->arguments.size() == Pieces(tmpl));
        for (char16_t c : r->target)
            FUZZ_CHECK(c > u' ' && c < 0x7F && c != u'"');
        FUZZ_CHECK(r->target.size() <= static_cast<size_t>(settings::kExpandedShellLimit));
    }
    return 0;
}
