/*
 * Runs the search dialog of a viewer window. ShowFindDialog fills the engine's block first and
 * then creates the window; WM_INITDIALOG stores the block's address in the window's user data,
 * where later messages find it. Control notifications keep the search text and option bytes in
 * step with the screen, so SearchButton reads the block and not the controls. It either steps
 * through the existing hits or records the search, updates ring and list together, and sends the
 * main window a message. The combo box and its two child windows are subclassed through one shared
 * record, so that Delete can remove a history entry.
 */
#include "pageview/find_dialog.h"

#include <memory>
#include <string>

#include "pageview/find_engine.h"
#include "platform/base/strings.h"
#include "platform/ui/beep.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/find_dialogs.h"
#include "settings/window_settings.h"

namespace pageview {

namespace {

namespace ui = platform::ui;
using platform::WindowHandle;
using namespace resources;

// One record for the process, as the dialog exists once; it outlives the dialog.
std::unique_ptr<FindComboSubclass> g_subclass;

// Null until WM_INITDIALOG has stored the pointer, so messages that arrive earlier during window
// creation see no block.
FindDialogBlock* BlockOf(WindowHandle dialog) {
    return reinterpret_cast<FindDialogBlock*>(ui::GetWindowLongPtr(dialog, ui::GWLP_USERDATA));
}

// The view points into the field; a caller that needs the text past a change of the field must
// copy it.
std::u16string_view FixedText(const std::array<char16_t, kSearchTextCapacity>& field) {
    return platform::FixedView(std::span<const char16_t>(field));
}

constexpr FindOptionBoxes kBoxes = {kFindWordUnit, kFindUppercase, kFindAutoClose, kFindRegularExpression};

// Binds references, not copies: a write through the result changes the block itself, which
// SetFindOptionChecks uses to clear RegularExpression.
FindOptionBytes OptionsOf(FindDialogBlock& b) {
    return {b.WordUnit, b.Uppercase, b.AutoClose, b.RegularExpression};
}

void SetChecks(WindowHandle dialog, FindDialogBlock& b) {
    SetFindOptionChecks(dialog, kBoxes, OptionsOf(b), b.BRegexpVersion != nullptr);
}

void FillList(WindowHandle dialog, const FindDialogBlock& b) {
    const std::u16string text = ui::GetDlgItemText(dialog, kFindText); // the edit text stays
    // CB_RESETCONTENT empties the edit field along with the list, hence the text is read before it
    // and written back after it.
    ui::SendDlgItemMessage(dialog, kFindText, ui::CB_RESETCONTENT, 0, 0);
    ui::SetDlgItemText(dialog, kFindText, text);
    // CB_ADDSTRING appends to an unsorted list, so newest-first order puts the latest search at
    // index 0, the place where SearchButton inserts too.
    for (const std::u16string& entry : HistoryNewestFirst(b.history))
        ui::SendDlgItemMessage(dialog, kFindText, ui::CB_ADDSTRING, 0,
                               reinterpret_cast<intptr_t>(entry.c_str()));
}

// Puts a subclass procedure in front of a window and gives it the record's property.
ui::WindowProc Subclass(WindowHandle w, ui::WindowProc proc) {
    ui::SetProp(w, kFindComboProperty, reinterpret_cast<intptr_t>(g_subclass.get()));
    return reinterpret_cast<ui::WindowProc>(
        ui::SetWindowLongPtr(w, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(proc)));
}

// A null previous means that the part was not subclassed or is already restored, so a second call
// does nothing.
void Unsubclass(WindowHandle w, ui::WindowProc& previous) {
    if (!previous) return;
    ui::SetWindowLongPtr(w, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(previous));
    ui::RemoveProp(w, kFindComboProperty);
    previous = nullptr;
}

// Shared body of the edit and list subclasses. The saved procedure is copied into call before
// Unsubclass nulls the record's field, so WM_DESTROY still reaches the original procedure.
intptr_t PartProc(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam, bool list) {
    FindComboSubclass* r = g_subclass.get();
    ui::WindowProc& previous = list ? r->listProc : r->editProc;
    ui::WindowProc call = previous;
    if (msg == ui::WM_DESTROY) {
        Unsubclass(w, previous);
    } else if (msg == ui::WM_KEYDOWN && wParam == ui::VK_DELETE && r->block &&
               ui::SendMessage(r->combo, ui::CB_GETDROPPEDSTATE, 0, 0)) {
        // The key is swallowed here, as passing it on would also let the edit field delete a
        // character. With the list closed, Delete goes through and edits the text as usual.
        RemoveHistoryEntry(r->combo, *r->block);
        return 0;
    }
    return call ? ui::CallWindowProc(call, w, msg, wParam, lParam)
                : ui::DefWindowProc(w, msg, wParam, lParam);
}

intptr_t FindEditSubclassProc(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return PartProc(w, msg, wParam, lParam, false);
}

intptr_t FindListSubclassProc(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return PartProc(w, msg, wParam, lParam, true);
}

// The edit and list windows are subclassed at their first colour request, which carries the
// child's handle in lParam. The null tests on editProc and listProc prevent a repeat: it would
// save the subclass procedure as its own predecessor, and PartProc would then call itself without
// end.
intptr_t FindComboSubclassProc(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    FindComboSubclass* r = g_subclass.get();
    ui::WindowProc call = r->comboProc;
    if (msg == ui::WM_CTLCOLOREDIT && !r->editProc && lParam) {
        r->editProc = Subclass(static_cast<WindowHandle>(lParam), FindEditSubclassProc);
    } else if (msg == ui::WM_CTLCOLORLISTBOX && !r->listProc && lParam) {
        r->listProc = Subclass(static_cast<WindowHandle>(lParam), FindListSubclassProc);
    } else if (msg == ui::WM_DESTROY) {
        Unsubclass(w, r->comboProc);
    }
    return call ? ui::CallWindowProc(call, w, msg, wParam, lParam)
                : ui::DefWindowProc(w, msg, wParam, lParam);
}

void SearchButton(WindowHandle dialog, FindDialogBlock& b, bool backwards) {
    const std::u16string text(FixedText(b.SearchText));
    // Refused before anything is hidden or recorded, so LastSearchText never takes an empty text
    // from here; RemoveHistoryEntry relies on this.
    if (text.empty()) {
        ui::MessageBeep(ui::kSimpleBeep);
        return;
    }
    if (b.AutoClose == 1) ui::ShowWindow(dialog, ui::SW_HIDE);
    // Stepping is enough only if the text and the three options that shape the hits are unchanged.
    // AutoClose is not compared, as it affects the dialog alone.
    if (b.LastSearchValid == 1 && text == FixedText(b.LastSearchText) && b.WordUnit == b.LastWordUnit &&
        b.Uppercase == b.LastUppercase && b.RegularExpression == b.LastRegularExpression) {
        ui::SendMessage(b.mainWindow, backwards ? kSearchPreviousMessage : kSearchNextMessage, 0, 0);
        return;
    }
    // Recorded before the message goes out: SendMessage returns only after the main window has
    // handled it, so the block must be up to date by then.
    b.LastWordUnit = b.WordUnit;
    b.LastUppercase = b.Uppercase;
    b.LastRegularExpression = b.RegularExpression;
    b.LastSearchValid = 1;
    b.LastSearchText = b.SearchText;
    const WindowHandle combo = ui::GetDlgItem(dialog, kFindText);
    // The list follows the ring: a text already present keeps its old place in both, a new one
    // goes to index 0.
    switch (AddHistoryEntry(b.history, text)) {
    case HistoryAddResult::kPresent:
        break;
    case HistoryAddResult::kAdded:
        ui::SendMessage(combo, ui::CB_INSERTSTRING, 0, reinterpret_cast<intptr_t>(text.c_str()));
        break;
    case HistoryAddResult::kReplacedOldest:
        ui::SendMessage(combo, ui::CB_INSERTSTRING, 0, reinterpret_cast<intptr_t>(text.c_str()));
        // After the insertion the list has one item more than the ring. With 30 slots the indexes
        // run from 0 to 30, and the oldest entry is at 30.
        ui::SendMessage(combo, ui::CB_DELETESTRING, kHistorySlots, 0);
        break;
    }
    ui::SendMessage(b.mainWindow, kSearchDocumentMessage, 0, backwards ? 1 : 0);
}

} // namespace

FindComboSubclass* CurrentFindComboSubclass() {
    return g_subclass.get();
}

bool ShowFindDialog(FindEngine& engine, const settings::WindowSettings& ws, WindowHandle mainWindow,
                    WindowHandle* dialog) {
    FindDialogBlock& b = engine.block;
    b.mainWindow = mainWindow;
    b.WordUnit = b.LastWordUnit = ws.WordUnit;
    b.Uppercase = b.LastUppercase = ws.Uppercase;
    b.RegularExpression = b.LastRegularExpression = ws.RegularExpression;
    b.AutoClose = ws.AutoClose;
    // The last options equal the current ones at this point, so this flag is what marks that there
    // is no earlier search to step through.
    b.LastSearchValid = 0;
    ClearHistoryRing(b.history);
    b.SearchText.fill(0);
    b.LastSearchText.fill(0);
    // WM_INITDIALOG arrives before this call returns, so whatever its handler reads from the block
    // must be set above. engine.findDialog gets its new value only afterwards.
    engine.findDialog = ui::CreateDialogIndirectParam(FindDialogTemplate(), mainWindow, FindDialogProc,
                                                      reinterpret_cast<intptr_t>(&b));
    if (dialog) *dialog = engine.findDialog;
    return engine.findDialog != platform::kNoWindow;
}

void DestroyFindDialog(FindEngine& engine) {
    // Destroying an owner window destroys its owned windows too, so the handle may already be
    // stale; IsWindow covers that case.
    if (engine.findDialog && ui::IsWindow(engine.findDialog)) ui::DestroyWindow(engine.findDialog);
    engine.findDialog = platform::kNoWindow;
}

void RemoveHistoryEntry(WindowHandle combo, FindDialogBlock& b) {
    const intptr_t selected = ui::SendMessage(combo, ui::CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative value when no item is selected.
    if (selected < 0) return;
    const intptr_t length = ui::SendMessage(combo, ui::CB_GETLBTEXTLEN, static_cast<uintptr_t>(selected), 0);
    if (length < 0) return;
    // The reported length leaves out the terminator, but CB_GETLBTEXT writes one. For "abc" the
    // length is 3 and the buffer 4 units; the resize below drops the extra unit.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    ui::SendMessage(combo, ui::CB_GETLBTEXT, static_cast<uintptr_t>(selected),
                    reinterpret_cast<intptr_t>(text.data()));
    text.resize(static_cast<size_t>(length));
    // The text must have been read by now, because after the deletion the same index names the
    // following item or none.
    ui::SendMessage(combo, ui::CB_DELETESTRING, static_cast<uintptr_t>(selected), 0);
    RemoveHistoryText(b.history, text);
    // SearchButton turns away empty texts, so an emptied LastSearchText matches no later press and
    // a full search starts, even with LastSearchValid still 1.
    if (FixedText(b.LastSearchText) == text) b.LastSearchText.fill(0);
    ui::SendMessage(b.mainWindow, kSearchHistoryChangedMessage, 0, 0);
}

// The state is read from the control instead of being toggled, so a repeated notification leaves
// the byte correct.
bool TakeCheckBoxByte(platform::WindowHandle dialog, int32_t id, std::initializer_list<CheckBoxByte> boxes) {
    for (const CheckBoxByte& box : boxes)
        if (box.id == id) {
            *box.byte = ui::IsDlgButtonChecked(dialog, id) == ui::BST_CHECKED ? 1 : 0;
            return true;
        }
    return false;
}

bool TakeFindOptionCheck(platform::WindowHandle dialog, int32_t id, const FindOptionBoxes& boxes,
                         FindOptionBytes options) {
    if (!TakeCheckBoxByte(dialog, id,
                          {{boxes.wordUnit, &options.wordUnit},
                           {boxes.uppercase, &options.uppercase},
                           {boxes.autoClose, &options.autoClose},
                           {boxes.regularExpression, &options.regularExpression}}))
        return false;
    // The byte already holds the new state here, since TakeCheckBoxByte wrote it through the
    // reference.
    if (id == boxes.regularExpression)
        ui::EnableWindow(ui::GetDlgItem(dialog, boxes.wordUnit), options.regularExpression == 0);
    return true;
}

void SetFindOptionChecks(platform::WindowHandle dialog, const FindOptionBoxes& boxes, FindOptionBytes options,
                         bool regexAvailable) {
    auto check = [&](int32_t id, uint8_t on) {
        ui::CheckDlgButton(dialog, id, on ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    };
    check(boxes.wordUnit, options.wordUnit);
    check(boxes.uppercase, options.uppercase);
    check(boxes.autoClose, options.autoClose);
    // Writes through the reference into the caller's byte. It must precede the check mark and the
    // word box below: a leftover 1 would grey the word box while the greyed regular-expression box
    // offers no way to switch it off.
    if (!regexAvailable) options.regularExpression = 0;
    check(boxes.regularExpression, options.regularExpression);
    if (!regexAvailable) ui::EnableWindow(ui::GetDlgItem(dialog, boxes.regularExpression), false);
    ui::EnableWindow(ui::GetDlgItem(dialog, boxes.wordUnit), options.regularExpression == 0);
}

// A return of 1 marks a message as handled; 0 leaves it to the default dialog handling.
intptr_t FindDialogProc(WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    FindDialogBlock* b = BlockOf(dialog);
    switch (msg) {
    case ui::WM_INITDIALOG: {
        ui::SetWindowLongPtr(dialog, ui::GWLP_USERDATA, lParam);
        b = reinterpret_cast<FindDialogBlock*>(lParam);
        SetChecks(dialog, *b);
        if (b->BRegexpVersion) ui::SetDlgItemText(dialog, kFindVersion, b->BRegexpVersion());
        // The record is created once and reset for each new dialog, as editProc and listProc must
        // be null for the new child windows to be subclassed. The block and combo box are set
        // before the subclass goes in, because its procedures use them.
        if (!g_subclass) g_subclass = std::make_unique<FindComboSubclass>();
        *g_subclass = FindComboSubclass{};
        g_subclass->block = b;
        g_subclass->combo = ui::GetDlgItem(dialog, kFindText);
        g_subclass->comboProc = Subclass(g_subclass->combo, FindComboSubclassProc);
        return 1;
    }
    case ui::WM_COMMAND: {
        if (!b) return 0;
        const uint32_t id = ui::LoWord(wParam);
        // The option boxes are tried first; false means that another control sent the command, and
        // the switch takes over.
        if (TakeFindOptionCheck(dialog, int32_t(id), kBoxes, OptionsOf(*b))) return 1;
        switch (id) {
        case 2:
            // Hiding instead of destroying keeps the text, list and options for the next time the
            // dialog is shown.
            ui::ShowWindow(dialog, ui::SW_HIDE);
            return 1;
        case kFindText:
            // The notification code is not looked at, so each command from the combo box reads the
            // text afresh. The zero fill removes the tail of a longer earlier text.
            b->SearchText.fill(0);
            platform::CopyToFixed(std::span<char16_t>(b->SearchText), ui::GetDlgItemText(dialog, kFindText));
            return 1;
        case kFindUp:
        case kFindDown:
            SearchButton(dialog, *b, id == kFindUp);
            return 1;
        default:
            return 0;
        }
    }
    case ui::WM_CLOSE:
        ui::ShowWindow(dialog, ui::SW_HIDE);
        return 1;
    case kHistoryLoadedMessage:
        if (auto* block = reinterpret_cast<FindDialogBlock*>(lParam)) FillList(dialog, *block);
        return 1;
    case kFindOptionsChangedMessage:
        if (auto* block = reinterpret_cast<FindDialogBlock*>(lParam)) SetChecks(dialog, *block);
        return 1;
    default:
        return 0;
    }
}

} // namespace pageview
