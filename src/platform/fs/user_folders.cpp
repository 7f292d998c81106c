/*
 * Finds the home and documents folders from the environment, the password database and
 * user-dirs.dirs. DocumentsFolder tries its candidates in order and takes the first that is an
 * absolute path to an existing folder, while HomeFolder returns its path without that check.
 */
#include "platform/fs/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/base/strings.h"
#include "platform/fs/files.h"

namespace platform {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string HomeFolderUtf8() {
    std::string home = Env("HOME");
    if (home.empty())
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

// A link to a folder is refused too, since IsDirectory does not follow links.
bool Usable(const std::string& folder) {
    return !folder.empty() && folder.front() == '/' && IsDirectory(Utf8ToUtf16(folder));
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs (only $HOME is expanded there).
std::string FromUserDirs(const std::string& home) {
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = home + "/.config";
    if (config.empty()) return {};
    std::ifstream in(config + "/user-dirs.dirs");
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
    for (std::string line; std::getline(in, line);) {
        // The key must start the line, so indented or commented lines are passed over; the first
        // match ends the search.
        if (line.rfind(kKey, 0) != 0) continue;
        std::string value = line.substr(kKey.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home "/home/u", "$HOME/Documents" becomes "/home/u/Documents"; 5 is the length of
        // "$HOME".
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        return value;
    }
    return {};
}

} // namespace

std::u16string DocumentsFolder() {
    const std::string home = HomeFolderUtf8();
    for (std::string folder : {Env("XDG_DOCUMENTS_DIR"), FromUserDirs(home), home}) {
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (Usable(folder)) return Utf8ToUtf16(folder);
    }
    return {};
}

std::u16string HomeFolder() {
    return Utf8ToUtf16(HomeFolderUtf8());
}

} // namespace platform
