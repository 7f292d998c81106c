/*
 * Creates one temporary folder per process on first use and writes inputs into it; failing to make
 * the folder or write a file aborts the run.
 */
#include "support/scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fuzz {
namespace {

void RemoveScratch() {
    std::error_code error;
    // The error_code form reports failure without throwing, since an exception leaving an exit
    // handler would terminate the process.
    std::filesystem::remove_all(ScratchFolder(), error);
}

std::string MakeScratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rekta-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

} // namespace

const std::string& ScratchFolder() {
    // Never destroyed: the removal at exit still needs the name.
    static const std::string* folder = [] {
        auto* f = new std::string(MakeScratch());
        std::atexit(RemoveScratch);
        return f;
    }();
    return *folder;
}

std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = ScratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Tested after close, so a failed final flush counts too.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

} // namespace fuzz
