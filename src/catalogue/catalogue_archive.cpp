/*
 * Unpacks catalogue and work archives, and reads a catalogue CSV into a document's text store. A
 * large file first has its head read by the ordinary reader to settle the encoding; UTF-8 is then
 * cut at line ends and decoded in parallel, one store per part, and the stores are appended in
 * file order. Each part tries the strict decoder first and falls back to the reader's repairing
 * one. When the split reading gives no result, the whole file is read the ordinary way, so the
 * parallel path may give up at many points without losing the read. The threads share one
 * descriptor and otherwise write only to their own part.
 */
#include "catalogue/catalogue_archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "catalogue/catalogue_context.h"
#include "catalogue/catalogue_progress.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "settings/archive_extract.h"
#include "settings/paths.h"
#include "text/read_file.h"

namespace catalogue {

// Cuts at the last dot alone, so "a.tar.gz" gives "a.tar". A name such as ".zip" is left empty by
// the cut and becomes "archive", since an empty name would make the work folder itself the target.
std::u16string ArchiveFolderName(std::u16string_view archivePath) {
    std::u16string folder, name;
    settings::SplitFolderAndName(archivePath, folder, name);
    size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) name.resize(dot);
    if (name.empty()) name = u"archive";
    return name;
}

// Clears both outputs before the first early return, so a failed call leaves no paths or flags of
// an earlier one behind. A result of 0 can mean no work folder, an archive that did not open or
// one without CSV files; `found` tells the last two apart.
int UnzipCatalogueToTemp(std::u16string_view archivePath, std::vector<std::u16string>& csvFiles,
                         std::u16string_view folderName, CatalogueUnpacking* found) {
    if (found) *found = {};
    csvFiles.clear();
    std::u16string work = settings::WorkFolder();
    if (work.empty()) return 0;
    if (!platform::IsDirectory(work)) platform::CreateDirectory(work);
    std::u16string folder, name;
    settings::SplitFolderAndName(archivePath, folder, name);
    std::u16string base = folderName.empty() ? ArchiveFolderName(archivePath) : std::u16string(folderName);
    // Never the books' or the download cache's folder.
    if (platform::EqualsNoCase(base, settings::kBookFolderName) ||
        platform::EqualsNoCase(base, settings::kWebCacheFolderName))
        base += u"~csv";
    std::u16string sub = work + u"/" + base;
    // What the last update unpacked must not pass for this archive's CSV.
    if (platform::PathExists(sub)) settings::DeleteFolderTree(sub);
    if (!platform::CreateDirectory(sub)) return 0;
    int count = 0;
    {
        // The scope ends the archive object's life before the current directory is changed below.
        settings::ZipArchive archive(archivePath);
        if (archive.get()) {
            settings::ExtractionReport report;
            settings::ExtractArchiveEntries(archive.get(), settings::kExtractCsvReplacing, sub, &report);
            settings::FindFilesBySuffix(sub + u"/", u".csv", count, csvFiles);
            if (found) {
                found->opened = true;
                found->damaged = report.damaged;
            }
        }
    }
    if (!folder.empty()) platform::SetCurrentDirectory(folder);
    return count;
}

// Reads entries to their end instead of trusting the name, because the CRC can be judged only once
// all the data has been read. The first entry that passes settles the answer.
bool ArchiveHoldsText(std::u16string_view archivePath) {
    settings::ZipArchive archive(archivePath);
    unzFile zip = archive.get();
    if (!zip) return false;
    std::vector<char> buffer(8192);
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[257] = {};
        unz_file_info64 info{};
        // One byte less than the buffer is offered, so a name that fills it still ends in the zero
        // that the string_view below relies on.
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        std::string_view n(name);
        // Five bytes at least: "a.txt" qualifies, a bare ".txt" does not.
        if (n.size() < 5 || !platform::EndsWithNoCase(platform::Utf8ToUtf16(n.substr(n.size() - 4)), u".txt"))
            continue;
        if (unzOpenCurrentFile(zip) != UNZ_OK) continue;
        int read = 0;
        uint64_t total = 0;
        // No more than the viewer's unpacking would write.
        while (total <= settings::kMaxExtractedBytes &&
               (read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
            total += static_cast<uint64_t>(read);
        // The close reports a CRC that does not match what was read.
        if (unzCloseCurrentFile(zip) == UNZ_OK && read == 0) return true;
    }
    return false;
}

int UnzipWorkToTemp(std::u16string_view archivePath, std::vector<std::u16string>& textFiles,
                    const settings::FolderInUse& inUse) {
    return settings::UnpackZipToTemp(archivePath, textFiles, inUse);
}

int MakeDirectoryTree(std::u16string_view path) {
    if (path.empty()) return 0;
    std::u16string p(path);
    // Drops one closing slash but keeps "/" itself, which would otherwise become an empty path.
    if (p.size() > 1 && p.back() == u'/') p.pop_back();
    // The directory test after a failed creation lets a folder that is already there count as
    // done.
    return platform::CreateDirectories(p) || platform::IsDirectory(p) ? 1 : 0;
}

void SetDocumentFilePath(text::DocumentFile& doc, std::u16string_view path) {
    // Keeps at most 511 UTF-16 units of the path, the same limit BuildDownloadFilePath applies to
    // the paths it makes.
    text::SetPathText(doc.paths[text::kPathChosen], path.substr(0, std::min<size_t>(path.size(), 511)));
}

void CopyCatalogueDetectionSettings(text::DocumentFile& doc, const CatalogueContext& c) {
    const CatalogueSettings& s = c.settings;
    text::DetectionSettings& d = doc.reader.detection;
    d.encodeFix = s.encodeFix;
    d.fixedEncode = s.fixedEncode;
    // The settings hold the switches by position, so this order is part of their meaning: UHC
    // comes before the two UTF-32 forms. The rates below follow an order of their own.
    uint8_t* switches[11] = {&d.sjis,    &d.eucjp,   &d.jis,    &d.utf8, &d.utf16le, &d.utf16be,
                             &d.utf7,    &d.cp1252,  &d.uhc,    &d.utf32le, &d.utf32be};
    for (int i = 0; i < 11; ++i)
        *switches[i] = s.detectionSwitches[i];
    d.utf7Rate = s.detectionRates[0];
    d.jisRate = s.detectionRates[1];
    d.eucjpRate = s.detectionRates[2];
    d.uhcRate = s.detectionRates[3];
    d.cp1252Rate = s.detectionRates[4];
}

namespace {

// 1 MiB: smaller files are read in one piece.
constexpr uint64_t kSplitReadSize = uint64_t{1} << 20;

// Reads n bytes at offset (retrying short reads); false on an error or at the file's end.
bool ReadAt(int fd, uint64_t offset, char* buffer, size_t n) {
    // pread takes its offset as an argument and leaves the descriptor's own position alone, which
    // lets several threads read through one descriptor. Asking for 0 bytes succeeds without a
    // read.
    for (size_t got = 0; got < n;) {
        const ssize_t r = ::pread(fd, buffer + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

// The offset of the first line feed at or after `from`, or size when there is none (or on an error).
uint64_t FindLineFeed(int fd, uint64_t from, uint64_t size) {
    std::array<char, 16384> window;
    // In UTF-8 the byte 0x0A occurs nowhere inside a longer sequence, so a plain byte search finds
    // real line ends and a cut behind one never splits a character.
    for (uint64_t at = from; at < size; at += window.size()) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(window.size(), size - at));
        if (!ReadAt(fd, at, window.data(), n)) return size;
        if (const void* lf = std::memchr(window.data(), '\n', n))
            return at + static_cast<uint64_t>(static_cast<const char*>(lf) - window.data());
    }
    return size;
}

} // namespace

bool DecodeWellFormedUtf8(std::string_view bytes, text::TextStore& store, uint64_t& units) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    constexpr size_t kLine = text::kLineUnits;
    bool startsBlock = true;
    std::array<char16_t, kLine> line;
    size_t used = 0;
    // Stores the collected units as one line and counts them only when that worked, so `units`
    // matches what the store holds.
    auto emit = [&] {
        if (!text::AddStoreLine(store, startsBlock, std::u16string_view(line.data(), used))) return false;
        units += used;
        used = 0;
        return true;
    };
    auto trail = [&](size_t at) { return (s[at] & 0xC0) == 0x80; };
    size_t i = 0;
    while (i < n) {
        // A full line is stored only when more input follows; a text that ends exactly at the
        // limit is left to the last emit.
        if (used == kLine && !emit()) return false;
        // Eight bytes of ASCII at a time.
        while (i + 8 <= n && used + 8 <= kLine) {
            uint64_t word;
            std::memcpy(&word, s + i, 8);
            // A set top bit in one of the eight bytes means a non-ASCII byte; the single steps
            // below then take over up to and past it.
            if (word & 0x8080808080808080u) break;
            for (size_t k = 0; k < 8; ++k)
                line[used + k] = s[i + k];
            i += 8;
            used += 8;
        }
        // Either the line is full and must be stored first, or the input is used up and the loop
        // ends.
        if (used == kLine || i >= n) continue;
        const uint8_t b = s[i];
        if (b < 0x80) {
            line[used++] = b;
            ++i;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // Starting at C2 leaves out C0 and C1, which could only be overlong forms. Example: C3
            // A9 gives 3 << 6 | 0x29 = U+00E9.
            if (i + 1 >= n || !trail(i + 1)) return false;
            line[used++] = static_cast<char16_t>((b & 0x1F) << 6 | (s[i + 1] & 0x3F));
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            // Not overlong, not a surrogate.
            if (i + 2 >= n || !trail(i + 2)) return false;
            const uint8_t c = s[i + 1];
            // The second byte's range depends on the first: after E0 it starts at A0, as less
            // would be overlong, and after ED it ends at 9F, as more would be a surrogate. E3 81
            // 82 passes and gives U+3042.
            if (c < (b == 0xE0 ? 0xA0 : 0x80) || c > (b == 0xED ? 0x9F : 0xBF)) return false;
            line[used++] = static_cast<char16_t>((b & 0x0F) << 12 | (c & 0x3F) << 6 | (s[i + 2] & 0x3F));
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            // U+10000 to U+10FFFF: a pair, which moves whole to the next line when one unit is left.
            if (i + 3 >= n || !trail(i + 2) || !trail(i + 3)) return false;
            const uint8_t c = s[i + 1];
            // The same test for four bytes: F0 needs 90 or more to reach U+10000, F4 allows 8F at
            // most to stay within U+10FFFF.
            if (c < (b == 0xF0 ? 0x90 : 0x80) || c > (b == 0xF4 ? 0x8F : 0xBF)) return false;
            const uint32_t cp = uint32_t{b & 0x07u} << 18 | uint32_t{c & 0x3Fu} << 12 |
                                uint32_t{s[i + 2] & 0x3Fu} << 6 | (s[i + 3] & 0x3Fu);
            if (used + 2 > kLine && !emit()) return false;
            // 0xD7C0 is 0xD800 less 0x10000 >> 10, which saves subtracting 0x10000 first. U+1F600:
            // 0xD7C0 + 0x7D = D83D, then 0xDC00 + 0x200 = DE00.
            line[used++] = static_cast<char16_t>(0xD7C0 + (cp >> 10));
            line[used++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            i += 4;
        } else {
            return false;
        }
    }
    // Stores the unfinished last line; empty input succeeds and stores nothing.
    return used == 0 || emit();
}

namespace {

// A whole UTF-8 text decoded in parts on threads of their own, each part from a line end on (where the
// decoder's state is always its starting one), into stores appended in order: the text is the one a read
// in one piece stores, only its store lines are cut from each part's start.
std::optional<int32_t> ReadUtf8InParts(text::TextReader& r, int fd, uint64_t size,
                                       const text::ReadFileHooks& hooks) {
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that one part.
    const size_t parts = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<uint64_t> starts{0};
    for (size_t i = 1; i < parts; ++i) {
        // Each even cut moves on to just behind the next line feed. For 4 MiB in four parts the
        // searches start at 1, 2 and 3 MiB; the max keeps a very long line from putting a later
        // start before an earlier one.
        const uint64_t lf = FindLineFeed(fd, std::max(starts.back(), i * size / parts), size);
        // No line feed, a failed search or one that ends the file: nothing is left for another
        // part, so the last one runs to the end.
        if (lf + 1 >= size) break;
        starts.push_back(lf + 1);
    }
    starts.push_back(size);
    struct Part {
        std::unique_ptr<text::TextReader> reader = std::make_unique<text::TextReader>();
        text::TextStore store;
        bool read = false;
    };
    // Sized once before a thread starts and not resized after, so the references the threads take
    // stay valid.
    std::vector<Part> decoded(starts.size() - 1);
    // Each part is read by the thread that decodes it.
    auto decode = [&](size_t i) {
        text::TextReader& p = *decoded[i].reader;
        p.encoding = r.encoding;
        text::ResetDecodingState(p);
        text::InitTextStore(decoded[i].store);
        const size_t n = static_cast<size_t>(starts[i + 1] - starts[i]);
        std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(n);
        if (!(decoded[i].read = ReadAt(fd, starts[i], bytes.get(), n))) return;
        std::string_view part(bytes.get(), n);
        // The mark, only at the text's start, is skipped as the reader skips it.
        if (i == 0 && r.encoding == text::kEncodingUtf8Bom)
            part.remove_prefix(std::min<size_t>(part.size(), 3));
        // A catalogue is well-formed UTF-8 throughout, which needs none of the reader's repairs.
        if (DecodeWellFormedUtf8(part, decoded[i].store, p.totalUnits)) return;
        // The strict decoder may have stored lines before it met the bad sequence; they go,
        // because the part is decoded again from its first byte.
        text::FreeTextBlocks(decoded[i].store);
        text::ResetDecodingState(p);
        p.skipMark = i == 0; // a mark only at the text's start
        p.store = &decoded[i].store;
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.get());
        for (size_t at = 0; at < n;) {
            // DecodeChunk takes an int length, so the part is handed over in pieces of at most 16
            // MiB, the state in `p` joining them.
            const int chunk = static_cast<int>(std::min<size_t>(n - at, size_t{1} << 24));
            text::DecodeChunk(p, data + at, chunk);
            at += static_cast<size_t>(chunk);
        }
        text::FlushOpenLine(p);
    };
    std::vector<std::thread> threads;
    size_t inline_ = 0; // parts decoded on this thread: the first, and any no thread could take
    for (size_t i = 1; i < decoded.size() && inline_ == 0; ++i) {
        try {
            threads.emplace_back(decode, i);
        } catch (const std::system_error&) {
            // Part 0 always runs on this thread, so 0 can stand for "all threads started". If the
            // thread for part 2 fails, parts 2 and up are decoded here after part 0.
            inline_ = i;
        }
    }
    decode(0);
    for (size_t i = inline_ ? inline_ : decoded.size(); i < decoded.size(); ++i)
        decode(i);
    for (size_t i = 0; i < threads.size(); ++i) {
        // All threads are joined before the first return below: they use this function's locals,
        // and destroying a joinable std::thread ends the program. Thread i decodes part i + 1, so
        // the progress takes that part's end, starts[i + 2].
        threads[i].join();
        // The parts up to this thread's are done.
        if (hooks.pumpMessages && *hooks.pumpMessages) (*hooks.pumpMessages)();
        text::SendProgressPercent(hooks.progress, static_cast<int>(static_cast<double>(starts[i + 2]) *
                                                                   100.0 / static_cast<double>(size)));
    }
    // A part that could not be read, or a file grown meanwhile: read again the reader's way.
    char extra;
    for (const Part& p : decoded)
        if (!p.read) return std::nullopt;
    // One byte is asked for at the old end; 0 means the file still ends there, while a byte or an
    // error gives up the split result.
    if (::pread(fd, &extra, 1, static_cast<off_t>(size)) != 0) return std::nullopt;
    if (hooks.closeRequested && *hooks.closeRequested) return int32_t{text::kReadCancelled};
    r.bytesProcessed = size;
    r.totalUnits = 0;
    // Appending in part order restores the order of the text, whichever thread finished first.
    for (Part& p : decoded) {
        r.totalUnits += p.reader->totalUnits;
        r.allocationFailed = r.allocationFailed || p.reader->allocationFailed;
        text::AppendStoreBlocks(*r.store, p.store);
    }
    if (r.totalUnits == 0) return int32_t{r.bytesProcessed > 0 ? text::kReadNoText : text::kReadEmptyFile};
    return int32_t{text::kReadOk};
}

} // namespace

// Tries the split reading only within its size range and with a store to fill; an empty `result`
// afterwards means the ordinary whole read has to run.
int32_t ReadCatalogueTextFile(text::DocumentFile& doc, std::u16string_view path, int32_t sampleKb,
                              CatalogueContext& context, CatalogueProgress* progress) {
    text::ReadFileHooks hooks;
    hooks.progress = progress ? &progress->holder : nullptr;
    hooks.pumpMessages = progress && progress->pumpMessages ? &progress->pumpMessages : nullptr;
    // The hook points at the flag itself, so a close request made during the read is seen.
    hooks.closeRequested = &context.closeRequested;
    std::u16string p(path);
    size_t sampleBytes = static_cast<size_t>(sampleKb > 0 ? sampleKb : 64) * 1024;
    bool large = false;
    std::error_code ec;
    auto bytes = std::filesystem::file_size(platform::NativePath(p), ec);
    // With a failed size query the file counts as small, and the ordinary read below supplies the
    // result.
    if (!ec) large = bytes > kProgressFileSize;
    if (large) EnableCancel(progress, false);
    int32_t lastError = 0;
    std::optional<int32_t> result;
    if (!ec && bytes >= kSplitReadSize && bytes < kCatalogueFileLimit && doc.reader.store) {
        // The encoding as the read decides it, from the head of the file alone.
        text::TextStore* store = doc.reader.store;
        text::TextStore head;
        text::InitTextStore(head);
        // The head goes into a throwaway store, so its lines do not turn up twice in the document;
        // the real store is put back right after the read.
        doc.reader.store = &head;
        const int32_t headRead =
            text::ReadTextFile(doc.reader, p, &lastError, sampleBytes, kCatalogueFileLimit,
                               text::ReadMode::Head, text::DetectionVariant::Document, {}, &doc.fileSize);
        doc.reader.store = store;
        const bool utf8 =
            doc.reader.encoding == text::kEncodingUtf8 || doc.reader.encoding == text::kEncodingUtf8Bom;
        if (headRead == text::kReadOk && utf8) {
            uint64_t size = 0;
            const int fd = platform::OpenInputFile(p, O_RDONLY, kCatalogueFileLimit, &size);
            // A size other than the one measured before means the file changed in between, and the
            // split reading is skipped.
            if (fd >= 0 && size == bytes) {
                text::SendProgressCaption(hooks.progress, u"読み込み中");
                text::ShowProgress(hooks.progress, true);
                result = ReadUtf8InParts(doc.reader, fd, size, hooks);
                text::ShowProgress(hooks.progress, false);
            }
            if (fd >= 0) ::close(fd);
        }
    }
    if (!result) {
        // The head read above may have moved the decoder's state on, so it is reset before the
        // file is read from its start.
        text::ResetDecodingState(doc.reader);
        result =
            text::ReadTextFile(doc.reader, p, &lastError, sampleBytes, kCatalogueFileLimit,
                               text::ReadMode::Whole, text::DetectionVariant::Document, hooks, &doc.fileSize);
    }
    if (large) ShowProgressWindow(progress, false);
    return *result;
}

} // namespace catalogue
