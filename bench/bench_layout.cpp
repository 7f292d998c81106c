// Loading a document into a detached layout, as the layout benchmarks do.
#include <cstdio>

#include "bench.h"
#include "pageview/detached_layout.h"
#include "platform/base/strings.h"

namespace bench {

bool ReadIntoLayout(pageview::DetachedLayout& layout, const std::string& path, const std::string& ini,
                    int direction) {
    // The INI goes in first, so that a direction given by the caller wins over the one it sets; an
    // empty name leaves the layout's own settings.
    if (!ini.empty() && !layout.LoadSettings(platform::Utf8ToUtf16(ini))) {
        std::fprintf(stderr, "file=%s error=cannot read %s\n", path.c_str(), ini.c_str());
        return false;
    }
    if (direction >= 0) layout.SetVertical(direction == 1);
    const std::u16string document = platform::Utf8ToUtf16(path);
    // layout.lastError is handed over by reference, so it holds the reader's second code when the
    // message is printed.
    if (int32_t code = ReadByKind(layout.NewDocument(document), document, layout.lastError); code != 0) {
        std::fprintf(stderr, "file=%s error=%d lastError=%d\n", path.c_str(), code, layout.lastError);
        return false;
    }
    return true;
}

} // namespace bench
