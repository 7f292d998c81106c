/*
 * Unpacks ZIP entries into a target folder through minizip, checking names, declared sizes and
 * data on the way. ExtractArchiveEntries prepares the report and the cap, then moves the archive
 * handle from entry to entry and calls ExtractArchiveEntry on each. That function decodes the
 * name, resolves it below the target, applies the filters and size limits, and only then creates
 * the file and copies the data. The shared ExtractionReport carries the room left under the cap
 * from one entry to the next, and a result other than UNZ_OK ends the walk.
 */
#include "settings/archive_extract.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/base/strings.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/files.h"

namespace settings {
namespace {

constexpr size_t kCopyBuffer = 8192;
constexpr unsigned long kUtf8NameFlag = 0x800;

// The lead byte gives the length, the bytes after it must be 10xxxxxx, and the decoded value must
// really need that length. A sequence cut off by the end fails; an empty text passes.
bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80                   ? 1
                  : (c >= 0xC2 && c <= 0xDF) ? 2
                  : (c >= 0xE0 && c <= 0xEF) ? 3
                  : (c >= 0xF0 && c <= 0xF4) ? 4
                                             : 0;
        if (len == 0 || i + len > s.size()) return false;
        // The shift keeps just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four.
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // The smallest value for each length, indexed by len, rejects overlong forms: E0 80 AF
        // decodes to 0x2F, below 0x800.
        static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

bool HasWantedExtension(std::u16string_view name) {
    for (std::u16string_view ext : {u".txt", u".png", u".jpg", u".gif", u".bmp", u".jpeg"})
        if (platform::EndsWithNoCase(name, ext)) return true;
    return false;
}

// Creates the folders of path below root, refusing to pass through anything but real folders.
bool MakeParents(std::u16string_view root, std::u16string_view path) {
    // path must start with root and a slash. The search begins after them, so root "/out" with
    // path "/out/a/b.txt" makes only "/out/a"; the last part counts as a folder only when a slash
    // follows it.
    size_t from = root.size() + 1;
    for (size_t slash = path.find(u'/', from); slash != std::u16string_view::npos;
         slash = path.find(u'/', slash + 1)) {
        std::u16string part(path.substr(0, slash));
        if (platform::IsDirectory(part)) continue;
        if (!platform::CreateDirectory(part) && !platform::IsDirectory(part)) return false;
    }
    return true;
}

void SetEntryTime(const std::u16string& path, const tm_unz& t) {
    platform::SystemTime st{};
    st.wYear = static_cast<uint16_t>(t.tm_year);
    // minizip counts months from 0 and SystemTime from 1; the year is already the full number.
    st.wMonth = static_cast<uint16_t>(t.tm_mon + 1);
    st.wDay = static_cast<uint16_t>(t.tm_mday);
    st.wHour = static_cast<uint16_t>(t.tm_hour);
    st.wMinute = static_cast<uint16_t>(t.tm_min);
    st.wSecond = static_cast<uint16_t>(t.tm_sec);
    platform::SetFileTimeLocal(path, st);
}

// minizip opens the archive through this: the one opener of outside input (a FIFO named .zip would
// hold fopen for ever), then the ordinary stdio functions.
voidpf OpenArchiveFile(voidpf, const void* name, int) {
    const int fd = platform::OpenInputFileNative(static_cast<const char*>(name));
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

} // namespace

ZipArchive::ZipArchive(std::u16string_view path) {
    zlib_filefunc64_def funcs;
    fill_fopen64_filefunc(&funcs);
    // Only the opener is replaced; reading, seeking and closing stay with minizip's stdio
    // callbacks, so OpenArchiveFile must return a FILE*.
    funcs.zopen64_file = OpenArchiveFile;
    std::string native = platform::NativePath(path);
    file_ = unzOpen2_64(native.c_str(), &funcs);
}

ZipArchive::~ZipArchive() {
    if (file_) unzClose(file_);
}

std::u16string DecodeEntryName(std::string_view raw, bool utf8Flag) {
    if (utf8Flag && IsValidUtf8(raw)) return platform::Utf8ToUtf16(raw);
    int n = platform::MultiByteToWideChar(platform::kCodePageShiftJis, raw.data(),
                                          static_cast<int>(raw.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    if (n > 0)
        platform::MultiByteToWideChar(platform::kCodePageShiftJis, raw.data(), static_cast<int>(raw.size()),
                                      out.data(), n);
    return out;
}

bool JoinArchivePath(std::u16string_view folder, std::u16string_view name, std::u16string* joined) {
    if (name.find(u':') != std::u16string_view::npos || name.find(u'\0') != std::u16string_view::npos)
        return false;
    // The parts below are views into this copy, so it must outlive the joining.
    std::u16string n(name);
    for (char16_t& c : n)
        if (c == u'\\') c = u'/';
    if (!n.empty() && n[0] == u'/') return false;
    std::vector<std::u16string_view> parts;
    std::u16string_view rest = n;
    while (!rest.empty()) {
        size_t slash = rest.find(u'/');
        std::u16string_view part = rest.substr(0, slash);
        rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
        if (part.empty() || part == u".") continue;
        // "a/../b.txt" becomes b.txt in the folder, while "a/../../b.txt" finds no part left to
        // drop and is rejected. "a/.." yields the folder itself, which is why extraction compares
        // the result with its root.
        if (part == u"..") {
            if (parts.empty()) return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (joined) {
        std::u16string base(folder);
        while (base.size() > 1 && base.back() == u'/')
            base.pop_back();
        for (auto p : parts)
            base += u"/" + std::u16string(p);
        *joined = base;
    }
    return true;
}

uint64_t ExtractionLimit(std::u16string_view targetFolder) {
    std::string native = platform::NativePath(targetFolder.empty() ? platform::GetCurrentDirectory()
                                                                   : std::u16string(targetFolder));
    struct statvfs fs {};
    if (statvfs(native.c_str(), &fs) != 0) return kMaxExtractedBytes;
    // The block count is widened first so the product is 64-bit. With 600 MiB available the cap is
    // 300 MiB; with 4 GiB the half is cut to 1 GiB.
    const uint64_t half = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize / 2;
    return std::min(kMaxExtractedBytes, half);
}

int ExtractArchiveEntry(unzFile archive, int allFiles, std::u16string_view targetFolder,
                        ExtractionReport* report) {
    ExtractionReport own;
    if (!report) {
        own.limit = ExtractionLimit(targetFolder);
        report = &own;
    }
    unz_file_info64 info{};
    int r = unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (r != UNZ_OK) return r;
    std::string raw(info.size_filename, '\0');
    r = unzGetCurrentFileInfo64(archive, &info, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0,
                                nullptr, 0);
    if (r != UNZ_OK) return r;
    // A book's names are UTF-8 whether or not the archive says so; a text archive's unflagged ones CP932.
    const bool utf8 = (info.flag & kUtf8NameFlag) != 0 || (allFiles == 1 && IsValidUtf8(raw));
    std::u16string name = DecodeEntryName(raw, utf8);
    if (report->wanted && !report->wanted(name)) return UNZ_OK;
    std::u16string root =
        targetFolder.empty() ? platform::GetCurrentDirectory() : std::u16string(targetFolder);
    // JoinArchivePath strips trailing slashes the same way; without this the comparisons of path
    // with root below would miss a match.
    while (root.size() > 1 && root.back() == u'/')
        root.pop_back();

    size_t sep = name.find_last_of(u"/\\");
    std::u16string_view baseName =
        sep == std::u16string::npos ? std::u16string_view(name) : std::u16string_view(name).substr(sep + 1);
    std::u16string path;
    if (baseName.empty()) {
        // A folder entry: made when it stays inside; its files make it on demand otherwise.
        if (JoinArchivePath(root, name, &path) && path != root) MakeParents(root, path + u"/");
        return UNZ_OK;
    }

    int opened = unzOpenCurrentFile(archive);
    // Exits from here on close the entry. minizip compares the CRC only once all data was read, so
    // closing an entry with unread data gives UNZ_OK and the walk goes on.
    auto skip = [&] { return unzCloseCurrentFile(archive); };
    if (opened == UNZ_OK) {
        if (!JoinArchivePath(root, name, &path) || path == root) return skip();
        if (allFiles == kExtractCsvReplacing && platform::IsRegularFile(path)) {
            // A catalogue's CSV replaces the one of the last update; anything but a plain file stays.
            if (!platform::DeleteFile(path)) return skip();
        }
        if (platform::PathExists(path)) return skip(); // never overwrite, never follow a link
    }
    // The lengths are the stored bytes of the whole name, folders included, not decoded
    // characters.
    if (allFiles == 0 && (raw.size() < 4 || raw.size() > 255 || !HasWantedExtension(name))) return skip();
    if (allFiles == kExtractCsvReplacing &&
        (raw.size() < 5 || raw.size() > 255 || !platform::EndsWithNoCase(name, u".csv")))
        return skip();
    if (opened != UNZ_OK) {
        unzCloseCurrentFile(archive);
        return opened;
    }
    if (report->entryLimit > 0 && info.uncompressed_size > report->entryLimit) {
        ++report->oversized;
        return skip();
    }
    // The test keeps the unsigned subtraction from wrapping. With limit 100 and 70 written the
    // room is 30, so an entry of 31 bytes is refused. A report handed straight to this function
    // needs its limit set, since 0 admits empty entries only.
    const uint64_t room = report->limit > report->written ? report->limit - report->written : 0;
    if (info.uncompressed_size > room) {
        // Refused before a byte is written: the walk stops here.
        ++report->refused;
        unzCloseCurrentFile(archive);
        return kEntryOverLimit;
    }
    // Folders are made only after the size checks, so a refused entry leaves none behind.
    if (!MakeParents(root, path)) return skip();
    std::string native = platform::NativePath(path);
    // O_EXCL makes the open fail if something took the name since the check above; that counts as
    // a skip, not as damage.
    int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return skip();

    std::vector<char> buffer(kCopyBuffer);
    int result = UNZ_OK;
    uint64_t copied = 0;
    for (;;) {
        int n = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            result = n;
            break;
        }
        if (n == 0) break;
        copied += static_cast<uint64_t>(n);
        // The cap was checked against the declared size, so the data must not outgrow it. With
        // 10000 declared, reads of 8192 and 1809 bytes make 10001, and the second is not written.
        if (copied > info.uncompressed_size) {
            result = UNZ_BADZIPFILE; // more data than the entry declares
            break;
        }
        ssize_t done = 0;
        // write may take only part of the data, so the loop resumes at done; an error other than
        // EINTR leaves done short of n.
        while (done < n) {
            ssize_t w = write(fd, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += w;
        }
        if (done != n) {
            result = UNZ_ERRNO;
            break;
        }
    }
    close(fd);
    // The CRC is checked when the entry is closed after its last byte.
    const int closed = unzCloseCurrentFile(archive);
    if (result == UNZ_OK) result = closed;
    if (result != UNZ_OK) {
        // A damaged entry leaves nothing that could be opened as if it were sound.
        unlink(native.c_str());
        ++report->damaged;
        report->lastCode = result;
        return result;
    }
    report->written += copied;
    // Done after the last write, which would otherwise leave the current time on the file.
    SetEntryTime(path, info.tmu_date);
    return UNZ_OK;
}

int ExtractArchiveEntries(unzFile archive, int allFiles, std::u16string_view targetFolder,
                          ExtractionReport* report) {
    ExtractionReport own;
    if (!report) report = &own;
    // A caller may ask for a lower cap than the machine's.
    const uint64_t asked = report->limit, entryLimit = report->entryLimit;
    // The caller's limit, entryLimit and filter survive the reset below, while counts from an
    // earlier walk do not. A report used again brings its previous limit along as the asked one.
    auto wanted = std::move(report->wanted);
    *report = ExtractionReport{};
    report->wanted = std::move(wanted);
    report->entryLimit = entryLimit;
    report->limit = ExtractionLimit(targetFolder);
    if (asked > 0) report->limit = std::min(report->limit, asked);
    if (!archive) return 0;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) return 0;
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        if (ExtractArchiveEntry(archive, allFiles, targetFolder, report) != UNZ_OK) break;
        if (i + 1 < global.number_entry && unzGoToNextFile(archive) != UNZ_OK) break;
    }
    return 0;
}

} // namespace settings
