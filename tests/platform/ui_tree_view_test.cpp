// The tree view's items on a tree of 10,000 (100 top-level items of 99 children each): inserting in every
// place, stepping through siblings, children and parents, selecting, opening and deleting, each checked
// against the tree the test built itself. A tree of that size builds, walks and empties at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/window.h"

using namespace platform::ui;

namespace {

// The dialog procedure is a plain function pointer with no object behind it, so what it records
// sits in a static list. That list outlives each fixture, which is why SetUp empties it.
struct Recorder {
    static inline std::vector<TreeItem> selections;
    static intptr_t Proc(WindowHandle, uint32_t msg, uintptr_t, intptr_t lParam) {
        // The tree is the dialog's one control, so a WM_NOTIFY here is read as the tree's
        // structure; its leading header names the notification, and other codes are passed over.
        if (msg == WM_NOTIFY) {
            const auto* nm = reinterpret_cast<const NmTreeView*>(lParam);
            if (nm->hdr.code == static_cast<int32_t>(TVN_SELCHANGEDW))
                selections.push_back(nm->itemNew.item);
        }
        return msg == WM_INITDIALOG ? 1 : 0;
    }
};

class TreeViewTest : public ::testing::Test {
protected:
    // Builds 100 top items and 100 * 99 children, 10,000 in all, and keeps each handle:
    // children[i][j] hangs under top[i]. The tests compare the control's answers with these two
    // lists.
    void SetUp() override {
        DialogTemplate t;
        t.caption = u"木";
        t.cx = 160;
        t.cy = 120;
        t.controls = {Control(100, kTreeViewClass, u"", 5, 5, 150, 110, TVS_HASBUTTONS | TVS_LINESATROOT)};
        Recorder::selections.clear();
        dlg = CreateDialogIndirectParam(t, 0, Recorder::Proc, 0);
        ASSERT_NE(dlg, 0u);
        tree = GetDlgItem(dlg, 100);
        for (int i = 0; i < 100; ++i) {
            top.push_back(Insert(TVI_ROOT, u"top" + Number(i)));
            std::vector<TreeItem> kids;
            // The param is i * 1000 + j, unique because j stays below 1000: child 34 of top 12
            // carries 12034.
            for (int j = 0; j < 99; ++j)
                kids.push_back(Insert(top.back(), u"c" + Number(i) + u"." + Number(j), i * 1000 + j));
            children.push_back(std::move(kids));
        }
    }
    void TearDown() override { DestroyWindow(dlg); }
    // Widens the number byte by byte to UTF-16, which is right because digits and the minus sign
    // are ASCII.
    static std::u16string Number(int n) {
        const std::string s = std::to_string(n);
        return std::u16string(s.begin(), s.end());
    }
    // Takes the text by value, so that the structure can point at a writable buffer that lives
    // until SendMessage returns. The result is the new item's handle, or 0 when the tree refuses
    // it.
    TreeItem Insert(TreeItem parent, std::u16string text, intptr_t param = 0, TreeItem after = TVI_LAST) {
        TvInsertStruct ins;
        ins.parent = parent;
        ins.insertAfter = after;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM;
        ins.item.text = text.data();
        ins.item.param = param;
        return static_cast<TreeItem>(SendMessage(tree, TVM_INSERTITEMW, 0, reinterpret_cast<intptr_t>(&ins)));
    }
    TreeItem Next(uintptr_t how, TreeItem item) {
        return static_cast<TreeItem>(SendMessage(tree, TVM_GETNEXTITEM, how, static_cast<intptr_t>(item)));
    }
    // Collects from the given item onwards until TVGN_NEXT answers 0. A whole level comes out when
    // it starts at that level's first item, and an empty list when it starts at 0.
    std::vector<TreeItem> Siblings(TreeItem first) {
        std::vector<TreeItem> out;
        for (TreeItem i = first; i; i = Next(TVGN_NEXT, i))
            out.push_back(i);
        return out;
    }
    // Answers "(none)" when the tree does not know the item, which lets a test tell a deleted item
    // from one with an empty text.
    std::u16string Text(TreeItem item) {
        char16_t buffer[64] = {};
        TvItem it;
        it.mask = TVIF_TEXT;
        it.item = item;
        it.text = buffer;
        it.textMax = 64;
        return SendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<intptr_t>(&it)) ? std::u16string(buffer)
                                                                                   : u"(none)";
    }
    intptr_t Count() { return SendMessage(tree, TVM_GETCOUNT, 0, 0); }
    WindowHandle dlg = 0, tree = 0;
    std::vector<TreeItem> top;
    std::vector<std::vector<TreeItem>> children;
};

TEST_F(TreeViewTest, StepsThroughTenThousandItems) {
    ASSERT_EQ(Count(), 10000);
    EXPECT_EQ(Next(TVGN_ROOT, 0), top.front());
    EXPECT_EQ(Siblings(Next(TVGN_ROOT, 0)), top) << "the top level in insertion order";
    struct Probe {
        int top, child;
    };
    // The probes are the four corners of the tree and one item inside it. Child 98 is the last of
    // its parent, so its next sibling must be 0 and not the first child of the next top item.
    for (Probe p : {Probe{0, 0}, Probe{0, 98}, Probe{57, 31}, Probe{99, 0}, Probe{99, 98}}) {
        const TreeItem item = children[p.top][p.child];
        EXPECT_EQ(Next(TVGN_PARENT, item), top[p.top]);
        EXPECT_EQ(Text(item), u"c" + Number(p.top) + u"." + Number(p.child));
        EXPECT_EQ(Next(TVGN_NEXT, item), p.child == 98 ? 0 : children[p.top][p.child + 1]);
    }
    for (int i : {0, 42, 99})
        EXPECT_EQ(Siblings(Next(TVGN_CHILD, top[i])), children[i]) << "children of top " << i;
    const std::vector<TreeNode> nodes = TreeViewNodes(tree);
    ASSERT_EQ(nodes.size(), 100u);
    size_t all = 0;
    // Each top item counts itself and its 99 children, so 100 * 100 gives the total.
    for (const TreeNode& n : nodes)
        all += 1 + n.children.size();
    EXPECT_EQ(all, 10000u);
    EXPECT_EQ(nodes[12].children[34].param, 12034);
}

TEST_F(TreeViewTest, InsertsInEveryPlace) {
    struct Case {
        const char* what;
        TreeItem parent;
        TreeItem after;
        size_t index; // where it lands among the parent's children
    };
    // The cases run in order on one tree, so each index allows for the earlier ones. Child 10 of
    // top 5 has moved to 11 after the first insertion, and its follower lands at 12. By then there
    // are 101 children, so the next goes to 101 and the one after to 102.
    const Case cases[] = {
        {"first of a top item", top[5], TVI_FIRST, 0},
        {"after a given child", top[5], children[5][10], 12}, // after the new first and 0..10
        {"last", top[5], TVI_LAST, 101},
        {"after an item of another parent: last", top[5], children[6][3], 102},
        {"first of the top level", TVI_ROOT, TVI_FIRST, 0},
        {"after a top item", TVI_ROOT, top[50], 52},
    };
    int n = 0;
    for (const Case& c : cases) {
        const TreeItem item = Insert(c.parent, u"new" + Number(n++), 0, c.after);
        ASSERT_NE(item, 0u) << c.what;
        const std::vector<TreeItem> kids = Siblings(Next(TVGN_CHILD, c.parent));
        ASSERT_LT(c.index, kids.size()) << c.what;
        EXPECT_EQ(kids[c.index], item) << c.what;
        // A top-level item reports 0 as its parent, though it was inserted under TVI_ROOT.
        EXPECT_EQ(Next(TVGN_PARENT, item), c.parent == TVI_ROOT ? 0 : c.parent) << c.what;
    }
    EXPECT_EQ(Count(), 10006);
    EXPECT_EQ(Insert(static_cast<TreeItem>(999999), u"orphan"), 0u) << "an unknown parent takes nothing";
}

TEST_F(TreeViewTest, SelectsOpensAndDeletes) {
    const TreeItem chosen = children[70][20];
    EXPECT_TRUE(UserSelectTreeItem(tree, chosen));
    // Comparing the whole list also shows that one selection sends one notification.
    ASSERT_EQ(Recorder::selections, std::vector<TreeItem>{chosen});
    EXPECT_EQ(Next(TVGN_CARET, 0), chosen);
    EXPECT_TRUE(UserExpandTreeItem(tree, top[70], true));
    // Row 70 was opened as the user does it, row 3 by message; both must show in the same expanded
    // flag, and the untouched row 4 must stay closed.
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, static_cast<intptr_t>(top[3]));
    const std::vector<TreeNode> nodes = TreeViewNodes(tree);
    EXPECT_TRUE(nodes[70].expanded);
    EXPECT_TRUE(nodes[3].expanded);
    EXPECT_FALSE(nodes[4].expanded);

    // A middle child, a whole top item with its children, the first and the last top item.
    ASSERT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, static_cast<intptr_t>(children[10][50])));
    EXPECT_EQ(Next(TVGN_NEXT, children[10][49]), children[10][51]) << "its neighbours close up";
    ASSERT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, static_cast<intptr_t>(top[70])));
    // One child went by itself, then top 70 with its 99 children.
    EXPECT_EQ(Count(), 10000 - 1 - 100);
    EXPECT_EQ(Next(TVGN_CARET, 0), 0u) << "the selected item went with its parent";
    EXPECT_EQ(Text(chosen), u"(none)");
    EXPECT_EQ(Next(TVGN_NEXT, top[69]), top[71]);
    SendMessage(tree, TVM_DELETEITEM, 0, static_cast<intptr_t>(top[0]));
    SendMessage(tree, TVM_DELETEITEM, 0, static_cast<intptr_t>(top[99]));
    EXPECT_EQ(Next(TVGN_ROOT, 0), top[1]);
    // Of 100 top items, 0, 70 and 99 are gone. Top 1 is now the first, so the walk from it covers
    // the level.
    EXPECT_EQ(Siblings(top[1]).size(), 97u);
    EXPECT_EQ(Siblings(top[1]).back(), top[98]);
    const TreeItem late = Insert(TVI_ROOT, u"late");
    EXPECT_EQ(Siblings(top[1]).back(), late) << "the last place follows the deletions";
    // Deleting TVI_ROOT empties the whole tree.
    ASSERT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, static_cast<intptr_t>(TVI_ROOT)));
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Next(TVGN_ROOT, 0), 0u);
    EXPECT_NE(Insert(TVI_ROOT, u"again"), 0u) << "an emptied tree takes items again";
}

} // namespace
