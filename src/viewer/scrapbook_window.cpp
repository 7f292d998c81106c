/*
 * Lays out the scrapbook file in the viewer's scrapbook window and carries out the scrapbook
 * commands. The first load and the change message share one reader, which starts at a file offset:
 * 0 reads everything, a later offset adds pages behind those already there. Around a read the
 * commands are disabled and the busy state is entered, and afterwards the current page is chosen
 * or restored. A full reread first empties the view, the text store and the formats. Clearing and
 * page writing work on the file from any window and show their own errors.
 */
#include "viewer/scrapbook_window.h"

#include <string>
#include <vector>

#include "compose/paragraph_format.h"
#include "pageview/line_composer.h"
#include "pageview/page_format.h"
#include "pageview/page_format_settings.h"
#include "pageview/page_index.h"
#include "pageview/page_view.h"
#include "pageview/pagination.h"
#include "pageview/pagination_hooks.h"
#include "pageview/scrapbook_file.h"
#include "pageview/view_position.h"
#include "platform/ui/message_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/error_box.h"
#include "settings/instance_map.h"
#include "settings/scale_context.h"
#include "settings/window_state.h"
#include "text/text_store.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/view_d2d.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

// Reads the scrapbook from offset into the window's page view, laid out with the window's composer.
int32_t ReadIntoWindow(MainWindowState& s, int64_t offset, int32_t* error) {
    pageview::Paginator paginator;
    // The paginator borrows the window's measuring context, so pages are measured with the same
    // device as the rest of the window.
    paginator.dc = s.measureDc.get();
    paginator.hooks = pageview::WindowPaginationHooks(*s.pageView, s.progress.get(), s.window);
    // Inline pictures of the scraps were copied beside the scrapbook file.
    paginator.documentPath = std::u16string(settings::Text(s.app->scrapbookPath));
    paginator.windowNumber = settings::kScrapbookWindowNumber;
    pageview::AttachLineComposer(paginator, *s.pageView);
    s.documentFile->progress = s.progress.get();
    // The callers treat 0, 1 and 2 as no failure and show any other result in an error box.
    return pageview::ReadScrapbook(*s.pageView, *s.documentFile, paginator, offset, *s.app, true, error);
}

// Runs after a read, so the conversion follows the format that is current by then. The scale is
// left alone unless both values are positive, which keeps a zero out of later conversions.
void TakeFormatDpi(MainWindowState& s) {
    double dpi[2];
    pageview::GetPageFormatDpi(*pageview::GetCurrentEntry(*s.pageFormats), dpi);
    if (dpi[0] > 0 && dpi[1] > 0) settings::SetConversionDpi(*s.scale, dpi[0], dpi[1]);
}

// Does nothing more than clear the current page when there are no pages. currentArea is a plain
// pointer to an area the page owns.
void ShowFirstPage(MainWindowState& s) {
    pageview::PageView& pv = *s.pageView;
    pv.currentPage = pv.firstPage;
    if (pv.currentPage) pv.currentPage->currentArea = pv.currentPage->firstArea.get();
}

// A rewritten scrapbook starts from nothing: one default page format, no paragraph formats beyond the
// window's, the window's own font set and an empty store.
void StartAfresh(MainWindowState& s) {
    pageview::PageView& pv = *s.pageView;
    // The headings, title lines, selection, search hit and hovered links below describe the old
    // pages, so they are dropped along with them.
    pageview::FreePageChain(pv);
    pageview::ClearHeadings(pv);
    pv.titleLines.Clear();
    pv.selectionLines = {};
    pageview::ForgetSearchHit(pv);
    pv.hoveredLinkCount = 0;
    text::FreeTextBlocks(*s.textStore);
    pageview::InitPageFormatList(*s.pageFormats);
    pageview::PageFormat& format = pageview::AppendPageFormat(*s.pageFormats);
    // The defaults go in first and the window's preset DPI second, because the reverse order could
    // lose the DPI to the defaults.
    pageview::SetPageFormatDefaults(format);
    format.dpiX = s.presetDpi[0];
    format.dpiY = s.presetDpi[1];
    pageview::ResetParagraphFormatList(pv);
    pageview::ApplyParagraphSettings(s.app->windowSettings,
                                     compose::AppendParagraphFormat(pv.paragraphFormats));
    // Comes after the new page and paragraph formats are in place, so that the fonts are rebuilt
    // for those and not for the old ones.
    RebuildFontSets(s, s.measureDc.get());
    pageview::ResetPagination(pv, s.app->windowSettings.VScrollBar);
}

} // namespace

// Reads from offset 0 into a window that has shown nothing yet, so unlike the change message it
// needs no clearing first and no page to return to.
void LoadScrapbookAtFirstSize(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    SendSelf(s, kDisableScrapbookCommandsMessage, 0, 0);
    settings::EnterBusyState(app, s.window);
    int32_t error = 0;
    const int32_t r = ReadIntoWindow(s, 0, &error);
    if (r == 0) {
        ShowFirstPage(s);
        TakeFormatDpi(s);
    } else if (r == 1 || r == 2) {
        pageview::PlaceFirstPageHorizontal(*s.pageView);
    } else {
        settings::ShowErrorBox(s.window, u"スクラップブックロードエラー", r, error);
        // The close is only recorded here, not sent, so the window is not closed in the middle of
        // its first sizing.
        app.keptCloseCode = kCloseForced;
    }
    SendSelf(s, kEnableScrapbookCommandsMessage, 0, 0);
    if (s.pageView->renderTarget) ResizeRenderTarget(s);
}

// A fresh read replaces everything, while an append keeps the reader's page. Returns -1 for a
// message that is not its own and 0 otherwise, including when the message is ignored or the read
// fails.
intptr_t OnScrapbookMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg != pageview::kScrapbookChangedMessage) return -1;
    settings::AppSettings& app = *s.app;
    // Before the first size nothing needs doing, because the first load reads the whole file and
    // so includes the new scraps.
    if (!settings::IsScrapbookWindow(app) || s.firstSizePending) return 0;
    pageview::PageView& pv = *s.pageView;
    SendSelf(s, kDisableScrapbookCommandsMessage, 0, 0);
    settings::EnterBusyState(app, s.window);
    // An append with lParam 4096 reads from byte offset 4096 on. An offset of 0 would repeat every
    // scrap behind the existing pages, so it counts as fresh whatever the mode.
    const bool fresh = wParam == pageview::kScrapOverwrite || lParam == 0;
    pageview::PageFrame* page = nullptr;
    pageview::TextArea* area = nullptr;
    if (fresh) {
        StartAfresh(s);
    } else {
        // The reader's page and area are remembered, then the last page is made current so that
        // the new scraps are laid out behind it.
        page = pv.currentPage;
        area = page ? page->currentArea : nullptr;
        pv.currentPage = pv.lastPage;
    }
    int32_t error = 0;
    const int32_t r = ReadIntoWindow(s, fresh ? 0 : lParam, &error);
    if (r != 0 && r != 1 && r != 2) {
        settings::ShowErrorBox(s.window, u"スクラップブックロードエラー", r, error);
        // The busy state is left before the close is sent, so the close does not arrive while the
        // window still counts as busy.
        settings::LeaveBusyState(app, s.window);
        SendSelf(s, ui::WM_CLOSE, 0, kCloseByUser);
        return 0;
    }
    if (fresh) {
        // The old page pointers died with the page chain, so a fresh read starts at the first
        // page. After an append the remembered page is still alive and is put back.
        ShowFirstPage(s);
    } else if (page) {
        pv.currentPage = page;
        page->currentArea = area;
    }
    TakeFormatDpi(s);
    {
        // The inner block releases the device context before the busy state is left.
        MeasureDc dc(s);
        LayoutWindowRuler(s, dc.dc);
    }
    settings::LeaveBusyState(app, s.window);
    SendSelf(s, kEnableScrapbookCommandsMessage, 0, 0);
    // Sent only once the busy state is over and the commands are enabled again. An append skips
    // it, as it would move the reader away from the page.
    if (fresh) SendSelf(s, ui::WM_VSCROLL, ui::SB_TOP, 0);
    ui::InvalidateRect(s.window, &pv.viewRect, false);
    return 0;
}

namespace {

void Report(MainWindowState& s, std::u16string_view text, uint32_t icon) {
    platform::MessageBox(s.window, text, kMainWindowTitle, icon);
}

void RunClearScrapbook(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    // Anything but OK leaves the scrapbook untouched.
    if (platform::MessageBox(s.window, u"スクラップブックをクリアします。\nよろしいですか?", kMainWindowTitle,
                             platform::kMbIconQuestion | platform::kMbOkCancel) != platform::kIdOk)
        return;
    int32_t error = 0;
    if (const int32_t r = pageview::DeleteScrapbook(*s.documentFile, app, &error); r != 0) {
        settings::ShowErrorBox(s.window, u"スクラップブッククリアエラー", r, error);
        return;
    }
    // The scrapbook window has nothing left to show.
    if (settings::IsScrapbookWindow(app)) {
        // The window that ran the command closes itself, so the window list is not needed to find
        // it.
        SendSelf(s, ui::WM_CLOSE, 0, kCloseHandedOver);
        return;
    }
    // Refreshed first so that the handle tested next is current.
    settings::RefreshWindowList(app);
    // SendNotifyMessage does not wait for a window of another thread, so a slow scrapbook window
    // cannot hold up this one.
    if (app.scrapbookWindow) ui::SendNotifyMessage(app.scrapbookWindow, ui::WM_CLOSE, 0, kCloseByUser);
}

} // namespace

// -1 tells the caller that the command belongs to someone else; 0 means handled, whatever the
// outcome.
intptr_t OnScrapbookCommand(MainWindowState& s, uint32_t id) {
    switch (id) {
    case 40253:
        RunClearScrapbook(s);
        return 0;
    case 40012:
    case 40254:
        RunScrapbookDialogCommand(s, id);
        return 0;
    default:
        return -1;
    }
}

// Adds the shown page without asking, since appending destroys nothing. CopyPageToScrapbook
// touches the clipboard only after true.
bool WritePageScrap(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    text::DocumentFile& doc = *s.documentFile;
    int32_t error = 0;
    const int32_t probe = pageview::ProbeScrapbookFile(doc, app, &error);
    // Relies on the probe codes lying together, with kScrapInUse lowest and kScrapEmpty highest. A
    // new code has to stay inside that range to be accepted, and everything outside is shown as a
    // failed check.
    if (probe < pageview::kScrapInUse || probe > pageview::kScrapEmpty) {
        settings::ShowErrorBox(s.window, u"スクラップブックチェックエラー", probe, error);
        return false;
    }
    settings::RefreshWindowList(app);
    int32_t written = 0;
    const int32_t r =
        pageview::WriteScrap(*s.pageView, doc, &written, app, pageview::kScrapAppendPage, &error);
    // 1 means the page had nothing to store. It gets a plain notice instead of the error box, but
    // still returns false.
    if (r == 1) {
        Report(s, u"空のページはスクラップブックに保存できません", platform::kMbIconInformation);
        return false;
    }
    if (r != 0) {
        settings::ShowErrorBox(s.window, u"スクラップブック保存エラー", r, error);
        return false;
    }
    return true;
}

} // namespace viewer
