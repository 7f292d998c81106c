// A list view's label edited in place (LVS_EDITLABELS): LVM_EDITLABEL and a backend's editor start the
// edit with LVN_BEGINLABELEDIT, which the parent may refuse; the end sends LVN_ENDLABELEDIT with the text
// (none when cancelled), and the row takes the text only when the parent accepts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

using namespace platform::ui;

namespace {

// Proc is a plain static function with no object behind it, so the log and the two answers are
// static too. The test empties heard and sets both answers before it sends anything that Proc must
// react to.
struct Parent {
    static inline std::vector<std::string> heard;
    static inline bool refuseBegin = false, acceptEnd = false;
    static intptr_t Proc(WindowHandle d, uint32_t msg, uintptr_t, intptr_t lParam) {
        if (msg != WM_NOTIFY) return msg == WM_INITDIALOG ? 1 : 0;
        const auto* n = reinterpret_cast<const NmListViewLabel*>(lParam);
        if (n->hdr.code == static_cast<int32_t>(LVN_BEGINLABELEDIT)) {
            heard.push_back("begin " + std::to_string(n->item.item));
            // The return value of a dialog procedure only says that the message was handled; the
            // answer itself travels in DWLP_MSGRESULT. Here 1 refuses the edit, while for the end
            // notification below 1 accepts the text.
            SetWindowLongPtr(d, DWLP_MSGRESULT, refuseBegin ? 1 : 0);
            return 1;
        }
        if (n->hdr.code == static_cast<int32_t>(LVN_ENDLABELEDIT)) {
            std::string text = "(none)";
            // A null text is a cancelled edit. It is logged as "(none)" so that it can't be
            // mistaken for an edit that ended with an empty text.
            if (n->item.text) {
                text.clear();
                for (const char16_t* c = n->item.text; *c; ++c)
                    text += static_cast<char>(*c);
            }
            heard.push_back("end " + std::to_string(n->item.item) + " " + text);
            SetWindowLongPtr(d, DWLP_MSGRESULT, acceptEnd ? 1 : 0);
            return 1;
        }
        return 0;
    }
};

TEST(UiListViewLabel, BeginRefuseEndAndCancel) {
    // The second pass leaves out LVS_EDITLABELS: the same calls must then start nothing, tell the
    // parent nothing and leave both names alone.
    for (uint32_t style : {LVS_REPORT | LVS_EDITLABELS, uint32_t(LVS_REPORT)}) {
        DialogTemplate t;
        t.caption = u"名";
        t.cx = 200;
        t.cy = 100;
        t.controls = {Control(10, kListViewClass, u"", 5, 5, 190, 90, style)};
        const WindowHandle d = CreateDialogIndirectParam(t, 0, Parent::Proc, 0);
        ASSERT_NE(d, 0u);
        const WindowHandle lv = GetDlgItem(d, 10);
        ListViewColumn col;
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.text = u"名";
        col.width = 100;
        SendMessage(lv, LVM_INSERTCOLUMN, 0, reinterpret_cast<intptr_t>(&col));
        for (const char16_t* name : {u"a", u"b"}) {
            ListViewItem it;
            it.mask = LVIF_TEXT;
            // Position 9 is past the end, so each row is appended: "a" becomes row 0 and "b" row
            // 1.
            it.item = 9;
            it.text = name;
            SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<intptr_t>(&it));
        }
        Parent::heard.clear();
        const bool editable = style & LVS_EDITLABELS;
        struct Step {
            const char* what;
            bool refuse, accept;
            int item;
            const char16_t* text; // null: cancelled
            std::vector<std::string> heard;
            std::u16string row;
        };
        // The steps run on one list and build on each other: row 0 is "x" from the second step on,
        // and row 1 stays "b" throughout. heard and row hold for the editable list only.
        const Step steps[] = {
            {"refused at the start", true, true, 0, u"x", {"begin 0"}, u"a"},
            {"accepted", false, true, 0, u"x", {"begin 0", "end 0 x"}, u"x"},
            {"the parent keeps the old name", false, false, 1, u"y", {"begin 1", "end 1 y"}, u"b"},
            {"cancelled", false, true, 1, nullptr, {"begin 1", "end 1 (none)"}, u"b"},
            {"a row that is not there", false, true, 5, u"z", {}, u"b"},
        };
        for (const Step& s : steps) {
            Parent::heard.clear();
            Parent::refuseBegin = s.refuse;
            Parent::acceptEnd = s.accept;
            const intptr_t started = SendMessage(lv, LVM_EDITLABEL, static_cast<uintptr_t>(s.item), 0);
            EXPECT_EQ(started != 0, editable && !s.refuse && s.item < 2) << s.what;
            // Called even when no edit was started. After a refused start the log must still be
            // just "begin 0", with no end notification.
            UserListViewEndLabelEdit(lv, s.text);
            EXPECT_EQ(Parent::heard, editable ? s.heard : std::vector<std::string>{}) << s.what;
            if (s.item < 2) {
                EXPECT_EQ(ListViewCellText(lv, s.item, 0), editable ? s.row : (s.item ? u"b" : u"a"))
                    << s.what;
            }
        }
        // A second start ends the first one, cancelled.
        Parent::heard.clear();
        Parent::refuseBegin = false;
        // Starting again on row 0 sends nothing, while moving to row 1 first closes row 0 without
        // a text. Four notifications or a missing "end 0 (none)" would fail the comparison.
        if (editable) {
            EXPECT_TRUE(UserListViewBeginLabelEdit(lv, 0));
            EXPECT_TRUE(UserListViewBeginLabelEdit(lv, 0)) << "the open edit goes on";
            EXPECT_TRUE(UserListViewBeginLabelEdit(lv, 1));
            EXPECT_EQ(Parent::heard, (std::vector<std::string>{"begin 0", "end 0 (none)", "begin 1"}));
        }
        DestroyWindow(d);
    }
}

} // namespace
