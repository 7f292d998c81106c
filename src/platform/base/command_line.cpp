#include "platform/base/command_line.h"

#include <mutex>

#include "platform/base/strings.h"

namespace platform {
namespace {

std::mutex g_mutex;
std::vector<std::string> g_argv;

bool IsLineOption(const std::string& a) {
    return a.size() >= 3 && a[0] == '%' && (a[1] == 'L' || a[1] == 'l') && a[2] == '=';
}

} // namespace

std::u16string BuildCommandLine(const std::vector<std::string>& argv) {
    std::u16string out;
    bool bare = false;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (i > 0) {
            out.push_back(u' ');
            if (!bare && !a.empty() && a[0] == '-') bare = true;
        }
        if (i > 0 && (bare || IsLineOption(a))) {
            out += Utf8ToUtf16(a);
        } else {
            out.push_back(u'"');
            out += Utf8ToUtf16(a);
            out.push_back(u'"');
        }
    }
    return out;
}

void SetCommandLineArgs(const std::vector<std::string>& argv) {
    std::lock_guard lock(g_mutex);
    g_argv = argv;
}

void SetCommandLineArgs(int argc, const char* const* argv) {
    std::vector<std::string> v;
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        v.emplace_back(argv[i]);
    SetCommandLineArgs(v);
}

std::u16string CommandLine() {
    std::lock_guard lock(g_mutex);
    return BuildCommandLine(g_argv);
}

} // namespace platform
