// The main window's side of searching: the search messages the find dialogs, the commands and the
// hand-overs send, the history and options kept in step with the other windows, and the result turned
// into a scroll, a repaint, a count box or a beep.
#include <algorithm>
#include <string>

#include "pageview/column_search_dialog.h"
#include "pageview/document_search.h"
#include "pageview/find_dialog.h"
#include "pageview/find_engine.h"
#include "pageview/pagination_hooks.h"
#include "pageview/record_search.h"
#include "pageview/search_numbers.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/ui/beep.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/ini_writers.h"
#include "settings/instance_map.h"
#include "settings/numbers.h"
#include "viewer/main_window.h"
#include "viewer/mouse_input.h"
#include "viewer/private_messages.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

// This number also goes to the other windows through NotifyOtherWindows, so sender and receiver
// must agree on its value.
constexpr uint32_t kReloadSearchHistoryMessage = 32789;
constexpr uint32_t kRecordSearchMessage = 32790, kNextRecordMessage = 32791, kPreviousRecordMessage = 32792;

// The result is a view into the settings' own text, not a copy, so it must not outlive a change of
// that text.
std::u16string_view SearchPath(const MainWindowState& s) {
    return settings::IsScrapbookWindow(*s.app) ? settings::Text(s.app->scrapbookPath)
                                               : settings::Text(s.app->documentPath);
}

// Each search gets a fresh call, because the scroll position is copied at this moment. The device
// context is only borrowed: the caller's MeasureDc has to stay alive while the call is in use.
pageview::SearchCall MakeCall(MainWindowState& s, platform::gfx::HDC dc) {
    pageview::SearchCall call;
    call.dc = dc;
    call.scroll = s.view.position;
    call.documentPath = SearchPath(s);
    call.verticalRulerRight = LeftRulerRect(s).right;
    call.horizontalRulerBottom = TopRulerRect(s).bottom;
    call.hooks = pageview::WindowPaginationHooks(*s.pageView, s.progress.get(), s.window);
    call.selection = SelectionContextOf(s);
    return call;
}

// The highest position a scroll bar with a page size can reach: a max of 999 and a page of 200
// give 800. When everything fits, as with a max of 99 and a page of 200, the negative result
// becomes 0.
int32_t MaxPosition(const ui::ScrollInfo& info) {
    return std::max(0, info.max - static_cast<int32_t>(info.page) + 1);
}

// The common end of the search and step messages: the scroll the search asked for, a beep for nothing
// found, and the view's text part repainted.
void FinishSearch(MainWindowState& s, const pageview::SearchCall& call, bool found, bool beepWhenNone) {
    // The scroll messages carry this value as their lParam: 1 when the search changed the format,
    // otherwise 2.
    const uint32_t kind = call.formatChanged ? 1 : 2;
    if (call.delta.y != 0) {
        // The delta is subtracted and the result kept in range. With a requested 300 and a highest
        // position of 800, a delta of -250 gives 550, and a delta of 400 gives -100, which becomes
        // 0.
        s.view.requestedY = std::clamp(s.view.requestedY - call.delta.y, 0, MaxPosition(s.view.vertical));
        // After the clamp the target can equal the present position, and then no scroll is sent.
        if (s.view.requestedY != s.view.position.y) SendSelf(s, kApplyVerticalScrollMessage, 0, kind);
    }
    if (call.delta.x != 0) {
        s.view.requestedX = std::clamp(s.view.requestedX - call.delta.x, 0, MaxPosition(s.view.horizontal));
        if (s.view.requestedX != s.view.position.x) SendSelf(s, kApplyHorizontalScrollMessage, 0, kind);
    }
    if (!found && beepWhenNone) ui::MessageBeep(ui::kSimpleBeep);
    // The repaint does not depend on a scroll, so a hit that was already in view is drawn too.
    const platform::Rect r = GetPageViewRect(s);
    ui::InvalidateRect(s.window, &r, false);
}

// After a search the dialog started: the options and the history go to the INI file, this window's slot
// and the history file, and every other window reloads them.
void KeepSearchInStep(MainWindowState& s) {
    // The order matters: the options go from the engine into the settings first, because saving
    // and publishing read them there. The history file is written before the other windows are
    // told, because they answer by loading it.
    settings::AppSettings& app = *s.app;
    pageview::StoreFindOptions(*s.findEngine, app);
    settings::SaveFindOptions(app, s.window);
    settings::PublishFindOptions(app);
    pageview::SaveFindHistory(*s.findEngine, app);
    settings::NotifyOtherWindows(app, true, kReloadSearchHistoryMessage);
}

intptr_t SearchDocumentMessage(MainWindowState& s, bool forward) {
    settings::AppSettings& app = *s.app;
    MeasureDc dc(s);
    pageview::SearchCall call = MakeCall(s, dc.dc);
    // The flag covers just the search itself and is cleared before the close check, so it is not
    // left set on the early return.
    app.busyFlag = 1;
    const bool found = pageview::SearchDocument(*s.pageView, *s.findEngine, call, forward);
    app.busyFlag = 0;
    // A close was asked for while the search ran. It is sent now, and neither the options, the
    // history nor the view is touched afterwards.
    if (app.closeRequested) {
        SendSelf(s, ui::WM_CLOSE, 0, kCloseByUser);
        return 0;
    }
    KeepSearchInStep(s);
    FinishSearch(s, call, found, true);
    return 0;
}

// Steps through the hits already found, or through the records when recordMode is set; the pattern
// and the history stay as they are, so the other windows need no notice.
intptr_t StepMessage(MainWindowState& s, bool next, bool recordMode) {
    MeasureDc dc(s);
    pageview::SearchCall call = MakeCall(s, dc.dc);
    const bool found = next ? pageview::GoToNextHit(*s.pageView, call, recordMode)
                            : pageview::GoToPrevHit(*s.pageView, call, recordMode);
    // Stepping writes the INI file only when the dialog's AutoClose differs from the stored one;
    // otherwise each step would cost a write. Record steps skip this.
    if (!recordMode && s.app->windowSettings.AutoClose != s.findEngine->block.AutoClose) {
        pageview::StoreFindOptions(*s.findEngine, *s.app);
        settings::SaveFindOptions(*s.app, s.window);
        settings::PublishFindOptions(*s.app);
    }
    FinishSearch(s, call, found, true);
    return 0;
}

intptr_t RecordSearchMessage(MainWindowState& s) {
    MeasureDc dc(s);
    pageview::SearchCall call = MakeCall(s, dc.dc);
    int32_t count = 0;
    const bool found = pageview::SearchRecords(*s.pageView, *s.findEngine, call, count, false);
    // With a close pending the count box is left out, as it would hold up the close. For the
    // column search command, OnSearchCommand sends that close after this message returns.
    if (!s.app->closeRequested) {
        const std::u16string text = settings::FormatIntThousands(count, 13) + u" レコードヒットしました。";
        platform::MessageBox(s.window, text, kMainWindowTitle, platform::kMbIconInformation);
    }
    // No beep here, because the box has already reported the count, even a count of 0.
    FinishSearch(s, call, found, false);
    return 0;
}

intptr_t ReloadSearchHistory(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    pageview::LoadFindHistory(*s.findEngine, app);
    // The scrapbook window takes the first options, any other window its own. Both are loaded
    // before the dialog is refreshed, so that it shows the new state.
    if (settings::IsScrapbookWindow(app))
        settings::LoadFirstFindOptions(app);
    else
        settings::LoadOwnFindOptions(app);
    pageview::SendFindOptionsToDialog(*s.findEngine, app);
    return 0;
}

} // namespace

intptr_t OnSearchMessage(MainWindowState& s, uint32_t msg, uintptr_t, intptr_t lParam) {
    if (!s.findEngine) return -1;
    switch (msg) {
    case pageview::kSearchDocumentMessage:
        // An lParam of 0 searches forwards, any other value backwards.
        return SearchDocumentMessage(s, lParam == 0);
    case pageview::kSearchNextMessage:
    case pageview::kSearchPreviousMessage:
        return StepMessage(s, msg == pageview::kSearchNextMessage, false);
    case kRecordSearchMessage:
        return RecordSearchMessage(s);
    case kNextRecordMessage:
    case kPreviousRecordMessage:
        return StepMessage(s, msg == kNextRecordMessage, true);
    case kReloadSearchHistoryMessage:
        return ReloadSearchHistory(s);
    // The history changed without a search, so it is saved and announced, while the options are
    // left alone.
    case pageview::kSearchHistoryChangedMessage:
        pageview::SaveFindHistory(*s.findEngine, *s.app);
        settings::NotifyOtherWindows(*s.app, true, kReloadSearchHistoryMessage);
        return 0;
    default:
        return -1;
    }
}

// The step commands go out as the same messages OnSearchMessage handles, so menu and dialog share
// one path. A result of -1 means the command was not handled here.
intptr_t OnSearchCommand(MainWindowState& s, uint32_t id) {
    if (!s.findEngine) return -1;
    settings::AppSettings& app = *s.app;
    switch (id) {
    case 40001:
        ui::ShowWindow(s.findEngine->findDialog, ui::SW_SHOW);
        return 0;
    case 40003:
        SendSelf(s, pageview::kSearchNextMessage, 0, 0);
        return 0;
    case 40005:
        SendSelf(s, pageview::kSearchPreviousMessage, 0, 0);
        return 0;
    case 40022:
        SendSelf(s, kNextRecordMessage, 0, 0);
        return 0;
    case 40025:
        SendSelf(s, kPreviousRecordMessage, 0, 0);
        return 0;
    case 40231: {
        // Both flags are up while the dialog runs. relayoutFlag drops before the record search is
        // sent, while busyFlag stays up until that search is done.
        app.relayoutFlag = 1;
        app.busyFlag = 1;
        if (pageview::ShowColumnSearchDialog(*s.findEngine, s.window)) {
            app.relayoutFlag = 0;
            SendSelf(s, kRecordSearchMessage, 0, 0);
        }
        app.relayoutFlag = 0;
        app.busyFlag = 0;
        // A requested close goes ahead of a kept one. The kept code is set to 0 before its message
        // goes out, so it is sent once.
        if (app.closeRequested)
            SendSelf(s, ui::WM_CLOSE, 0, kCloseByUser);
        else if (app.keptCloseCode)
            SendSelf(s, ui::WM_CLOSE, 0, std::exchange(app.keptCloseCode, int16_t{0}));
        return 0;
    }
    case 40255:
        if (platform::MessageBox(s.window, u"検索履歴をクリアします。\nよろしいですか?", kMainWindowTitle,
                                 platform::kMbIconQuestion | platform::kMbOkCancel) != platform::kIdOk)
            return 0;
        // The file is cleared before the others are notified, since they reload from it; this
        // window reloads directly.
        pageview::ClearFindHistory(*s.findEngine, app);
        pageview::LoadFindHistory(*s.findEngine, app);
        settings::NotifyOtherWindows(app, true, kReloadSearchHistoryMessage);
        return 0;
    default:
        return -1;
    }
}

} // namespace viewer
