/*
 * Keeps the sub-commands in a map by name and runs the one that argv[1] names, returning its
 * result as the exit status. Static BenchCommand objects fill the map before main looks into it.
 * The memory figures come from /proc/self/status.
 */
#include "bench.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

namespace bench {
namespace {

struct Entry {
    std::string usage;
    CommandFn fn;
};

// A local static is built on the first call, so registration works in whatever order the static
// objects of different files are constructed.
std::map<std::string, Entry>& Registry() {
    static std::map<std::string, Entry> registry;
    return registry;
}

long ReadStatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t n = std::strlen(key);
    while (std::getline(in, line)) {
        // The + 1 steps over the colon; strtol skips the blanks and stops before the unit.
        if (line.compare(0, n, key) == 0) return std::strtol(line.c_str() + n + 1, nullptr, 10);
    }
    return -1;
}

} // namespace

BenchCommand::BenchCommand(const char* name, const char* usage, CommandFn fn) {
    Registry()[name] = Entry{usage, std::move(fn)};
}

namespace {
char** g_commandLine = nullptr;
} // namespace

char** CommandLine() { return g_commandLine; }

long PeakRssKb() { return ReadStatusKb("VmHWM"); }
long CurrentRssKb() { return ReadStatusKb("VmRSS"); }

} // namespace bench

int main(int argc, char** argv) {
    bench::g_commandLine = argv;
    auto& registry = bench::Registry();
    if (argc < 2 || registry.find(argv[1]) == registry.end()) {
        std::fprintf(stderr, "usage: rekta-bench COMMAND ARGS...\n");
        for (auto& [name, entry] : registry) std::fprintf(stderr, "  %s %s\n", name.c_str(), entry.usage.c_str());
        return 2;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    return registry[argv[1]].fn(args);
}
