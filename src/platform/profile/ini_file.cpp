/*
 * Reads and edits INI text as a list of lines, each kept with its own line end, so that lines
 * nobody changed are written back as they were read. Lookups parse the whole file into a snapshot
 * and walk its lines without taking a lock; since writers swap in a finished file by rename, a
 * reader sees either the old content or the new. Writers resolve links first, then lock, read,
 * edit and replace, in that order. Reading before the lock is held would let one writer overwrite
 * another's change. Failures reach the caller as false plus the thread's last error.
 */
#include "platform/profile/ini_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/fs/runtime_folder.h"

namespace platform {
namespace {

// INI files are small; a file beyond this is not ours and is refused rather than loaded whole.
constexpr size_t kMaxIniBytes = size_t{64} << 20;

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// "[name]" -> name; nullopt for other lines.
std::optional<std::u16string_view> SectionName(std::u16string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != u'[') return std::nullopt;
    // The first ']' ends the name and the rest of the line is ignored: "[ A ] x" gives "A". As the
    // line starts with '[', close is at least 1 and the length below cannot wrap.
    size_t close = line.find(u']');
    if (close == std::u16string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

bool IsComment(std::u16string_view line) {
    line = Trim(line);
    return !line.empty() && line.front() == u';';
}

// Key of a "key=value" line, or nullopt.
std::optional<std::u16string_view> KeyOf(std::u16string_view line) {
    if (IsComment(line)) return std::nullopt;
    // Only the first '=' splits the line, so "a=b=c" has the key "a" and the value "b=c".
    size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos) return std::nullopt;
    return Trim(line.substr(0, eq));
}

// Call it only for a line that KeyOf accepted, since it relies on an '=' being there.
std::u16string ValueOf(std::u16string_view line) {
    std::u16string_view v = Trim(line.substr(line.find(u'=') + 1));
    // Blanks are trimmed before the quotes come off, so quotes protect blanks inside them: a value
    // written as " x " in quotes keeps both blanks. The size test leaves a single quote character
    // alone.
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"') v = v.substr(1, v.size() - 2);
    return std::u16string(v);
}

std::u16string DecodeUtf16Le(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    // Bytes pair up low byte first, so 41 00 becomes 'A'; an odd byte at the end is dropped. The
    // casts to uint8_t stop bytes from 80 up being sign-extended into the other half.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                            (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    return out;
}

void AppendUtf16Le(std::string& out, std::u16string_view text) {
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
}

// The lock file of a file: in the per-user runtime folder, named by a hash of the file's absolute path,
// so that the program folder holds only its own files. The file itself cannot carry the lock: a write
// replaces it by renaming a new file over it.
std::string LockPathOf(const std::string& file) {
    std::string absolute = file;
    // A relative path is completed with the working directory, so that processes started in
    // different folders arrive at the same lock name.
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) absolute = std::string(cwd) + "/" + absolute;
    }
    const std::string folder = RuntimeFolder();
    // Without a usable runtime folder the lock goes beside the file itself.
    if (folder.empty()) return file + ".lock";
    const std::string locks = folder + "/locks";
    if (mkdir(locks.c_str(), 0700) != 0 && errno != EEXIST) return file + ".lock";
    // Two paths with the same hash would merely share a lock and wait for each other; no data
    // depends on the hash being unique.
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (unsigned char c : absolute) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/%016llx.lock", static_cast<unsigned long long>(hash));
    return locks + name;
}

// Holds an exclusive flock on the file's lock file for its lifetime.
class FileLock {
public:
    explicit FileLock(const std::string& file) {
        // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor, which would
        // hold the lock after this object is gone.
        fd_ = open(LockPathOf(file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) return;
        // The call blocks until the lock is free; a signal only interrupts the wait, so it is
        // resumed. The lock belongs to this open descriptor, so a second FileLock on the same file
        // waits even within one process, and nesting two on one thread would never end.
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FileLock() {
        // Closing the descriptor releases the lock. The lock file stays on disk: if it were
        // removed, a waiting writer could hold the old file while a newcomer locked a new one.
        if (fd_ >= 0) close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Writes bytes to a temporary file beside target and renames it over target. Keeps the old file's mode.
bool AtomicReplace(const std::string& target, std::string_view bytes) {
    // The temporary file is in the target's folder because rename cannot cross file systems. Its
    // name differs only by process, so the caller must hold the target's FileLock to keep two
    // threads from writing the same one.
    std::string tmp = target + ".tmp." + std::to_string(getpid());
    mode_t mode = 0644;
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return false;
    }
    size_t done = 0;
    // write may take only part of the data, so the loop goes on from what was accepted.
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            SetLastErrorFromErrno();
            close(fd);
            unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on a file whose content was never stored.
    if (fsync(fd) != 0 || close(fd) != 0) {
        SetLastErrorFromErrno();
        unlink(tmp.c_str());
        return false;
    }
    if (rename(tmp.c_str(), target.c_str()) != 0) {
        SetLastErrorFromErrno();
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

// The file a write goes to: a link is followed, so that replacing keeps the link.
std::string WriteTarget(std::u16string_view path) {
    std::string native = NativePath(path);
    char resolved[PATH_MAX];
    // realpath fails when the file does not exist yet, and the path is then used as given. The
    // result names both the lock and the file to replace, so writers coming through a link and
    // directly share one lock.
    if (realpath(native.c_str(), resolved)) return resolved;
    return native;
}

} // namespace

IniFile IniFile::Parse(std::string_view bytes) {
    IniFile f;
    std::u16string text;
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
        static_cast<uint8_t>(bytes[1]) == 0xFE) {
        // An empty input takes neither branch and keeps the UTF-16 default, so a new file is
        // written with the UTF-16 mark.
        text = DecodeUtf16Le(bytes.substr(2));
    } else if (!bytes.empty()) {
        f.utf16_ = false;
        // Left in place, the mark would become the first character of the first line and hide a
        // section header there.
        if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        text = Utf8ToUtf16(bytes);
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        Line line;
        if (end == std::u16string::npos) {
            line.text = text.substr(start);
            start = text.size();
        } else {
            line.text = text.substr(start, end - start);
            // "\r\n" counts as one line end; taken separately it would add an empty line. For
            // "a\r\nb" end is 1, endLen 2, and the next line starts at 3.
            size_t endLen = (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1;
            line.end = text.substr(end, endLen);
            start = end + endLen;
        }
        f.lines_.push_back(std::move(line));
    }
    return f;
}

IniFile IniFile::Load(std::u16string_view path) {
    auto bytes = ReadFileBytes(path, kMaxIniBytes);
    if (!bytes) return IniFile{};
    return Parse(*bytes);
}

std::optional<std::u16string> IniFile::Find(std::u16string_view section, std::u16string_view key) const {
    bool inSection = false, seenSection = false;
    for (const Line& line : lines_) {
        if (auto name = SectionName(line.text)) {
            if (inSection) return std::nullopt; // the first matching section holds the key or nothing
            inSection = !seenSection && EqualsNoCase(*name, section);
            seenSection |= inSection;
            continue;
        }
        if (!inSection) continue;
        // The first match returns at once, which is why the first of duplicate keys wins.
        if (auto k = KeyOf(line.text); k && EqualsNoCase(*k, key)) return ValueOf(line.text);
    }
    return std::nullopt;
}

std::u16string IniFile::GetString(std::u16string_view section, std::u16string_view key,
                                  std::u16string_view def) const {
    auto v = Find(section, key);
    return v ? *v : std::u16string(def);
}

int32_t IniFile::GetInt(std::u16string_view section, std::u16string_view key, int32_t def) const {
    auto v = Find(section, key);
    return v ? ParseLeadingInt(*v) : def;
}

void IniFile::Set(std::u16string_view section, std::u16string_view key,
                  std::optional<std::u16string_view> value) {
    std::u16string v;
    if (value) {
        v = *value;
        size_t cut = v.find_first_of(u"\r\n");
        if (cut != std::u16string::npos) v.resize(cut);
    }
    const std::u16string newline = u"\r\n";
    // An index equal to lines_.size() means the section has not been found. lastContent follows
    // the last line in the section that is not blank, the header included.
    size_t sectionLine = lines_.size(), lastContent = lines_.size();
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (auto name = SectionName(lines_[i].text)) {
            // The next header of any name ends the search, so a later section with the same name
            // is not touched, just as Find does not look there.
            if (sectionLine != lines_.size()) break;
            if (EqualsNoCase(*name, section)) sectionLine = lastContent = i;
            continue;
        }
        if (sectionLine == lines_.size()) continue;
        if (!Trim(lines_[i].text).empty()) lastContent = i;
        if (auto k = KeyOf(lines_[i].text); k && EqualsNoCase(*k, key)) {
            if (!value) {
                lines_.erase(lines_.begin() + static_cast<ptrdiff_t>(i));
                return;
            }
            Line& line = lines_[i];
            // Everything up to and including '=' is kept, so the key's spelling and indent
            // survive: "Name = old" set to "new" becomes "Name =new".
            line.text = line.text.substr(0, line.text.find(u'=') + 1) + v;
            return;
        }
    }
    // Removing a key that is not there changes nothing and must not create its section.
    if (!value) return;
    // The last line of a file may have no line end; without one the added text would run on in the
    // same line.
    auto ensureEnded = [&](size_t i) {
        if (i < lines_.size() && lines_[i].end.empty()) lines_[i].end = newline;
    };
    Line keyLine{std::u16string(key) + u"=" + v, newline};
    if (sectionLine == lines_.size()) {
        if (!lines_.empty()) ensureEnded(lines_.size() - 1);
        lines_.push_back(Line{u"[" + std::u16string(section) + u"]", newline});
        lines_.push_back(std::move(keyLine));
        return;
    }
    ensureEnded(lastContent);
    // The key goes after the last content line, ahead of the blank lines that separate sections.
    // For "[A]", "x=1", "", "[B]" lastContent is 1, so a new key of A is inserted at index 2.
    lines_.insert(lines_.begin() + static_cast<ptrdiff_t>(lastContent + 1), std::move(keyLine));
}

std::string IniFile::Serialize() const {
    std::string out;
    if (utf16_) {
        // The mark comes first so that Parse recognises the encoding again: a line "A" with "\r\n"
        // is stored as FF FE 41 00 0D 00 0A 00.
        out = "\xFF\xFE";
        for (const Line& line : lines_) {
            AppendUtf16Le(out, line.text);
            AppendUtf16Le(out, line.end);
        }
    } else {
        for (const Line& line : lines_)
            out += Utf16ToUtf8(line.text) + Utf16ToUtf8(line.end);
    }
    return out;
}

bool EnsureIniFile(std::u16string_view path) {
    std::string native = NativePath(path);
    // O_EXCL makes the test and the creation one step, so a file that another process creates
    // meanwhile is never overwritten.
    int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return true;
        // With O_CREAT a missing name can only be a missing folder.
        SetLastError(errno == ENOENT ? kErrorPathNotFound : ErrorFromErrno(errno));
        return false;
    }
    bool ok = write(fd, "\xFF\xFE", 2) == 2;
    if (!ok) SetLastErrorFromErrno();
    close(fd);
    return ok;
}

bool WriteIniValues(std::u16string_view path, std::span<const IniWrite> writes) {
    std::string target = WriteTarget(path);
    FileLock lock(target);
    if (!lock.ok()) {
        SetLastErrorFromErrno();
        return false;
    }
    std::u16string target16 = Utf8ToUtf16(target);
    IniFile ini;
    // The read has to happen under the lock, so that it includes what the previous writer stored.
    // Only "file not found" goes on with an empty IniFile.
    if (auto bytes = ReadFileBytes(target16, kMaxIniBytes)) {
        ini = IniFile::Parse(*bytes);
    } else if (GetLastError() != kErrorFileNotFound) {
        return false; // never replace a file we could not read
    }
    // Writes apply in order, so the later of two writes to one key wins. They reach the disk in a
    // single replacement, all together or not at all.
    for (const IniWrite& w : writes) {
        ini.Set(w.section, w.key, w.value ? std::optional<std::u16string_view>(*w.value) : std::nullopt);
    }
    return AtomicReplace(target, ini.Serialize());
}

std::u16string GetPrivateProfileString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view def, std::u16string_view path) {
    // Each call loads and parses the file again; to read several values from one consistent state,
    // load an IniFile once and query that.
    return IniFile::Load(path).GetString(section, key, def);
}

int32_t GetPrivateProfileInt(std::u16string_view section, std::u16string_view key, int32_t def,
                             std::u16string_view path) {
    return IniFile::Load(path).GetInt(section, key, def);
}

bool WritePrivateProfileString(std::u16string_view section, std::u16string_view key,
                               std::optional<std::u16string_view> value, std::u16string_view path) {
    IniWrite w{std::u16string(section), std::u16string(key),
               value ? std::optional<std::u16string>(std::u16string(*value)) : std::nullopt};
    // The span covers a local, which is enough because the writes are applied before the call
    // returns.
    return WriteIniValues(path, std::span<const IniWrite>(&w, 1));
}

// The bytes are stored as given, without parsing or a read of the old content. Sharing the lock
// with WriteIniValues keeps this from landing between that function's read and its replacement.
bool ReplaceFileLocked(std::u16string_view path, std::string_view bytes) {
    std::string target = WriteTarget(path);
    FileLock lock(target);
    if (!lock.ok()) {
        SetLastErrorFromErrno();
        return false;
    }
    return AtomicReplace(target, bytes);
}

} // namespace platform
