// rekta-bench: speed and memory figures over the real code. Each sub-command registers itself with a
// static BenchCommand and prints one line of key=value pairs per input.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace text {
struct DocumentFile;
}
namespace pageview {
class DetachedLayout;
}

namespace bench {

using CommandFn = std::function<int(const std::vector<std::string>& args)>;

struct BenchCommand {
    BenchCommand(const char* name, const char* usage, CommandFn fn);
};

// The command line rekta-bench was started with (argv, null-terminated).
char** CommandLine();

// Milliseconds since an arbitrary start, for timing spans.
inline double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Peak resident set size of this process in KiB (VmHWM).
long PeakRssKb();
// Current resident set size in KiB (VmRSS).
long CurrentRssKb();

// Reads a document as the viewer does by its kind: EPUB books, HTML files and addresses through the
// importers (their hosts released at once), other files through the text reader. The reader's result.
int32_t ReadByKind(text::DocumentFile& doc, const std::u16string& path, int32_t& lastError);
// Settings from the INI (when given) over the defaults, the writing direction (-1 as the settings say,
// 0 horizontal, 1 vertical) and the document read by its kind; false (with a line on stderr) on failure.
bool ReadIntoLayout(pageview::DetachedLayout& layout, const std::string& path, const std::string& ini,
                    int direction);

} // namespace bench
