// The list view pinned as a table of operations and their outcomes: each step of one script (columns
// inserted in the middle and at the ends, rows inserted out of order, sub-item texts, widths fitted to
// the cells and to the header, clicks, selection flags, searches by text and by value from a start,
// sorts by value and by index, a row and a column deleted, the top row, check boxes, an owner-data
// list) leaves the whole list and what its parent was told. Each row holds a digest of that outcome and
// the outcome itself, so a slip in where a row or column goes, a state bit, a search start or a
// notification changes the step where it shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../support/pinned_rows.h"
#include "../support/text_digest.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

using namespace platform::ui;
using rekta::testing::DigestText;
using rekta::testing::ExpectPinnedRow;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;

namespace {

// What the parent was told, in order.
std::vector<std::string>& Heard() {
    // One log serves both lists of the test, because ParentProc has no other place to write to.
    // RunSteps empties it before each step.
    static std::vector<std::string> heard;
    return heard;
}

intptr_t ParentProc(WindowHandle, uint32_t msg, uintptr_t, intptr_t lParam) {
    if (msg == WM_INITDIALOG) return 1;
    if (msg != WM_NOTIFY) return 0;
    const auto* hdr = reinterpret_cast<const NotifyHeader*>(lParam);
    // A request for a text is answered but not logged. Outcome reads each cell before RunSteps
    // copies the log, so logging these requests would fill the notices of an owner-data list with
    // the test's own reads.
    if (hdr->code == LVN_GETDISPINFO) {
        auto* info = reinterpret_cast<NmListViewDispInfo*>(lParam);
        // Static because the list receives a bare pointer and reads it after this procedure has
        // returned. The text holds until the next request overwrites it; item 3, sub-item 1 gives
        // "v3.1".
        static std::u16string text;
        text = u"v" + platform::Utf8ToUtf16(std::to_string(info->item.item)) + u"." +
               platform::Utf8ToUtf16(std::to_string(info->item.subItem));
        info->item.text = text.c_str();
        return 1;
    }
    const auto* nm = reinterpret_cast<const NmListView*>(lParam);
    std::string what;
    switch (hdr->code) {
    case LVN_ITEMCHANGED:
        // Reads as row, old state, new state and value: "changed 2 0>3 p30" is row 2 going from no
        // state to focused and selected (1 + 2), with the value 30.
        what = "changed " + std::to_string(nm->item) + " " + std::to_string(nm->oldState) + ">" +
               std::to_string(nm->newState) + " p" + std::to_string(nm->param);
        break;
    case LVN_DELETEITEM:
        what = "delete " + std::to_string(nm->item) + " p" + std::to_string(nm->param);
        break;
    case LVN_DELETEALLITEMS:
        // Emptying the list is pinned as this single notice, with no "delete" line for the
        // separate rows.
        what = "delete all";
        break;
    case LVN_COLUMNCLICK:
        what = "column " + std::to_string(nm->subItem);
        break;
    case NM_CLICK:
        // A click off the rows is logged too, as "click -1".
        what = "click " + std::to_string(nm->item);
        break;
    case NM_DBLCLK:
        what = "double " + std::to_string(nm->item);
        break;
    default:
        // A code without a case of its own is still written down, so a notification that nobody
        // expected changes the figure instead of passing unseen.
        what = "code " + std::to_string(hdr->code);
    }
    Heard().push_back(what);
    return 0;
}

// Receives the rows' values. The larger one counts as smaller and so comes first: 10, 20, 30, 40
// end as 40, 30, 20, 10. Comparing rather than subtracting leaves no room for overflow.
int32_t ByParamDescending(intptr_t a, intptr_t b, intptr_t) {
    return a < b ? 1 : a > b ? -1 : 0;
}

// Sorts by the first cell's text of the index, through the list the sort parameter names.
int32_t ByIndexText(intptr_t a, intptr_t b, intptr_t list) {
    // LVM_SORTITEMSEX passes row indexes, not values, so the texts have to be fetched from the
    // list. The order is by code unit, which puts "a1" before "b2".
    const std::u16string x = ListViewCellText(static_cast<WindowHandle>(list), int32_t(a), 0);
    const std::u16string y = ListViewCellText(static_cast<WindowHandle>(list), int32_t(b), 0);
    return x < y ? -1 : x > y ? 1 : 0;
}

// One dialog with one list view as control 10. The dialog owns the list, so destroying the dialog
// in the destructor is enough. The helpers return the raw answer of the message, which is what the
// steps pin.
struct Fixture {
    WindowHandle dialog = 0, list = 0;
    explicit Fixture(uint32_t style) {
        DialogTemplate t;
        t.caption = u"list";
        t.cx = 200;
        t.cy = 120;
        t.controls = {Control(10, kListViewClass, u"", 5, 5, 190, 110, style)};
        dialog = CreateDialogIndirectParam(t, 0, ParentProc, 0);
        // The constructor checks nothing; the test asserts that list is not 0 before it runs any
        // step.
        list = GetDlgItem(dialog, 10);
    }
    ~Fixture() { DestroyWindow(dialog); }
    intptr_t Send(uint32_t msg, uintptr_t w, intptr_t l) { return SendMessage(list, msg, w, l); }
    // The position travels in the message's first parameter, not in the structure. One past the
    // end is accepted and the answer tells where the column went: 5 in a list of one column
    // answers 1.
    intptr_t Column(int32_t at, const char16_t* text, int32_t width) {
        ListViewColumn c;
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.text = text;
        c.width = width;
        return Send(LVM_INSERTCOLUMN, uintptr_t(at), reinterpret_cast<intptr_t>(&c));
    }
    // Here the position travels inside the structure and the message's first parameter stays 0.
    // The answer is the row's real index: 9 in a list of two rows answers 2.
    intptr_t Row(int32_t at, const char16_t* text, intptr_t param) {
        ListViewItem it;
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.item = at;
        it.text = text;
        it.param = param;
        return Send(LVM_INSERTITEM, 0, reinterpret_cast<intptr_t>(&it));
    }
    // The row goes in the message, the column in the structure. A row that does not exist answers
    // 0 and changes nothing.
    intptr_t Text(int32_t item, int32_t sub, const char16_t* text) {
        ListViewItem it;
        it.subItem = sub;
        it.text = text;
        return Send(LVM_SETITEMTEXT, uintptr_t(item), reinterpret_cast<intptr_t>(&it));
    }
    // Only the bits in mask change, and the item -1 stands for all rows. Clearing LVIS_SELECTED
    // everywhere turns state 3 into 1, so the focus stays where it was.
    intptr_t State(intptr_t item, uint32_t state, uint32_t mask) {
        ListViewItem it;
        it.state = state;
        it.stateMask = mask;
        return Send(LVM_SETITEMSTATE, uintptr_t(item), reinterpret_cast<intptr_t>(&it));
    }
    // The search begins after start, so -1 is needed to include row 0. With the text "c3" in row
    // 2, a start of 1 finds it and a start of 2 answers -1: there is no wrap to the top.
    intptr_t Find(intptr_t start, uint32_t flags, const char16_t* text, intptr_t param) {
        NmListViewFind f;
        f.flags = flags;
        f.text = text;
        f.param = param;
        return Send(LVM_FINDITEM, uintptr_t(start), reinterpret_cast<intptr_t>(&f));
    }
    // The whole list: columns (text:width), then each row's cells, state and value, the selection
    // mark, the top row, the selected count and the page.
    std::string Outcome() {
        // Sends only messages that read, so it can be taken after each step without disturbing the
        // next one. Anything added to this text changes the figure and the digest of every pinned
        // row.
        std::string out = "cols";
        const int32_t columns = ListViewColumnCount(list);
        for (int32_t c = 0; c < columns; ++c) {
            // Zeroed for each column, so a column that gives no text prints as empty rather than
            // with the caption of the one before.
            char16_t buffer[64] = {};
            ListViewColumn col;
            col.mask = LVCF_TEXT | LVCF_WIDTH;
            col.buffer = buffer;
            col.bufferSize = 64;
            Send(LVM_GETCOLUMN, uintptr_t(c), reinterpret_cast<intptr_t>(&col));
            out += " " + platform::Utf16ToUtf8(buffer) + ":" + std::to_string(col.width);
        }
        out += " | rows";
        const intptr_t count = Send(LVM_GETITEMCOUNT, 0, 0);
        for (intptr_t i = 0; i < count; ++i) {
            out += " [";
            // A list without columns would still print one cell for each row, which keeps the
            // bracketed form the same.
            for (int32_t c = 0; c < std::max(columns, 1); ++c)
                out += (c ? "," : "") + platform::Utf16ToUtf8(ListViewCellText(list, int32_t(i), c));
            ListViewItem it;
            it.mask = LVIF_PARAM | LVIF_STATE;
            it.item = int32_t(i);
            // Asks for all state bits, including the check box kept in the state image bits: 4096
            // is an empty box and 8192 a checked one. A focused row with an empty box therefore
            // prints s4097, and s8193 once it is checked.
            it.stateMask = 0xFFFFFFFFu;
            Send(LVM_GETITEM, 0, reinterpret_cast<intptr_t>(&it));
            out += " s" + std::to_string(it.state) + " p" + std::to_string(it.param) + "]";
        }
        // The mark is -1 when no row is marked. It is printed beside the selected count because
        // the two move apart: clearing the selection leaves the mark at 3 with 0 selected.
        out += " | mark " + std::to_string(Send(LVM_GETSELECTIONMARK, 0, 0)) + " top " +
               std::to_string(Send(LVM_GETTOPINDEX, 0, 0)) + " selected " +
               std::to_string(Send(LVM_GETSELECTEDCOUNT, 0, 0)) + " page " +
               std::to_string(Send(LVM_GETCOUNTPERPAGE, 0, 0));
        return out;
    }
};

// A step works on the list that the steps before it left behind, so moving, adding or removing one
// alters the outcomes after it.
struct Step {
    // Also handed to ExpectPinnedRow together with kPinned, where the entry carries the same name;
    // a step renamed here needs the new name there too.
    const char* name;
    std::function<std::string(Fixture&)> run; // what the operation answered
};

using Pinned = rekta::testing::PinnedRow;

// The answers of several calls, made in order (a braced list is evaluated left to right).
std::string Join(std::initializer_list<intptr_t> answers) {
    // {0, 1} becomes "0,1". The comma is set before each answer but the first, so nothing trails.
    std::string out;
    for (intptr_t a : answers)
        out += (out.empty() ? "" : ",") + std::to_string(a);
    return out;
}

// One script over one report list with editable labels; each step's answer, outcome and notices.
const Step kSteps[] = {
    {"two columns",
     [](Fixture& f) {
         // The second position, 5, is past the end and lands at 1.
         return Join({f.Column(0, u"名", 80), f.Column(5, u"頁", 40)});
     }},
    {"a column between", [](Fixture& f) { return Join({f.Column(1, u"著者", 60)}); }},
    {"rows out of order",
     [](Fixture& f) {
         // "b" takes row 0, "a" pushes it to row 1, "d" asks for 9 and gets 2, and "c" at 2 pushes
         // "d" to 3. The answers are 0,0,2,2 and the rows end as a, b, c, d.
         return Join({f.Row(0, u"b", 20), f.Row(0, u"a", 10), f.Row(9, u"d", 40), f.Row(2, u"c", 30)});
     }},
    {"sub-item texts",
     [](Fixture& f) {
         // The last call names row 9 of a list of four: it answers 0 and its "x" appears nowhere.
         return Join({f.Text(0, 1, u"山田"), f.Text(0, 2, u"12"), f.Text(3, 2, u"1234"), f.Text(9, 1, u"x")});
     }},
    {"a column in front of cells", [](Fixture& f) { return Join({f.Column(0, u"印", 20)}); }},
    {"widths fitted to cells and to the header",
     [](Fixture& f) {
         // A width of -2 fits the column to its header and -1 to its cells. Column 2 shrinks from
         // 60 to 26, the width its one text needs. Column 7 does not exist and answers 0.
         return Join({f.Send(LVM_SETCOLUMNWIDTH, 0, -2), f.Send(LVM_SETCOLUMNWIDTH, 2, -1),
                      f.Send(LVM_SETCOLUMNWIDTH, 3, -2), f.Send(LVM_SETCOLUMNWIDTH, 7, 50)});
     }},
    {"a click on row 2", [](Fixture& f) { return Join({UserListViewClick(f.list, 2, false)}); }},
    {"a double click on row 1", [](Fixture& f) { return Join({UserListViewClick(f.list, 1, true)}); }},
    {"a click off the rows", [](Fixture& f) { return Join({UserListViewClick(f.list, -1, false)}); }},
    {"row 3 selected too", [](Fixture& f) { return Join({f.State(3, LVIS_SELECTED, LVIS_SELECTED)}); }},
    {"next items by flag",
     [](Fixture& f) {
         // Row 1 is focused and selected, row 3 only selected. As with the searches, the start
         // itself is skipped: selected from -1 gives 1, from 1 gives 3, from 3 gives -1. Row 1 is
         // likewise not found as the focused row when the start is 1.
         return Join({f.Send(LVM_GETNEXTITEM, uintptr_t(-1), LVNI_SELECTED),
                      f.Send(LVM_GETNEXTITEM, 1, LVNI_SELECTED), f.Send(LVM_GETNEXTITEM, 3, LVNI_SELECTED),
                      f.Send(LVM_GETNEXTITEM, uintptr_t(-1), LVNI_FOCUSED),
                      f.Send(LVM_GETNEXTITEM, 1, LVNI_FOCUSED), f.Send(LVM_GETNEXTITEM, 0, LVNI_ALL),
                      f.Send(LVM_GETNEXTITEM, 3, LVNI_ALL)});
     }},
    {"the first column's texts are the row names",
     [](Fixture& f) {
         // The column inserted in front left the first cells empty, and searches and the index
         // sort read that column. "b2" is put above "a1" on purpose of the sort: the order by text
         // must differ from the order of the rows.
         return Join({f.Text(0, 0, u"b2"), f.Text(1, 0, u"a1"), f.Text(2, 0, u"c3"), f.Text(3, 0, u"d4")});
     }},
    {"searches by text and value",
     [](Fixture& f) {
         // Text first, from three starts, then values: 40 is found in row 3, while 10 sits in row
         // 0 and is missed because the start is 0.
         return Join({f.Find(-1, LVFI_STRING, u"c3", 0), f.Find(2, LVFI_STRING, u"c3", 0),
                      f.Find(1, LVFI_STRING, u"c3", 0), f.Find(-1, LVFI_PARAM, nullptr, 40),
                      f.Find(0, LVFI_PARAM, nullptr, 10), f.Find(-1, LVFI_STRING, u"", 0)});
     }},
    {"sorted by value, descending",
     [](Fixture& f) {
         // Text and state move with their row, so "d4" arrives at the top still selected. The mark
         // is a plain index and stays 3, which now names another row.
         return Join({f.Send(LVM_SORTITEMS, 0, reinterpret_cast<intptr_t>(&ByParamDescending))});
     }},
    {"sorted by index text",
     [](Fixture& f) {
         // The list's own handle is the sort parameter, since ByIndexText needs it to read the
         // cells. The rows end as a1, b2, c3, d4.
         return Join({f.Send(LVM_SORTITEMSEX, uintptr_t(f.list), reinterpret_cast<intptr_t>(&ByIndexText))});
     }},
    {"the selected rows cleared", [](Fixture& f) { return Join({f.State(-1, 0, LVIS_SELECTED)}); }},
    {"row 2 selected, then row 1 deleted",
     [](Fixture& f) {
         // Selecting row 2 sets the mark to 2, and deleting row 1 above it must pull both down:
         // the same row ends selected as row 1 with the mark at 1. The notice carries the deleted
         // row's value, 10.
         return Join({f.State(2, LVIS_SELECTED, LVIS_SELECTED), f.Send(LVM_DELETEITEM, 1, 0)});
     }},
    {"the marked row deleted", [](Fixture& f) { return Join({f.Send(LVM_DELETEITEM, 1, 0)}); }},
    {"a row that is not there deleted", [](Fixture& f) { return Join({f.Send(LVM_DELETEITEM, 5, 0)}); }},
    {"the middle column deleted", [](Fixture& f) { return Join({f.Send(LVM_DELETECOLUMN, 2, 0)}); }},
    {"a column header clicked",
     [](Fixture& f) {
         // Three columns are left by now, so index 3 is one past the last: it answers 0 and sends
         // no notice.
         return Join({UserListViewColumnClick(f.list, 1), UserListViewColumnClick(f.list, 3)});
     }},
    {"rows to the end and the last made visible",
     [](Fixture& f) {
         // The answers come from a loop, so they are strung together by hand; each ends with a
         // comma and the final Join continues the same line.
         std::string out;
         for (int i = 0; i < 12; ++i)
             out += Join({f.Row(100, u"z", 100 + i)}) + ",";
         // The list holds 14 rows here, numbered 0 to 13. The pinned answer is 1 for both calls,
         // also for the index 14.
         return out + Join({f.Send(LVM_ENSUREVISIBLE, 13, 0), f.Send(LVM_ENSUREVISIBLE, 14, 0)});
     }},
    {"check boxes on",
     [](Fixture& f) {
         // The answer is the former extended style, 0 here. Each row gains an empty box, 4096, on
         // top of the bits it had: the focused row goes from 1 to 4097.
         return Join({f.Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES)});
     }},
    {"rows 2 and 3 selected",
     [](Fixture& f) {
         // The box must survive a change of the selection: 4096 becomes 4098 in both rows, and the
         // mark follows to 3.
         return Join({f.State(2, LVIS_SELECTED, LVIS_SELECTED), f.State(3, LVIS_SELECTED, LVIS_SELECTED)});
     }},
    {"row 0 checked, row 2 checked and cleared",
     [](Fixture& f) {
         // Checking swaps the box bits and leaves focus and selection alone: row 0 goes from 4097
         // to 8193, row 2 from 4098 to 8194 and back, with a notice for each change. The mark
         // moves to row 2 although the selection did not change.
         return Join({UserListViewCheck(f.list, 0, true), UserListViewCheck(f.list, 2, true),
                      UserListViewCheck(f.list, 2, false)});
     }},
    {"the list 194 pixels high",
     [](Fixture& f) {
         // The rectangle is read only for its width, so that the height is the one size that
         // changes. The page is still 9 rows at this height.
         Rect r{};
         GetWindowRect(f.list, &r);
         return Join({MoveWindow(f.list, 0, 0, r.Width(), 194, false)});
     }},
    {"a row inserted with boxes on", [](Fixture& f) { return Join({f.Row(1, u"new", 7)}); }},
    {"everything deleted", [](Fixture& f) { return Join({f.Send(LVM_DELETEALLITEMS, 0, 0)}); }},
};

// An owner-data list: a count, texts from the parent, states of its own.
const Step kOwnerDataSteps[] = {
    {"owner data: two columns and a count",
     [](Fixture& f) {
         // The count alone creates the four rows. Inserting one is refused with -1, since such a
         // list stores no rows of its own, and the text "refused" must not show up.
         return Join({f.Column(0, u"a", 30), f.Column(1, u"b", 30), f.Send(LVM_SETITEMCOUNT, 4, 0),
                      f.Row(0, u"refused", 1)});
     }},
    {"owner data: a click and a fitted width",
     [](Fixture& f) {
         // The parent supplies the texts, but focus and selection are kept by the list: row 3
         // prints s3. Fitting column 1 has to ask the parent for its texts and widens it from 30
         // to 40.
         return Join({UserListViewClick(f.list, 3, false), f.Send(LVM_SETCOLUMNWIDTH, 1, -1)});
     }},
    {"owner data: a smaller count", [](Fixture& f) { return Join({f.Send(LVM_SETITEMCOUNT, 2, 0)}); }},
};

// Each entry is a step's name, the digest of its figure and the figure, in the order of kSteps and
// then kOwnerDataSteps. The pieces of a figure are joined by the compiler, so where they break has
// no meaning, but each space and semicolon counts. Digest and text describe the same bytes and
// have to be replaced together. In the figures, s is a row's state, p its value, and the notices
// follow "told".
const Pinned kPinned[] = {
    {"two columns", 0x06f004b691ed5611ull,
     "-> 0,1"
     " | cols 名:80 頁:40"
     " | rows"
     " | mark -1 top 0 selected 0 page 9"
     " | told"},
    {"a column between", 0xfd224d642e49b836ull,
     "-> 1"
     " | cols 名:80 著者:60 頁:40"
     " | rows"
     " | mark -1 top 0 selected 0 page 9"
     " | told"},
    {"rows out of order", 0xb03f218923a118fbull,
     "-> 0,0,2,2"
     " | cols 名:80 著者:60 頁:40"
     " | rows [a,, s0 p10] [b,, s0 p20] [c,, s0 p30] [d,, s0 p40]"
     " | mark -1 top 0 selected 0 page 9"
     " | told"},
    {"sub-item texts", 0x429eb44ebf4880ebull,
     "-> 1,1,1,0"
     " | cols 名:80 著者:60 頁:40"
     " | rows [a,山田,12 s0 p10] [b,, s0 p20] [c,, s0 p30] [d,,1234 s0 p40]"
     " | mark -1 top 0 selected 0 page 9"
     " | told"},
    {"a column in front of cells", 0x48fb50bd82c1299cull,
     "-> 0"
     " | cols 印:20 名:80 著者:60 頁:40"
     " | rows [,a,山田,12 s0 p10] [,b,, s0 p20] [,c,, s0 p30] [,d,,1234 s0 p40]"
     " | mark -1 top 0 selected 0 page 9"
     " | told"},
    {"widths fitted to cells and to the header", 0xd96d2f40d793f199ull,
     "-> 1,1,1,0"
     " | cols 印:19 名:80 著者:26 頁:40"
     " | rows [,a,山田,12 s0 p10] [,b,, s0 p20] [,c,, s0 p30] [,d,,1234 s0 p40]"
     " | mark -1 top 0 selected 0 page 9"
     " | told"},
    {"a click on row 2", 0xe8b9c7a84cab433bull,
     "-> 1"
     " | cols 印:19 名:80 著者:26 頁:40"
     " | rows [,a,山田,12 s0 p10] [,b,, s0 p20] [,c,, s3 p30] [,d,,1234 s0 p40]"
     " | mark 2 top 0 selected 1 page 9"
     " | told changed 2 0>3 p30; click 2;"},
    {"a double click on row 1", 0xa919f1f8393f0b77ull,
     "-> 1"
     " | cols 印:19 名:80 著者:26 頁:40"
     " | rows [,a,山田,12 s0 p10] [,b,, s3 p20] [,c,, s0 p30] [,d,,1234 s0 p40]"
     " | mark 1 top 0 selected 1 page 9"
     " | told changed 2 3>0 p30; changed 1 0>3 p20; double 1;"},
    {"a click off the rows", 0x5c58fca37664d269ull,
     "-> 1"
     " | cols 印:19 名:80 著者:26 頁:40"
     " | rows [,a,山田,12 s0 p10] [,b,, s3 p20] [,c,, s0 p30] [,d,,1234 s0 p40]"
     " | mark 1 top 0 selected 1 page 9"
     " | told click -1;"},
    {"row 3 selected too", 0xb7307dbc3dfc8ff7ull,
     "-> 1"
     " | cols 印:19 名:80 著者:26 頁:40"
     " | rows [,a,山田,12 s0 p10] [,b,, s3 p20] [,c,, s0 p30] [,d,,1234 s2 p40]"
     " | mark 3 top 0 selected 2 page 9"
     " | told changed 3 0>2 p40;"},
    {"next items by flag", 0xd4b8ad1c1d349934ull,
     "-> 1,3,-1,1,-1,1,-1"
     " | cols 印:19 名:80 著者:26 頁:40"
     " | rows [,a,山田,12 s0 p10] [,b,, s3 p20] [,c,, s0 p30] [,d,,1234 s2 p40]"
     " | mark 3 top 0 selected 2 page 9"
     " | told"},
    {"the first column's texts are the row names", 0x56169913c863c622ull,
     "-> 1,1,1,1"
     " | cols 印:19 名:80 著者:26 頁:40"
     " | rows [b2,a,山田,12 s0 p10] [a1,b,, s3 p20] [c3,c,, s0 p30] [d4,d,,1234 s2 p40]"
     " | mark 3 top 0 selected 2 page 9"
     " | told"},
    {"searches by text and value", 0x840c6c2d74896d47ull,
     "-> 2,-1,2,3,-1,-1"
     " | cols 印:19 名:80 著者:26 頁:40"
     " | rows [b2,a,山田,12 s0 p10] [a1,b,, s3 p20] [c3,c,, s0 p30] [d4,d,,1234 s2 p40]"
     " | mark 3 top 0 selected 2 page 9"
     " | told"},
    {"sorted by value, descending", 0xeb1d416c1f0a4e3full,
     "-> 1"
     " | cols 印:19 名:80 著者:26 頁:40"
     " | rows [d4,d,,1234 s2 p40] [c3,c,, s0 p30] [a1,b,, s3 p20] [b2,a,山田,12 s0 p10]"
     " | mark 3 top 0 selected 2 page 9"
     " | told"},
    {"sorted by index text", 0xc308ce6ddb880d23ull,
     "-> 1"
     " | cols 印:19 名:80 著者:26 頁:40"
     " | rows [a1,b,, s3 p20] [b2,a,山田,12 s0 p10] [c3,c,, s0 p30] [d4,d,,1234 s2 p40]"
     " | mark 3 top 0 selected 2 page 9"
     " | told"},
    {"the selected rows cleared", 0xba4268a1e469121eull,
     "-> 1"
     " | cols 印:19 名:80 著者:26 頁:40"
     " | rows [a1,b,, s1 p20] [b2,a,山田,12 s0 p10] [c3,c,, s0 p30] [d4,d,,1234 s0 p40]"
     " | mark 3 top 0 selected 0 page 9"
     " | told changed 0 3>1 p20; changed 3 2>0 p40;"},
    {"row 2 selected, then row 1 deleted", 0xd619cf04970d8d63ull,
     "-> 1,1"
     " | cols 印:19 名:80 著者:26 頁:40"
     " | rows [a1,b,, s1 p20] [c3,c,, s2 p30] [d4,d,,1234 s0 p40]"
     " | mark 1 top 0 selected 1 page 9"
     " | told changed 2 0>2 p30; delete 1 p10;"},
    {"the marked row deleted", 0xc7dbc71a9a953a03ull,
     "-> 1"
     " | cols 印:19 名:80 著者:26 頁:40"
     " | rows [a1,b,, s1 p20] [d4,d,,1234 s0 p40]"
     " | mark -1 top 0 selected 0 page 9"
     " | told delete 1 p30;"},
    {"a row that is not there deleted", 0xcf3cc005a6f62378ull,
     "-> 0"
     " | cols 印:19 名:80 著者:26 頁:40"
     " | rows [a1,b,, s1 p20] [d4,d,,1234 s0 p40]"
     " | mark -1 top 0 selected 0 page 9"
     " | told"},
    {"the middle column deleted", 0x8088a94ebaeff9a2ull,
     "-> 1"
     " | cols 印:19 名:80 頁:40"
     " | rows [a1,b, s1 p20] [d4,d,1234 s0 p40]"
     " | mark -1 top 0 selected 0 page 9"
     " | told"},
    {"a column header clicked", 0x816f83f811c2d840ull,
     "-> 1,0"
     " | cols 印:19 名:80 頁:40"
     " | rows [a1,b, s1 p20] [d4,d,1234 s0 p40]"
     " | mark -1 top 0 selected 0 page 9"
     " | told column 1;"},
    {"rows to the end and the last made visible", 0x162bab5b17389677ull,
     "-> 2,3,4,5,6,7,8,9,10,11,12,13,1,1"
     " | cols 印:19 名:80 頁:40"
     " | rows [a1,b, s1 p20] [d4,d,1234 s0 p40] [z,, s0 p100] [z,, s0 p101] [z,, s0 p102] [z,, s0 p103] [z,, "
     "s0 p104] [z,, s0 p105] [z,, s0 p106] [z,, s0 p107] [z,, s0 p108] [z,, s0 p109] [z,, s0 p110] [z,, s0 "
     "p111]"
     " | mark -1 top 13 selected 0 page 9"
     " | told"},
    {"check boxes on", 0xef8609ce7ddccbe5ull,
     "-> 0"
     " | cols 印:19 名:80 頁:40"
     " | rows [a1,b, s4097 p20] [d4,d,1234 s4096 p40] [z,, s4096 p100] [z,, s4096 p101] [z,, s4096 p102] "
     "[z,, s4096 p103] [z,, s4096 p104] [z,, s4096 p105] [z,, s4096 p106] [z,, s4096 p107] [z,, s4096 p108] "
     "[z,, s4096 p109] [z,, s4096 p110] [z,, s4096 p111]"
     " | mark -1 top 13 selected 0 page 9"
     " | told"},
    {"rows 2 and 3 selected", 0x09dc20ffade5b10eull,
     "-> 1,1"
     " | cols 印:19 名:80 頁:40"
     " | rows [a1,b, s4097 p20] [d4,d,1234 s4096 p40] [z,, s4098 p100] [z,, s4098 p101] [z,, s4096 p102] "
     "[z,, s4096 p103] [z,, s4096 p104] [z,, s4096 p105] [z,, s4096 p106] [z,, s4096 p107] [z,, s4096 p108] "
     "[z,, s4096 p109] [z,, s4096 p110] [z,, s4096 p111]"
     " | mark 3 top 13 selected 2 page 9"
     " | told changed 2 4096>4098 p100; changed 3 4096>4098 p101;"},
    {"row 0 checked, row 2 checked and cleared", 0x720b42743fe86b93ull,
     "-> 1,1,1"
     " | cols 印:19 名:80 頁:40"
     " | rows [a1,b, s8193 p20] [d4,d,1234 s4096 p40] [z,, s4098 p100] [z,, s4098 p101] [z,, s4096 p102] "
     "[z,, s4096 p103] [z,, s4096 p104] [z,, s4096 p105] [z,, s4096 p106] [z,, s4096 p107] [z,, s4096 p108] "
     "[z,, s4096 p109] [z,, s4096 p110] [z,, s4096 p111]"
     " | mark 2 top 13 selected 2 page 9"
     " | told changed 0 4097>8193 p20; changed 2 4098>8194 p100; changed 2 8194>4098 p100;"},
    {"the list 194 pixels high", 0x90f6d339784a9c4bull,
     "-> 1"
     " | cols 印:19 名:80 頁:40"
     " | rows [a1,b, s8193 p20] [d4,d,1234 s4096 p40] [z,, s4098 p100] [z,, s4098 p101] [z,, s4096 p102] "
     "[z,, s4096 p103] [z,, s4096 p104] [z,, s4096 p105] [z,, s4096 p106] [z,, s4096 p107] [z,, s4096 p108] "
     "[z,, s4096 p109] [z,, s4096 p110] [z,, s4096 p111]"
     " | mark 2 top 13 selected 2 page 9"
     " | told"},
    {"a row inserted with boxes on", 0x349d5a755607f6f0ull,
     "-> 1"
     " | cols 印:19 名:80 頁:40"
     " | rows [a1,b, s8193 p20] [new,, s4096 p7] [d4,d,1234 s4096 p40] [z,, s4098 p100] [z,, s4098 p101] "
     "[z,, s4096 p102] [z,, s4096 p103] [z,, s4096 p104] [z,, s4096 p105] [z,, s4096 p106] [z,, s4096 p107] "
     "[z,, s4096 p108] [z,, s4096 p109] [z,, s4096 p110] [z,, s4096 p111]"
     " | mark 2 top 13 selected 2 page 9"
     " | told"},
    {"everything deleted", 0xb5165c3ae7dc70d2ull,
     "-> 1"
     " | cols 印:19 名:80 頁:40"
     " | rows"
     " | mark -1 top 0 selected 0 page 9"
     " | told delete all;"},
    {"owner data: two columns and a count", 0xa2e37dbbc745f699ull,
     "-> 0,1,1,-1"
     " | cols a:30 b:30"
     " | rows [v0.0,v0.1 s0 p0] [v1.0,v1.1 s0 p0] [v2.0,v2.1 s0 p0] [v3.0,v3.1 s0 p0]"
     " | mark -1 top 0 selected 0 page 9"
     " | told"},
    {"owner data: a click and a fitted width", 0x5e3bea4cfdb22f1cull,
     "-> 1,1"
     " | cols a:30 b:40"
     " | rows [v0.0,v0.1 s0 p0] [v1.0,v1.1 s0 p0] [v2.0,v2.1 s0 p0] [v3.0,v3.1 s3 p0]"
     " | mark 3 top 0 selected 1 page 9"
     " | told changed 3 0>3 p0; click 3;"},
    {"owner data: a smaller count", 0xb3957477e99cd976ull,
     "-> 1"
     " | cols a:30 b:40"
     " | rows [v0.0,v0.1 s0 p0] [v1.0,v1.1 s0 p0]"
     " | mark 3 top 0 selected 0 page 9"
     " | told"},
};

// Takes the steps strictly in order on one fixture. A wrong outcome usually spreads to the steps
// after it, so the first step that fails is the one to look at.
void RunSteps(Fixture& f, const Step* steps, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const Step& k = steps[i];
        SCOPED_TRACE(k.name);
        // Emptied before the step runs, so that notices from creating the list or from the step
        // before are not counted as this one's.
        Heard().clear();
        // Run in a statement of its own: the outcome below must be read after the operation is
        // complete, and the answer must not depend on how a longer expression is evaluated.
        const std::string answer = k.run(f);
        std::string figure = "-> " + answer + " | " + f.Outcome() + " | told";
        // Each notice ends with a semicolon, so a step that told the parent nothing leaves the
        // figure ending in a bare "told".
        for (const std::string& h : Heard())
            figure += " " + h + ";";
        TextDigest d;
        // The digest covers the UTF-8 bytes of the whole figure: answer, list and notices
        // together. A change in any of them gives another value.
        d.AddBytes(figure.data(), figure.size());
        // The same result written as an entry of kPinned, with name, digest and figure, though
        // with the figure in one piece instead of split over several lines.
        std::string row =
            "    {\"" + std::string(k.name) + "\", " + DigestText(d.value()) + ",\n     \"" + figure + "\"},";
        ExpectPinnedRow(kPinned, k.name, figure, d.value(), row);
    }
}

TEST(UiListViewPinned, EachOperationLeavesThePinnedList) {
    {
        // The block ends this fixture, and with it the first dialog, before the owner-data list is
        // made.
        Fixture f(LVS_REPORT | LVS_EDITLABELS);
        ASSERT_NE(f.list, 0u);
        RunSteps(f, kSteps, std::size(kSteps));
    }
    // The owner-data style is given when the list is created, so these steps need a new list. It
    // starts without columns or rows, which is why the first step there adds both.
    Fixture f(LVS_REPORT | LVS_OWNERDATA);
    ASSERT_NE(f.list, 0u);
    RunSteps(f, kOwnerDataSteps, std::size(kOwnerDataSteps));
}

} // namespace
