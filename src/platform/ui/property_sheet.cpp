// Property sheets built from the layer's dialogs and tab control.
#include "platform/ui/property_sheet.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"
#include "platform/ui/window_internal.h"

namespace platform::ui {
namespace {

constexpr int32_t kTabId = 0x3020;
constexpr int32_t kMargin = 7, kButtonWidth = 75, kButtonHeight = 23, kGap = 6;

// State of one open sheet, living on PropertySheet's stack while the modal dialog runs. The page
// windows receive addresses into pages, so that vector must not be resized once the dialog is up.
// The windows vector runs parallel to it and holds 0 until a page is first shown.
struct Sheet {
    const PropSheetHeader* header = nullptr;
    std::vector<PropSheetPage> pages; // the copies the pages' WM_INITDIALOG point at
    std::vector<WindowHandle> windows;
    int32_t current = -1;
    Rect display{};
};

// Null until WM_INITDIALOG has stored the pointer, which is why the other messages test it.
Sheet* SheetOf(WindowHandle dlg) {
    return reinterpret_cast<Sheet*>(GetWindowLongPtr(dlg, DWLP_USER));
}

// Sends a page a notification and returns its answer. A page that isn't there answers 0, which
// LeavePage and PressOk take as consent, so pages never opened don't block OK.
intptr_t Notify(WindowHandle sheet, WindowHandle page, int32_t code, intptr_t lParam = 0) {
    if (!IsWindow(page)) return 0;
    PsNotify n;
    n.hdr.from = sheet;
    n.hdr.code = code;
    n.lParam = lParam;
    // Cleared so that an answer left from an earlier notification isn't taken for this one.
    SetWindowLongPtr(page, DWLP_MSGRESULT, 0);
    return SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<intptr_t>(&n));
}

// Creates the page's window on first use, then swaps it with the current one. It does not ask the
// current page for permission; callers for which that matters go through LeavePage first.
bool ShowPage(WindowHandle dlg, Sheet& s, int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(s.pages.size())) return false;
    if (!s.windows[index]) {
        const DialogTemplate* t = FindDialogTemplate(s.pages[index].templateId);
        if (!t) return false;
        DialogTemplate page = *t;
        // The template may describe a free-standing dialog, so its frame, centring and popup
        // styles are exchanged for those of a child. WS_VISIBLE goes too, so that the page appears
        // only once it has been placed.
        page.style =
            (page.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | WS_VISIBLE | WS_THICKFRAME)) |
            WS_CHILD | DS_CONTROL;
        page.x = page.y = 0;
        WindowHandle w = CreateDialogIndirectParam(page, dlg, s.pages[index].proc,
                                                   reinterpret_cast<intptr_t>(&s.pages[index]));
        // The window is recorded only after creation, during which the page's own WM_INITDIALOG
        // can already run.
        if (!w || !(s.windows.size() > static_cast<size_t>(index))) return false;
        s.windows[index] = w;
        MoveWindow(w, s.display.left, s.display.top, s.display.Width(), s.display.Height(), true);
    }
    if (s.current >= 0 && s.current != index && s.windows[s.current])
        ShowWindow(s.windows[s.current], SW_HIDE);
    s.current = index;
    ShowWindow(s.windows[index], SW_SHOW);
    // Keeps the tab in step when the page was changed by code and not by a click on the tab.
    SendDlgItemMessage(dlg, kTabId, TCM_SETCURSEL, static_cast<uintptr_t>(index), 0);
    Notify(dlg, s.windows[index], PSN_SETACTIVE);
    return true;
}

// The current page agrees to be left (PSN_KILLACTIVE answered with 0).
bool LeavePage(WindowHandle dlg, Sheet& s) {
    if (s.current < 0 || !s.windows[s.current]) return true;
    return Notify(dlg, s.windows[s.current], PSN_KILLACTIVE) == 0;
}

// Applies the pages in order and stops at the first refusal. If the second of three refuses with
// PSNRET_INVALID, the first has already been applied, the second is brought to the front, the
// third is not asked, and the sheet stays open. PSNRET_INVALID_NOCHANGEPAGE stops in the same way
// but leaves the current page showing.
void PressOk(WindowHandle dlg, Sheet& s, bool close) {
    if (!LeavePage(dlg, s)) return;
    for (size_t i = 0; i < s.windows.size(); ++i) {
        intptr_t r = Notify(dlg, s.windows[i], PSN_APPLY, close ? 1 : 0);
        if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
            if (r == PSNRET_INVALID && static_cast<int32_t>(i) != s.current)
                ShowPage(dlg, s, static_cast<int32_t>(i));
            return;
        }
    }
    if (close) EndDialog(dlg, 1);
}

// Pages can't object here: their answers to PSN_RESET are ignored. They are told before EndDialog,
// while their windows still exist.
void PressCancel(WindowHandle dlg, Sheet& s) {
    for (WindowHandle page : s.windows)
        Notify(dlg, page, PSN_RESET);
    EndDialog(dlg, 0);
}

// Follows the dialog procedure convention: the return value only says whether the message was
// handled, and actual answers go through DWLP_MSGRESULT.
intptr_t SheetProc(WindowHandle dlg, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    Sheet* s = SheetOf(dlg);
    switch (msg) {
    case WM_INITDIALOG: {
        s = reinterpret_cast<Sheet*>(lParam);
        // Stored before anything else, because pages created further down may send the sheet
        // messages that need it.
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        // The display area fits the largest page.
        int32_t width = 0, height = 0;
        for (const PropSheetPage& p : s->pages) {
            const DialogTemplate* t = FindDialogTemplate(p.templateId);
            // The template can't be null: PropertySheet has looked up every page's template before
            // opening the dialog.
            Size base = DialogBaseUnits(*t);
            // Dialog units are quarters of the base width and eighths of the base height. With
            // base units of 7 by 15, a 200 by 100 template needs 350 by 188 pixels (187.5
            // rounded).
            width = std::max(width, static_cast<int32_t>(std::lround(t->cx * base.cx / 4.0)));
            height = std::max(height, static_cast<int32_t>(std::lround(t->cy * base.cy / 8.0)));
        }
        Rect tab{0, 0, width, height};
        WindowHandle tabs = CreateWindowEx(0, kTabClass, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, kMargin,
                                           kMargin, 1, 1, dlg, kTabId, nullptr);
        // With wParam 1 the message grows the page area to the whole control, so left and top turn
        // negative by the size of the border and the tab row. A left of -4 puts the display area
        // at 7 + 4 = 11.
        SendMessage(tabs, TCM_ADJUSTRECT, 1, reinterpret_cast<intptr_t>(&tab));
        MoveWindow(tabs, kMargin, kMargin, tab.Width(), tab.Height(), true);
        s->display = {kMargin + (0 - tab.left), kMargin + (0 - tab.top), kMargin + (0 - tab.left) + width,
                      kMargin + (0 - tab.top) + height};
        int32_t clientW = tab.Width() + 2 * kMargin;
        int32_t buttonsTop = kMargin + tab.Height() + kGap;
        int32_t clientH = buttonsTop + kButtonHeight + kMargin;
        bool apply = !(s->header->flags & PSH_NOAPPLYNOW);
        struct Button {
            int32_t id;
            const char16_t* text;
            uint32_t style;
        };
        std::vector<Button> buttons = {{IDOK, u"OK", BS_DEFPUSHBUTTON},
                                       {IDCANCEL, u"キャンセル", BS_PUSHBUTTON}};
        if (apply) buttons.push_back({kApplyButtonId, u"適用(&A)", BS_PUSHBUTTON});
        // Aligns the row to the right margin. With a client width of 400 and three buttons, x is
        // 400 - 7 - 243 + 6 = 156; the buttons start at 156, 237 and 318, and the last ends at
        // 393, 7 short of the edge.
        int32_t x = clientW - kMargin - static_cast<int32_t>(buttons.size()) * (kButtonWidth + kGap) + kGap;
        for (const Button& b : buttons) {
            CreateWindowEx(0, kButtonClass, b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | b.style, x,
                           buttonsTop, kButtonWidth, kButtonHeight, dlg, b.id, nullptr);
            x += kButtonWidth + kGap;
        }
        for (const PropSheetPage& p : s->pages) {
            TabItem item;
            item.mask = TCIF_TEXT;
            // A local copy, because the item holds only a pointer into it while the message is
            // sent.
            std::u16string title = p.title.empty() ? FindDialogTemplate(p.templateId)->caption : p.title;
            item.text = title.c_str();
            SendMessage(tabs, TCM_INSERTITEM,
                        static_cast<uintptr_t>(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0)),
                        reinterpret_cast<intptr_t>(&item));
        }
        // Centres on the parent's root window, or on the work area when that has no usable
        // rectangle.
        Rect area = GetWorkArea(), owner{};
        if (GetWindowRect(GetAncestorRoot(s->header->parent), &owner) && !IsEmptyRect(owner)) area = owner;
        MoveWindow(dlg, area.left + (area.Width() - clientW) / 2, area.top + (area.Height() - clientH) / 2,
                   clientW, clientH, true);
        // A start page past the end opens the last one. The subtraction relies on PropertySheet
        // refusing an empty list.
        ShowPage(dlg, *s, static_cast<int32_t>(std::min<size_t>(s->header->startPage, s->pages.size() - 1)));
        return 0;
    }
    case WM_NOTIFY: {
        auto* h = reinterpret_cast<NotifyHeader*>(lParam);
        if (!s || !h || h->idFrom != static_cast<uintptr_t>(kTabId)) return 0;
        if (h->code == TCN_SELCHANGING) {
            // An answer of 1 keeps the tab where it is when the page won't be left.
            SetWindowLongPtr(dlg, DWLP_MSGRESULT, LeavePage(dlg, *s) ? 0 : 1);
            return 1;
        }
        // The page has already agreed in TCN_SELCHANGING, so it isn't asked again.
        if (h->code == TCN_SELCHANGE)
            ShowPage(dlg, *s, static_cast<int32_t>(SendDlgItemMessage(dlg, kTabId, TCM_GETCURSEL, 0, 0)));
        return 1;
    }
    case WM_COMMAND:
        if (!s) return 0;
        switch (LoWord(wParam)) {
        case IDOK:
            PressOk(dlg, *s, true);
            return 1;
        case IDCANCEL:
            PressCancel(dlg, *s);
            return 1;
        case kApplyButtonId:
            PressOk(dlg, *s, false);
            return 1;
        default:
            return 0;
        }
    case PSM_SETCURSEL:
        // No tab notification precedes this request, so the page has to be asked here.
        if (s && LeavePage(dlg, *s)) ShowPage(dlg, *s, static_cast<int32_t>(wParam));
        return 1;
    case PSM_GETCURRENTPAGEHWND:
        SetWindowLongPtr(dlg, DWLP_MSGRESULT,
                         s && s->current >= 0 ? static_cast<intptr_t>(s->windows[s->current]) : 0);
        return 1;
    case PSM_GETTABCONTROL:
        SetWindowLongPtr(dlg, DWLP_MSGRESULT, static_cast<intptr_t>(GetDlgItem(dlg, kTabId)));
        return 1;
    case PSM_PRESSBUTTON:
        if (s && wParam == PSBTN_OK)
            PressOk(dlg, *s, true);
        else if (s && wParam == PSBTN_CANCEL)
            PressCancel(dlg, *s);
        else if (s && wParam == PSBTN_APPLYNOW)
            PressOk(dlg, *s, false);
        return 1;
    case PSM_CHANGED:
    case PSM_UNCHANGED:
        return 1;
    default:
        return 0;
    }
}

} // namespace

// Returns 1 after OK, 0 after Cancel and -1 on failure. An empty page list or an unknown template
// is refused before any window exists, and SheetProc depends on both checks.
intptr_t PropertySheet(const PropSheetHeader& header) {
    if (header.pages.empty()) return -1;
    for (const PropSheetPage& p : header.pages)
        if (!FindDialogTemplate(p.templateId)) return -1;
    Sheet sheet;
    sheet.header = &header;
    sheet.pages = header.pages;
    sheet.windows.assign(header.pages.size(), 0);
    // The template has no size or controls; WM_INITDIALOG measures the pages, adds the tab control
    // and buttons, and sizes the dialog.
    DialogTemplate t;
    t.caption = header.caption;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // The call returns only when the dialog has ended, so the dialog can work with pointers to the
    // local sheet and the caller's header.
    intptr_t r = DialogBoxIndirectParam(t, header.parent, SheetProc, reinterpret_cast<intptr_t>(&sheet));
    return r < 0 ? -1 : r;
}

} // namespace platform::ui
