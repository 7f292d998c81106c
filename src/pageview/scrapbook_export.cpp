// Listing, clearing and exporting the scrapbook, and the pictures its scraps name.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "pageview/scrapbook_file.h"
#include "pageview/scrapbook_io.h"
#include "pageview/scrapbook_walk.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "settings/app_settings.h"
#include "settings/work_folder.h"
#include "text/document_file.h"
#include "text/note_helpers.h"
#include "text/progress_holder.h"
#include "text/text_export.h"

namespace pageview {

using scrap::File;
using scrap::Hold;
using scrap::SetError;

namespace {

// The title array may be filled to its last unit with no terminator, so the search is bounded by
// the array's end and the result is then cut to kScrapTitleUnits. Listing and export both compare
// titles in this form.
std::u16string TitleOf(const ScrapPageFormatRecord& r) {
    std::u16string_view t(r.title,
                          std::find(std::begin(r.title), std::end(r.title), u'\0') - std::begin(r.title));
    return std::u16string(t.substr(0, std::min<size_t>(t.size(), kScrapTitleUnits)));
}

// Opens the file for a try-once operation: the mutex taken without waiting, then the file. Returns 0
// with the file open, or the operation's result.
struct TryOpen {
    // Result codes that differ per caller: no usable mutex, a mutex left by a holder that ended,
    // and a file that would not open or be measured.
    int32_t mutexFailed, abandoned, openFailed;
};

// The lock goes into the caller's optional, so it outlives this call and covers the caller's whole
// walk. The caller clears *error first; the in-use, abandoned, missing and empty results leave it
// at 0.
int32_t OpenForTry(text::DocumentFile& doc, const settings::AppSettings& app, const TryOpen& codes,
                   std::optional<Hold>& hold, File& f, int64_t& size, int32_t* error) {
    platform::NamedMutex* m = scrap::Mutex(doc);
    if (!m) {
        SetError(error, 9999);
        return codes.mutexFailed;
    }
    // A wait of 0 gives up at once when another holder has the mutex, which becomes kScrapInUse
    // instead of a stall.
    hold.emplace(*m, 0);
    if (hold->TimedOut()) return kScrapInUse;
    if (hold->Abandoned()) return codes.abandoned;
    if (!hold->Taken()) {
        SetError(error, 9999);
        return codes.mutexFailed;
    }
    if (!f.Open(scrap::FilePath(app), O_RDONLY)) {
        // A scrapbook that does not exist is an ordinary outcome with its own result, so no system
        // error is recorded for it.
        if (f.error() == ENOENT) return kScrapMissing;
        SetError(error, f.error());
        return codes.openFailed;
    }
    size = f.Size();
    if (size < 0) {
        SetError(error, f.error());
        return codes.openFailed;
    }
    // Callers treat any nonzero result as the end, so past this point the size is at least 1 and
    // WalkProgress can divide by it.
    return size == 0 ? kScrapEmpty : 0;
}

// The progress of a walk over a large file: bytes walked against the file's size.
struct WalkProgress {
    text::DocumentFile& doc;
    int64_t size;
    // Starts below any real percentage so that a first report of 0 percent still goes out.
    int last = -1;
    void operator()(int64_t position) {
        // Multiplies in 64 bits before dividing: position 404000 of 800000 gives 50. Positions
        // that fall in the same percent are dropped by the next line, so messages are pumped only
        // when the figure changes.
        const int percent = static_cast<int>(position * 100 / size);
        if (percent == last) return;
        last = percent;
        if (doc.pumpMessages) doc.pumpMessages();
        text::SendProgressPercent(doc.progress, percent);
    }
};

// The codes are matched to WalkCodes by position, so the order must follow that struct. This table
// and the export one differ in grouping too: here the eleventh to thirteenth share 3515, while the
// export gives the eleventh 3915 and the next two 3917.
const scrap::WalkCodes kCheckCodes{3503, 3505, 3507, 3507, 3509, 3509, 3509, 3511,
                                   3511, 3513, 3515, 3515, 3515, 3517, 3519, 3519};
const scrap::WalkCodes kExportCodes{3903, 3905, 3907, 3907, 3909, 3909, 3909, 3911,
                                    3911, 3913, 3915, 3917, 3917, 3919, 3921, 3921};

// Judges by the text after the last dot, folding ASCII capitals only: "A.PNG" counts, "a.png.txt"
// and a name without a dot do not.
bool IsPictureName(std::u16string_view name) {
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) return false;
    std::u16string ext(name.substr(dot + 1));
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return ext == u"png" || ext == u"gif" || ext == u"bmp" || ext == u"jpg" || ext == u"jpeg";
}

} // namespace

// Walks the whole scrapbook, which checks its structure and gathers the distinct page format
// titles. Success is 2, not 0; other values are failures or the missing, empty and in-use results.
// Entry 0 of the list is the all-titles choice, and ExportScrapbookAsText takes its choice as an
// index into a list of this shape.
int32_t CheckScrapbookEntries(text::DocumentFile& doc, const settings::AppSettings& app,
                              std::vector<std::u16string>& titles, int32_t* error) {
    SetError(error, 0);
    titles.assign(1, std::u16string(kScrapAllTitles));
    std::optional<Hold> hold;
    File f;
    int64_t size = 0;
    if (int32_t r = OpenForTry(doc, app, {9003, 3501, 3502}, hold, f, size, error)) return r;
    const bool progress = size > 500000;
    if (progress) {
        text::SendProgressCaption(doc.progress, u"チェック中");
        text::ShowProgress(doc.progress, true);
    }
    scrap::WalkHandlers h;
    h.scrapStarted = [&titles](scrap::ScrapParts& parts) {
        for (const ScrapPageFormatRecord& r : parts.pageFormats) {
            // The capacity includes entry 0. A full list ends only the gathering; the walk still
            // goes on to check the remaining scraps.
            if (titles.size() >= kScrapTitleCapacity) break;
            std::u16string t = TitleOf(r);
            // The search skips entry 0, so a page format whose own title equals the all-titles
            // text is still listed separately.
            if (std::find(titles.begin() + 1, titles.end(), t) == titles.end())
                titles.push_back(std::move(t));
        }
        return 0;
    };
    WalkProgress walked{doc, size};
    // The handler refers to the local walker, which therefore has to live until WalkScraps
    // returns. For small files the handler stays unset.
    if (progress) h.progress = [&walked](int64_t p) { walked(p); };
    scrap::Reader reader(f, size);
    const int32_t result = scrap::WalkScraps(reader, kCheckCodes, h);
    // Hidden before the result is looked at, so a failed walk does not leave the progress display
    // up.
    if (progress) text::ShowProgress(doc.progress, false);
    if (result != 0) {
        SetError(error, reader.lastError());
        return result;
    }
    return 2;
}

// Empties the scrapbook file first and clears its folder second. If the file cannot be emptied,
// the function returns 3601 before any picture is removed.
int32_t DeleteScrapbook(text::DocumentFile& doc, const settings::AppSettings& app, int32_t* error) {
    SetError(error, 0);
    platform::NamedMutex* m = scrap::Mutex(doc);
    if (!m) {
        SetError(error, 9999);
        return 9003;
    }
    // Waits as long as it takes, unlike the check and the export, which give up at once.
    Hold hold(*m, platform::kInfinite);
    {
        File f;
        // The file is kept at length 0 rather than deleted, and created when absent, so a later
        // check or export finds it empty instead of missing.
        if (!f.Open(scrap::FilePath(app), O_WRONLY | O_CREAT) || !f.Truncate(0)) {
            SetError(error, f.error());
            return 3601;
        }
    }
    const std::u16string folder = scrap::Folder(app);
    // Relies on the file path being the folder, one separator and the name.
    const std::u16string own = scrap::FilePath(app).substr(folder.size() + 1);
    if (auto entries = platform::ListDirectory(folder)) {
        for (const platform::DirEntry& e : *entries) {
            const std::u16string path = folder + u"/" + e.name;
            // Subfolders go with everything in them; CopyScrapbookImage creates them for pictures
            // whose names have a folder part.
            if (e.isDirectory)
                settings::DeleteFolderTree(path);
            else if (IsPictureName(e.name) && e.name != own)
                platform::DeleteFile(path);
        }
    }
    return 0;
}

namespace {

// The export list's index and mark of a scrapbook export's EncodingCode.
struct ExportEncoding {
    int16_t index;
    uint8_t mark;
};
// The table is indexed by the code's number, so its rows must stay in EncodingCode order. Codes 1
// and 3 both give index 4 and differ only in the mark; code 0 and anything past 19 give {0, 0}.
ExportEncoding ExportEncodingOf(text::EncodingCode code) {
    static constexpr ExportEncoding kTable[] = {{0, 0}, {4, 1}, {5, 1},  {4, 0},  {5, 0},  {0, 0}, {3, 1},
                                                {3, 0}, {1, 0}, {2, 0},  {7, 0},  {6, 1},  {6, 0}, {8, 0},
                                                {9, 1}, {9, 0}, {10, 1}, {11, 1}, {10, 0}, {11, 0}};
    const int c = static_cast<int>(code);
    return c >= 1 && c < static_cast<int>(std::size(kTable)) ? kTable[c] : ExportEncoding{0, 0};
}

// The export file of path buffer 5 in the scrapbook export's encoding and the chosen line end. The
// encoders read the document file's export choices, which are lent for the export and given back.
class ExportWriter {
public:
    // The initialisers save the document's own choices before the body overwrites them, so the
    // members must be set there and not after the assignments.
    explicit ExportWriter(text::DocumentFile& doc)
        : doc_(doc), savedEncoding_(doc.exportEncoding), savedMark_(doc.exportByteOrderMark) {
        const ExportEncoding e = ExportEncodingOf(doc.scrapbookExportEncoding);
        doc.exportEncoding = e.index;
        doc.exportByteOrderMark = e.mark;
    }
    // Runs on each way out of the export. A handle still open after an error is closed here; after
    // Finish it is already -1, so it is not closed twice.
    ~ExportWriter() {
        if (doc_.fileHandle >= 0) ::close(doc_.fileHandle);
        doc_.fileHandle = -1;
        doc_.exportEncoding = savedEncoding_;
        doc_.exportByteOrderMark = savedMark_;
    }

    int32_t Open(int32_t* error) {
        const std::u16string path(text::PathText(doc_.paths[text::kPathScrapFile]));
        // Opened without truncation: an existing file is overwritten from the start, and Finish
        // cuts off whatever remains of it.
        doc_.fileHandle = ::open(platform::NativePath(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (doc_.fileHandle < 0) {
            SetError(error, errno);
            return 3923;
        }
        doc_.exportMlangMode = 0;
        doc_.substitutedCount = 0;
        if (!doc_.exportByteOrderMark) return 0;
        const std::string_view mark = text::ExportByteOrderMark(doc_.exportEncoding);
        if (mark.empty()) return 0;
        // The failure code names the encoding whose mark could not be written; 3924 covers those
        // not listed in the switch.
        int32_t code = 3924;
        switch (doc_.exportEncoding) {
        case text::kExportUtf16Le:
            code = 3925;
            break;
        case text::kExportUtf16Be:
            code = 3926;
            break;
        case text::kExportUtf32Le:
            code = 3927;
            break;
        case text::kExportUtf32Be:
            code = 3928;
            break;
        default:
            break;
        }
        // A short write counts as a failure, since part of a mark would make the file unreadable
        // in its encoding.
        if (::write(doc_.fileHandle, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())) {
            SetError(error, errno);
            return code;
        }
        return 0;
    }

    // One run: its body without the trailing CR and LF, then, when it had them, the line end.
    int32_t Write(std::u16string_view run, bool* broke, int32_t* error) {
        size_t body = run.size();
        // Takes off all trailing CR and LF units. "abc\r\n" has size 5 and body 3, so broke is
        // true; "abc" leaves it false; a bare "\r\n" has body 0 and is an empty paragraph.
        while (body > 0 && (run[body - 1] == u'\r' || run[body - 1] == u'\n'))
            --body;
        *broke = body < run.size();
        // The file is opened by the first run, so an export in which no paragraph matches neither
        // creates nor touches it.
        if (!opened_) {
            if (int32_t e = Open(error)) return e;
            opened_ = true;
        }
        return text::WriteEncodedBlock(doc_, run, 0, run.size(), body, &first_, error);
    }

    // Finish needs an open handle, so the caller asks this first.
    bool Opened() const { return opened_; }

    // Cuts the file at the write position: 300 bytes written over an old file of 1000 leave 300.
    // On failure the handle stays set and the destructor closes it.
    int32_t Finish(int32_t* error) {
        const off_t end = ::lseek(doc_.fileHandle, 0, SEEK_CUR);
        if (end < 0 || ::ftruncate(doc_.fileHandle, end) != 0) {
            SetError(error, errno);
            return 3807;
        }
        ::close(doc_.fileHandle);
        doc_.fileHandle = -1;
        return 0;
    }

private:
    text::DocumentFile& doc_;
    int16_t savedEncoding_;
    uint8_t savedMark_;
    bool opened_ = false;
    bool first_ = true;
};

} // namespace

// Writes the paragraphs of one page format title, or all of them, while holding the scrapbook
// mutex. The walk calls the handlers below in turn, and they share the locals declared here by
// reference.
int32_t ExportScrapbookAsText(text::DocumentFile& doc, const settings::AppSettings& app,
                              const std::vector<std::u16string>& titles, int32_t* paragraphs,
                              int32_t* error) {
    if (paragraphs) *paragraphs = 0;
    SetError(error, 0);
    std::optional<Hold> hold;
    File f;
    int64_t size = 0;
    if (int32_t r = OpenForTry(doc, app, {9004, 3901, 3902}, hold, f, size, error)) return r;
    const int choice = doc.scrapbookExportChoice;
    std::u16string chosen;
    if (choice > 0 && static_cast<size_t>(choice) < titles.size())
        chosen = titles[static_cast<size_t>(choice)];
    // An index outside the list means everything: with three titles, choice 2 exports only
    // titles[2], while 0, a negative number or 3 exports all.
    const bool all = choice <= 0 || static_cast<size_t>(choice) >= titles.size();
    // Made only after the scrapbook has opened, so the early return above leaves the document's
    // export choices untouched.
    ExportWriter writer(doc);
    int32_t wantedFormat = 0; // the scrap's page format with the chosen title, 0 none
    bool lastBroke = true;
    int32_t count = 0;
    scrap::WalkHandlers h;
    std::vector<bool> annotated; // by page format: the scrap was laid out reading the notation
    bool plain = false;          // the paragraph's notation is left out of the export
    h.scrapStarted = [&](scrap::ScrapParts& parts) {
        // Page format numbers are 1-based and count within one scrap, so both the wanted number
        // and the notation flags are rebuilt for each scrap.
        wantedFormat = 0;
        annotated.assign(parts.pageFormats.size(), false);
        for (size_t i = 0; i < parts.pageFormats.size(); ++i) {
            if (TitleOf(parts.pageFormats[i]) == chosen) wantedFormat = static_cast<int32_t>(i + 1);
            annotated[i] = parts.pageFormats[i].Aozora != 0;
        }
        return 0;
    };
    h.paragraphStarted = [&](int32_t pageFormat, int32_t) {
        // The range check comes first because a paragraph's number may match no page format of its
        // scrap; its text is then exported unchanged.
        plain = pageFormat >= 1 && static_cast<size_t>(pageFormat) <= annotated.size() &&
                annotated[static_cast<size_t>(pageFormat - 1)];
        return all || pageFormat == wantedFormat;
    };
    h.run = [&](int32_t, std::u16string_view source) {
        // A scrap keeps its source; the export is the text as the reader saw it: ruby, bars and notes
        // left out, gaiji notes resolved into their characters, accent sections combined.
        const std::u16string seen =
            plain ? text::ResolveAccentSections(text::StripAnnotations(source)) : std::u16string(source);
        const int32_t e = writer.Write(seen, &lastBroke, error);
        // A paragraph may arrive in several runs and is counted at the one that ends its line:
        // "abc" followed by "def\r\n" adds one.
        if (e == 0 && lastBroke) ++count;
        return e;
    };
    scrap::Reader reader(f, size);
    int32_t result = scrap::WalkScraps(reader, kExportCodes, h);
    // An error already recorded by the writer is kept; the reader's is used only when none was.
    if (result != 0 && error && *error == 0) SetError(error, reader.lastError());
    if (result == 0 && writer.Opened()) {
        // A last run without a line break is a paragraph too.
        if (!lastBroke) ++count;
        result = writer.Finish(error);
    }
    // Set on failure as well, to the number of paragraphs finished by then.
    if (paragraphs) *paragraphs = count;
    return result;
}

namespace {

// A relative name that stays inside its folder: not absolute, no "." or ".." component, no empty one.
bool IsContainedName(std::u16string_view name) {
    // Looks only at the text of the name; links on the disk are dealt with later through RealPath
    // and Inside.
    if (name.empty() || name.front() == u'/' || name.size() > 511) return false;
    size_t at = 0;
    // The bound includes the end position so that a trailing slash is caught: in "a/" the second
    // pass starts at 2, finds an empty part and refuses the name.
    while (at <= name.size()) {
        size_t slash = name.find(u'/', at);
        if (slash == std::u16string_view::npos) slash = name.size();
        std::u16string_view part = name.substr(at, slash - at);
        if (part.empty() || part == u"." || part == u"..") return false;
        at = slash + 1;
    }
    return true;
}

// Resolves links and dot components. The result is empty when the path cannot be resolved, for
// instance because it does not exist, and Inside then answers false.
std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The slash after the prefix is required, so "/a/bc" is not inside "/a/b". The folder itself does
// not count as inside either.
bool Inside(const std::string& path, const std::string& folder) {
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// The picture name of a note [from, to): the first name ending in a picture extension, from the
// character after the nearest "（" or "(" before it.
std::u16string NoteImageName(std::u16string_view note) {
    static constexpr std::u16string_view kExtensions[] = {u"jpeg", u"png", u"gif", u"bmp", u"jpg"};
    // Dots that start no picture extension are passed over. In "［＃図1.2（img\a.PNG" the first dot
    // fails, the second matches, and the result is "img/a.PNG" with its capitals kept.
    for (size_t dot = note.find(u'.'); dot != std::u16string_view::npos; dot = note.find(u'.', dot + 1)) {
        for (std::u16string_view ext : kExtensions) {
            if (dot + 1 + ext.size() > note.size()) continue;
            bool same = true;
            for (size_t k = 0; k < ext.size() && same; ++k) {
                char16_t c = note[dot + 1 + k];
                if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
                same = c == ext[k];
            }
            if (!same) continue;
            const size_t open = note.find_last_of(u"（(", dot);
            // An empty name stands for no picture, and IsContainedName refuses it.
            if (open == std::u16string_view::npos) return {};
            const size_t end = dot + 1 + ext.size();
            std::u16string name(note.substr(open + 1, end - open - 1));
            // Done before the caller checks the name, so that "..\a.png" is split into components
            // and refused.
            std::replace(name.begin(), name.end(), u'\\', u'/');
            return name;
        }
    }
    return {};
}

} // namespace

// Copies the pictures named by the notes in [first, end) from the document's folder to the same
// relative names under the scrapbook folder. Returns 1 if at least one was copied, otherwise 0; it
// is not a count. A note that fails a check is skipped and the others still get their turn.
int CopyScrapbookImage(std::u16string_view text, size_t first, size_t end, const settings::AppSettings& app,
                       std::u16string_view documentPath) {
    end = std::min(end, text.size());
    if (first >= end) return 0;
    const std::u16string_view paragraph = text.substr(first, end - first);
    const size_t docSlash = documentPath.rfind(u'/');
    if (docSlash == std::u16string_view::npos) return 0;
    const std::u16string sourceFolder(documentPath.substr(0, docSlash));
    const std::u16string targetFolder = scrap::Folder(app);
    int copied = 0;
    constexpr std::u16string_view kClose = u"入る］", kOpen = u"［＃";
    size_t limit = paragraph.size();
    while (limit > 0) {
        // Searches backwards from the paragraph's end. Each closing found starts before the
        // previous one, and limit moves to it before any continue, so the loop ends; a closing at
        // 0 ends it too.
        const size_t close = paragraph.rfind(kClose, limit - 1);
        if (close == std::u16string_view::npos) break;
        limit = close;
        const size_t open = paragraph.rfind(kOpen, close);
        if (open == std::u16string_view::npos) break;
        const std::u16string name = NoteImageName(paragraph.substr(open, close - open));
        if (!IsContainedName(name)) continue;
        const std::u16string source = sourceFolder + u"/" + name;
        const std::u16string target = targetFolder + u"/" + name;
        const std::string realSource = RealPath(platform::NativePath(source));
        // Compares resolved paths, so a link in the document's folder that leads elsewhere is not
        // followed. A picture that does not exist resolves to an empty path and is skipped here as
        // well.
        if (!Inside(realSource, RealPath(platform::NativePath(sourceFolder)))) continue;
        // A picture already in the scrapbook folder under that name is kept, not replaced.
        if (platform::PathExists(target)) continue;
        const size_t slash = target.rfind(u'/');
        const std::u16string targetParent = target.substr(0, slash);
        // The parent has to exist before RealPath can resolve it for the check that follows.
        if (!platform::CreateDirectories(targetParent)) continue;
        const std::string realParent = RealPath(platform::NativePath(targetParent));
        const std::string realTargetFolder = RealPath(platform::NativePath(targetFolder));
        // A name without a folder part has the scrapbook folder itself as its parent, which Inside
        // rejects, hence the separate test for equality.
        if (realParent != realTargetFolder && !Inside(realParent, realTargetFolder)) continue;
        if (platform::CopyFile(source, target, true)) copied = 1;
    }
    return copied;
}

} // namespace pageview
