// Searches handed over by the search program: the pending request run after a layout (32900, 32901),
// the request a starting viewer leaves for the window that shows its document (32902), and the request's
// annotation switches taken over before the document is laid out.
#include "pageview/document_search.h"
#include "pageview/find_engine.h"
#include "pageview/page_format.h"
#include "pageview/pagination_hooks.h"
#include "pageview/record_search.h"
#include "pageview/view_position.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/handover_mailbox.h"
#include "viewer/main_window.h"
#include "viewer/mouse_input.h"
#include "viewer/private_messages.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

// The four annotation switches in one shape, so the code below need not know which of the two
// request records they came from.
struct RequestOptions {
    uint8_t aozora, gaiji, accent, ignoredNote;
};

// A findHandOverKind of 0 reads findRequest and any other value columnFindRequest, so the kind has
// to be set before this is called.
RequestOptions OptionsOf(const settings::AppSettings& app) {
    if (app.findHandOverKind == 0) {
        const settings::FindRequest& r = app.findRequest;
        return {r.Aozora, r.FindOptionGaiji, r.FindOptionAccent, r.IgnoredNote};
    }
    const settings::ColumnFindRequest& r = app.columnFindRequest;
    return {r.Aozora, r.FindOptionGaiji, r.FindOptionAccent, r.IgnoredNote};
}

// Runs the search the request asked for, forwards from the current page, and moves the view to its hit.
// The sender repaints.
intptr_t RunPendingRequest(MainWindowState& s, bool columns) {
    settings::AppSettings& app = *s.app;
    // Only two of the four switches are stored here; Aozora and IgnoredNote act on the layout and
    // are taken earlier by TakeRequestLayoutOptions.
    const RequestOptions o = OptionsOf(app);
    app.sharedSettings.FindOptionGaiji = o.gaiji;
    app.sharedSettings.FindOptionAccent = o.accent;
    // The search call borrows this device context, so it has to live until the search has
    // returned.
    MeasureDc dc(s);
    pageview::SearchCall call;
    call.dc = dc.dc;
    call.scroll = s.view.position;
    call.documentPath = settings::Text(app.documentPath);
    call.verticalRulerRight = LeftRulerRect(s).right;
    call.horizontalRulerBottom = TopRulerRect(s).bottom;
    call.hooks = pageview::WindowPaginationHooks(*s.pageView, s.progress.get(), s.window);
    call.selection = SelectionContextOf(s);
    if (columns) {
        pageview::TakeColumnRequest(*s.findEngine, app.columnFindRequest);
        int32_t count = 0;
        pageview::SearchRecords(*s.pageView, *s.findEngine, call, count, true);
    } else {
        pageview::TakeFindRequest(*s.findEngine, app.findRequest);
        pageview::SearchDocument(*s.pageView, *s.findEngine, call, true);
    }
    // The delta is subtracted: a position of 500 with a delta of -200 becomes 700. The position is
    // written directly here, without a scroll message.
    s.view.position.x -= call.delta.x;
    s.view.position.y -= call.delta.y;
    uint8_t changed = 0;
    // The current page follows from the new position, so this has to come after the subtraction.
    pageview::UpdateCurrentPage(*s.pageView, s.view.position, changed);
    // With the requested position equal to the real one, a later scroll starts from the hit and
    // not from the place before the search.
    s.view.requestedX = s.view.position.x;
    s.view.requestedY = s.view.position.y;
    return 0;
}

} // namespace

bool TakeRequestLayoutOptions(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    settings::WindowSettings& ws = app.windowSettings;
    const RequestOptions o = OptionsOf(app);
    // The comparison has to come before the two assignments, which would make it false. The result
    // tells the caller whether a new layout is needed.
    const bool differs = ws.Aozora != o.aozora || ws.IgnoredNote != o.ignoredNote;
    ws.Aozora = o.aozora;
    ws.IgnoredNote = o.ignoredNote;
    if (pageview::PageFormat* f = pageview::GetCurrentEntry(*s.pageFormats))
        pageview::SetAozoraMode(*f, o.aozora);
    return differs;
}

// The search runs forwards from the current page, so the view goes to the line first. The top
// position is taken last, to record where the search ended.
void RunRequestAtLine(MainWindowState& s, int32_t line) {
    settings::AppSettings& app = *s.app;
    GoToTextPosition(s, pageview::LineNumberToTextPosition(*s.pageView, line));
    SendSelf(s, app.findHandOverKind == 0 ? kRunPendingFindRequestMessage : kRunPendingColumnRequestMessage,
             0, 0);
    TakeTopPosition(s);
}

intptr_t OnHandOverSearchMessage(MainWindowState& s, uint32_t msg, uintptr_t, intptr_t lParam) {
    if (!s.findEngine) return -1;
    switch (msg) {
    case kRunPendingFindRequestMessage:
        return RunPendingRequest(s, false);
    case kRunPendingColumnRequestMessage:
        return RunPendingRequest(s, true);
    case kRunHandedOverFindMessage: {
        settings::AppSettings& app = *s.app;
        // When no request can be read, the message counts as handled and the settings are left
        // alone.
        if (!settings::ReadHandOverFindRequest(app)) return 0;
        // The request was read: the layout must not run it a second time.
        app.findHandOverFlag = 0;
        if (TakeRequestLayoutOptions(s)) SendSelf(s, kRelayoutMessage, 0, 0);
        // The window may have been closed during the new layout; the search and the repaint need
        // it to exist.
        if (!ui::IsWindow(s.window)) return 0;
        RunRequestAtLine(s, static_cast<int32_t>(lParam));
        const platform::Rect r = GetPageViewRect(s);
        ui::InvalidateRect(s.window, &r, false);
        return 0;
    }
    default:
        return -1;
    }
}

} // namespace viewer
