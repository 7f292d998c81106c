/*
 * Keeps the back and forward history of catalogue queries and runs the catalogue's dialogs:
 * narrowing search, category tree, navigation bar and settings. The dialogs run no query
 * themselves: they write the caller's state, reached through a pointer put into GWLP_USERDATA at
 * WM_INITDIALOG, and send messages to the main window, which acts on them. A query that has been
 * run is pushed into the history; going back copies an entry into the query state and replays its
 * expand actions on the rows. The search and category dialogs are modeless and are hidden when
 * closed, so they keep their contents. The settings dialog is modal and writes into the caller's
 * settings while it is open, not first at OK.
 */
#include "catalogue/catalogue_dialogs.h"

#include <algorithm>
#include <cwctype>

#include "catalogue/catalogue_list_view.h"
#include "catalogue/catalogue_queries.h"
#include "dialogs/font_enum.h"
#include "frame/navigation_bar.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/fs/folder_attributes.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/window.h"
#include "resources/catalogue_resources.h"
#include "settings/dialog_window.h"
#include "settings/numbers.h"

namespace catalogue {

namespace ui = platform::ui;
using namespace resources;

// ---- Navigation history ---------------------------------------------------------------------------------

namespace {

void SendToBar(const CatalogueNavigationHistory& h, uint32_t msg) {
    // Without a bar the window itself takes the button states.
    const platform::WindowHandle to = h.bar ? h.bar : h.mainWindow;
    if (to) ui::SendMessage(to, msg, 0, 0);
}

// The entry stores five characters of categoryParm, so the state's text is cut to five before it
// is compared; without the cut a longer parameter would never match its own entry. Scroll position
// and expand actions do not count as part of the query.
bool SameQuery(const CatalogueNavigationEntry& e, const CatalogueQueryState& q) {
    return e.queryString == q.queryString && e.querySelect == q.querySelect &&
           e.queryAuthorType == q.queryAuthorType && e.queryNewKana == q.queryNewKana &&
           e.categoryParm == std::u16string_view(q.categoryParm).substr(0, 5) &&
           e.categoryQuery == q.categoryQuery && e.authorId == q.authorId;
}

} // namespace

// Returns true when an entry was added. With entries A, B, C and A current, pushing B steps to the
// existing B and keeps C, while pushing D drops B and C and leaves A, D with D current.
bool PushCatalogueNavigationEntry(CatalogueNavigationHistory& h, const CatalogueQueryState& q, int32_t scrollY) {
    // Running the current query again adds nothing, so going back does not stop twice at the same
    // result. The entry's old scrollY and actions stay as they are.
    if (h.current >= 0 && SameQuery(h.entries[size_t(h.current)], q)) {
        UpdateCatalogueNavigationButtons(h);
        return false;
    }
    // The query equals the next entry, so this acts as a step forward. With an empty history
    // current is -1 and this looks at index 0, which the size test refuses.
    if (h.current + 1 < int(h.entries.size()) && SameQuery(h.entries[size_t(h.current + 1)], q)) {
        ++h.current;
        UpdateCatalogueNavigationButtons(h);
        return false;
    }
    // The index is beyond current, so the call leaves current alone; afterwards the insert
    // position below is the end of the list.
    if (h.current + 1 < int(h.entries.size())) DropCatalogueForwardEntries(h, h.current + 1);
    // The new entry starts without expand actions; AppendExpandAction adds them while it is
    // current.
    CatalogueNavigationEntry e;
    e.querySelect = q.querySelect;
    e.queryAuthorType = q.queryAuthorType;
    e.queryNewKana = q.queryNewKana;
    e.queryString = q.queryString;
    e.categoryParm = std::u16string(std::u16string_view(q.categoryParm).substr(0, 5));
    e.categoryQuery = q.categoryQuery;
    e.authorId = q.authorId;
    e.scrollY = scrollY;
    h.entries.insert(h.entries.begin() + (h.current + 1), std::move(e));
    ++h.current;
    SendToBar(h, kNavigationUpdateOnMessage);
    SendToBar(h, kNavigationForwardOffMessage);
    SendToBar(h, h.current > 0 ? kNavigationBackOnMessage : kNavigationBackOffMessage);
    return true;
}

// Erases from index to the end. If the current entry is among those erased, current moves to the
// one before, and index 0 gives -1, the state of an empty history. An index outside the list
// changes nothing.
void DropCatalogueForwardEntries(CatalogueNavigationHistory& h, int index) {
    if (index < 0 || index >= int(h.entries.size())) return;
    h.entries.erase(h.entries.begin() + index, h.entries.end());
    if (h.current >= index) h.current = index - 1;
}

// Forward is on when an entry follows the current one, back when one precedes it. With an empty
// history nothing is sent and the buttons keep their state.
void UpdateCatalogueNavigationButtons(CatalogueNavigationHistory& h) {
    if (h.current < 0) return;
    SendToBar(h, h.current + 1 < int(h.entries.size()) ? kNavigationForwardOnMessage : kNavigationForwardOffMessage);
    SendToBar(h, h.current > 0 ? kNavigationBackOnMessage : kNavigationBackOffMessage);
}

// Records what the user opened or closed under the current entry, in order, for
// ReplayExpandActions. Without a current entry the action is not kept.
void AppendExpandAction(CatalogueNavigationHistory& h, int16_t kind, int32_t authorId) {
    if (h.current >= 0) h.entries[size_t(h.current)].actions.emplace_back(kind, authorId);
}

// The bar may already have gone together with its owner window, hence the IsWindow test.
// mainWindow stays set, so a later button message would go there.
void DestroyCatalogueNavigationHistory(CatalogueNavigationHistory& h) {
    h.entries.clear();
    h.current = -1;
    if (h.bar && ui::IsWindow(h.bar)) ui::DestroyWindow(h.bar);
    h.bar = platform::kNoWindow;
}

// Copies back the fields SameQuery compares, so pushing the state again while this entry is
// current finds it unchanged. mainWindow is left as it is, since it belongs to the dialog and not
// to the query.
void CopyEntryToQueryState(const CatalogueNavigationEntry& e, CatalogueQueryState& q) {
    q.queryAuthorType = e.queryAuthorType;
    q.authorId = e.authorId;
    q.categoryQuery = e.categoryQuery;
    q.queryNewKana = e.queryNewKana;
    q.querySelect = e.querySelect;
    q.queryString = e.queryString;
    q.categoryParm = e.categoryParm;
}

// The order of the actions matters, as a later one overrides an earlier one: "all opened" followed
// by "one closed" leaves that one author closed. The model must already hold the rows of the
// entry's query, because "all opened" walks them. Nothing is reset first, so the result builds on
// the authors already expanded.
void ReplayExpandActions(const CatalogueNavigationEntry& e, CatalogueListModel& m) {
    for (const auto& [kind, author] : e.actions) {
        switch (kind) {
        case kExpandOneOpened: SetAuthorExpanded(m, author, true); break;
        case kExpandOneClosed: SetAuthorExpanded(m, author, false); break;
        case kExpandAllOpened:
            for (CatalogueRow* r = m.firstRow; r; r = r->next)
                if (r->authorRow) SetAuthorExpanded(m, r->authorId, true);
            break;
        case kExpandAllClosed: m.expandedAuthors.clear(); break;
        default: break;
        }
    }
}

// ---- Narrowing search 1078 -------------------------------------------------------------------------------

namespace {

// In UTF-16 units. The same limit holds for typing, for the kana buttons and for the text taken
// into the query.
constexpr int32_t kQueryLimit = 1000;

// Null until WM_INITDIALOG has stored the pointer; messages that arrive earlier are answered with
// 0 by the dialog procedure.
NarrowingDialog* NarrowingOf(platform::WindowHandle d) {
    return reinterpret_cast<NarrowingDialog*>(ui::GetWindowLongPtr(d, ui::GWLP_USERDATA));
}

void FocusEdit(platform::WindowHandle d) {
    ui::SetFocus(ui::GetDlgItem(d, kNarrowEdit));
}

// A clicked button takes over the default state; it is given back to the search button so that
// Enter still starts the search.
void MoveDefaultToSearch(platform::WindowHandle d, int32_t from) {
    settings::MoveDefaultButton(ui::GetDlgItem(d, from), ui::GetDlgItem(d, kNarrowSearch));
}

// The edit box's text and selection.
struct EditText {
    std::u16string text;
    int32_t start = 0, end = 0;
};

// Returns the text with its selection in order, start <= end, and both within the text. The
// callers pass them to substr, which throws for a start beyond the end.
EditText ReadEdit(platform::WindowHandle d) {
    EditText e;
    e.text = ui::GetDlgItemText(d, kNarrowEdit);
    uint32_t a = 0, b = 0;
    // The positions are fetched through pointers because the message's return value has just 16
    // bits for each of them.
    ui::SendDlgItemMessage(d, kNarrowEdit, ui::EM_GETSEL, reinterpret_cast<uintptr_t>(&a), reinterpret_cast<intptr_t>(&b));
    e.start = std::clamp<int32_t>(int32_t(std::min(a, b)), 0, int32_t(e.text.size()));
    e.end = std::clamp<int32_t>(int32_t(std::max(a, b)), 0, int32_t(e.text.size()));
    return e;
}

// Setting the text resets the selection, so the caret has to be placed afterwards.
void WriteEdit(platform::WindowHandle d, const std::u16string& text, int32_t caret) {
    ui::SetDlgItemText(d, kNarrowEdit, text);
    ui::SendDlgItemMessage(d, kNarrowEdit, ui::EM_SETSEL, uintptr_t(caret), caret);
}

// querySelect 0 searches authors, any other value titles, and the author type can be chosen just
// for authors.
void LoadNarrowingControls(platform::WindowHandle d, const CatalogueQueryState& q, bool caretAtEnd) {
    ui::CheckRadioButton(d, kNarrowTitle, kNarrowAuthor, q.querySelect == 0 ? kNarrowAuthor : kNarrowTitle);
    ui::EnableWindow(ui::GetDlgItem(d, kNarrowAuthorType), q.querySelect == 0);
    // A negative index would clear the combo box, so it is shown as the first entry.
    ui::SendDlgItemMessage(d, kNarrowAuthorType, ui::CB_SETCURSEL, uintptr_t(std::max<int16_t>(0, q.queryAuthorType)), 0);
    ui::CheckDlgButton(d, kNarrowNewKana, q.queryNewKana ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    ui::SetDlgItemText(d, kNarrowEdit, q.queryString);
    if (caretAtEnd) {
        const int32_t n = int32_t(q.queryString.size());
        ui::SendDlgItemMessage(d, kNarrowEdit, ui::EM_SETSEL, uintptr_t(n), n);
    }
}

// Replaces the selection with the button's kana: "あいう" with "い" selected and "え" pressed gives
// "あえう" with the caret at 2.
void KanaPressed(platform::WindowHandle d, int32_t id) {
    EditText e = ReadEdit(d);
    std::u16string text = e.text.substr(0, size_t(e.start)) + e.text.substr(size_t(e.end));
    int32_t caret = e.start;
    // EM_LIMITTEXT restrains typing but not a text set by the program, so the limit is checked
    // here. The selection is already cut out, so a full box still takes a kana in place of
    // selected text.
    if (int32_t(text.size()) < kQueryLimit) {
        text.insert(size_t(caret), 1, NarrowingKana(id - kNarrowFirstKana));
        ++caret;
    }
    WriteEdit(d, text, caret);
    MoveDefaultToSearch(d, id);
    FocusEdit(d);
}

// The buttons act on the selection as keys would. With 2 to 4 selected in a text of 5, left puts
// the caret at 1 and right at 5, each stopping at the text's ends. Back deletes the selection or,
// without one, the unit before the caret.
void EditKeyPressed(platform::WindowHandle d, int32_t id) {
    EditText e = ReadEdit(d);
    switch (id) {
    case kNarrowLeft:
        WriteEdit(d, e.text, std::max(0, e.start - 1));
        break;
    case kNarrowRight:
        WriteEdit(d, e.text, std::min(int32_t(e.text.size()), e.end + 1));
        break;
    case kNarrowBack:
        if (e.start != e.end) {
            WriteEdit(d, e.text.substr(0, size_t(e.start)) + e.text.substr(size_t(e.end)), e.start);
        } else if (e.start > 0) {
            WriteEdit(d, e.text.substr(0, size_t(e.start - 1)) + e.text.substr(size_t(e.start)), e.start - 1);
        }
        break;
    case kNarrowClear:
        WriteEdit(d, u"", 0);
        break;
    default:
        break;
    }
    MoveDefaultToSearch(d, id);
    FocusEdit(d);
}

} // namespace

// Starts from an empty query. The dialog keeps pointers to d and q, so both must outlive it.
bool CreateNarrowingDialog(NarrowingDialog& d, CatalogueQueryState& q, platform::WindowHandle main) {
    q = CatalogueQueryState{};
    q.categoryParm.clear();
    q.mainWindow = main;
    // Must be set before the dialog is created: WM_INITDIALOG runs inside the create call and
    // loads the controls from this state.
    d.state = &q;
    d.dialog = ui::CreateDialogIndirectParam(NarrowingDialogTemplate(), main, NarrowingSearchDlgProc,
                                             reinterpret_cast<intptr_t>(&d));
    return d.dialog != platform::kNoWindow;
}

intptr_t NarrowingSearchDlgProc(platform::WindowHandle d, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        auto* n = reinterpret_cast<NarrowingDialog*>(lParam);
        ui::SetWindowLongPtr(d, ui::GWLP_USERDATA, lParam);
        if (n) n->dialog = d;
        // The order is part of the data: the index of the chosen entry is stored unchanged as
        // queryAuthorType.
        for (const char16_t* t : {u"全て", u"著者", u"翻訳者", u"編者", u"校正者", u"その他"})
            ui::SendDlgItemMessage(d, kNarrowAuthorType, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(t));
        ui::SendDlgItemMessage(d, kNarrowEdit, ui::EM_LIMITTEXT, kQueryLimit, 0);
        if (n && n->state) LoadNarrowingControls(d, *n->state, false);
        return 1;
    }
    NarrowingDialog* n = NarrowingOf(d);
    if (!n || !n->state) return 0;
    CatalogueQueryState& q = *n->state;
    switch (msg) {
    // The controls are loaded afresh from q, which can be written from outside while the dialog is
    // hidden. Making the dialog visible is left to the sender.
    case kShowNarrowingDialogMessage:
        LoadNarrowingControls(d, q, true);
        settings::MoveDefaultButton(platform::kNoWindow, ui::GetDlgItem(d, kNarrowSearch));
        FocusEdit(d);
        return 1;
    case ui::WM_COMMAND: {
        const int32_t id = int32_t(ui::LoWord(wParam));
        const uint32_t code = ui::HiWord(wParam);
        // The kana buttons have consecutive ids, and KanaPressed turns the distance from the first
        // into the character.
        if (id >= kNarrowFirstKana && id <= kNarrowLastKana) {
            KanaPressed(d, id);
            return 1;
        }
        switch (id) {
        case kNarrowTitle:
        case kNarrowAuthor:
            q.querySelect = id == kNarrowTitle ? 1 : 0;
            ui::EnableWindow(ui::GetDlgItem(d, kNarrowAuthorType), id == kNarrowAuthor);
            FocusEdit(d);
            return 1;
        case kNarrowAuthorType:
            // Both notices store the choice, but the focus returns to the edit box just when the
            // list closes; moving it at a change would interrupt choosing with the arrow keys.
            if (code == ui::CBN_SELCHANGE || code == ui::CBN_CLOSEUP) {
                const intptr_t sel = ui::SendDlgItemMessage(d, kNarrowAuthorType, ui::CB_GETCURSEL, 0, 0);
                // CB_GETCURSEL gives -1 without a selection; the previous type is then kept.
                if (sel >= 0) q.queryAuthorType = int16_t(sel);
                if (code == ui::CBN_CLOSEUP) FocusEdit(d);
            }
            return 1;
        case kNarrowNewKana:
            q.queryNewKana = ui::IsDlgButtonChecked(d, kNarrowNewKana) == ui::BST_CHECKED ? 1 : 0;
            FocusEdit(d);
            return 1;
        // The notification code is not looked at: whichever notice the edit box sends, the query
        // takes over its text.
        case kNarrowEdit:
            q.queryString = ui::GetDlgItemText(d, kNarrowEdit).substr(0, kQueryLimit);
            return 1;
        case kNarrowLeft:
        case kNarrowRight:
        case kNarrowBack:
        case kNarrowClear:
            EditKeyPressed(d, id);
            return 1;
        case kNarrowSearch:
        // Enter arrives as IDOK and does the same as the search button.
        case ui::IDOK:
            q.queryString = ui::GetDlgItemText(d, kNarrowEdit).substr(0, kQueryLimit);
            // SendMessage returns after the main window has handled the message, so the query
            // state is complete before the call and the dialog disappears after it.
            if (q.mainWindow) ui::SendMessage(q.mainWindow, kRunNarrowingQueryMessage, 0, 0);
            ui::ShowWindow(d, ui::SW_HIDE);
            return 1;
        case ui::IDCANCEL:
            ui::ShowWindow(d, ui::SW_HIDE);
            return 1;
        default:
            return 0;
        }
    }
    case ui::WM_CLOSE:
        ui::ShowWindow(d, ui::SW_HIDE);
        return 1;
    default:
        return 0;
    }
}

// ---- Category tree 1081 ----------------------------------------------------------------------------------

namespace {

// The items of the tree per table entry: [kind][index], kind 0 general, 1 children's.
struct CategoryItems {
    // The index is the category number itself, so a parent is the number divided by ten: section
    // 913 is under division 91, and that under class 9. A zero handle means that the entry is not
    // in the tree.
    ui::TreeItem classes[2][10] = {};
    ui::TreeItem divisions[2][100] = {};
    ui::TreeItem sections[2][1000] = {};
    ui::TreeItem roots[2] = {};
};

// There is one table for the whole process, so it describes a single tree, the one filled last.
CategoryItems& Items() {
    static CategoryItems items;
    return items;
}

CategoryDialog* CategoryOf(platform::WindowHandle d) {
    return reinterpret_cast<CategoryDialog*>(ui::GetWindowLongPtr(d, ui::GWLP_USERDATA));
}

// The insert structure wants a writable pointer, so it gets a copy, which lives until SendMessage
// has returned. The result is 0 when the insert fails.
ui::TreeItem Insert(platform::WindowHandle tree, ui::TreeItem parent, const std::u16string& text) {
    ui::TvInsertStruct ins;
    ins.parent = parent;
    ins.insertAfter = ui::TVI_LAST;
    ins.item.mask = ui::TVIF_TEXT;
    std::u16string copy = text;
    ins.item.text = copy.data();
    return static_cast<ui::TreeItem>(ui::SendMessage(tree, ui::TVM_INSERTITEMW, 0, reinterpret_cast<intptr_t>(&ins)));
}

int32_t CountOf(const CategoryCount& c, int kind) {
    return kind == 0 ? c.general : c.children;
}

// Level 1, index 91 and count 250 give "91(250)"; level 0, index 9 and count 5 give "9 文学(5)".
std::u16string NodeText(int level, int index, int32_t count) {
    return CategoryLabel(level, index) + u"(" + platform::ToU16(int64_t{count}) + u")";
}

// Empties the tree and fills it again from CategoryCounts(), noting each handle so that
// FindCategoryItem can map a selection back. Handles from before the rebuild are void, so the
// table is cleared together with the tree.
void RebuildTree(platform::WindowHandle d) {
    const platform::WindowHandle tree = ui::GetDlgItem(d, kCategoryTree);
    if (!tree) return;
    ui::SendMessage(tree, ui::TVM_DELETEITEM, 0, static_cast<intptr_t>(ui::TVI_ROOT));
    CategoryItems& it = Items();
    it = CategoryItems{};
    const CategoryCountTables& t = CategoryCounts();
    for (int kind = 0; kind < 2; ++kind) {
        // Both roots are inserted even when nothing is counted under them.
        it.roots[kind] = Insert(tree, ui::TVI_ROOT, kind == 0 ? u"一般書" : u"児童書");
        for (int c = 0; c < 10; ++c) {
            // A class without works is left out with its whole branch, so the tables must count a
            // work in its class and division as well as in its section.
            if (CountOf(t.classes[c], kind) < 1) continue;
            it.classes[kind][c] = Insert(tree, it.roots[kind], NodeText(0, c, CountOf(t.classes[c], kind)));
            // Class 9 covers the divisions 90 to 99; below, division 91 covers the sections 910 to
            // 919 in the same way.
            for (int dv = c * 10; dv < c * 10 + 10; ++dv) {
                if (CountOf(t.divisions[dv], kind) < 1) continue;
                it.divisions[kind][dv] =
                    Insert(tree, it.classes[kind][c], NodeText(1, dv, CountOf(t.divisions[dv], kind)));
                for (int sc = dv * 10; sc < dv * 10 + 10; ++sc) {
                    if (CountOf(t.sections[sc], kind) < 1) continue;
                    it.sections[kind][sc] =
                        Insert(tree, it.divisions[kind][dv], NodeText(2, sc, CountOf(t.sections[sc], kind)));
                }
            }
        }
    }
}

// Level and kind (wParam of 32858) and index of a tree item; false for the roots and unknown items.
bool FindCategoryItem(ui::TreeItem item, uintptr_t& levelKind, intptr_t& index) {
    const CategoryItems& it = Items();
    // Entries that were not inserted hold 0, so a null item would otherwise match the first of
    // them.
    if (!item) return false;
    for (int kind = 0; kind < 2; ++kind) {
        for (int i = 0; i < 10; ++i)
            if (it.classes[kind][i] == item) {
                levelKind = uintptr_t(kind);
                index = i;
                return true;
            }
        for (int i = 0; i < 100; ++i)
            if (it.divisions[kind][i] == item) {
                // levelKind is level × 2 + kind: classes give 0 or 1, divisions 2 or 3, sections 4
                // or 5. A children's section 913 is thus 5 with index 913.
                levelKind = uintptr_t(2 + kind);
                index = i;
                return true;
            }
        for (int i = 0; i < 1000; ++i)
            if (it.sections[kind][i] == item) {
                levelKind = uintptr_t(4 + kind);
                index = i;
                return true;
            }
    }
    return false;
}

} // namespace

// Pads the number with zeros to one, two or three digits by level: index 7 is "07" at level 1 and
// "007" at level 2. A class also gets its name; a class index outside 0 to 9 stays a bare number.
std::u16string CategoryLabel(int level, int index) {
    static constexpr const char16_t* kClassNames[10] = {u"総記", u"哲学", u"歴史", u"社会科学", u"自然科学",
                                                        u"技術", u"産業", u"芸術", u"言語",     u"文学"};
    std::u16string number = platform::ToU16(int64_t{index});
    const size_t digits = level == 0 ? 1 : level == 1 ? 2 : 3;
    while (number.size() < digits)
        number.insert(number.begin(), u'0');
    if (level == 0 && index >= 0 && index < 10) return number + u" " + kClassNames[index];
    return number;
}

// The dialog keeps the pointer to d, which must outlive it; main is set first because the dialog's
// messages go there.
bool CreateCategoryDialog(CategoryDialog& d, platform::WindowHandle main) {
    d.main = main;
    d.dialog = ui::CreateDialogIndirectParam(CategoryDialogTemplate(), main, CategoryTreeDlgProc,
                                             reinterpret_cast<intptr_t>(&d));
    return d.dialog != platform::kNoWindow;
}

intptr_t CategoryTreeDlgProc(platform::WindowHandle d, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        ui::SetWindowLongPtr(d, ui::GWLP_USERDATA, lParam);
        if (auto* c = reinterpret_cast<CategoryDialog*>(lParam)) c->dialog = d;
        return 1;
    }
    CategoryDialog* c = CategoryOf(d);
    switch (msg) {
    case kCategoryCountsChangedMessage:
        RebuildTree(d);
        return 1;
    case ui::WM_NOTIFY: {
        const auto* nm = reinterpret_cast<const ui::NmTreeView*>(lParam);
        if (!nm || nm->hdr.code != ui::TVN_SELCHANGEDW || !c) return 0;
        uintptr_t levelKind = 0;
        intptr_t index = 0;
        // A root or a cleared selection is not found and starts no query.
        if (FindCategoryItem(nm->itemNew.item, levelKind, index))
            ui::SendMessage(c->main, kCategoryQueryMessage, levelKind, index);
        return 1;
    }
    case ui::WM_EXITSIZEMOVE:
        if (c) {
            platform::Rect r{};
            ui::GetWindowRect(d, &r);
            // Sent once when the user has finished moving the window. left can be negative on a
            // monitor to the left of the main one, so it is widened with its sign, and the
            // receiver has to read wParam as signed.
            ui::SendMessage(c->main, kCategoryDialogMovedMessage, uintptr_t(intptr_t(r.left)), r.top);
        }
        return 1;
    case ui::WM_COMMAND:
        if (ui::LoWord(wParam) == ui::IDCANCEL) {
            ui::ShowWindow(d, ui::SW_HIDE);
            return 1;
        }
        return 0;
    case ui::WM_CLOSE:
        ui::ShowWindow(d, ui::SW_HIDE);
        return 1;
    default:
        return 0;
    }
}

// ---- Navigation bar 1082 ---------------------------------------------------------------------------------

namespace {

// Built at the first call and shared from then on; the owner is filled in when the bar is created.
frame::NavigationBarSpec& BarSpec() {
    static frame::NavigationBarSpec spec = [] {
        frame::NavigationBarSpec s;
        s.buttons = {{kNavBack, u"戻る", 47022}, {kNavForward, u"進む", 47023}, {kNavUpdate, u"インデックス更新", 47001}};
        s.defaultButton = kNavDefault;
        s.defaultCommand = 47024;
        s.updateButton = kNavUpdate;
        s.backButton = kNavBack;
        s.forwardButton = kNavForward;
        return s;
    }();
    return spec;
}

} // namespace

// Starts an empty history. This also forgets the handle of an earlier bar, so
// DestroyCatalogueNavigationHistory has to come before a second call.
bool CreateCatalogueNavigationBar(CatalogueNavigation& n, platform::WindowHandle main) {
    n.history = {};
    n.history.mainWindow = main;
    // Set before the create call, because the bar's procedure already gets the spec for the
    // messages sent during creation.
    BarSpec().owner = main;
    n.history.bar = ui::CreateDialogIndirectParam(CatalogueNavBarTemplate(), main, CatalogueNavBarDlgProc, 0);
    return n.history.bar != platform::kNoWindow;
}

intptr_t CatalogueNavBarDlgProc(platform::WindowHandle d, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return frame::NavigationBarDialogProc(BarSpec(), d, msg, wParam, lParam);
}

// ---- Settings 1080 ---------------------------------------------------------------------------------------

namespace {

// Lives on the stack of RunCatalogueSettingsDialog for as long as the modal dialog runs.
struct SettingsDialogState {
    CatalogueSettings* edited = nullptr;
    // The outcome of the last reading of the days box, kept until OK, since newProductDay alone
    // cannot tell "30" from "30x".
    bool dayNotNumber = false;
    // The caller's slot for the dialog's handle, filled while the dialog is open and reset to
    // kNoWindow at its end; may be null.
    platform::WindowHandle* opened = nullptr;
};

SettingsDialogState* SettingsOf(platform::WindowHandle d) {
    return reinterpret_cast<SettingsDialogState*>(ui::GetWindowLongPtr(d, ui::GWLP_USERDATA));
}

// "10" must stand before "10.5": CB_SELECTSTRING takes the first entry that begins with the text,
// so the other order would show 10.5 for size 10. The chosen text is read back as a whole number
// except for "10.5", so another fraction would need its own case in SizeText and in the kSetSize
// handler.
constexpr const char16_t* kSizes[] = {u"8",  u"9",  u"10", u"10.5", u"11", u"12", u"13", u"14", u"16",
                                      u"18", u"20", u"22", u"24",   u"26", u"28", u"36", u"48", u"72"};
// The index in this list is the value stored in antiAliasing, so the order must not change.
constexpr const char16_t* kQualities[] = {u"クリアタイプ", u"アンチエイリアス", u"デフォルト",
                                          u"ドラフト",     u"ノンアンチエイリアス", u"プルーフ"};

int SettingsBox(platform::WindowHandle d, std::u16string_view text, std::u16string_view title = kProgramName) {
    return platform::MessageBox(d, text, title, platform::kMbIconWarning);
}

std::u16string SizeText(double size) {
    if (size == 10.5) return u"10.5";
    return platform::ToU16(int64_t(size));
}

// The number at the start of the text (at most 8 characters); notNumber when other characters follow.
int32_t ReadDayCount(const std::u16string& text, bool& notNumber) {
    // Eight digits make at most 99,999,999, so the value fits the 32-bit result.
    const std::u16string t = text.substr(0, 8);
    size_t i = 0;
    int64_t value = 0;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
        value = value * 10 + (t[i] - u'0');
        ++i;
    }
    // Empty text counts as no number too. "30日" gives 30 with notNumber set, so the caller must
    // look at both.
    notNumber = i < t.size() || i == 0;
    return static_cast<int32_t>(value);
}

void FillFaces(platform::WindowHandle d, const CatalogueSettings& s) {
    const platform::WindowHandle box = ui::GetDlgItem(d, kSetFace);
    gfx::HDC dc = ui::GetDC(d);
    dialogs::FillFaceList(dc, box, s.charset.empty() ? std::u16string(u"日本語") : s.charset);
    if (dc) ui::ReleaseDC(d, dc);
    // A face that is not in the list shows the first entry instead.
    const intptr_t at =
        ui::SendMessage(box, ui::CB_FINDSTRINGEXACT, uintptr_t(-1), reinterpret_cast<intptr_t>(s.faceNameMain.c_str()));
    ui::SendMessage(box, ui::CB_SETCURSEL, uintptr_t(at >= 0 ? at : 0), 0);
}

void ShowFolder(platform::WindowHandle d, const CatalogueSettings& s) {
    ui::CheckDlgButton(d, kSetFolderAssign, s.folderAssign ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    ui::EnableWindow(ui::GetDlgItem(d, kSetBrowse), s.folderAssign != 0);
    ui::SetDlgItemText(d, kSetFolder, s.folderPath);
}

void InitSettings(platform::WindowHandle d, SettingsDialogState& st) {
    const CatalogueSettings& s = *st.edited;
    ui::CheckDlgButton(d, kSetRubyAuthor, s.rubyAuthor ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    ui::CheckDlgButton(d, kSetRubyProduct, s.rubyProduct ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    ui::CheckDlgButton(d, kSetBold, s.faceMainBold ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    FillFaces(d, s);
    for (const char16_t* t : kSizes)
        ui::SendDlgItemMessage(d, kSetSize, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(t));
    const std::u16string size = SizeText(s.fontSizeMain);
    ui::SendDlgItemMessage(d, kSetSize, ui::CB_SELECTSTRING, uintptr_t(-1), reinterpret_cast<intptr_t>(size.c_str()));
    for (const char16_t* t : kQualities)
        ui::SendDlgItemMessage(d, kSetQuality, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(t));
    ui::SendDlgItemMessage(d, kSetQuality, ui::CB_SETCURSEL, uintptr_t(std::max<int16_t>(0, s.antiAliasing)), 0);
    ShowFolder(d, s);
    std::u16string days = platform::ToU16(int64_t{s.newProductDay});
    // Keeps the last five characters, so 123456 is shown as "23456".
    if (days.size() > 5) days = days.substr(days.size() - 5);
    ui::SetDlgItemText(d, kSetDays, days);
    ui::CheckDlgButton(d, kSetPageCounts, s.vendaloreDownload ? ui::BST_CHECKED : ui::BST_UNCHECKED);
}

// The chosen entry of a combo box, empty without a selection. The buffer has one unit more than
// the reported length for the terminator, and the text is then cut at the first null.
std::u16string SelectedText(platform::WindowHandle d, int32_t id) {
    const intptr_t sel = ui::SendDlgItemMessage(d, id, ui::CB_GETCURSEL, 0, 0);
    if (sel < 0) return {};
    const intptr_t n = ui::SendDlgItemMessage(d, id, ui::CB_GETLBTEXTLEN, uintptr_t(sel), 0);
    std::u16string text(size_t(std::max<intptr_t>(n, 0)) + 1, u'\0');
    ui::SendDlgItemMessage(d, id, ui::CB_GETLBTEXT, uintptr_t(sel), reinterpret_cast<intptr_t>(text.data()));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

// A folder the downloads may go into: writable, not hidden or of the system, and empty.
void BrowseFolder(platform::WindowHandle d, SettingsDialogState& st) {
    ui::BrowseFolderInfo info;
    info.owner = d;
    info.title = u"フォルダを選択してください";
    if (!ui::BrowseForFolder(info) || info.folder.empty()) return;
    CatalogueSettings& s = *st.edited;
    // The folder box lets messages through while it is open, so kFolderSettingsChangedMessage can
    // have switched the assignment off in the meantime.
    if (!s.folderAssign) {
        SettingsBox(d, u"フォルダ指定が外れました。");
        return;
    }
    bool readable = false;
    if (platform::IsHiddenOrReadOnlyFolder(info.folder, readable) || !readable) {
        SettingsBox(d, u"このフォルダは指定できません。");
        return;
    }
    auto entries = platform::ListDirectory(info.folder, u"*");
    // A folder that cannot be listed is refused like one that is not empty.
    if (!entries || !entries->empty()) {
        SettingsBox(d, u"フォルダが空でありません。");
        return;
    }
    std::u16string path = info.folder;
    // Drops trailing slashes but leaves the root: "/data/books//" becomes "/data/books", and "/"
    // stays.
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    s.folderPath = path.substr(0, 511);
    ui::SetDlgItemText(d, kSetFolder, s.folderPath);
}

void SelectDays(platform::WindowHandle d) {
    ui::SetFocus(ui::GetDlgItem(d, kSetDays));
    ui::SendDlgItemMessage(d, kSetDays, ui::EM_SETSEL, 0, -1);
}

// The caller's slot is cleared before the dialog ends, so that no message is sent to a window that
// is going away.
void EndSettings(platform::WindowHandle d, SettingsDialogState& st, intptr_t result) {
    if (st.opened) *st.opened = platform::kNoWindow;
    ui::EndDialog(d, result);
}

// Ends the dialog if the entries hold together; otherwise shows a box and returns false with the
// dialog still open. The values themselves are already in the settings.
bool OnSettingsOk(platform::WindowHandle d, SettingsDialogState& st) {
    CatalogueSettings& s = *st.edited;
    if (s.folderAssign && s.folderPath.empty()) {
        SettingsBox(d, u"ダウンロードフォルダの指定がありません。");
        return false;
    }
    // Checked before the range, because newProductDay then holds just the leading digits and could
    // pass.
    if (st.dayNotNumber) {
        SettingsBox(d, u"数値が正しく入力されていません。 ", u"RektaViewer");
        SelectDays(d);
        return false;
    }
    // There is no lower test, since ReadDayCount accepts no sign and yields no negative number.
    if (s.newProductDay > 9999) {
        SettingsBox(d, u"0から9999の範囲で入力して下さい。", u"RektaViewer");
        SelectDays(d);
        return false;
    }
    EndSettings(d, st, ui::IDOK);
    return true;
}

} // namespace

// True after OK. Changes made before a cancel remain in edited, so the caller passes a copy it can
// throw away.
bool RunCatalogueSettingsDialog(platform::WindowHandle owner, CatalogueSettings& edited,
                                platform::WindowHandle* opened) {
    SettingsDialogState st;
    st.edited = &edited;
    st.opened = opened;
    const intptr_t r = ui::DialogBoxIndirectParam(CatalogueSettingsDialogTemplate(), owner, CatalogueSettingsDlgProc,
                                                  reinterpret_cast<intptr_t>(&st));
    // Covers the case where the dialog could not be created and EndSettings never ran.
    if (opened) *opened = platform::kNoWindow;
    return r == ui::IDOK;
}

intptr_t CatalogueSettingsDlgProc(platform::WindowHandle d, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == ui::WM_INITDIALOG) {
        ui::SetWindowLongPtr(d, ui::GWLP_USERDATA, lParam);
        auto* st = reinterpret_cast<SettingsDialogState*>(lParam);
        if (!st || !st->edited) return 1;
        if (st->opened) *st->opened = d;
        InitSettings(d, *st);
        return 1;
    }
    SettingsDialogState* st = SettingsOf(d);
    if (!st || !st->edited) return 0;
    CatalogueSettings& s = *st->edited;
    switch (msg) {
    case kFolderSettingsChangedMessage:
        // lParam points to the sender's settings, so the message has to be sent, not posted. The
        // folder fields alone are taken over, and the other edits in the dialog remain.
        if (const auto* from = reinterpret_cast<const CatalogueSettings*>(lParam)) {
            s.folderAssign = from->folderAssign;
            s.folderPath = from->folderPath;
            ShowFolder(d, s);
        }
        return 1;
    case ui::WM_CLOSE:
        EndSettings(d, *st, ui::IDCANCEL);
        return 1;
    case ui::WM_COMMAND: {
        const int32_t id = int32_t(ui::LoWord(wParam));
        const uint32_t code = ui::HiWord(wParam);
        auto checked = [&](int32_t c) { return uint8_t(ui::IsDlgButtonChecked(d, c) == ui::BST_CHECKED ? 1 : 0); };
        switch (id) {
        case kSetRubyAuthor: s.rubyAuthor = checked(id); return 1;
        case kSetRubyProduct: s.rubyProduct = checked(id); return 1;
        case kSetBold: s.faceMainBold = checked(id); return 1;
        case kSetPageCounts: s.vendaloreDownload = checked(id); return 1;
        case kSetFace: {
            const std::u16string face = SelectedText(d, kSetFace);
            if (!face.empty()) s.faceNameMain = face.substr(0, 31);
            return 1;
        }
        case kSetSize:
            if (code == ui::CBN_SELCHANGE) {
                const std::u16string t = SelectedText(d, kSetSize);
                // Tested first, because stoi would stop at the point and give 10.
                if (t == u"10.5")
                    s.fontSizeMain = 10.5;
                else if (!t.empty())
                    s.fontSizeMain = std::stoi(platform::Utf16ToUtf8(t));
            }
            return 1;
        case kSetQuality:
            if (code == ui::CBN_SELCHANGE) {
                const intptr_t sel = ui::SendDlgItemMessage(d, kSetQuality, ui::CB_GETCURSEL, 0, 0);
                if (sel >= 0) s.antiAliasing = int16_t(sel);
            }
            return 1;
        case kSetDays:
            // Reads the number at each change and leaves complaints to OnSettingsOk, so a
            // half-typed entry brings up no box.
            if (code == ui::EN_CHANGE) s.newProductDay = ReadDayCount(ui::GetDlgItemText(d, kSetDays), st->dayNotNumber);
            return 1;
        case kSetFolderAssign:
            if (checked(id)) {
                // Ticking the box sets no folder yet; OK is refused until one has been chosen with
                // the browse button.
                s.folderAssign = 1;
                ui::EnableWindow(ui::GetDlgItem(d, kSetBrowse), true);
                SettingsBox(d, u"当該ソフト専用で空のフォルダを指定してください。");
            } else {
                s.folderAssign = 0;
                ui::EnableWindow(ui::GetDlgItem(d, kSetBrowse), false);
                // The path goes with the assignment, so ticking the box again requires a new
                // choice.
                s.folderPath.clear();
                ui::SetDlgItemText(d, kSetFolder, u"");
            }
            return 1;
        case kSetBrowse:
            BrowseFolder(d, *st);
            return 1;
        case ui::IDOK:
            // The result can be ignored: after a refusal the dialog is still open and waits for a
            // correction.
            OnSettingsOk(d, *st);
            return 1;
        case ui::IDCANCEL:
            EndSettings(d, *st, ui::IDCANCEL);
            return 1;
        default:
            return 0;
        }
    }
    default:
        return 0;
    }
}

} // namespace catalogue
