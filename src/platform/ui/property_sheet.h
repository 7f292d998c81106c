// Property sheets: a modal dialog with a tab per page, OK and Cancel (and Apply unless PSH_NOAPPLYNOW).
//
// Contract:
// - Each page is a child dialog from its template, made when first shown; its WM_INITDIALOG gets the
//   address of the sheet's copy of its PropSheetPage, whose `lParam` is the caller's parameter.
// - Pages are told by WM_NOTIFY (a PsNotify): PSN_SETACTIVE when shown; PSN_KILLACTIVE before another
//   page is shown or before OK, where DWLP_MSGRESULT nonzero keeps the page; on OK PSN_APPLY to every page
//   made so far, where PSNRET_INVALID / PSNRET_INVALID_NOCHANGEPAGE keep the sheet open (on that page,
//   or where it was); on Cancel or closing PSN_RESET.
// - PropertySheet returns 1 after OK, 0 after Cancel, -1 when a page template is missing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/ui_types.h"

namespace platform::ui {

inline constexpr int32_t PSN_SETACTIVE = -200, PSN_KILLACTIVE = -201, PSN_APPLY = -202, PSN_RESET = -203,
                         PSN_QUERYCANCEL = -209;
inline constexpr intptr_t PSNRET_NOERROR = 0, PSNRET_INVALID = 1, PSNRET_INVALID_NOCHANGEPAGE = 2;
inline constexpr uint32_t PSH_NOAPPLYNOW = 0x80, PSH_NOCONTEXTHELP = 0x02000000;
inline constexpr uint32_t PSM_SETCURSEL = WM_USER + 101, PSM_CHANGED = WM_USER + 104,
                          PSM_PRESSBUTTON = WM_USER + 113, PSM_GETTABCONTROL = WM_USER + 116,
                          PSM_GETCURRENTPAGEHWND = WM_USER + 118, PSM_UNCHANGED = WM_USER + 109;
inline constexpr uint32_t PSBTN_OK = 3, PSBTN_APPLYNOW = 4, PSBTN_CANCEL = 5;
inline constexpr int32_t kApplyButtonId = 0x3021;

struct PropSheetPage {
    uint32_t templateId = 0;
    DialogProc proc = nullptr;
    intptr_t lParam = 0;
    std::u16string title; // empty: the page template's caption
};

struct PropSheetHeader {
    uint32_t flags = 0;
    WindowHandle parent = 0;
    std::u16string caption;
    std::vector<PropSheetPage> pages;
    uint32_t startPage = 0;
};

struct PsNotify {
    NotifyHeader hdr;
    intptr_t lParam = 0; // PSN_APPLY: 1 when OK was pressed
};

intptr_t PropertySheet(const PropSheetHeader& header);

} // namespace platform::ui
