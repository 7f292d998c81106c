// The catalogue window's dialogs driven by their control messages, headless: the narrowing search with
// its kana keys, the category tree, the back and forward history with its replayed author operations,
// the settings dialog's refusals, and the tree view control under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue_dialogs.h"
#include "catalogue/catalogue_key_bindings.h"
#include "catalogue/catalogue_list_view.h"
#include "catalogue/catalogue_main.h"
#include "catalogue/catalogue_queries.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/window.h"
#include "resources/catalogue_resources.h"
#include "support/catalogue_fixture.h"

using namespace catalogue;
using cattest::ProgramFolder;
using cattest::Work;
namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

// SendMessage runs its handler at once, but posted messages wait in the queue, so the tests call
// this before they look at results. PeekMessage does not block: the inner loop ends when the queue
// is empty, and the further rounds pick up whatever has arrived since.
void Pump() {
    ui::Message m;
    for (int round = 0; round < 3; ++round)
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
}

// Six authors, readings やまだ, やまかわ, かわかみ, もり, あおき, いしだ; odd authors' works are of class 913,
// even ones' of the children's 916.
std::vector<Work> SixAuthors() {
    // Indexed by a - 1, so author 1 reads やまだ and author 6 reads いしだ. The expected orders in the
    // tests follow from these readings.
    static const char* const kKana[] = {"やまだ", "やまかわ", "かわかみ", "もり", "あおき", "いしだ"};
    std::vector<Work> works;
    for (int a = 1; a <= 6; ++a) {
        Work w;
        // Work and author share one number and each author has a single work, so a test can name
        // both by the same id and count one row per author.
        w.productId = a;
        w.authorId = a;
        w.surname = "作家" + std::to_string(a);
        w.surnameSort = w.surnameKana = kKana[a - 1];
        w.title = "作品" + std::to_string(a);
        w.titleSort = "さくひん" + std::to_string(a);
        w.category = a % 2 ? "NDC 913" : "NDC K916";
        works.push_back(w);
    }
    return works;
}

// A running catalogue window over its own program folder. Members are destroyed in reverse order
// after the destructor's body, so the window is closed first and the folder, declared first, goes
// last.
struct Window {
    ProgramFolder folder;
    CatalogueDialogSlots slots{};
    ui::WindowHandle w = 0;
    Window() {
        folder.WriteIni("[Index]\r\nWindowMax=1\r\n");
        {
            // This data object serves only to fill the database. The inner block ends its life
            // before the window starts and makes its own.
            auto data = cattest::MakeWindowData(folder, 895);
            EXPECT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv(SixAuthors())), 0);
        }
        // A placeholder with three bytes of text, not a real archive. The temporary stream closes
        // at the end of the statement, so the file is complete before the window starts.
        std::ofstream(folder.Path() / "Index" / "AozoraIndex.zip") << "zip";
        // The DPI, the command line and the command table are set for the whole process and must
        // be in place before StartCatalogueWindow. The table is reset because the tests read its
        // enabled flags, which an earlier window may have changed.
        SetCatalogueDeviceDpiForTests(96);
        platform::SetCommandLineArgs(std::vector<std::string>{platform::Utf16ToUtf8(folder.Program()), "-895"});
        ResetCatalogueCommandTable();
        w = StartCatalogueWindow(slots);
        Pump();
    }
    ~Window() {
        // Whatever outlives the window is cleared here: the modal driver, the recorded message
        // boxes and the queued dialog answers. Left behind, they would act in the next test.
        ui::SetModalDriver(nullptr);
        if (w && ui::IsWindow(w)) ui::SendMessage(w, ui::WM_CLOSE, 0, 4);
        Pump();
        platform::ClearRecordedMessageBoxes();
        ui::ClearCommonDialogAnswers();
    }
    // Dereferences the current window's pointer, so this and the two shortcuts built on it can be
    // used only while the window exists.
    CatalogueWindow& C() { return *CurrentCatalogueWindow(); }
    CatalogueListModel& M() { return C().data->model; }
    CatalogueNavigationHistory& H() { return C().navigation.history; }
    std::vector<int32_t> Authors() {
        std::vector<int32_t> ids;
        // Walks the linked rows in list order and skips the rows of works, so the result shows the
        // order of the authors as well as which ones are listed.
        for (CatalogueRow* r = M().firstRow; r; r = r->next)
            if (r->authorRow) ids.push_back(r->authorId);
        return ids;
    }
    CatalogueRow* AuthorRow(int32_t id) {
        for (CatalogueRow* r = M().firstRow; r; r = r->next)
            if (r->authorRow && r->authorId == id) return r;
        // An author who is not in the list gives null; tests that dereference the result check the
        // number of authors first.
        return nullptr;
    }
    void Narrow(const std::u16string& text) {
        // Sets the text directly in the window's query and sends the run message, without the
        // dialog. The other query fields keep their values, so two calls with the same text make
        // the same query.
        C().data->query.queryString = text;
        ui::SendMessage(w, kRunNarrowingQueryMessage, 0, 0);
        Pump();
    }
    // A click on an author's open/close mark, as the list draws it.
    void ClickMark(int32_t author) {
        // The paint comes first so that the row's place is read from a list that has just been
        // drawn.
        ui::SendMessage(w, ui::WM_PAINT, 0, 0);
        CatalogueRow* r = AuthorRow(author);
        // An ASSERT in a helper leaves only the helper: the test that called it goes on after the
        // failure is recorded.
        ASSERT_NE(r, nullptr);
        // A row's top is measured from the start of the list, so the vertical scroll is taken off
        // to get a place in the window. The 2 pixels added here and to the column's left edge put
        // the click inside the mark and not on its border.
        const int32_t y = r->top - C().scroll[1] + 2;
        ui::SendMessage(w, ui::WM_LBUTTONDOWN, 0, ui::MakeLParam(M().columnX[0] + 2, y));
        ui::SendMessage(w, ui::WM_LBUTTONUP, 0, ui::MakeLParam(M().columnX[0] + 2, y));
    }
    ui::WindowHandle Narrowing() { return C().narrowing.dialog; }
    void Press(int32_t id) {
        // The button is pressed through the simulated user click, which has to succeed, and the
        // queue is then emptied so that the effects of the click can be checked at once.
        ASSERT_TRUE(ui::UserClick(ui::GetDlgItem(Narrowing(), id)));
        Pump();
    }
    std::u16string EditText() { return ui::GetDlgItemText(Narrowing(), resources::kNarrowEdit); }
    void SetCaret(int32_t a, int32_t b) {
        // Equal ends place the caret without a selection; different ends select the characters
        // between them.
        ui::SendDlgItemMessage(Narrowing(), resources::kNarrowEdit, ui::EM_SETSEL, uintptr_t(a), b);
    }
};

int KanaButton(char16_t kana) {
    // The 46 kana buttons have consecutive ids, so the position of a kana in the resource table is
    // also its offset from the first button. A kana without a key gives -1.
    for (int i = 0; i < 46; ++i)
        if (resources::NarrowingKana(i) == kana) return resources::kNarrowFirstKana + i;
    return -1;
}

TEST(CatalogueDialogs, KanaKeysNarrowTheAuthorsByTheirReading) {
    Window win;
    ASSERT_EQ(win.Authors().size(), 6u);
    // Command 47003 opens the narrowing dialog, here and in the tests below.
    ui::SendMessage(win.w, ui::WM_COMMAND, 47003, 0);
    Pump();
    ASSERT_TRUE(ui::IsWindowVisible(win.Narrowing()));
    win.Press(KanaButton(u'や'));
    win.Press(KanaButton(u'ま'));
    EXPECT_EQ(win.EditText(), u"やま");
    win.Press(resources::kNarrowSearch);
    // The search button hides the dialog and keeps its window, which is why the tests can open it
    // again and again within one catalogue window.
    EXPECT_FALSE(ui::IsWindowVisible(win.Narrowing()));
    EXPECT_EQ(win.Authors(), (std::vector<int32_t>{2, 1})); // やまかわ, やまだ in reading order
    EXPECT_EQ(win.C().data->query.queryString, u"やま");
}

// The title button narrows by the works' titles and greys the author kinds; the author button goes back.
TEST(CatalogueDialogs, TheTitleAndAuthorButtonsChooseWhatTheTextNarrows) {
    Window win;
    // The same text is tried with both buttons. 作品3 is the title of author 3's work, so it finds
    // author 3 as a title and nobody as an author; やま finds two authors by reading and no title.
    // All cases share one window, so each opens on the choice the previous one left.
    const struct {
        const char* name;
        int32_t button;
        std::u16string text;
        int16_t select;
        std::vector<int32_t> authors;
    } cases[] = {
        {"a title", resources::kNarrowTitle, u"作品3", 1, {3}},
        {"a title is no author", resources::kNarrowAuthor, u"作品3", 0, {}},
        {"an author", resources::kNarrowAuthor, u"やま", 0, {2, 1}},
        {"an author is no title", resources::kNarrowTitle, u"やま", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::SendMessage(win.w, ui::WM_COMMAND, 47003, 0);
        Pump();
        win.Press(c.button);
        EXPECT_EQ(ui::IsDlgButtonChecked(win.Narrowing(), c.button), ui::BST_CHECKED);
        // The author kinds mean something only when the text narrows authors, so the list is
        // enabled exactly when the choice is 0.
        EXPECT_EQ(ui::IsWindowEnabled(ui::GetDlgItem(win.Narrowing(), resources::kNarrowAuthorType)),
                  c.select == 0);
        ui::SetDlgItemText(win.Narrowing(), resources::kNarrowEdit, c.text);
        win.Press(resources::kNarrowSearch);
        EXPECT_EQ(win.C().data->query.querySelect, c.select);
        EXPECT_EQ(win.Authors(), c.authors);
    }
}

// The narrowing dialog opens on the query's own choices (what the text narrows, the author kind, the
// new-kana box and the text), and the author kind and the box store the choice made, the first and last
// author kinds included.
TEST(CatalogueDialogs, TheNarrowingControlsShowAndStoreTheirOwnChoices) {
    Window win;
    // The first case goes from kind 5 to 0 and unticks the box, the second goes from 0 to 5 and
    // ticks it, and the third touches neither, so its 3 and 1 must come through the search
    // unchanged. In that third case titles are narrowed, where the kind list is disabled.
    const struct {
        int16_t select, authorType;
        uint8_t newKana;
        std::u16string text;
        int32_t pickedType; // -1: none picked
        bool clickNewKana;
        int16_t storedType;
        uint8_t storedNewKana;
    } cases[] = {
        {0, 5, 1, u"やま", 0, true, 0, 0},
        {0, 0, 0, u"もり", 5, true, 5, 1},
        {1, 3, 1, u"作品", -1, false, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
        // A reference into the window's data: values written through it are what the dialog opens
        // on, and after the search the same fields hold what the dialog stored.
        CatalogueQueryState& q = win.C().data->query;
        q.querySelect = c.select;
        q.queryAuthorType = c.authorType;
        q.queryNewKana = c.newKana;
        q.queryString = c.text;
        ui::SendMessage(win.w, ui::WM_COMMAND, 47003, 0);
        Pump();
        const ui::WindowHandle d = win.Narrowing();
        // Comparing both buttons against the choice, ticked or not, shows that exactly one of them
        // is on.
        EXPECT_EQ(ui::IsDlgButtonChecked(d, resources::kNarrowTitle) == ui::BST_CHECKED, c.select == 1);
        EXPECT_EQ(ui::IsDlgButtonChecked(d, resources::kNarrowAuthor) == ui::BST_CHECKED, c.select == 0);
        // The selected position is the stored author kind itself, 0 to 5 in a list of six entries.
        EXPECT_EQ(ui::SendDlgItemMessage(d, resources::kNarrowAuthorType, ui::CB_GETCURSEL, 0, 0), c.authorType);
        EXPECT_EQ(ui::SendDlgItemMessage(d, resources::kNarrowAuthorType, ui::CB_GETCOUNT, 0, 0), 6);
        EXPECT_EQ(ui::IsDlgButtonChecked(d, resources::kNarrowNewKana) == ui::BST_CHECKED, c.newKana == 1);
        EXPECT_EQ(win.EditText(), c.text);
        if (c.pickedType >= 0) {
            EXPECT_TRUE(ui::UserSelect(ui::GetDlgItem(d, resources::kNarrowAuthorType), c.pickedType));
        }
        if (c.clickNewKana) win.Press(resources::kNarrowNewKana);
        win.Press(resources::kNarrowSearch);
        EXPECT_EQ(q.querySelect, c.select);
        EXPECT_EQ(q.queryAuthorType, c.storedType);
        EXPECT_EQ(q.queryNewKana, c.storedNewKana);
        EXPECT_EQ(q.queryString, c.text);
    }
}

TEST(CatalogueDialogs, TheEditKeysMoveTheCaretAndDelete) {
    Window win;
    ui::SendMessage(win.w, ui::WM_COMMAND, 47003, 0);
    Pump();
    // The text is set only once. Each case works on what the previous one left, so the order of
    // the table matters: あいう, then あう, あ, あか, ん and finally nothing.
    ui::SetDlgItemText(win.Narrowing(), resources::kNarrowEdit, u"あいう");
    struct Case {
        int32_t selStart, selEnd, button;
        std::u16string text;
        int32_t caret;
    };
    const Case cases[] = {
        {0, 0, resources::kNarrowLeft, u"あいう", 0},  // 《 at the start: nothing
        {0, 0, resources::kNarrowBack, u"あいう", 0},  // BS at 0 without selection: nothing
        {3, 3, resources::kNarrowRight, u"あいう", 3}, // 》 at the end: nothing
        {2, 2, resources::kNarrowLeft, u"あいう", 1},
        {2, 2, resources::kNarrowBack, u"あう", 1},
        {1, 3, resources::kNarrowBack, u"あ", 1},       // a selection goes whole
        {1, 1, KanaButton(u'か'), u"あか", 2},         // a kana goes in at the caret
        {0, 2, KanaButton(u'ん'), u"ん", 1},           // replacing the selection
        {1, 1, resources::kNarrowClear, u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // In the case with the selection 1 to 3 the text is already down to あう, so the end lies
        // past the last character. The selection then reaches to the end of the text, and う goes.
        win.SetCaret(c.selStart, c.selEnd);
        win.Press(c.button);
        EXPECT_EQ(win.EditText(), c.text);
        uint32_t a = 0, b = 0;
        // EM_GETSEL writes both ends through the pointers. Both must equal the expected caret,
        // which also shows that no selection is left.
        ui::SendDlgItemMessage(win.Narrowing(), resources::kNarrowEdit, ui::EM_GETSEL, reinterpret_cast<uintptr_t>(&a),
                               reinterpret_cast<intptr_t>(&b));
        EXPECT_EQ(int32_t(a), c.caret);
        EXPECT_EQ(int32_t(b), c.caret);
        // The default style has moved to 検索.
        EXPECT_NE(ui::GetWindowLongPtr(ui::GetDlgItem(win.Narrowing(), resources::kNarrowSearch), ui::GWL_STYLE) &
                      ui::BS_DEFPUSHBUTTON,
                  0);
        // The focus has to return to the edit after every button, so that typing can go on at the
        // caret.
        EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(win.Narrowing(), resources::kNarrowEdit));
    }
}

TEST(CatalogueDialogs, TheHistoryKeepsOneEntryPerQueryAndDropsTheForwardOnes) {
    Window win;
    // A reference to the window's live history, so the checks below follow every query and every
    // step back without fetching it again.
    CatalogueNavigationHistory& h = win.H();
    ASSERT_EQ(h.entries.size(), 1u); // the opening's query
    win.Narrow(u"やま");
    win.Narrow(u"やま"); // the same query again
    EXPECT_EQ(h.entries.size(), 2u);
    win.Narrow(u"もり");
    ASSERT_EQ(h.entries.size(), 3u);
    // Command 47022 goes back and 47023 goes forward. The entries are now everything, やま and もり
    // with the last one current, so two steps back reach index 0.
    ui::SendMessage(win.w, ui::WM_COMMAND, 47022, 0); // back to やま
    ui::SendMessage(win.w, ui::WM_COMMAND, 47022, 0); // back to all
    Pump();
    EXPECT_EQ(h.current, 0);
    EXPECT_EQ(win.Authors().size(), 6u);
    // Forward is possible, back is not; the menu follows.
    EXPECT_EQ(CatalogueCommandKeyTable()[size_t(FindCatalogueCommandRow(47023))].enabled, 1);
    EXPECT_EQ(CatalogueCommandKeyTable()[size_t(FindCatalogueCommandRow(47022))].enabled, 0);
    // A different query from here drops the two forward entries.
    win.Narrow(u"あお");
    // From index 0 the new query replaces both やま and もり: what is left is the opening's entry and
    // あお.
    ASSERT_EQ(h.entries.size(), 2u);
    EXPECT_EQ(h.entries[1].queryString, u"あお");
    EXPECT_EQ(CatalogueCommandKeyTable()[size_t(FindCatalogueCommandRow(47023))].enabled, 0);
    // Going back to the entry after the current one by the same query reuses it.
    ui::SendMessage(win.w, ui::WM_COMMAND, 47022, 0);
    win.C().data->query.queryString.clear();
    // False means that no entry was added. The first call repeats the query of the current entry
    // and stays there. The second matches the entry one step ahead and only moves the current
    // index from 0 to 1.
    EXPECT_FALSE(PushCatalogueNavigationEntry(h, win.C().data->query, 0));
    win.C().data->query.queryString = u"あお";
    EXPECT_FALSE(PushCatalogueNavigationEntry(h, win.C().data->query, 0));
    EXPECT_EQ(h.current, 1);
}

TEST(CatalogueDialogs, GoingBackReplaysTheAuthorsOpenedAndClosedInOrder) {
    Window win;
    // The opening's list: every author closed. A opened, then 作家一覧 (all closed), then B opened.
    win.ClickMark(1);
    EXPECT_TRUE(IsAuthorExpanded(win.M(), 1));
    // Command 100 closes every author. It is one of the operations to be replayed, between the
    // opening of 1 and the opening of 3.
    ui::SendMessage(win.w, ui::WM_COMMAND, 100, 0);
    EXPECT_FALSE(IsAuthorExpanded(win.M(), 1));
    win.ClickMark(3);
    EXPECT_TRUE(IsAuthorExpanded(win.M(), 3));
    win.Narrow(u"もり");
    // Going back has to repeat the operations of that entry in their order: open 1, close all,
    // open 3. Only author 3 ends up open. Leaving out the closing would leave 1 open too, and
    // closing last would leave 3 closed.
    ui::SendMessage(win.w, ui::WM_COMMAND, 47022, 0);
    Pump();
    // This has to stop the test on failure, because the rows looked up below are dereferenced
    // without a null check.
    ASSERT_EQ(win.Authors().size(), 6u);
    EXPECT_FALSE(win.AuthorRow(1)->expanded);
    EXPECT_TRUE(win.AuthorRow(3)->expanded);
    for (int32_t id : {2, 4, 5, 6})
        EXPECT_FALSE(win.AuthorRow(id)->expanded) << id;
}

TEST(CatalogueDialogs, TheCategoryTreeHasNodesOnlyForCountedCategories) {
    Window win;
    // The tree is read from the category dialog, which exists as soon as the window has started;
    // no command opens it here.
    const ui::WindowHandle tree = ui::GetDlgItem(win.C().category.dialog, resources::kCategoryTree);
    ASSERT_NE(tree, 0u);
    const std::vector<ui::TreeNode> roots = ui::TreeViewNodes(tree);
    // The size checks on this path are ASSERTs because the lines after them index into the
    // children.
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0].text, u"一般書");
    EXPECT_EQ(roots[1].text, u"児童書");
    // Three general works of 913, three children's of 916; no other class, division or section.
    ASSERT_EQ(roots[0].children.size(), 1u);
    // The number in brackets is the count of works. Below each kind the tree goes from class to
    // division to section, so NDC 913 is counted under 9, 91 and 913. Works of NDC K916 are
    // counted under the children's root, and their label drops the K.
    EXPECT_EQ(roots[0].children[0].text, u"9 文学(3)");
    ASSERT_EQ(roots[0].children[0].children.size(), 1u);
    EXPECT_EQ(roots[0].children[0].children[0].text, u"91(3)");
    ASSERT_EQ(roots[0].children[0].children[0].children.size(), 1u);
    EXPECT_EQ(roots[0].children[0].children[0].children[0].text, u"913(3)");
    ASSERT_EQ(roots[1].children.size(), 1u);
    EXPECT_EQ(roots[1].children[0].children[0].children[0].text, u"916(3)");
    // Choosing the children's section runs the category query.
    ASSERT_TRUE(ui::UserSelectTreeItem(tree, roots[1].children[0].children[0].children[0].item));
    Pump();
    EXPECT_EQ(win.C().data->query.categoryQuery, 1);
    std::vector<int32_t> shown = win.Authors();
    // The list is in reading order, which for these three is 6, 4, 2 (いしだ, もり, やまかわ). Sorting by
    // id makes the comparison depend only on which authors are shown.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<int32_t>{2, 4, 6})); // the children's works only
    // Every level of either kind queries its own category.
    const ui::TreeNode& general = roots[0].children[0];
    const ui::TreeNode& children = roots[1].children[0];
    // The children's section is missing from the table because it was chosen just above. Starting
    // with a general level changes the kind at once, so a selection that ran no query would still
    // show authors 2, 4 and 6.
    const struct {
        const char* name;
        ui::TreeItem item;
        std::vector<int32_t> authors;
    } levels[] = {
        {"general class", general.item, {1, 3, 5}},
        {"general division", general.children[0].item, {1, 3, 5}},
        {"general section", general.children[0].children[0].item, {1, 3, 5}},
        {"children's class", children.item, {2, 4, 6}},
        {"children's division", children.children[0].item, {2, 4, 6}},
    };
    for (const auto& l : levels) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(ui::UserSelectTreeItem(tree, l.item));
        Pump();
        shown = win.Authors();
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, l.authors);
    }
    // A root chooses nothing.
    const size_t entries = win.H().entries.size();
    ui::UserSelectTreeItem(tree, roots[0].item);
    Pump();
    EXPECT_EQ(win.H().entries.size(), entries);
}

// The first argument is the level: 0 for a class, 1 for a division, 2 for a section. Only classes
// carry a name. Divisions are filled up with zeros to two digits and sections to three, so 5
// becomes 05 and 7 becomes 007.
TEST(CatalogueDialogs, CategoryLabelsNameTheClassesOnly) {
    EXPECT_EQ(CategoryLabel(0, 9), u"9 文学");
    EXPECT_EQ(CategoryLabel(0, 0), u"0 総記");
    EXPECT_EQ(CategoryLabel(1, 91), u"91");
    EXPECT_EQ(CategoryLabel(1, 5), u"05");
    EXPECT_EQ(CategoryLabel(2, 913), u"913");
    EXPECT_EQ(CategoryLabel(2, 7), u"007");
}

// What has to be read while the dialog still exists, kept for the checks after it is gone. The two
// handles are only compared with each other and no longer used as windows.
struct SettingsRun {
    std::vector<platform::MessageBoxRecord> boxes;
    bool endedOk = false;
    ui::WindowHandle focus = 0, days = 0;
    uint32_t selStart = 0, selEnd = 0;
    std::u16string folderText;
};

// Runs the settings dialog of the window with `drive` acting in it; the dialog is then cancelled.
SettingsRun RunSettings(Window& win, const std::function<void(ui::WindowHandle)>& drive) {
    SettingsRun run;
    // The driver acts inside the modal dialog, while the command that opened it has not yet
    // returned. It captures run and drive by reference, so both must live until that command comes
    // back.
    ui::SetModalDriver([&](ui::WindowHandle d) {
        // Clearing first leaves only the boxes that drive causes in the record.
        platform::ClearRecordedMessageBoxes();
        drive(d);
        Pump();
        run.boxes = platform::RecordedMessageBoxes();
        // Has to be read before the cancel below, which closes the dialog in any case and would
        // make this true every time.
        run.endedOk = !ui::IsWindowVisible(d) || !ui::IsWindow(d);
        run.days = ui::GetDlgItem(d, resources::kSetDays);
        run.focus = ui::GetFocus();
        ui::SendMessage(run.days, ui::EM_GETSEL, reinterpret_cast<uintptr_t>(&run.selStart),
                        reinterpret_cast<intptr_t>(&run.selEnd));
        run.folderText = ui::GetDlgItemText(d, resources::kSetFolder);
        if (ui::IsWindow(d)) ui::SendMessage(d, ui::WM_COMMAND, ui::IDCANCEL, 0);
    });
    ui::SendMessage(win.w, ui::WM_COMMAND, 47005, 0);
    // The driver refers to locals of this function, so it must be taken out before they go.
    ui::SetModalDriver(nullptr);
    Pump();
    return run;
}

TEST(CatalogueDialogs, TheSettingsDialogRefusesWhatCannotBeKept) {
    Window win;
    // The download folder switched on without a folder.
    SettingsRun r = RunSettings(win, [](ui::WindowHandle d) {
        platform::SetMessageBoxReply(0);
        // Ticking the folder box already shows the advice about an empty folder. Pressing OK, id
        // 1, without a folder then adds the refusal, which makes two boxes, and the dialog stays
        // open.
        ui::UserClick(ui::GetDlgItem(d, resources::kSetFolderAssign));
        Pump();
        ui::UserClick(ui::GetDlgItem(d, 1));
    });
    ASSERT_EQ(r.boxes.size(), 2u);
    EXPECT_EQ(r.boxes[0].text, u"当該ソフト専用で空のフォルダを指定してください。");
    EXPECT_EQ(r.boxes[1].text, u"ダウンロードフォルダの指定がありません。");
    EXPECT_EQ(r.boxes[1].title, u"青空ヴェンダロア");
    EXPECT_FALSE(r.endedOk);
    // A day count of 10000: refused, the day edit selected.
    r = RunSettings(win, [](ui::WindowHandle d) {
        // 10000 is the first value past the range. It has five characters, so a selection from 0
        // to 5 covers the whole entry, ready to be typed over.
        ui::UserType(ui::GetDlgItem(d, resources::kSetDays), u"10000");
        ui::UserClick(ui::GetDlgItem(d, 1));
    });
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].text, u"0から9999の範囲で入力して下さい。");
    EXPECT_EQ(r.boxes[0].title, u"RektaViewer");
    EXPECT_EQ(r.focus, r.days);
    EXPECT_EQ(r.selStart, 0u);
    EXPECT_EQ(r.selEnd, 5u);
    // Not a number.
    r = RunSettings(win, [](ui::WindowHandle d) {
        // The entry starts with digits but does not end with them: the whole text must be a
        // number, and a leading 12 is not enough.
        ui::UserType(ui::GetDlgItem(d, resources::kSetDays), u"12日");
        ui::UserClick(ui::GetDlgItem(d, 1));
    });
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].text, u"数値が正しく入力されていません。 ");
    EXPECT_EQ(win.C().data->context.settings.newProductDay, 30); // nothing taken over
}

TEST(CatalogueDialogs, AFolderThatIsNotEmptyIsNotTaken) {
    Window win;
    const fs::path full = win.folder.Path() / "full";
    const fs::path empty = win.folder.Path() / "empty";
    fs::create_directories(full);
    fs::create_directories(empty);
    // The file is closed at the end of the statement, so the folder holds something before the
    // dialog looks into it.
    std::ofstream(full / "a.txt") << "x";
    ui::CommonDialogAnswer a;
    a.ok = true;
    a.path = platform::Utf8ToUtf16(full.string());
    // The answers are used up in the order they are queued: the first click on browse gets the
    // full folder, the second the empty one.
    ui::QueueCommonDialogAnswer(a);
    a.path = platform::Utf8ToUtf16(empty.string());
    ui::QueueCommonDialogAnswer(a);
    SettingsRun first, second;
    SettingsRun r = RunSettings(win, [&](ui::WindowHandle d) {
        // Browse is enabled only while the folder box is ticked, so the box comes first. The
        // advice it shows is cleared from the record afterwards, which leaves only the refusal to
        // be counted.
        ui::UserClick(ui::GetDlgItem(d, resources::kSetFolderAssign));
        Pump();
        platform::ClearRecordedMessageBoxes();
        ui::UserClick(ui::GetDlgItem(d, resources::kSetBrowse)); // the full one: refused
        Pump();
        // Kept between the two clicks, because what RunSettings records at the end shows only the
        // state after the second one.
        first.boxes = platform::RecordedMessageBoxes();
        first.folderText = ui::GetDlgItemText(d, resources::kSetFolder);
        ui::UserClick(ui::GetDlgItem(d, resources::kSetBrowse)); // the empty one: taken
        Pump();
        second.folderText = ui::GetDlgItemText(d, resources::kSetFolder);
    });
    ASSERT_EQ(first.boxes.size(), 1u);
    EXPECT_EQ(first.boxes[0].text, u"フォルダが空でありません。");
    EXPECT_EQ(first.folderText, u"");
    EXPECT_EQ(second.folderText, platform::Utf8ToUtf16(empty.string()));
    (void)r;
}

// Runs the settings dialog on `edited` alone, `drive` acting in it; true when it ended with OK.
bool RunSettingsOn(CatalogueSettings& edited, const std::function<void(ui::WindowHandle)>& drive) {
    ui::SetModalDriver([&](ui::WindowHandle d) {
        drive(d);
        // If drive has pressed OK the dialog is already gone and nothing is sent. If drive only
        // looked, the dialog is cancelled and the function returns false.
        if (ui::IsWindow(d) && ui::IsWindowVisible(d)) ui::SendMessage(d, ui::WM_COMMAND, ui::IDCANCEL, 0);
    });
    platform::WindowHandle opened = 0;
    // Works on the caller's settings with no owner window and no catalogue behind it, so a change
    // in edited can only come from the dialog.
    const bool ok = RunCatalogueSettingsDialog(platform::kNoWindow, edited, &opened);
    ui::SetModalDriver(nullptr);
    platform::ClearRecordedMessageBoxes();
    return ok;
}

// Each box of the settings dialog opens on its own setting and a click on it changes that setting alone:
// the box under test is set unlike the others.
TEST(CatalogueDialogs, EachSettingsBoxShowsAndStoresItsOwnSetting) {
    // Each row ties a box to its field through a pointer to member, so the same loop can set, show
    // and compare any of them.
    const struct {
        const char* name;
        int32_t box;
        uint8_t CatalogueSettings::*field;
    } boxes[] = {
        {"author readings", resources::kSetRubyAuthor, &CatalogueSettings::rubyAuthor},
        {"title readings", resources::kSetRubyProduct, &CatalogueSettings::rubyProduct},
        {"bold", resources::kSetBold, &CatalogueSettings::faceMainBold},
        {"page counts", resources::kSetPageCounts, &CatalogueSettings::vendaloreDownload},
    };
    for (const auto& row : boxes) {
        for (const uint8_t value : {uint8_t{0}, uint8_t{1}}) {
            SCOPED_TRACE(std::string(row.name) + " " + std::to_string(value));
            CatalogueSettings s;
            // All the boxes get the opposite value first and the one under test is set afterwards.
            // For bold at 0 the four open as 1, 1, 0, 1, and after the click all are 1. A box tied
            // to a wrong field would show the wrong state or change a neighbour.
            for (const auto& other : boxes)
                s.*other.field = uint8_t(1 - value);
            s.*row.field = value;
            // A copy from before the dialog runs, because OK writes into s and the three untouched
            // fields must be compared with their old values.
            const CatalogueSettings opened = s;
            std::vector<bool> shown;
            EXPECT_TRUE(RunSettingsOn(s, [&](ui::WindowHandle d) {
                for (const auto& other : boxes)
                    shown.push_back(ui::IsDlgButtonChecked(d, other.box) == ui::BST_CHECKED);
                ui::UserClick(ui::GetDlgItem(d, row.box));
                ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
            }));
            // If the driver never ran, shown is empty, and this stops the test before the loop
            // indexes into it.
            ASSERT_EQ(shown.size(), std::size(boxes));
            for (size_t i = 0; i < std::size(boxes); ++i) {
                const auto f = boxes[i].field;
                EXPECT_EQ(shown[i], opened.*f == 1) << "shown: " << boxes[i].name;
                EXPECT_EQ(s.*f, f == row.field ? uint8_t(1 - value) : opened.*f) << "stored: " << boxes[i].name;
            }
        }
    }
}

// The size and quality lists open on their own settings and store the entry picked, both ends of each
// list included (and the one size with a fraction); the two are set unlike each other. The day count
// opens showing its number and takes both ends of its range.
TEST(CatalogueDialogs, TheListsAndTheDayCountShowAndStoreTheirOwnSettings) {
    // The size list is picked by position but stored in points: position 0 is 8, 3 is 10.5, 5 is
    // 12, 7 is 14 and 17 is 72. The third case opens on 10.5 at position 3, picks 5 and must store
    // 12. For the quality, position and stored value are the same number.
    const struct {
        double size;
        int16_t quality;
        int32_t days;
        intptr_t sizeShownAt;
        int32_t pickedSize, pickedQuality;
        std::u16string typedDays;
        double storedSize;
        int32_t storedDays;
    } cases[] = {
        {72, 0, 45, 17, 0, 5, u"9999", 8, 9999},
        {8, 5, 9999, 0, 17, 0, u"0", 72, 0},
        {10.5, 2, 0, 3, 5, 1, u"123", 12, 123},
        {14, 4, 123, 7, 3, 3, u"45", 10.5, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        CatalogueSettings s;
        s.fontSizeMain = c.size;
        s.antiAliasing = c.quality;
        s.newProductDay = c.days;
        // -2 is neither a position nor the -1 a combo box returns when nothing is selected, so a
        // driver that did not run cannot pass for a result.
        intptr_t sizeShown = -2, qualityShown = -2, qualities = 0;
        std::u16string daysShown;
        EXPECT_TRUE(RunSettingsOn(s, [&](ui::WindowHandle d) {
            sizeShown = ui::SendDlgItemMessage(d, resources::kSetSize, ui::CB_GETCURSEL, 0, 0);
            qualityShown = ui::SendDlgItemMessage(d, resources::kSetQuality, ui::CB_GETCURSEL, 0, 0);
            qualities = ui::SendDlgItemMessage(d, resources::kSetQuality, ui::CB_GETCOUNT, 0, 0);
            daysShown = ui::GetDlgItemText(d, resources::kSetDays);
            EXPECT_TRUE(ui::UserSelect(ui::GetDlgItem(d, resources::kSetSize), c.pickedSize));
            EXPECT_TRUE(ui::UserSelect(ui::GetDlgItem(d, resources::kSetQuality), c.pickedQuality));
            ui::UserType(ui::GetDlgItem(d, resources::kSetDays), c.typedDays);
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
        }));
        EXPECT_EQ(sizeShown, c.sizeShownAt);
        EXPECT_EQ(qualityShown, c.quality);
        EXPECT_EQ(qualities, 6);
        EXPECT_EQ(daysShown, platform::ToU16(int64_t{c.days}));
        EXPECT_EQ(s.fontSizeMain, c.storedSize);
        EXPECT_EQ(s.antiAliasing, c.pickedQuality);
        EXPECT_EQ(s.newProductDay, c.storedDays);
    }
}

// The face list opens on the stored face and stores the face picked, its first and last faces included;
// the download folder opens showing its own setting and path.
TEST(CatalogueDialogs, TheFaceAndTheFolderShowTheirOwnSettings) {
    std::vector<std::u16string> faces;
    // This first run only reads the names in the face list. It is cancelled, and its settings
    // object is not used again.
    CatalogueSettings probe;
    RunSettingsOn(probe, [&](ui::WindowHandle d) {
        const intptr_t n = ui::SendDlgItemMessage(d, resources::kSetFace, ui::CB_GETCOUNT, 0, 0);
        for (intptr_t i = 0; i < n; ++i) {
            // The reported length leaves out the terminating null that the text message writes,
            // hence the extra character.
            std::u16string t(
                size_t(ui::SendDlgItemMessage(d, resources::kSetFace, ui::CB_GETLBTEXTLEN, uintptr_t(i), 0)) + 1, u'\0');
            ui::SendDlgItemMessage(d, resources::kSetFace, ui::CB_GETLBTEXT, uintptr_t(i),
                                   reinterpret_cast<intptr_t>(t.data()));
            // Cuts the string at the terminator. With it left in, the name would not compare equal
            // to the stored face.
            t.resize(std::char_traits<char16_t>::length(t.c_str()));
            faces.push_back(t);
        }
    });
    // With a single face the first and the last would be the same, and the picks below would
    // change nothing.
    ASSERT_GE(faces.size(), 2u);
    const struct {
        size_t opened, picked;
    } picks[] = {{faces.size() - 1, 0}, {0, faces.size() - 1}};
    for (const auto& c : picks) {
        SCOPED_TRACE(c.opened);
        CatalogueSettings s;
        s.faceNameMain = faces[c.opened];
        intptr_t shown = -2;
        EXPECT_TRUE(RunSettingsOn(s, [&](ui::WindowHandle d) {
            shown = ui::SendDlgItemMessage(d, resources::kSetFace, ui::CB_GETCURSEL, 0, 0);
            EXPECT_TRUE(ui::UserSelect(ui::GetDlgItem(d, resources::kSetFace), int32_t(c.picked)));
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
        }));
        EXPECT_EQ(shown, intptr_t(c.opened));
        EXPECT_EQ(s.faceNameMain, faces[c.picked]);
    }
    const struct {
        uint8_t assign;
        std::u16string path;
    } folders[] = {{1, u"/tmp/downloads-of-the-catalogue"}, {0, u""}};
    for (const auto& c : folders) {
        SCOPED_TRACE(int(c.assign));
        CatalogueSettings s;
        s.folderAssign = c.assign;
        s.folderPath = c.path;
        // Both flags start as the opposite of what is expected and the text as a value no case
        // uses, so the checks fail if the driver does not run.
        bool checked = !c.assign, browse = !c.assign;
        std::u16string text = u"unset";
        // The driver only looks, so the dialog is cancelled and the result is of no interest.
        RunSettingsOn(s, [&](ui::WindowHandle d) {
            checked = ui::IsDlgButtonChecked(d, resources::kSetFolderAssign) == ui::BST_CHECKED;
            browse = ui::IsWindowEnabled(ui::GetDlgItem(d, resources::kSetBrowse));
            text = ui::GetDlgItemText(d, resources::kSetFolder);
        });
        EXPECT_EQ(checked, c.assign == 1);
        EXPECT_EQ(browse, c.assign == 1);
        EXPECT_EQ(text, c.path);
    }
}

TEST(TreeView, ItemsChildrenSelectionAndDeletion) {
    // The tree needs a parent because it is created as a child window. Neither is shown: the test
    // works through messages alone.
    ui::WindowHandle parent = ui::CreateWindowEx(0, u"STATIC", u"", ui::WS_POPUP, 0, 0, 100, 100, 0, 0, nullptr);
    ui::WindowHandle tree = ui::CreateWindowEx(0, ui::kTreeViewClass, u"", ui::WS_CHILD, 0, 0, 80, 80, parent, 7, nullptr);
    ASSERT_NE(tree, 0u);
    auto insert = [&](ui::TreeItem under, const char16_t* text, intptr_t param) {
        ui::TvInsertStruct ins;
        ins.parent = under;
        ins.item.mask = ui::TVIF_TEXT | ui::TVIF_PARAM;
        // The insert structure takes a pointer to writable text, so the literal is copied. The
        // copy lives until SendMessage has returned.
        std::u16string t = text;
        ins.item.text = t.data();
        ins.item.param = param;
        return static_cast<ui::TreeItem>(ui::SendMessage(tree, ui::TVM_INSERTITEMW, 0, reinterpret_cast<intptr_t>(&ins)));
    };
    // The handles are used as parents on the next line, so the order of creation counts. Siblings
    // must come out in the order in which they were inserted.
    const ui::TreeItem a = insert(ui::TVI_ROOT, u"A", 1), b = insert(ui::TVI_ROOT, u"B", 2);
    const ui::TreeItem a1 = insert(a, u"A1", 11), a2 = insert(a, u"A2", 12), a11 = insert(a1, u"A11", 111);
    // An unknown parent gives the handle 0 and adds nothing: the count that follows is 5, the
    // items inserted above.
    EXPECT_EQ(insert(9999, u"nowhere", 0), 0u);
    EXPECT_EQ(ui::SendMessage(tree, ui::TVM_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(ui::TreeItem(ui::SendMessage(tree, ui::TVM_GETNEXTITEM, ui::TVGN_ROOT, 0)), a);
    EXPECT_EQ(ui::TreeItem(ui::SendMessage(tree, ui::TVM_GETNEXTITEM, ui::TVGN_NEXT, intptr_t(a))), b);
    EXPECT_EQ(ui::TreeItem(ui::SendMessage(tree, ui::TVM_GETNEXTITEM, ui::TVGN_CHILD, intptr_t(a))), a1);
    EXPECT_EQ(ui::TreeItem(ui::SendMessage(tree, ui::TVM_GETNEXTITEM, ui::TVGN_NEXT, intptr_t(a1))), a2);
    EXPECT_EQ(ui::TreeItem(ui::SendMessage(tree, ui::TVM_GETNEXTITEM, ui::TVGN_PARENT, intptr_t(a11))), a1);
    const auto nodes = ui::TreeViewNodes(tree);
    ASSERT_EQ(nodes.size(), 2u);
    ASSERT_EQ(nodes[0].children.size(), 2u);
    EXPECT_EQ(nodes[0].children[0].children[0].text, u"A11");
    EXPECT_EQ(nodes[1].param, 2);
    char16_t buffer[8] = {};
    ui::TvItem item;
    // The mask names the fields to be filled in, and the item handle says which entry is asked
    // for. The text goes into the caller's buffer, whose size is given in characters.
    item.mask = ui::TVIF_TEXT | ui::TVIF_PARAM;
    item.item = a2;
    item.text = buffer;
    item.textMax = 8;
    ASSERT_EQ(ui::SendMessage(tree, ui::TVM_GETITEMW, 0, reinterpret_cast<intptr_t>(&item)), 1);
    EXPECT_EQ(std::u16string(buffer), u"A2");
    EXPECT_EQ(item.param, 12);
    ui::SendMessage(tree, ui::TVM_SELECTITEM, ui::TVGN_CARET, intptr_t(a11));
    EXPECT_EQ(ui::TreeViewSelection(tree), a11);
    // Deleting a parent takes its subtree and the selection in it.
    ui::SendMessage(tree, ui::TVM_DELETEITEM, 0, intptr_t(a1));
    // A1 takes A11 with it, so 5 items become 3: A, A2 and B. The selection stood on A11 and has
    // to become 0, not move to a neighbour or keep a dead handle.
    EXPECT_EQ(ui::SendMessage(tree, ui::TVM_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(ui::TreeViewSelection(tree), 0u);
    // Deleting the root handle empties the whole tree.
    ui::SendMessage(tree, ui::TVM_DELETEITEM, 0, static_cast<intptr_t>(ui::TVI_ROOT));
    EXPECT_EQ(ui::SendMessage(tree, ui::TVM_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(ui::TreeViewNodes(tree).empty());
    // Destroying the parent takes the tree window with it, as it is its child.
    ui::DestroyWindow(parent);
}

} // namespace
