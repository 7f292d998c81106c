// idle PROGRAM [FILE] [--max 0|1] [--ini SETTINGS] [--wait SECONDS]: starts one of the three programs
// ("viewer", "grep", "catalogue" or a program's path) on the current display, in a program folder of its
// own (the program's files linked, its settings file fresh, or SETTINGS when given, with WindowMax as
// asked), waits until it has used under 1% of a core for three seconds running, then prints the CPU
// time it used over the next ten seconds. The program is ended afterwards.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// User and system time of a process so far, in milliseconds; negative when it is gone.
double CpuMs(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(all.substr(close + 2));
    std::string f;
    double utime = 0, stime = 0;
    for (int i = 3; fields >> f; ++i) {
        if (i == 3 && f == "Z") return -1;
        if (i == 14) utime = std::strtod(f.c_str(), nullptr);
        if (i == 15) {
            stime = std::strtod(f.c_str(), nullptr);
            break;
        }
    }
    return (utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string Utf16File(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    for (char16_t c : platform::Utf8ToUtf16(utf8)) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// The settings text: the file given (UTF-16 with BOM or UTF-8) with WindowMax set in [Setting].
std::string SettingsText(const std::string& path, int max) {
    std::string text;
    if (!path.empty()) {
        std::ifstream in(path, std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF &&
            static_cast<unsigned char>(raw[1]) == 0xFE) {
            std::u16string u;
            for (size_t i = 2; i + 1 < raw.size(); i += 2)
                u.push_back(static_cast<char16_t>(static_cast<unsigned char>(raw[i]) |
                                                  (static_cast<unsigned char>(raw[i + 1]) << 8)));
            text = platform::Utf16ToUtf8(u);
        } else {
            text = raw;
        }
    }
    if (max < 0) return text;
    // Drop a WindowMax of the file and put ours first in [Setting].
    std::istringstream lines(text);
    std::string line, out;
    bool placed = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("WindowMax=", 0) == 0) continue;
        out += line + "\r\n";
        if (line == "[Setting]" && !placed) {
            out += "WindowMax=" + std::to_string(max) + "\r\n";
            placed = true;
        }
    }
    if (!placed) out += "[Setting]\r\nWindowMax=" + std::to_string(max) + "\r\n";
    return out;
}

fs::path ProgramPath(const std::string& name) {
    const fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
    if (name == "viewer") return self / "RektaViewer";
    if (name == "grep") return self / "kibGrep";
    if (name == "catalogue") return self / "青空ヴェンダロア";
    return fs::absolute(name);
}

int Run(const std::vector<std::string>& args) {
    std::vector<std::string> plain;
    int max = -1;
    double waitLimit = 120;
    std::string ini;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--max" && i + 1 < args.size())
            max = std::atoi(args[++i].c_str());
        else if (args[i] == "--ini" && i + 1 < args.size())
            ini = args[++i];
        else if (args[i] == "--wait" && i + 1 < args.size())
            waitLimit = std::atof(args[++i].c_str());
        else
            plain.push_back(args[i]);
    }
    if (plain.empty()) {
        std::fprintf(stderr, "idle: PROGRAM [FILE] [--max 0|1] [--ini SETTINGS] [--wait SECONDS]\n");
        return 2;
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "idle: no display\n");
        return 1;
    }
    const fs::path program = ProgramPath(plain[0]);
    if (!fs::exists(program)) {
        std::fprintf(stderr, "idle: no program %s\n", program.c_str());
        return 1;
    }
    // A program folder of its own: the program's files linked, its settings and databases fresh.
    std::string pattern = (fs::temp_directory_path() / "rekta-idle-XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    for (const fs::directory_entry& e : fs::directory_iterator(program.parent_path())) {
        const std::string ext = e.path().extension().string();
        const std::string leaf = e.path().filename().string();
        if (ext == ".ini" || ext == ".db" || ext == ".log" || leaf == "Scrapbook" || leaf == "Image" ||
            leaf == "Style")
            continue;
        std::error_code ec;
        fs::create_symlink(e.path(), dir / leaf, ec);
    }
    const std::string settings = Utf16File(SettingsText(ini, max));
    const std::string stem = program.filename().string();
    std::ofstream(dir / (stem + ".ini"), std::ios::binary) << settings;
    if (stem != "RektaViewer") std::ofstream(dir / "RektaViewer.ini", std::ios::binary) << settings;
    fs::create_directories(dir / "runtime");
    ::setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);

    std::vector<std::u16string> argv{platform::Utf8ToUtf16((dir / stem).string())};
    // A file is passed by its full path; an option (the catalogue's window kind, "-895") as it is.
    if (plain.size() > 1)
        argv.push_back(
            platform::Utf8ToUtf16(plain[1][0] == '-' ? plain[1] : fs::absolute(plain[1]).string()));
    auto process = platform::StartProcess(argv);
    if (!process) {
        std::fprintf(stderr, "idle: the program did not start\n");
        return 1;
    }
    const int pid = static_cast<int>(process->Id());
    const auto started = Clock::now();
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    // Idle: three one-second spans running, each under 1% of a core, not before two seconds.
    int quiet = 0;
    double last = CpuMs(pid);
    bool idle = false;
    while (last >= 0 && seconds(Clock::now() - started) < waitLimit) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double now = CpuMs(pid);
        if (now < 0) break;
        quiet = now - last < 10 ? quiet + 1 : 0;
        last = now;
        if (quiet >= 3 && seconds(Clock::now() - started) >= 2) {
            idle = true;
            break;
        }
    }
    const double waited = seconds(Clock::now() - started);
    double used = -1;
    if (last >= 0) {
        const double before = CpuMs(pid);
        const auto from = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double after = CpuMs(pid);
        if (before >= 0 && after >= 0)
            used = (after - before) / (seconds(Clock::now() - from) * 1000.0) * 100.0;
    }
    process->Kill(SIGTERM);
    if (process->Wait(5000) != platform::WaitResult::kSignaled) {
        process->Kill(SIGKILL);
        process->Wait(5000);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (used < 0) {
        std::fprintf(stderr, "idle: the program ended before it was measured\n");
        return 1;
    }
    std::printf("program=%s file=%s max=%d idle_reached=%d wait_s=%.1f cpu_percent=%.2f\n", stem.c_str(),
                plain.size() > 1 ? plain[1].c_str() : "-", max, idle ? 1 : 0, waited, used);
    return 0;
}

const bench::BenchCommand kIdle("idle", "PROGRAM [FILE] [--max 0|1] [--ini SETTINGS] [--wait SECONDS]", Run);

} // namespace
