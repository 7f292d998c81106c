#include "platform/base/command_line.h"

#include <mutex>

#include "platform/base/strings.h"
#include "platform/fs/files.h"

namespace platform {
namespace {

std::mutex g_mutex;
std::vector<std::string> g_argv;

// Bare only when the parse reads it back as one token: no blank ends it early, no quote opens an item.
bool IsLineOption(const std::string& a) {
    return a.size() >= 3 && a[0] == '%' && (a[1] == 'L' || a[1] == 'l') && a[2] == '=' &&
           a.find_first_of(" \"") == std::string::npos;
}

} // namespace

std::u16string BuildCommandLine(const std::vector<std::string>& argv) {
    std::u16string out;
    bool bare = false;
    bool document = false;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        const std::u16string name = NameFromNative(a);
        if (i > 0) {
            out.push_back(u' ');
            const bool option = IsLineOption(a);
            // The document is always quoted: a name that starts with '-' is still a name.
            if (!bare && !option && document && !a.empty() && a[0] == '-') bare = true;
            if (!option) document = true;
            if (bare || option) {
                out += name;
                continue;
            }
        }
        out.push_back(u'"');
        for (char16_t c : name)
            out.push_back(c == u'"' ? kQuoteInArgument : c);
        out.push_back(u'"');
    }
    return out;
}

std::u16string CommandLineArgument(std::u16string_view quoted) {
    std::u16string out(quoted);
    for (char16_t& c : out)
        if (c == kQuoteInArgument) c = u'"';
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
