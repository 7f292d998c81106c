/*
 * Carries out what the user does with works in the catalogue list: downloading, opening and
 * deleting checked works, clicks on rows, and moving the download folder. The batch commands first
 * go through the checked rows in a catalogue session to count and refuse, then ask or report, and
 * do the work in a second session. DownloadWork puts the archive in place before its row is
 * written to the bookshelf, and FileInsideDownloadFolder decides for both writing and deleting
 * which paths may be touched. Cancelling runs through the context's flags: StartBatch clears the
 * request, a failed download sets it, and Stopped ends the loops.
 */
#include "catalogue/catalogue_bookshelf.h"

#include <algorithm>
#include <filesystem>

#include "catalogue/bookshelf_table.h"
#include "catalogue/catalogue_archive.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_download.h"
#include "catalogue/catalogue_progress.h"
#include "catalogue/catalogue_queries.h"
#include "catalogue/catalogue_registry.h"
#include "catalogue/catalogue_writers.h"
#include "frame/web_path.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/ipc/window_messages.h"
#include "platform/net/url_download.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "settings/error_box.h"
#include "settings/work_folder.h"

namespace catalogue {

namespace {

constexpr std::u16string_view kCopyrightRefused = u"著作権存続作品はダウンロードを制限しています。";

// Replaces one character by one, so the length stays: "a/b?" becomes "a□b□". With '/' gone, a name
// cannot add a folder level.
std::u16string Sanitized(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out)
        if (c == u'"' || c == u'*' || c == u'/' || c == u':' || c == u'<' || c == u'>' || c == u'?' ||
            c == u'\\' || c == u'|' || c < 0x20)
            c = u'□';
    return out;
}

// No date means the work is not on the bookshelf. The dates are compared as text for equality, so
// an older catalogue date asks for a download just as a newer one does.
bool NeedsDownload(const CatalogueRow& row, const std::optional<std::u16string>& date) {
    return !date || *date != row.txtUpdDate;
}

// Sent as a notification, which does not wait for a window of another thread. The callers send it
// after their session's scope has ended.
void Refresh(CatalogueContext* c) {
    if (c && c->bookshelfWindow)
        platform::SendNotifyMessageToWindow(c->bookshelfWindow, kRefreshCatalogueListMessage, 0, 0);
}

void LimitMessage(platform::WindowHandle w, int32_t limit) {
    ShowCatalogueMessage(w, u"一度にダウンロードできるファイル数は" + platform::ToU16(limit) + u"に制限しています。");
}

// Turns finished works into a percentage and pumps messages only when the whole number changes,
// which is also when a click on Cancel gets through. With 300 works the first change comes at the
// third; with 3 the steps are 33, 66 and 100. A total of 0 counts as 100 and avoids the division.
struct Batch {
    CatalogueProgress* progress;
    int total;
    int done = 0;
    int lastPercent = 0;
    void Step() {
        ++done;
        int percent = total > 0 ? done * 100 / total : 100;
        if (percent != lastPercent) {
            lastPercent = percent;
            PumpMessages(progress);
            SendPercent(progress, percent);
        }
    }
};

void StartBatch(CatalogueListModel& m, std::u16string_view caption) {
    SendCaption(m.progress, caption);
    EnableCancel(m.progress, true);
    ShowProgressWindow(m.progress, true);
    // Must come before the first Stopped test: a failed download leaves the request set, and the
    // next batch would end before its first row.
    if (m.context) m.context->cancelRequested = 0;
}

// Without a context there is nothing to cancel, so the loops run to their end.
bool Stopped(const CatalogueListModel& m) {
    return m.context && (m.context->cancelRequested || m.context->closeRequested);
}

// Records a work read from its web page (once) and hands the address to the viewer.
void OpenFromWebPage(CatalogueListModel& m, platform::WindowHandle w, CatalogueRow& row) {
    bool found = false;
    // The row is added only when the lookup succeeded and found none, so opening the page again
    // leaves the stored address and date alone. The viewer gets the address whatever the database
    // answered.
    if (HasBook(m, w, row.productId, found) == 0 && !found) {
        if (BeginCatalogueTransaction(m, w) == 0 && InsertBook(m, w, row.productId, row.htmlUrl, row.txtUpdDate) == 101)
            if (CommitCatalogueTransaction(m, w) == 0) FinalizeCatalogueStatement(m, w);
    }
    if (m.context) OpenWorkInViewer(*m.context, row.htmlUrl);
}

} // namespace

// Gives the real path of a stored file when it lies below the download folder, and nothing
// otherwise. The text is checked first, then each existing part on the disk; the file itself need
// not exist, so that a new download can be checked too.
std::optional<FolderFile> FileInsideDownloadFolder(std::u16string_view stored, std::u16string_view folder) {
    namespace fs = std::filesystem;
    if (folder.empty()) return std::nullopt;
    std::u16string root(folder);
    // The closing slash makes the comparison end at a folder name: "/books" must not match
    // "/books2/x.zip".
    if (root.back() != u'/') root += u'/';
    if (stored.size() <= root.size() || !stored.starts_with(root)) return std::nullopt;
    std::vector<std::u16string_view> parts;
    for (std::u16string_view rest = stored.substr(root.size());;) {
        size_t slash = rest.find(u'/');
        std::u16string_view part = rest.substr(0, slash);
        // Refuses "..", which could climb out again, and empty parts from a double or closing
        // slash. Below "/d/", the path "/d/A/x.zip" gives the parts "A" and "x.zip".
        if (part.empty() || part == u"." || part == u"..") return std::nullopt;
        parts.push_back(part);
        if (slash == std::u16string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    std::error_code ec;
    // Links in the download folder's own path are resolved here and allowed; below it they are
    // refused. A folder that does not exist fails here.
    fs::path path = fs::canonical(fs::path(platform::NativePath(root)), ec);
    if (ec) return std::nullopt;
    // Every part that exists is a real folder, the last one a plain file: no link leads elsewhere.
    bool missing = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        path /= platform::NativePath(parts[i]);
        // Nothing can exist below a missing part, so the rest is only appended.
        if (missing) continue;
        // symlink_status looks at the link itself; following it would make a link to a folder pass
        // as a folder.
        fs::file_status st = fs::symlink_status(path, ec);
        // Tested before `ec`, since a missing file may also be reported there and is allowed.
        if (st.type() == fs::file_type::not_found) {
            missing = true;
            continue;
        }
        if (ec) return std::nullopt;
        const bool last = i + 1 == parts.size();
        if (st.type() != (last ? fs::file_type::regular : fs::file_type::directory)) return std::nullopt;
    }
    // More than one part means the file has a folder of its own below the download folder, which
    // the callers may remove once it is empty.
    return FolderFile{platform::Utf8ToUtf16(path.string()), parts.size() > 1};
}

// Only this exact value counts; an empty or unknown one does not. BuildDownloadFilePath asks the
// other way round and marks whatever is not "なし".
bool CopyrightInForce(const CatalogueRow& row) {
    return row.copyRight == u"あり";
}

bool HasWebPage(const CatalogueRow& row) {
    return !row.htmlUrl.empty() && platform::IsHttpUrl(row.htmlUrl);
}

// Makes the author's folder when needed and returns the path inside it, or an empty path when the
// folder cannot be made. With s "A", f "B", title "T", sub "U", "なし" and a URL ending in
// "/12.zip", the result is folder + "AB/AB_T（U）_12.zip". The folder is joined directly, so it has
// to end in '/'.
std::u16string BuildDownloadFilePath(std::u16string_view folder, std::u16string_view f, std::u16string_view s,
                                     std::u16string_view title, std::u16string_view sub,
                                     std::u16string_view zipUrl, std::u16string_view copyRight,
                                     bool* madeFolder) {
    if (madeFolder) *madeFolder = false;
    std::u16string author = std::u16string(s) + std::u16string(f);
    std::u16string authorFolderName = Sanitized(author);
    // A name of dots alone, such as "..", would point at the parent or the download folder itself;
    // an empty one would leave the file without an author folder.
    if (authorFolderName.empty() || authorFolderName.find_first_not_of(u'.') == std::u16string::npos)
        authorFolderName = u"□";
    std::u16string authorFolder = std::u16string(folder) + authorFolderName + u"/";
    if (!platform::IsDirectory(authorFolder)) {
        // The second test accepts a folder that something else made between the check and the
        // creation.
        if (!platform::CreateDirectories(authorFolder) && !platform::IsDirectory(authorFolder)) return {};
        if (madeFolder) *madeFolder = true;
    }
    size_t slash = zipUrl.rfind(u'/');
    std::u16string_view archive = slash == std::u16string_view::npos ? zipUrl : zipUrl.substr(slash + 1);
    std::u16string name = author + u"_" + std::u16string(title);
    if (!sub.empty()) name += u"（" + std::u16string(sub) + u"）";
    if (copyRight != u"なし") name += u"_★著作権存続★";
    name += u"_" + std::u16string(archive);
    // Cleaned only after joining, so slashes in the title, the subtitle or the archive's name are
    // caught as well.
    std::u16string path = authorFolder + Sanitized(name);
    if (path.size() > 511) path.resize(511);
    return path;
}

// An absent `path` means a new work: it is filled in here and, on failure, emptied again, so the
// caller never opens a file that was not fetched. A stored path is reused, and the new archive
// replaces the old one there. Returns 0 or the download's failure code.
int DownloadWork(CatalogueListModel& m, platform::WindowHandle w, CatalogueRow& row,
                 std::optional<std::u16string>& path) {
    CatalogueContext* c = m.context;
    if (!c) return kDownloadRefused;
    // Must be settled before `path` is filled below, since it later chooses between adding a row
    // and changing its date.
    bool isNew = !path.has_value(), madeFolder = false;
    const std::u16string folder = CurrentDownloadFolder(c->settings, *c);
    if (isNew) {
        path = BuildDownloadFilePath(folder, row.authorNameF, row.authorNameS, row.productName,
                                     row.productNameSub, row.zipUrl, row.copyRight, &madeFolder);
    }
    // Whatever the bookshelf says, nothing is written outside the download folder.
    std::optional<FolderFile> target =
        path && !path->empty() ? FileInsideDownloadFolder(*path, folder) : std::nullopt;
    // Stays at refused when no target was accepted, which leads into the failure branch without
    // any download.
    int32_t rc = kDownloadRefused;
    if (target) {
        // Only an archive that holds a text is kept; an error page or a cut archive leaves the old file.
        rc = DownloadForCatalogue(
            *c, m.progress, row.zipUrl, target->path, c->settings.workDownloadSeconds,
            [](const std::string& temp) { return ArchiveHoldsText(platform::Utf8ToUtf16(temp)); }, false);
    }
    if (rc != 0) {
        // Nothing of a failed download stays: the author folder it made goes, and the box is not left
        // under the progress window.
        if (madeFolder && target) {
            // Only a folder made by this call is removed, and only while empty; one that was there
            // before stays.
            std::u16string parent = target->path.substr(0, target->path.rfind(u'/'));
            auto entries = platform::ListDirectory(parent);
            if (entries && entries->empty()) platform::RemoveDirectory(parent);
        }
        ShowProgressWindow(m.progress, false);
        if (!target)
            ShowCatalogueMessage(w, u"保存先がダウンロードフォルダの外にあるため、ダウンロードしません。\n" +
                                        (path ? *path : std::u16string()));
        else if (rc == kDownloadCancelled) {
            // No box while the program is closing, as it would hold up the end.
            if (!c->closeRequested) ShowCatalogueMessage(w, u"ダウンロードを中止しました。");
        } else {
            settings::ShowErrorBox(w, u"ダウンロードエラー", 5578, rc);
        }
        if (isNew) path.reset();
        return rc;
    }
    if (BeginCatalogueTransaction(m, w) == 0) {
        // Runs only with the archive in place, so a failed download leaves an older row and its
        // date as they were. The stored date is the catalogue's, which NeedsDownload compares next
        // time.
        int done = isNew ? InsertBook(m, w, row.productId, *path, row.txtUpdDate)
                         : UpdateBookDate(m, w, row.productId, row.txtUpdDate);
        if (done == 101 && CommitCatalogueTransaction(m, w) == 0) FinalizeCatalogueStatement(m, w);
    }
    return 0;
}

void DownloadCheckedWorks(CatalogueListModel& m, platform::WindowHandle w) {
    int toDo = 0;
    bool refused = false;
    {
        CatalogueSession session(m);
        if (OpenBookshelfTable(m, w)) return;
        for (CatalogueRow* r = m.firstRow; r; r = r->next) {
            if (!r->workChecked) continue;
            std::optional<std::u16string> path, date;
            GetBookFileInfo(m, w, r->productId, path, date);
            if (!r->zipUrl.empty() && NeedsDownload(*r, date)) ++toDo;
            if (CopyrightInForce(*r)) refused = true;
        }
    }
    int32_t limit = m.context ? m.context->settings.maxDownloadX : 3;
    if (refused) {
        ShowCatalogueMessage(w, kCopyrightRefused);
        return;
    }
    // Exactly the limit is still allowed. Works already up to date are not in the count.
    if (toDo > limit) {
        LimitMessage(w, limit);
        return;
    }
    bool attempted = false;
    {
        CatalogueSession session(m);
        if (OpenBookshelfTable(m, w)) return;
        StartBatch(m, u"ダウンロード中");
        Batch batch{m.progress, toDo};
        for (CatalogueRow* r = m.firstRow; r && !Stopped(m); r = r->next) {
            if (!r->workChecked) continue;
            std::optional<std::u16string> path, date;
            GetBookFileInfo(m, w, r->productId, path, date);
            // Cleared row by row, also where nothing needs fetching; after a stop, the rows not
            // reached keep their checks.
            r->workChecked = r->authorChecked = 0;
            if (!NeedsDownload(*r, date) || r->zipUrl.empty()) continue;
            // Set before the download, so the bookshelf window is refreshed even when the first
            // one fails.
            attempted = true;
            int rc = DownloadWork(m, w, *r, path);
            batch.Step();
            // Ends the loop through Stopped, so one failure does not bring up an error box for
            // each remaining work.
            if (rc != 0 && m.context) m.context->cancelRequested = 1;
        }
    }
    ShowProgressWindow(m.progress, false);
    if (attempted) Refresh(m.context);
}

// Opens each checked work from its archive, fetching it first when missing or out of date, or else
// from its web page. Counts and refuses in a first session as DownloadCheckedWorks does.
void OpenCheckedWorks(CatalogueListModel& m, platform::WindowHandle w) {
    int n = 0, toDo = 0;
    bool refused = false;
    {
        CatalogueSession session(m);
        if (OpenBookshelfTable(m, w)) return;
        for (CatalogueRow* r = m.firstRow; r; r = r->next) {
            if (!r->workChecked) continue;
            ++n;
            std::optional<std::u16string> path, date;
            GetBookFileInfo(m, w, r->productId, path, date);
            if (!HasWebPage(*r) && CopyrightInForce(*r)) refused = true;
            // Works read from their web page count against the limit each time, even when the
            // bookshelf already has them; an archive counts only when it has to be fetched.
            if (r->zipUrl.empty() || CopyrightInForce(*r) || NeedsDownload(*r, date)) ++toDo;
        }
    }
    int32_t limit = m.context ? m.context->settings.maxDownloadX : 3;
    if (refused) {
        ShowCatalogueMessage(w, kCopyrightRefused);
        return;
    }
    if (toDo > limit) {
        LimitMessage(w, limit);
        return;
    }
    if (n >= 51 &&
        ShowCatalogueMessage(w, u"同時に開けるファイル数は50までです。よろしいですか？",
                             platform::kMbOkCancel | platform::kMbIconWarning) != platform::kIdOk)
        return;
    bool stepped = false;
    {
        CatalogueSession session(m);
        if (OpenBookshelfTable(m, w)) return;
        StartBatch(m, u"ダウンロード中");
        Batch batch{m.progress, toDo};
        for (CatalogueRow* r = m.firstRow; r && !Stopped(m); r = r->next) {
            if (!r->workChecked) continue;
            r->workChecked = r->authorChecked = 0;
            if (!r->zipUrl.empty() && !CopyrightInForce(*r)) {
                std::optional<std::u16string> path, date;
                GetBookFileInfo(m, w, r->productId, path, date);
                if (NeedsDownload(*r, date)) {
                    int rc = DownloadWork(m, w, *r, path);
                    batch.Step();
                    stepped = true;
                    if (rc != 0) {
                        if (m.context) m.context->cancelRequested = 1;
                        // Skips the opening; the request set above then ends the loop.
                        continue;
                    }
                }
                // `path` is the stored one or the one DownloadWork has just filled in.
                if (m.context && path) OpenWorkInViewer(*m.context, *path);
            } else if (HasWebPage(*r)) {
                OpenFromWebPage(m, w, *r);
                batch.Step();
                stepped = true;
            }
        }
    }
    ShowProgressWindow(m.progress, false);
    // Works opened from an archive already up to date change no row, so they alone cause no
    // refresh.
    if (stepped) Refresh(m.context);
}

// Deletes the files and rows of the checked works, queries the list again and scrolls to where the
// user was. Returns the number of rows handled, 0 when nothing was checked or the user declined.
int DeleteCheckedWorks(CatalogueListModel& m, platform::WindowHandle w, CatalogueQueryState& state,
                       int32_t scroll[2]) {
    int n = 0;
    for (CatalogueRow* r = m.firstRow; r; r = r->next)
        n += r->workChecked ? 1 : 0;
    if (!m.firstRow || n == 0) return 0;
    // The row to keep in view: the first at the top of the list area, or the nearest one left.
    const int32_t edge = m.listTop + m.headerHeight;
    CatalogueRow* top = m.firstRow;
    // Row positions count from the list's start, so the scroll is taken off. With the edge at 50
    // and a scroll of 200, a row at 230 lies at 30 and is passed, and one at 250 is the top row.
    while (top->next && top->top - scroll[1] < edge)
        top = top->next;
    CatalogueRow* anchor = nullptr;
    // Looks upwards from the top row first, then downwards, for a row that will remain.
    for (CatalogueRow* r = top; r && !anchor; r = r->prev)
        if (!r->workChecked) anchor = r;
    for (CatalogueRow* r = top; r && !anchor; r = r->next)
        if (!r->workChecked) anchor = r;
    // Kept as an id, since the new query replaces the rows and the pointer would dangle; -1
    // matches when none is left.
    int64_t anchorId = anchor ? anchor->rowId : -1;
    CatalogueContext* c = m.context;
    std::u16string folder = c ? CurrentDownloadFolder(c->settings, *c) : std::u16string();
    // Only files of the download folder are deleted; any other stored path loses only its row. The
    // question counts the files that will go.
    auto fileOf = [&](const std::u16string& path) {
        // A web address has no file, so such a work loses only its row and does not count in the
        // question.
        return frame::GrepClassifyWebPath(path) == frame::kGrepPathPlain
                   ? FileInsideDownloadFolder(path, folder)
                   : std::nullopt;
    };
    int files = 0;
    {
        CatalogueSession session(m);
        if (OpenBookshelfTable(m, w)) return 0;
        for (CatalogueRow* r = m.firstRow; r; r = r->next) {
            if (!r->workChecked) continue;
            std::optional<std::u16string> path, date;
            GetBookFileInfo(m, w, r->productId, path, date);
            std::optional<FolderFile> file = path ? fileOf(*path) : std::nullopt;
            // Files that are already gone are left out of the number shown.
            files += file && platform::IsRegularFile(file->path) ? 1 : 0;
        }
    }
    if (ShowCatalogueMessage(w,
                             u"削除するファイル数は" + platform::ToU16(files) + u"となります。実行しますか？",
                             platform::kMbOkCancel | platform::kMbIconQuestion) != platform::kIdOk)
        return 0;
    int deleted = 0;
    std::vector<std::u16string> kept; // the rows whose file lies outside the download folder
    // This session lasts to the end of the function, so the catalogue is closed explicitly below
    // before a box is shown.
    CatalogueSession session(m);
    if (OpenBookshelfTable(m, w)) return 0;
    StartBatch(m, u"削除中");
    Batch batch{m.progress, n};
    for (CatalogueRow* r = m.firstRow; r && !Stopped(m); r = r->next) {
        if (!r->workChecked) continue;
        r->workChecked = r->authorChecked = 0;
        std::optional<std::u16string> path, date;
        GetBookFileInfo(m, w, r->productId, path, date);
        // Not on the bookshelf: the row only loses its check.
        if (!path) continue;
        std::optional<FolderFile> file = fileOf(*path);
        if (!file && frame::GrepClassifyWebPath(*path) == frame::kGrepPathPlain)
            kept.push_back(r->productName + u"\n　" + *path);
        if (file) {
            platform::DeleteFile(file->path);
            // Only a file inside an author folder can take its folder along; the download folder
            // itself is never removed.
            if (file->inSubfolder) {
                std::u16string parent = file->path.substr(0, file->path.rfind(u'/'));
                auto entries = platform::ListDirectory(parent);
                if (entries && entries->empty()) platform::RemoveDirectory(parent);
            }
        }
        if (DeleteBook(m, w, r->productId) == 101) FinalizeCatalogueStatement(m, w);
        ++deleted;
        batch.Step();
    }
    // After a stop the old rows stay, with the checks of those not reached.
    if (!Stopped(m)) {
        QueryCatalogueList(m, w, state, -1, false);
        scroll[1] = 0;
        for (CatalogueRow* r = m.firstRow; r; r = r->next)
            if (r->rowId == anchorId) {
                // Puts the kept row right below the header: with top 300, header 20 and list top
                // 10 the scroll becomes 270, and the row appears at 30. Near the start it stops at
                // 0.
                scroll[1] = std::max(0, r->top - m.headerHeight - m.listTop);
                break;
            }
    }
    if (deleted > 0 && LoadCategoryFlags(m, w) != 0) {
        // When the flags cannot be loaded, the list is not used further: the catalogue is closed,
        // the busy mark cleared and 0 returned, whatever was deleted.
        CloseCatalogueDatabase(m);
        if (c) c->busy = 0;
        if (w) platform::ui::PostMessage(w, 0x0010, 0, 0);
        return 0;
    }
    CloseCatalogueDatabase(m);
    ShowProgressWindow(m.progress, false);
    if (!kept.empty()) {
        std::u16string text =
            u"次の作品のファイルはダウンロードフォルダの外にあるため削除せず、本棚から外しました。";
        constexpr size_t kListed = 10;
        // Names at most ten works and gives the rest as a number: with 13, ten lines and "ほか3件".
        for (size_t i = 0; i < kept.size() && i < kListed; ++i)
            text += u"\n" + kept[i];
        if (kept.size() > kListed)
            text += u"\nほか" + platform::ToU16(int64_t(kept.size() - kListed)) + u"件";
        ShowCatalogueMessage(w, text, platform::kMbIconInformation);
    }
    if (deleted > 0 && c && c->indexWindow)
        platform::SendNotifyMessageToWindow(c->indexWindow, kRepaintCatalogueMessage, 0, 0);
    return deleted;
}

namespace {

// Opens the one work clicked, with no limit check, and returns 1 whichever way it ends;
// HandleCatalogueRowClick passes that on as "title clicked".
int16_t OpenWorkFromTitle(CatalogueListModel& m, platform::WindowHandle w, CatalogueRow& row) {
    bool downloaded = false, fromWeb = false;
    {
        CatalogueSession session(m);
        if (OpenBookshelfTable(m, w)) return 1;
        std::optional<std::u16string> path, date;
        GetBookFileInfo(m, w, row.productId, path, date);
        if (!row.zipUrl.empty() && !CopyrightInForce(row)) {
            if (NeedsDownload(row, date)) {
                // The progress dialog's キャンセル ends the download.
                StartBatch(m, u"ダウンロード中");
                int rc = DownloadWork(m, w, row, path);
                ShowProgressWindow(m.progress, false);
                if (rc != 0) return 1;
                downloaded = true;
            }
            if (m.context && path) OpenWorkInViewer(*m.context, *path);
        } else if (HasWebPage(row)) {
            OpenFromWebPage(m, w, row);
            fromWeb = true;
        } else {
            ShowCatalogueMessage(w, kCopyrightRefused);
        }
    }
    // Reached only when nothing failed; an archive that was already up to date needs no refresh.
    if (downloaded || fromWeb) Refresh(m.context);
    return 1;
}

// Takes the vertical scroll off the row's position; the left and right edges are the list's own
// and do not scroll.
void Band(const CatalogueListModel& m, const CatalogueRow& r, int32_t sy, int32_t rect[4]) {
    rect[0] = m.listLeft;
    rect[1] = r.top - sy;
    rect[2] = m.listRight;
    rect[3] = r.bottom - sy;
}

} // namespace

// Finds what lies under the mouse, acts on it and returns what happened: 0 a column divider was
// grasped, 1 a title was clicked, 2 at most a repaint is needed, 10 an author was opened or
// closed, 11 the list was queried for one author. `redraw` receives the area to repaint in window
// coordinates, all zero for none.
int16_t HandleCatalogueRowClick(CatalogueListModel& m, platform::WindowHandle w, int32_t mx, int32_t my,
                                const int32_t scroll[2], int32_t redraw[4], CatalogueQueryState& state) {
    const int32_t sx = scroll[0], sy = scroll[1];
    std::fill(redraw, redraw + 4, 0);
    int32_t oldBand[4] = {};
    if (m.hoverRow) {
        m.hoverRow->authorHover = m.hoverRow->titleHover = 0;
        Band(m, *m.hoverRow, sy, oldBand);
        // The row that loses its highlight is repainted even when the click hits nothing else.
        std::copy(oldBand, oldBand + 4, redraw);
        m.hoverRow = nullptr;
    }
    if (my >= 0 && my < m.headerHeight) {
        for (int i = 1; i <= 9; ++i) {
            // Five pixels to either side count. With a column at 300 and a scroll of 40, mx from
            // 255 to 265 grasps it.
            if (std::abs(mx - (m.columnX[i] - sx)) <= 5) {
                m.dragDivider = static_cast<int16_t>(i);
                return 0;
            }
        }
        return 2;
    }
    if (my >= m.listBottom - m.bottomInset || m.rowIndex.empty()) return 2;
    // A binary search, so the index must ascend. Its keys act as lower edges that no longer belong
    // to the row: with 100 and 120 and no scroll, y = 100 finds the second row.
    auto it = std::upper_bound(m.rowIndex.begin(), m.rowIndex.end(), my,
                               [&](int32_t y, const auto& pair) { return y < pair.first - sy; });
    if (it == m.rowIndex.end()) return 2;
    CatalogueRow& row = *it->second;
    if (my < row.top - sy) return 2;
    const int32_t x = mx + sx;
    // An expanded author row has two lines, the author above and the work below. With a line
    // height of 20, a click 19 below the row's top is the author's, one at 20 the work's. A closed
    // row has no work line.
    const bool workLine =
        (!row.authorRow && row.expanded) || (row.authorRow && row.expanded && my - (row.top - sy) >= m.lineHeight);
    if (workLine) {
        int32_t box = m.columnX[2];
        if (x >= box && x < box + row.workBoxWidth) {
            row.workChecked = !row.workChecked;
            Band(m, row, sy, redraw);
            return 2;
        }
        int32_t title = box + row.workBoxWidth;
        if (x >= title && x < title + row.titleWidth && (!row.zipUrl.empty() || HasWebPage(row))) {
            row.titleHover = 1;
            m.hoverRow = &row;
            Band(m, row, sy, redraw);
            // Widens the area to cover the old highlight as well as the new; without an old one
            // the band is all zero and this is skipped.
            if (oldBand[2] > oldBand[0]) {
                redraw[1] = std::min(redraw[1], oldBand[1]);
                redraw[3] = std::max(redraw[3], oldBand[3]);
            }
            return OpenWorkFromTitle(m, w, row);
        }
        return 2;
    }
    if (!row.authorRow) return 2;
    const int32_t mark = m.columnX[0];
    const int32_t box = mark + row.markWidth;
    const int32_t name = box + row.authorBoxWidth;
    if (x >= mark && x < box) {
        bool open = !row.expanded;
        // All rows of the author change together, not just the one clicked, and the layout below
        // has to see the new states.
        for (CatalogueRow* r = m.firstRow; r; r = r->next)
            if (r->authorId == row.authorId) r->expanded = open ? 1 : 0;
        SetAuthorExpanded(m, row.authorId, open);
        LayoutCatalogueRows(m);
        if (w) platform::ui::SendMessage(w, kExpandStateChangedMessage, open ? 1 : 2, row.authorId);
        redraw[0] = m.listLeft;
        redraw[1] = row.top - sy;
        // If closing leaves the last row above the area's bottom, the list no longer fills it, so
        // the repaint starts further up than the clicked row.
        if (!open && m.lastRow && m.lastRow->bottom - sy < m.listBottom - m.bottomInset)
            redraw[1] = m.listTop - m.headerHeight;
        redraw[2] = m.listRight - m.rightInset;
        redraw[3] = m.listBottom - m.bottomInset;
        return 10;
    }
    if (x >= box && x < name) {
        row.authorChecked = !row.authorChecked;
        CatalogueRow* last = &row;
        // Spreads the author's check to the rows that follow, up to the next author row. The first
        // test lets the clicked row in, which is an author row itself.
        for (CatalogueRow* r = &row; r && (r == &row || !r->authorRow); r = r->next) {
            r->workChecked = row.authorChecked;
            last = r;
        }
        redraw[0] = m.listLeft;
        redraw[1] = row.top - sy;
        redraw[2] = m.listRight;
        redraw[3] = last->bottom - sy;
        return 2;
    }
    if (x >= name && x < name + row.authorNameWidth) {
        row.authorHover = 1;
        m.hoverRow = &row;
        redraw[0] = m.listLeft;
        redraw[1] = m.listTop;
        redraw[2] = m.listRight;
        redraw[3] = m.listBottom;
        // Copied first, because the query replaces the rows and `row` with them.
        int32_t author = row.authorId;
        CatalogueSession session(m);
        if (OpenCatalogueDatabase(m, w) == 0) QueryCatalogueList(m, w, state, author, true);
        m.hoverRow = nullptr; // the rows were replaced
        return 11;
    }
    return 2;
}

// Copies folder by folder and stops at the first failure with 0; what was copied until then stays.
// A missing source, or the same folder as target, also gives 0.
int CopyFolderTree(std::u16string_view source, std::u16string_view target) {
    if (source.empty() || target.empty()) return 0;
    std::u16string from(source), to(target);
    if (from.back() != u'/') from += u'/';
    if (to.back() != u'/') to += u'/';
    if (!platform::IsDirectory(from) || platform::EqualsNoCase(from, to)) return 0;
    if (!platform::IsDirectory(to) && !platform::CreateDirectories(to)) return 0;
    auto entries = platform::ListDirectory(from);
    if (!entries) return 0;
    for (const platform::DirEntry& e : *entries) {
        // Names starting with a dot and links are not copied; following a link could lead out of
        // the tree or round in a circle.
        if (e.name.starts_with(u".") || e.isLink) continue;
        if (e.isDirectory) {
            if (!CopyFolderTree(from + e.name, to + e.name)) return 0;
        } else if (!platform::CopyFile(from + e.name, to + e.name, false)) {
            return 0;
        }
    }
    return 1;
}

// Applies the edited settings and moves the download folder's contents when its place changed.
// Returns 2 for a changed font, 1 for changed ruby, 3 for the other changes and 0 when nothing was
// applied. `moved` tells the caller that the stored paths still name the old folder; they are not
// rewritten here.
int ApplyDownloadFolderChange(platform::WindowHandle w, CatalogueContext& c, const CatalogueSettings& edited,
                              bool accepted, bool& moved) {
    moved = false;
    if (!accepted) return 0;
    // A reference to the live settings, so the comparisons have to be taken before c.settings is
    // assigned below.
    const CatalogueSettings& before = c.settings;
    const bool fontChanged = edited.faceNameMain != before.faceNameMain ||
                             edited.fontSizeMain != before.fontSizeMain ||
                             edited.antiAliasing != before.antiAliasing || edited.faceMainBold != before.faceMainBold;
    const bool rubyChanged = edited.rubyAuthor != before.rubyAuthor || edited.rubyProduct != before.rubyProduct;
    const bool folderSame = edited.folderAssign == before.folderAssign &&
                            (!edited.folderAssign || edited.folderPath == before.folderPath);
    if (!fontChanged && !rubyChanged && folderSame && edited.newProductDay == before.newProductDay &&
        edited.vendaloreDownload == before.vendaloreDownload)
        return 0;

    auto withSlash = [](std::u16string p) {
        if (!p.empty() && p.back() != u'/') p += u'/';
        return p;
    };
    std::u16string from, to;
    bool deleteSource = false;
    // Three moves are possible: from the default folder to a chosen one, back again, or between
    // two chosen ones. Only the first deletes its source; a folder the user chose is left
    // standing.
    if (edited.folderAssign && !before.folderAssign) {
        from = c.downloadFolder;
        to = withSlash(edited.folderPath);
        deleteSource = true;
    } else if (!edited.folderAssign && before.folderAssign) {
        from = withSlash(before.folderPath);
        to = c.downloadFolder;
    } else if (edited.folderAssign && before.folderAssign && !before.folderPath.empty() &&
               !edited.folderPath.empty() && edited.folderPath != before.folderPath) {
        from = withSlash(before.folderPath);
        to = withSlash(edited.folderPath);
    }
    CatalogueSettings result = before;
    if (!to.empty()) {
        // A folder inside the other would copy into itself or delete the copy with the source.
        if (to.starts_with(from) || from.starts_with(to)) {
            ShowCatalogueMessage(w, u"ダウンロードフォルダを、その中や外側のフォルダへは移せません。");
            return 0;
        }
        if (!CopyFolderTree(from, to)) {
            ShowCatalogueMessage(w, u"ダウンロードフォルダをコピーできませんでした。設定は変更していません。");
            return 0;
        }
        // Only after the whole tree was copied, as this removes the originals. The closing slash
        // is taken off the path.
        if (deleteSource) settings::DeleteFolderTree(from.substr(0, from.size() - 1));
        c.settings = edited;
        SaveDownloadFolderSettings(c.iniPath, c.settings, w);
        moved = true;
    }
    // The font comes first: when ruby changed too, 2 is returned, and all edited settings are
    // taken over either way.
    if (fontChanged) {
        c.settings = edited;
        return 2;
    }
    if (rubyChanged) {
        c.settings = edited;
        return 1;
    }
    // Without a font or ruby change, only these two are copied here; a moved folder has already
    // brought in all the edited settings.
    c.settings.newProductDay = edited.newProductDay;
    c.settings.vendaloreDownload = edited.vendaloreDownload;
    return 3;
}

} // namespace catalogue
