/*
 * Offers file and folder operations over POSIX calls, with UTF-16 paths and a Windows-style last
 * error. NameFromNative keeps each byte that is not valid UTF-8 as a lone low surrogate, and
 * NativePath turns it back, so odd names survive the round trip; DisplayName is for showing only.
 * Reads go through OpenInputFileNative, which admits regular files up to a size limit, and writes
 * go through WriteAll. Failed system calls reach Fail while errno is still theirs.
 */
#include "platform/fs/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/codepage/codepage.h"

namespace platform {
namespace {

// Returns false so that callers can end with "return Fail()". It reads errno, so it must run
// before close or unlink can change it.
bool Fail() {
    SetLastErrorFromErrno();
    return false;
}

// Closes a descriptor on scope exit.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// The length of the valid UTF-8 sequence at i (1 for ASCII), 0 when the byte there starts none.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    const size_t len = c >= 0xC2 && c <= 0xDF   ? 2
                       : c >= 0xE0 && c <= 0xEF ? 3
                       : c >= 0xF0 && c <= 0xF4 ? 4
                                                : 0;
    if (len == 0 || i + len > s.size()) return 0;
    const auto second = static_cast<unsigned char>(s[i + 1]);
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    const unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    // ED B2 80 must fail here: it would decode to U+DC80, which IsNameByte takes for a kept byte.
    // Likewise F4 90 80 80 would be U+110000.
    if (second < low || second > high) return 0;
    for (size_t k = 2; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < 0x80 || b > 0xBF) return 0;
    }
    return len;
}

std::string ToShiftJis(std::u16string_view text, int* substituted) {
    std::string out(text.size() * 2, '\0');
    int subs = 0;
    out.resize(
        static_cast<size_t>(WideCharToMultiByte(kCodePageShiftJis, text.data(), static_cast<int>(text.size()),
                                                out.data(), static_cast<int>(out.size()), &subs)));
    *substituted += subs;
    return out;
}

bool HasEscapedBytes(std::u16string_view s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (IsNameByte(s, i)) return true;
    return false;
}

// A write may take only part of the bytes, so the loop goes on from done. On failure errno is left
// for the caller's Fail.
bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

// A kept byte b is stored as 0xDC00 + b, so 0xE9 becomes U+DCE9; ASCII bytes never need this,
// hence the start at 0xDC80. A low surrogate right after a high one is half of a real pair, not a
// byte. i must be below s.size().
bool IsNameByte(std::u16string_view s, size_t i) {
    return s[i] >= 0xDC80 && s[i] <= 0xDCFF && !(i > 0 && s[i - 1] >= 0xD800 && s[i - 1] <= 0xDBFF);
}

std::u16string NameFromNative(std::string_view name) {
    std::u16string out;
    out.reserve(name.size());
    size_t i = 0;
    while (i < name.size()) {
        // At a bad byte only that byte is kept and the scan resumes at the next one: 'a', 0xFF,
        // 'b' becomes 'a', U+DCFF, 'b'.
        const size_t len = Utf8SequenceLength(name, i);
        if (len == 1) {
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(name[i])));
        } else if (len > 1) {
            out += Utf8ToUtf16(name.substr(i, len));
        } else {
            out.push_back(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(name[i])));
            ++i;
            continue;
        }
        i += len;
    }
    return out;
}

std::u16string DisplayName(std::u16string_view path) {
    if (!HasEscapedBytes(path)) return std::u16string(path);
    std::u16string out;
    size_t from = 0;
    while (from <= path.size()) {
        size_t end = path.find(u'/', from);
        if (end == std::u16string_view::npos) end = path.size();
        const std::u16string_view part = path.substr(from, end - from);
        if (HasEscapedBytes(part)) {
            // A name written on a Japanese system is most often Windows-31J: its kept bytes, with the
            // letters around them in that code page too, are read so when they write back unchanged;
            // else each kept byte shows as U+FFFD.
            std::string bytes;
            int substituted = 0;
            // i runs one past the end to flush the last run of plain letters. The Shift-JIS bytes
            // 83 65 (U+30C6) arrive as U+DC83 and 'e', since 0x65 alone is ASCII; joining them
            // gives the decoder 83 65 again.
            for (size_t i = 0, run = 0; i <= part.size(); ++i) {
                if (i < part.size() && !IsNameByte(part, i)) continue;
                if (i > run) bytes += ToShiftJis(part.substr(run, i - run), &substituted);
                if (i < part.size()) bytes.push_back(static_cast<char>(part[i] - 0xDC00));
                run = i + 1;
            }
            std::u16string decoded(bytes.size(), u'\0');
            decoded.resize(static_cast<size_t>(
                MultiByteToWideChar(kCodePageShiftJis, bytes.data(), static_cast<int>(bytes.size()),
                                    decoded.data(), static_cast<int>(decoded.size()))));
            // Bytes the code page leaves undefined come back as control or private-use letters.
            const bool letters = std::none_of(decoded.begin(), decoded.end(), [](char16_t c) {
                return (c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF);
            });
            // The first test of substituted covers the letters encoded above. The second covers
            // the encoding back, which adds to the same counter, so it must stay after that call.
            if (letters && substituted == 0 && ToShiftJis(decoded, &substituted) == bytes &&
                substituted == 0) {
                out += decoded;
            } else {
                for (size_t i = 0; i < part.size(); ++i)
                    out.push_back(IsNameByte(part, i) ? u'\uFFFD' : part[i]);
            }
        } else {
            out += part;
        }
        if (end == path.size()) break;
        out.push_back(u'/');
        from = end + 1;
    }
    return out;
}

// Reverses NameFromNative: runs between kept bytes are converted as UTF-16, and each kept byte is
// written raw, U+DCE9 as 0xE9.
std::string NativePath(std::u16string_view path) {
    std::string out;
    size_t from = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (!IsNameByte(path, i)) continue;
        out += Utf16ToUtf8(path.substr(from, i - from));
        out.push_back(static_cast<char>(path[i] - 0xDC00));
        from = i + 1;
    }
    if (from == 0) return Utf16ToUtf8(path);
    out += Utf16ToUtf8(path.substr(from));
    return out;
}

bool PathExists(std::u16string_view path) {
    struct stat st {};
    if (lstat(NativePath(path).c_str(), &st) == 0) return true;
    return Fail();
}

// Uses lstat, so a symbolic link to a folder is not a folder here, whereas IsRegularFile follows
// links. An entry of another kind gives false without setting the last error.
bool IsDirectory(std::u16string_view path) {
    struct stat st {};
    if (lstat(NativePath(path).c_str(), &st) != 0) return Fail();
    return S_ISDIR(st.st_mode);
}

bool IsRegularFile(std::u16string_view path) {
    struct stat st {};
    if (stat(NativePath(path).c_str(), &st) != 0) return Fail();
    return S_ISREG(st.st_mode);
}

bool CreateDirectory(std::u16string_view path) {
    if (mkdir(NativePath(path).c_str(), 0777) == 0) return true;
    return Fail();
}

// Recurses upwards before creating: "/a/b/" loses its trailing slash, then "/a" is made before
// "/a/b". It stops at a single component or just under the root.
bool CreateDirectories(std::u16string_view path) {
    std::u16string p(path);
    while (p.size() > 1 && p.back() == u'/')
        p.pop_back();
    if (p.empty()) return false;
    if (IsDirectory(p)) return true;
    size_t slash = p.rfind(u'/');
    // The parent's result can be ignored: it is false for a link to a folder, which still works as
    // a parent, and if the parent is missing the mkdir below fails.
    if (slash != std::u16string::npos && slash > 0) CreateDirectories(p.substr(0, slash));
    if (CreateDirectory(p)) return true;
    return IsDirectory(p);
}

bool RemoveDirectory(std::u16string_view path) {
    if (rmdir(NativePath(path).c_str()) == 0) return true;
    return Fail();
}

bool DeleteFile(std::u16string_view path) {
    if (unlink(NativePath(path).c_str()) == 0) return true;
    return Fail();
}

bool MoveFile(std::u16string_view from, std::u16string_view to) {
    std::string a = NativePath(from), b = NativePath(to);
    // renameat2 with RENAME_NOREPLACE is not on every file system; a link + unlink never overwrites
    // either, and folders fall back to a checked rename.
    if (link(a.c_str(), b.c_str()) == 0) {
        unlink(a.c_str());
        return true;
    }
    if (errno == EEXIST) return Fail();
    struct stat st {};
    // rename would replace a file at the target, so an entry found there refuses the move. The
    // error is set by hand because errno still describes the failed link.
    if (lstat(b.c_str(), &st) == 0) {
        SetLastError(kErrorAlreadyExists);
        return false;
    }
    if (rename(a.c_str(), b.c_str()) == 0) return true;
    return Fail();
}

bool CopyFile(std::u16string_view from, std::u16string_view to, bool failIfExists) {
    // The whole source is read before the target is opened, so a failed read neither creates nor
    // truncates the target.
    auto bytes = ReadFileBytes(from);
    if (!bytes) return false;
    return WriteNewFile(to, *bytes, failIfExists);
}

int OpenInputFileNative(const std::string& path, int flags, uint64_t maxBytes, uint64_t* size) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. It is cleared again
    // once fstat has shown a regular file, so callers get a blocking descriptor.
    int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail();
        return -1;
    }
    struct stat st {};
    // The checks use the open descriptor, not the path, so they describe the very file that will
    // be read.
    int refusal = 0;
    if (fstat(fd, &st) != 0)
        refusal = errno;
    else if (S_ISDIR(st.st_mode))
        refusal = EISDIR;
    else if (!S_ISREG(st.st_mode))
        refusal = ENODEV;
    else if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes)
        refusal = EFBIG;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        refusal = errno;
    if (refusal != 0) {
        close(fd);
        // close and Fail may change errno, so it is set for Fail and again for the caller:
        // ReadFileBytes tests it for EFBIG.
        errno = refusal;
        Fail();
        errno = refusal;
        return -1;
    }
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

int OpenInputFile(std::u16string_view path, int flags, uint64_t maxBytes, uint64_t* size) {
    return OpenInputFileNative(NativePath(path), flags, maxBytes, size);
}

std::optional<std::string> ReadFileBytes(std::u16string_view path, size_t maxBytes) {
    Fd fd(OpenInputFile(path, O_RDONLY, maxBytes));
    if (fd.fd < 0) {
        if (errno == EFBIG) SetLastError(kErrorNotEnoughMemory);
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail();
            return std::nullopt;
        }
        if (n == 0) break;
        // The limit is checked again because a file can grow after it was opened, and files under
        // /proc report size 0.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            SetLastError(kErrorNotEnoughMemory);
            return std::nullopt;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

std::optional<std::string> ReadFilePrefix(std::u16string_view path, size_t n) {
    Fd fd(OpenInputFile(path));
    if (fd.fd < 0) return std::nullopt;
    std::string out(n, '\0');
    size_t done = 0;
    while (done < n) {
        ssize_t r = read(fd.fd, out.data() + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            Fail();
            return std::nullopt;
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    out.resize(done);
    return out;
}

// Writes a temporary file beside the target and renames it over the target only after writing and
// closing succeed, so an earlier failure leaves the old contents in place. rename cannot cross
// file systems, hence the same folder.
ReplaceResult ReplaceFileContents(std::u16string_view path, std::string_view bytes) {
    std::string target = NativePath(path);
    std::string tmp = target + ".tmp." + std::to_string(getpid());
    mode_t mode = 0666;
    struct stat st {};
    bool existed = stat(target.c_str(), &st) == 0;
    // An existing file's permission bits become the creation mode, still cut by the umask; a new
    // file's 0666 becomes 0644 under 022.
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                  existed ? st.st_mode & 07777 : mode);
    if (fd < 0) {
        Fail();
        return ReplaceResult::kOpenFailed;
    }
    bool ok = WriteAll(fd, bytes);
    // Records the error before close can change errno. Later steps call Fail only while ok holds,
    // so the first error is kept.
    if (!ok) Fail();
    if (close(fd) != 0 && ok) ok = Fail();
    if (ok && rename(tmp.c_str(), target.c_str()) != 0) ok = Fail();
    if (!ok) {
        unlink(tmp.c_str());
        return ReplaceResult::kWriteFailed;
    }
    return ReplaceResult::kOk;
}

bool WriteNewFile(std::u16string_view path, std::string_view bytes, bool failIfExists) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (failIfExists ? O_EXCL : O_TRUNC);
    Fd fd(open(NativePath(path).c_str(), flags, 0666));
    if (fd.fd < 0) return Fail();
    if (!WriteAll(fd.fd, bytes)) return Fail();
    return true;
}

bool SetFileTimeLocal(std::u16string_view path, const SystemTime& t) {
    struct tm tm {};
    // struct tm counts years from 1900 and months from 0, so May 2024 becomes 124 and 4. A
    // tm_isdst of -1 lets mktime decide on summer time.
    tm.tm_year = t.wYear - 1900;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_mday = t.wDay;
    tm.tm_hour = t.wHour;
    tm.tm_min = t.wMinute;
    tm.tm_sec = t.wSecond;
    tm.tm_isdst = -1;
    time_t secs = mktime(&tm);
    if (secs == static_cast<time_t>(-1)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    struct timespec times[2] = {{secs, 0}, {secs, 0}};
    if (utimensat(AT_FDCWD, NativePath(path).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0) return true;
    return Fail();
}

std::u16string GetCurrentDirectory() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) {
        Fail();
        return {};
    }
    return NameFromNative(buf);
}

// Works on the text alone, without following links: "/a//./b/../c" gives "/a/c", and ".." at the
// root stays at "/". Empty when the current folder is needed but unknown.
std::u16string AbsolutePath(std::u16string_view path) {
    std::u16string full;
    if (path.empty() || path.front() != u'/') {
        full = GetCurrentDirectory();
        if (full.empty() || full.front() != u'/') return {};
        full += u'/';
    }
    full += path;
    std::vector<std::u16string_view> parts;
    // parts will hold views into full, so full must not change from here on.
    const std::u16string_view all(full);
    for (size_t from = 0; from <= all.size();) {
        size_t end = all.find(u'/', from);
        if (end == std::u16string_view::npos) end = all.size();
        const std::u16string_view part = all.substr(from, end - from);
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        from = end + 1;
    }
    std::u16string out;
    for (std::u16string_view part : parts) {
        out += u'/';
        out += part;
    }
    return out.empty() ? std::u16string(u"/") : out;
}

bool SetCurrentDirectory(std::u16string_view path) {
    if (chdir(NativePath(path).c_str()) == 0) return true;
    return Fail();
}

std::u16string ModuleFileName() {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the returned length bounds the name.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n < 0) {
        Fail();
        return {};
    }
    return NameFromNative(std::string_view(buf, static_cast<size_t>(n)));
}

std::u16string AbsoluteProgramPath(std::u16string_view started) {
    if (started.empty() || started[0] == u'/') return std::u16string(started);
    // A bare name carries no folder, as a shell may have found it through PATH, so the running
    // program's own path is used when it can be read.
    if (started.find(u'/') == std::u16string_view::npos) {
        std::u16string self = ModuleFileName();
        return self.empty() ? std::u16string(started) : self;
    }
    if (started.starts_with(u"./")) started.remove_prefix(2);
    return GetCurrentDirectory() + u"/" + std::u16string(started);
}

bool MatchPattern(std::u16string_view pattern, std::u16string_view name) {
    // Iterative '*' / '?' matching with one backtrack point, compared without case.
    size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == u'?' || EqualsNoCase(pattern.substr(p, 1), name.substr(n, 1)))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star != std::u16string_view::npos) {
            // Lets the last '*' take one more letter and retries behind it: "a*c" on "abcc" first
            // matches the third letter, then backs up and matches the fourth.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over may match nothing, so "ab*" accepts "ab".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

std::optional<std::vector<DirEntry>> ListDirectory(std::u16string_view folder, std::u16string_view pattern) {
    std::string native = NativePath(folder);
    if (native.empty()) native = ".";
    DIR* dir = opendir(native.c_str());
    if (!dir) {
        Fail();
        return std::nullopt;
    }
    std::vector<DirEntry> out;
    while (struct dirent* e = readdir(dir)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        DirEntry entry;
        entry.name = NameFromNative(n);
        if (!MatchPattern(pattern, entry.name)) continue;
        struct stat st {};
        // Looks up the raw name relative to the open folder. An entry that vanished since readdir
        // is still listed, without its kind and size filled in.
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.isDirectory = S_ISDIR(st.st_mode);
            entry.isLink = S_ISLNK(st.st_mode);
            entry.size = static_cast<uint64_t>(st.st_size);
        }
        out.push_back(std::move(entry));
    }
    closedir(dir);
    // Names that differ only in case are ordered by code unit, so the result does not depend on
    // the order readdir gives.
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
        int c = CompareNoCase(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return out;
}

} // namespace platform
