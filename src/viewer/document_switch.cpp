// The document switch (32816), the recent files (32809), links (32828), dropped files and the clipboard
// chain of the main window.
#include "viewer/document_switch.h"

#include <sys/stat.h>

#include "import/document_host.h"
#include "import/epub_open.h"
#include "import/web_open.h"
#include "pageview/page_view.h"
#include "pageview/pagination.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/clipboard_viewer.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "settings/archive_extract.h"
#include "settings/instance_map.h"
#include "settings/paths.h"
#include "settings/program_launch.h"
#include "settings/work_folder.h"
#include "text/text_store.h"
#include "viewer/key_binding_file.h"
#include "viewer/private_messages.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

constexpr uint32_t kOpenLinkMessage = 32828;
constexpr uint32_t kUpdateFavoritePositionMessage = 32873, kUpdateFolderPositionMessage = 32894;
constexpr uint16_t kClipboardCommand = 40414;
// A dropped path of 512 units or more is cut to 511 in OnDropFiles before it is looked up on disk.
constexpr size_t kDropPathUnits = 512;

// Sending a message or opening a document can end the window, so handlers ask this afterwards and
// leave at once when it is true, before they touch the settings or the window again.
bool Gone(const MainWindowState& s) {
    return !s.app || !ui::IsWindow(s.window);
}

// Result 1 tells the caller to start a new viewer, 0 that this window may load the document
// itself. The scrapbook window always answers 1, and a window with nothing laid out is free at
// once. A laid-out window gives up its document only in single-window mode, after its reading
// position has been stored.
intptr_t PrepareDocumentSwitch(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    pageview::PageView& pv = *s.pageView;
    if (settings::IsScrapbookWindow(app)) return 1;
    if (!pv.laidOut) return 0;
    if (!app.sharedSettings.SingleWindow) return 1;
    // The positions have to be stored while the old text and its pages still stand, because
    // ReplaceWindowTextStore below discards both. A clipboard document skips this step.
    if (!IsClipboardPath(settings::Text(app.documentPath))) {
        StoreWindowHistory(s);
        SendSelf(s, kUpdateFavoritePositionMessage, 0, 0);
        SendSelf(s, kUpdateFolderPositionMessage, 0, 0);
        settings::NotifyOtherWindows(app, true, kWindowListChangedMessage2);
    }
    ReplaceWindowTextStore(s);
    // With this cleared, a second prepare message before the next document is laid out returns 0
    // early and stores nothing twice.
    pv.laidOut = 0;
    for (pageview::BookmarkSlot& slot : pv.bookmarks)
        slot = pageview::BookmarkSlot{};
    pv.bookmarkTags.fill(pageview::kNoBookmarkTag);
    return 0;
}

// The unpacked file a recent entry names (its folder may have moved aside), else the archive's first.
std::u16string MatchingUnpackedFile(const std::vector<std::u16string>& files, std::u16string_view path) {
    // Both sides are brought to their usual path before they are compared, so a text unpacked to
    // another folder than last time still matches its entry.
    const std::u16string usual = settings::UsualWorkPath(path);
    for (const std::u16string& f : files)
        if (settings::UsualWorkPath(f) == usual) return f;
    // Needs a list that is not empty; OpenRecentFile calls this only when the archive gave at
    // least one text.
    return files.front();
}

// A path that is not in the list gives 0, the same as a match in first place, so the result alone
// doesn't prove that the path was found.
int IndexOf(const std::vector<std::u16string>& list, std::u16string_view path) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == path) return static_cast<int>(i);
    return 0;
}

// The archive is unpacked before the switch is prepared, so a damaged one leaves the shown
// document untouched. An index out of range or an empty entry does nothing.
intptr_t OpenRecentFile(MainWindowState& s, intptr_t k) {
    settings::AppSettings& app = *s.app;
    if (k < 0 || k >= databases::kRecentFileCount) return 0;
    // A copy, so that its paths stay valid whatever the messages sent below do to the list.
    const databases::RecentFileEntry entry = s.recentFiles[static_cast<size_t>(k)];
    if (entry.path.empty()) return 0;
    std::vector<std::u16string> files;
    if (settings::IsZipPath(entry.openPath)) {
        const int found = UnpackArchive(s, entry.openPath, files);
        if (found < 0) return 0;
        if (found == 0) {
            CloseForArchiveWithoutText(s);
            return 0;
        }
    }
    // When a new viewer takes the entry, it gets the recorded paths and encoding, and this
    // window's own archive lists stay as they are.
    if (SendSelf(s, kPrepareDocumentSwitchMessage, 0, 0) != 0) {
        settings::StartViewerProcess(settings::Text(app.programPath), entry.path, entry.openPath,
                                     settings::kDefaultWindowNumber, entry.charSelect);
        return 0;
    }
    // For an entry that is no archive the recorded path is opened; for an archive it is the
    // freshly unpacked text that corresponds to it.
    const std::u16string shown = files.empty() ? entry.path : MatchingUnpackedFile(files, entry.path);
    app.archiveFlag = files.empty() ? 0 : 1;
    s.archiveFiles = files;
    // Every unpacked text gets the archive as its origin, which keeps the two lists equally long
    // and matched by index.
    s.archiveOrigins.assign(files.size(), entry.openPath);
    const int32_t result =
        OpenDocumentHere(s, shown, entry.openPath,
                         {.prepared = true, .charSelect = entry.charSelect, .historyCharSelect = false});
    if (Gone(s) || result == kOpenedElsewhere) return 0;
    // Only a single window keeps the texts for stepping through them. With three texts and the
    // second one shown, the index is 1 and the count 3; a plain file leaves both at 0.
    if (app.sharedSettings.SingleWindow) {
        s.archiveIndex = IndexOf(s.archiveFiles, shown);
        s.archiveCount = static_cast<int>(s.archiveFiles.size());
    } else {
        s.archiveFiles.clear();
        s.archiveOrigins.clear();
        s.archiveIndex = s.archiveCount = 0;
    }
    FinishOpening(s);
    RecordVisit(s, VisitPath(s));
    return 0;
}

// A program or a desktop entry: never started from a link.
bool IsRunnable(const std::u16string& path) {
    return platform::EndsWithNoCase(path, u".desktop") || settings::IsExecutableFile(path);
}

// The name still carries its '#'. The fixed names are tested first, so an anchor that is itself
// called "top" or "end" is never looked up by GoToAnchor.
intptr_t OpenInDocumentLink(MainWindowState& s, std::u16string_view name) {
    pageview::PageView& pv = *s.pageView;
    // Brings topPosition and topPage up to date before the jump; they are the place that going
    // back must return to.
    TakeTopPosition(s);
    const int64_t before = s.view.topPosition;
    const int32_t beforePage = s.view.topPage;
    if (name == u"#" || name == u"#main" || name == u"#top") {
        SendSelf(s, ui::WM_VSCROLL, ui::SB_TOP, 0);
        SendSelf(s, ui::WM_HSCROLL, ui::SB_LEFT, 0);
    } else if (name == u"#end" || name == u"#footer") {
        SendSelf(s, ui::WM_VSCROLL, ui::SB_BOTTOM, 0);
        SendSelf(s, ui::WM_HSCROLL, ui::SB_RIGHT, 0);
    } else if (name.size() > 1 && name[0] == u'#') {
        // Only the vertical part of the target is used. An anchor that isn't found scrolls
        // nothing, and the position test below then ends the call without a history entry.
        platform::Point target = s.view.position;
        if (pageview::GoToAnchor(pv, name.substr(1), target)) {
            s.view.requestedY = target.y;
            SendSelf(s, kApplyVerticalScrollMessage, 0, 0);
            ui::InvalidateRect(s.window, &pv.viewRect, false);
        }
    } else {
        return 0;
    }
    TakeTopPosition(s);
    if (s.view.topPosition == before) return 0;
    // The current entry is moved to the place the reader left, then the new place is added.
    // Example: the entry says 100, the reader scrolled on to 400 and a link leads to 900; the
    // entry becomes 400 and a new one holds 900.
    if (NavigationEntry* now = s.navigation.Current()) {
        now->position = before;
        now->page = beforePage;
    }
    RecordVisit(s, VisitPath(s));
    UpdateNavigationButtons(s.navigation);
    return 0;
}

// With kind 2 the whole text is the target. With kind 0 the first character is a digit that
// selects the sort of link and the rest is the target: "0#top" calls OpenInDocumentLink with
// "#top". The text is copied before anything else runs, and a null pointer counts as empty.
intptr_t OpenLink(MainWindowState& s, uintptr_t kind, intptr_t lParam) {
    const auto* p = reinterpret_cast<const char16_t*>(lParam);
    const std::u16string text = p ? std::u16string(p) : std::u16string();
    if (kind == 2) {
        OpenLinkTarget(s, text, s.app->sharedSettings.LinkProgram != 0);
        return 0;
    }
    if (kind != 0 || text.empty()) return 0;
    const std::u16string rest = text.substr(1);
    switch (text[0]) {
    case u'0':
        return OpenInDocumentLink(s, rest);
    // Sort '1' goes through the window whenever it begins with "http", whatever LinkProgram says;
    // sort '2' follows LinkProgram.
    case u'1':
        OpenLinkTarget(s, rest, rest.starts_with(u"http"));
        return 0;
    case u'2':
        OpenLinkTarget(s, rest, s.app->sharedSettings.LinkProgram != 0);
        return 0;
    default:
        return 0;
    }
}

// Dropped paths, collected as the drop gives them: text files, the texts of archives, at most 50.
struct DropLists {
    // Matched by index: origins[i] is the archive that files[i] was unpacked from, or the same
    // path again for a plain text file.
    std::vector<std::u16string> files, origins;
};

// A path that can't be looked up counts as no folder. A symbolic link is followed, so a link to a
// folder counts as one.
bool IsFolder(std::u16string_view path) {
    struct stat st;
    const std::string p = platform::NativePath(path);
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A web page or book dropped: opened at once, here or in a new viewer.
void OpenDroppedPage(MainWindowState& s, const std::u16string& path) {
    settings::AppSettings& app = *s.app;
    if (SendSelf(s, kPrepareDocumentSwitchMessage, 0, 0) != 0) {
        settings::StartViewerForDocument(app, path, path, 0);
        SendSelf(s, kUpdateFileStepItemsMessage, 0, 0);
        DropForwardEntries(s.navigation);
        return;
    }
    const int32_t result = OpenDocumentHere(s, path, path, {.prepared = true, .charSelect = 0});
    // After either outcome there is no new place in this window to record, and a window that is
    // gone must not be sent further messages.
    if (Gone(s) || result == kOpenedElsewhere) return;
    SendSelf(s, kUpdateFileStepItemsMessage, 0, 0);
    RecordVisit(s, VisitPath(s));
}

} // namespace

// A choice is one higher than the FixedEncode setting, which leaves 0 for "no fixed encoding".
// With charSelect at -1, EncodeFix on and FixedEncode 3 the result is 4; with EncodeFix off it is
// 0.
int16_t CommandLineEncodingChoice(const settings::AppSettings& app) {
    if (app.charSelect >= 0) return app.charSelect;
    const settings::WindowSettings& ws = app.windowSettings;
    return ws.EncodeFix ? static_cast<int16_t>(ws.FixedEncode + 1) : int16_t{0};
}

// s.textStore owns the store, while the reader and the page view hold plain pointers to it. Both
// are set again here, as the old store is freed; any further holder of such a pointer must be
// added to this function.
void ReplaceWindowTextStore(MainWindowState& s) {
    pageview::ResetPagination(*s.pageView, s.app->windowSettings.VScrollBar);
    text::DestroyTextStore(s.textStore);
    s.textStore = std::make_unique<text::TextStore>();
    text::InitTextStore(*s.textStore);
    s.documentFile->reader.store = s.textStore.get();
    s.pageView->textStore = s.textStore.get();
}

int UnpackArchive(MainWindowState& s, std::u16string_view archive, std::vector<std::u16string>& files) {
    settings::ExtractionReport report;
    const int found =
        settings::UnpackZipToTemp(archive, files, settings::RegisteredFolderInUse(*s.app), &report);
    // The list is emptied on failure, so texts that were unpacked before the damaged part never
    // reach the caller.
    if (settings::ReportUnpackFailures(s.window, report)) {
        files.clear();
        return -1;
    }
    return found;
}

void CloseForArchiveWithoutText(MainWindowState& s) {
    platform::MessageBox(s.window, u"テキストファイルが含まれていません", kMainWindowTitle,
                         platform::kMbIconWarning);
    // The window may no longer exist when this returns, so callers should return without using it.
    SendSelf(s, ui::WM_CLOSE, 0, kCloseNoTextInArchive);
}

void FinishOpening(MainWindowState& s) {
    SendSelf(s, kRebuildRecentFilesMenuMessage, 0, 0);
    SendSelf(s, kUpdateFileStepItemsMessage, 0, 0);
    import::ReleaseWebDocument();
    import::ReleaseEpubDocuments();
}

std::u16string VisitPath(const MainWindowState& s) {
    const std::u16string_view path = settings::Text(s.app->documentPath);
    return !IsClipboardPath(path) && settings::ClassifyPath(path) > 0 ? std::u16string(path)
                                                                      : std::u16string();
}

void RecordVisit(MainWindowState& s, std::u16string_view path) {
    // An empty window with no path given has no place worth going back to, so it leaves no entry.
    if (!s.pageView->laidOut && path.empty() && settings::Text(s.app->documentPath).empty()) return;
    TakeTopPosition(s);
    PushNavigationEntry(s.navigation, path, s.view.topPosition, s.view.topPage);
}

// Trailing blanks and control characters are cut first, so "page.txt" followed by a line break is
// opened as "page.txt"; a target of blanks alone does nothing.
void OpenLinkTarget(MainWindowState& s, std::u16string_view target, bool viaWindow) {
    std::u16string t(target);
    while (!t.empty() && t.back() <= u' ')
        t.pop_back();
    if (t.empty()) return;
    if (viaWindow && t.starts_with(u"http")) {
        // The pointer refers to a local string, so the receiver must read or copy it before the
        // message returns.
        SendSelf(s, kOpenUrlMessage, 0, reinterpret_cast<intptr_t>(t.c_str()));
        return;
    }
    if (settings::IsWebAddress(t)) {
        ui::ShellOpen(t);
        return;
    }
    // Anything else is shown to the reader first; a program is never started from a text.
    std::u16string path = t;
    // Seven characters go, in any letter case; the third slash of the three-slash form stays as
    // the root of the path.
    if (path.size() >= 7 && platform::EqualsNoCase(std::u16string_view(path).substr(0, 7), u"file://"))
        path = path.substr(7);
    // The test and the shell get the path without its prefix, while the message boxes show the
    // target as it was written.
    if (IsRunnable(path)) {
        platform::MessageBox(s.window, u"このリンク先は開けません\n" + t, kMainWindowTitle,
                             platform::kMbIconWarning);
        return;
    }
    if (platform::MessageBox(s.window, u"次のリンク先を開きますか？\n" + t, kMainWindowTitle,
                             platform::kMbOkCancel | platform::kMbIconQuestion) != platform::kIdOk)
        return;
    ui::ShellOpen(path);
}

// The loop opens web pages and books as it meets them but only collects texts, which are opened
// after it in one go. The drop handle has to be released on each way out.
intptr_t OnDropFiles(MainWindowState& s, uintptr_t drop) {
    settings::AppSettings& app = *s.app;
    const ui::DropHandle handle = drop;
    // The index 0xFFFFFFFF asks for the number of dropped files instead of a name.
    const uint32_t count = ui::DragQueryFile(handle, 0xFFFFFFFF, nullptr, 0);
    DropLists lists;
    bool collected = false;
    for (uint32_t i = 0; i < count && lists.files.size() < static_cast<size_t>(settings::kMaxTextFiles);
         ++i) {
        std::u16string path = ui::DragQueryFilePath(handle, i);
        if (path.size() >= kDropPathUnits) path.resize(kDropPathUnits - 1);
        struct stat st;
        if (::stat(platform::NativePath(path).c_str(), &st) != 0) continue;
        // The window's step lists are cleared by the first path that exists, so a drop of vanished
        // files leaves them alone.
        if (!collected) {
            s.archiveFiles.clear();
            s.archiveOrigins.clear();
            collected = true;
        }
        if (IsFolder(path)) continue;
        if (settings::IsTxtPath(path)) {
            lists.files.push_back(path);
            lists.origins.push_back(path);
        } else if (settings::IsZipPath(path)) {
            std::vector<std::u16string> texts;
            // A damaged archive or one without texts is passed over and the other dropped files go
            // on; OpenRecentFile closes the window when an archive has no text.
            if (UnpackArchive(s, path, texts) <= 0) continue;
            for (const std::u16string& t : texts) {
                // The limit is tested here too, since one archive can hold more texts than there
                // is room left for.
                if (lists.files.size() >= static_cast<size_t>(settings::kMaxTextFiles)) break;
                lists.files.push_back(t);
                lists.origins.push_back(path);
            }
        } else if (settings::ClassifyPath(path) > 0) {
            OpenDroppedPage(s, path);
            if (Gone(s)) {
                ui::DragFinish(handle);
                return 0;
            }
        }
    }
    ui::DragFinish(handle);
    if (lists.files.empty()) return 0;

    const int16_t choice = CommandLineEncodingChoice(app);
    bool elsewhere = false;
    // Asked afresh after the loop, because a page opened there may have filled a window that was
    // free before.
    if (SendSelf(s, kPrepareDocumentSwitchMessage, 0, 0) != 0) {
        settings::StartViewerForDocument(app, lists.files[0], lists.origins[0], choice);
        elsewhere = true;
    } else {
        app.archiveFlag = settings::IsZipPath(lists.origins[0]) ? 1 : 0;
        const int32_t result =
            OpenDocumentHere(s, lists.files[0], lists.origins[0], {.prepared = true, .charSelect = choice});
        if (Gone(s)) return 0;
        elsewhere = result == kOpenedElsewhere;
    }
    // With separate windows each further text gets its own viewer and this window keeps no list.
    // Three dropped texts on a free window: the first opens here, two viewers start, and the count
    // below becomes 0. In single-window mode the count is 3.
    if (!app.sharedSettings.SingleWindow) {
        for (size_t i = 1; i < lists.files.size(); ++i)
            settings::StartViewerForDocument(app, lists.files[i], lists.origins[i], choice);
        lists = {};
    }
    s.archiveFiles = std::move(lists.files);
    s.archiveOrigins = std::move(lists.origins);
    s.archiveIndex = 0;
    s.archiveCount = static_cast<int>(s.archiveFiles.size());
    SendSelf(s, kUpdateFileStepItemsMessage, 0, 0);
    // A document that went to another viewer leaves this window where it was, so no visit is
    // recorded.
    if (elsewhere)
        DropForwardEntries(s.navigation);
    else
        RecordVisit(s);
    return 0;
}

intptr_t OnDrawClipboard(MainWindowState& s, uintptr_t wParam, intptr_t lParam) {
    // Passed on before any work of its own, so that the early return for a window without a menu
    // can't cut off the viewers further down the chain.
    if (s.clipboardSuccessor) ui::SendMessage(s.clipboardSuccessor, ui::WM_DRAWCLIPBOARD, wParam, lParam);
    if (!s.mainMenu) return 0;
    ui::MenuHandle fileMenu = ui::GetSubMenu(s.mainMenu, 0);
    const bool text = platform::ClipboardHasText();
    const bool busy = s.app->busyFlag != 0;
    // The command row knows three states: 1 for text on the clipboard, -1 for text while the
    // program is busy, 0 for no text. The menu item is greyed for both -1 and 0.
    SetCommandRowEnabled(kClipboardCommand, text ? (busy ? -1 : 1) : 0);
    ui::EnableMenuItem(fileMenu, kClipboardCommand,
                       ui::MF_BYCOMMAND | (text && !busy ? ui::MF_ENABLED : ui::MF_GRAYED));
    return 0;
}

// wParam is the window leaving the chain and lParam the one after it. If the next viewer B leaves
// and C follows it, C becomes the successor; if C leaves while B is next, the message is handed to
// B, which has to relink.
intptr_t OnChangeClipboardChain(MainWindowState& s, uintptr_t wParam, intptr_t lParam) {
    if (static_cast<platform::WindowHandle>(wParam) == s.clipboardSuccessor)
        s.clipboardSuccessor = static_cast<platform::WindowHandle>(lParam);
    else if (s.clipboardSuccessor)
        ui::SendMessage(s.clipboardSuccessor, ui::WM_CHANGECBCHAIN, wParam, lParam);
    return 0;
}

// The recent file's index comes in lParam; a link brings its kind in wParam and a pointer to its
// text in lParam.
intptr_t OnDocumentSwitchMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case kPrepareDocumentSwitchMessage:
        return PrepareDocumentSwitch(s);
    case kOpenRecentFileMessage:
        return OpenRecentFile(s, lParam);
    case kOpenLinkMessage:
        return OpenLink(s, wParam, lParam);
    default:
        return -1;
    }
}

} // namespace viewer
