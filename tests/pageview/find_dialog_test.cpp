// The find dialog and the column search dialog driven headless: what a press of a search button sends,
// the history list, Delete in the dropped-down list, the options without the expression library, and
// the checks of the column entries.
#include "pageview/find_dialog.h"

#include <gtest/gtest.h>


#include "pageview/column_search_dialog.h"
#include "pageview/find_engine.h"
#include "platform/base/strings.h"
#include "platform/ui/beep.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/find_dialogs.h"
#include "settings/app_settings.h"
#include "settings/window_settings.h"

namespace pageview {
namespace {

namespace ui = platform::ui;
using namespace resources;

// A plain window procedure cannot reach the fixture, so the messages land in this shared vector.
// Press empties it before its click and TearDown after the test, or messages from earlier steps
// would break the whole-vector comparisons.
std::vector<uint32_t> g_sent; // messages the stand-in main window received

// Records the message numbers 32768 to 32999, which keeps ordinary window traffic out of g_sent. A
// recorded message is still passed on to DefWindowProc.
intptr_t MainProc(platform::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg >= 32768 && msg < 33000) g_sent.push_back(msg);
    return ui::DefWindowProc(w, msg, wParam, lParam);
}

class FindDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::WindowClass cls;
        cls.name = u"FindDialogTestMain";
        cls.proc = MainProc;
        // SetUp runs for every test, but a window class can be registered under one name just
        // once; the function-local static makes the call happen on the first run alone.
        static const bool registered = ui::RegisterClass(cls);
        (void)registered;
        main = ui::CreateWindowEx(0, u"FindDialogTestMain", u"main", ui::WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                  0, 0, nullptr);
        ConstructFindEngine(engine);
        ws.AutoClose = 0;
    }
    // The dialog goes before its main window, and g_sent is emptied last so that messages sent
    // during the teardown cannot reach the next test. A test may have destroyed the dialog
    // already, so DestroyFindDialog has to accept a second call.
    void TearDown() override {
        DestroyFindDialog(engine);
        ui::DestroyWindow(main);
        g_sent.clear();
    }
    // The dialog takes its starting options from ws, so a test that needs other settings changes
    // ws before calling this. A failed ASSERT leaves this helper only, not the calling test; combo
    // then stays 0.
    void Open() {
        ASSERT_TRUE(ShowFindDialog(engine, ws, main, &dialog));
        combo = ui::GetDlgItem(dialog, kFindText);
    }
    void Type(std::u16string_view text) { ui::UserType(combo, text); }
    // Empties the record before the click, so g_sent afterwards holds what this one press sent.
    void Press(int32_t id = kFindDown) {
        g_sent.clear();
        ui::UserClick(ui::GetDlgItem(dialog, id));
    }
    // Reads the texts out of the control itself, top entry first, so the tests can compare what
    // the user sees with the ring in the engine.
    std::vector<std::u16string> ListItems() {
        std::vector<std::u16string> out;
        const intptr_t n = ui::SendMessage(combo, ui::CB_GETCOUNT, 0, 0);
        for (intptr_t i = 0; i < n; ++i) {
            // CB_GETLBTEXT is given no buffer size, so an entry must fit in 63 characters and the
            // terminator.
            char16_t buf[64] = {};
            ui::SendMessage(combo, ui::CB_GETLBTEXT, static_cast<uintptr_t>(i),
                            reinterpret_cast<intptr_t>(buf));
            out.emplace_back(buf);
        }
        return out;
    }

    platform::WindowHandle main = 0, dialog = 0, combo = 0;
    FindEngine engine;
    settings::WindowSettings ws{};
};

TEST_F(FindDialogTest, ASecondPressWithTheSameTextStepsAndAChangedOptionSearchesAnew) {
    Open();
    EXPECT_FALSE(ui::IsWindowVisible(dialog));
    Type(u"雪");
    Press();
    EXPECT_EQ(g_sent, std::vector<uint32_t>{kSearchDocumentMessage});
    // Neither text nor options changed since the last press, so the dialog asks for the next hit
    // instead of a new search.
    Press();
    EXPECT_EQ(g_sent, std::vector<uint32_t>{kSearchNextMessage});
    // The other button alone does not count as a change: the search is kept and only the direction
    // of the step differs.
    Press(kFindUp);
    EXPECT_EQ(g_sent, std::vector<uint32_t>{kSearchPreviousMessage});
    ui::UserClick(ui::GetDlgItem(dialog, kFindUppercase));
    // The click writes the option into the engine's block at once, without waiting for a press of
    // a search button.
    EXPECT_EQ(engine.block.Uppercase, 1);
    Press();
    EXPECT_EQ(g_sent, std::vector<uint32_t>{kSearchDocumentMessage});
    EXPECT_EQ(ListItems(), std::vector<std::u16string>{u"雪"}); // present already: neither added nor moved

    // An empty text only beeps.
    Type(u"");
    // The beep count runs on across presses, so the check compares it with the value just before
    // this one.
    const int beeps = ui::BeepCount();
    Press();
    EXPECT_TRUE(g_sent.empty());
    EXPECT_EQ(ui::BeepCount(), beeps + 1);
}

TEST_F(FindDialogTest, TheHistoryKeepsThirtyNewestFirst) {
    Open();
    // 31 different texts go into 30 places: the last one, 語30, pushes out 語0, which leaves 語1 at
    // the bottom.
    for (int i = 0; i < 31; ++i) {
        Type(u"語" + platform::Utf8ToUtf16(std::to_string(i)));
        Press();
    }
    std::vector<std::u16string> items = ListItems();
    ASSERT_EQ(items.size(), 30u);
    EXPECT_EQ(items.front(), u"語30");
    EXPECT_EQ(items.back(), u"語1");
    // The list in the control and the ring in the engine are two copies of the history and have to
    // stay equal, order included.
    EXPECT_EQ(HistoryNewestFirst(engine.block.history), items);
    // A text already present, wherever it stands, stays where it is.
    Type(u"語5");
    Press();
    EXPECT_EQ(ListItems(), items);
}

TEST_F(FindDialogTest, DeleteInTheDroppedDownListRemovesTheEntryAndClosedItEdits) {
    Open();
    for (const char16_t* t : {u"甲", u"乙", u"甲乙"}) {
        Type(t);
        Press();
    }
    // 乙 is the last searched text but one; search it again so that it is the last one.
    Type(u"乙");
    Press();
    EXPECT_EQ(g_sent, std::vector<uint32_t>{kSearchDocumentMessage});
    // Searching 乙 again did not move it to the top; the list still shows the order in which the
    // texts were first searched.
    ASSERT_EQ(ListItems(), (std::vector<std::u16string>{u"甲乙", u"乙", u"甲"}));

    // Closed: Delete edits the text.
    ui::SetWindowText(combo, u"乙丙");
    // A saved edit procedure shows that the combo's edit field is subclassed, which the key
    // presses below depend on.
    ASSERT_NE(CurrentFindComboSubclass()->editProc, nullptr);
    ui::UserComboKey(combo, ui::VK_DELETE); // the caret stands at the end: nothing after it
    EXPECT_EQ(ui::GetWindowText(combo), u"乙丙");
    EXPECT_EQ(ListItems().size(), 3u);

    // Dropped down with 乙 highlighted: it leaves the list and the history, and the main window is told.
    ui::UserDropDown(combo, true);
    // Index 1 is 乙 in the list 甲乙, 乙, 甲.
    ui::SendMessage(combo, ui::CB_SETCURSEL, 1, 0);
    // Emptied after the list was dropped down and the entry selected, so that what Delete itself
    // sends is all that is left to compare.
    g_sent.clear();
    ui::UserComboKey(combo, ui::VK_DELETE);
    EXPECT_EQ(ListItems(), (std::vector<std::u16string>{u"甲乙", u"甲"}));
    EXPECT_EQ(HistoryNewestFirst(engine.block.history), (std::vector<std::u16string>{u"甲乙", u"甲"}));
    EXPECT_EQ(g_sent, std::vector<uint32_t>{kSearchHistoryChangedMessage});
    ui::UserDropDown(combo, false);
    // It was the last searched text: the next press searches anew.
    Type(u"乙");
    // Had the dialog kept 乙 as its last text, this press would count as a repeat and send
    // kSearchNextMessage.
    Press();
    EXPECT_EQ(g_sent, std::vector<uint32_t>{kSearchDocumentMessage});
}

TEST_F(FindDialogTest, OptionsFollowTheEngineAndTheLibrary) {
    // Both options are on from the start, to show that the expression option wins: the word option
    // keeps its value but its box is disabled.
    ws.WordUnit = 1;
    ws.RegularExpression = 1;
    Open();
    EXPECT_EQ(ui::IsDlgButtonChecked(dialog, kFindRegularExpression), ui::BST_CHECKED);
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(dialog, kFindWordUnit)));
    EXPECT_FALSE(ui::GetDlgItemText(dialog, kFindVersion).empty());
    // Switching expressions off gives the word option back; the second click below takes it away
    // again, and its value of 1 has to survive both.
    ui::UserClick(ui::GetDlgItem(dialog, kFindRegularExpression));
    EXPECT_EQ(engine.block.RegularExpression, 0);
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(dialog, kFindWordUnit)));
    ui::UserClick(ui::GetDlgItem(dialog, kFindRegularExpression));
    EXPECT_EQ(engine.block.WordUnit, 1); // disabled, not changed
    // The dialog handle is reused for a second engine below, so the first dialog is closed here.
    DestroyFindDialog(engine);

    // The switch has to cover only the construction, where the engine binds the library. The
    // engine built here stays without it after the switch is reset, and engines built later find
    // the library again.
    platform::SetRegexLibraryMissingForTest(true);
    FindEngine missing;
    ConstructFindEngine(missing);
    platform::SetRegexLibraryMissingForTest(false);
    ASSERT_TRUE(ShowFindDialog(missing, ws, main, &dialog));
    // ws was set to ask for expressions, yet without the library the box comes up unchecked and
    // disabled, and the block holds 0.
    EXPECT_EQ(ui::IsDlgButtonChecked(dialog, kFindRegularExpression), ui::BST_UNCHECKED);
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(dialog, kFindRegularExpression)));
    EXPECT_EQ(missing.block.RegularExpression, 0);
    EXPECT_TRUE(ui::GetDlgItemText(dialog, kFindVersion).empty());
    // TearDown knows only the fixture's engine, and this one is a local that ends with the test,
    // so its dialog must be closed here.
    DestroyFindDialog(missing);
}

TEST_F(FindDialogTest, HistoryLoadsIntoTheListAndOptionsWaitForTheLastSearch) {
    Open();
    // These entries go straight into the ring, past the dialog; the message below, with the
    // block's address in its last argument, makes the dialog fill its list from them.
    AddHistoryEntry(engine.block.history, u"古い");
    AddHistoryEntry(engine.block.history, u"新しい");
    ui::SendMessage(dialog, kHistoryLoadedMessage, 0, reinterpret_cast<intptr_t>(&engine.block));
    EXPECT_EQ(ListItems(), (std::vector<std::u16string>{u"新しい", u"古い"}));

    // While a last search is valid its options must hold: the call returns 1 and Uppercase stays
    // 0, although the settings say 1.
    engine.block.LastSearchValid = 1;
    engine.block.Uppercase = 0;
    ws.Uppercase = 1;
    auto app = std::make_unique<settings::AppSettings>();
    app->windowSettings.Uppercase = 1;
    EXPECT_EQ(SendFindOptionsToDialog(engine, *app), 1);
    EXPECT_EQ(engine.block.Uppercase, 0);
    engine.block.LastSearchValid = 0;
    // With no valid last search the settings are taken over, both in the block and in the check
    // box, and the call returns 0.
    EXPECT_EQ(SendFindOptionsToDialog(engine, *app), 0);
    EXPECT_EQ(engine.block.Uppercase, 1);
    EXPECT_EQ(ui::IsDlgButtonChecked(dialog, kFindUppercase), ui::BST_CHECKED);
}

// The column dialog run modally; the driver types and presses as the user would.
struct ColumnRun {
    // Pairs of control id and text, typed in this order after the boxes in checked have been
    // clicked.
    std::vector<std::pair<int32_t, std::u16string>> typed;
    std::vector<int32_t> checked;
    int32_t press = ui::IDOK;
    std::vector<platform::MessageBoxRecord> boxes;
    platform::WindowHandle focus = 0;
    // The id is kept besides the handle because the control is gone once the dialog has closed.
    int32_t focusId = 0;
};

// Plays one session of the modal dialog and returns what ShowColumnSearchDialog returned. The
// driver stands in for the user while that call is waiting, and leaves the boxes and the focus in
// run.
bool RunColumns(FindEngine& engine, ColumnRun& run) {
    ui::SetModalDriver([&](platform::WindowHandle d) {
        for (int32_t id : run.checked)
            ui::UserClick(ui::GetDlgItem(d, id));
        for (const auto& [id, text] : run.typed)
            ui::UserType(ui::GetDlgItem(d, id), text);
        // Boxes shown while the texts were being typed are dropped here; run.boxes holds those
        // that the button press caused.
        platform::ClearRecordedMessageBoxes();
        ui::UserClick(ui::GetDlgItem(d, run.press));
        run.boxes = platform::RecordedMessageBoxes();
        // Read before the dialog is ended, because a refused entry is recognised by the focus
        // being put on it.
        run.focus = ui::GetFocus();
        run.focusId = ui::GetDlgCtrlID(run.focus);
        // A refused OK leaves the dialog open and the modal call would not return, so it is ended
        // as a cancel, which gives false.
        if (ui::IsWindow(d) && ui::IsWindowVisible(d)) ui::EndDialog(d, ui::IDCANCEL);
    });
    const bool ok = ShowColumnSearchDialog(engine, 0);
    // The driver holds references to this call's run, so it must not stay installed after the
    // return.
    ui::SetModalDriver(nullptr);
    return ok;
}

TEST(ColumnSearchDialog, EntriesAreCheckedAsTypedAndOnOk) {
    // Within a row the first id is the check box, then come the column at +1, the length at +2
    // and, in a number row, the value at +3.
    const int32_t regexColumn = kColumnRegexFirst + 1, number = kColumnNumberFirst, text = kColumnTextFirst;
    // The limits are tried from both sides: text length 1024 passes and 1025 does not, number
    // length 33 is over 32, and a length left out counts as not above zero. The values .5 and a
    // lone minus pass while 5. and 1.2.3 do not. The first case shows that a bad column is refused
    // even in an unchecked row.
    struct Case {
        std::vector<int32_t> checked;
        std::vector<std::pair<int32_t, std::u16string>> typed;
        const char16_t* message; // null: OK passes
        int32_t focus;
    } cases[] = {
        {{}, {{regexColumn, u"12a"}}, u"数値が正しく入力されていません。 ", regexColumn},
        {{number}, {{number + 1, u"3"}}, u"０より大きい数値を入力して下さい。 ", number + 2},
        {{number},
         {{number + 1, u"3"}, {number + 2, u"33"}},
         u"１以上３２以下の数値を入力して下さい。 ",
         number + 2},
        {{text},
         {{text + 1, u"3"}, {text + 2, u"1025"}},
         u"１以上１０２４以下の数値を入力して下さい。 ",
         text + 2},
        {{text}, {{text + 1, u"3"}, {text + 2, u"1024"}}, nullptr, 0},
        {{number}, {{number + 1, u"1"}, {number + 2, u"2"}, {number + 3, u".5"}}, nullptr, 0},
        {{number}, {{number + 1, u"1"}, {number + 2, u"2"}, {number + 3, u"-"}}, nullptr, 0},
        {{number},
         {{number + 1, u"1"}, {number + 2, u"2"}, {number + 3, u"5."}},
         u"数値が正しく入力されていません。 ",
         number + 3},
        {{number},
         {{number + 1, u"1"}, {number + 2, u"2"}, {number + 3, u"1.2.3"}},
         u"数値が正しく入力されていません。 ",
         number + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? platform::Utf16ToUtf8(c.message) : "passes");
        // A new engine for each case, since an accepted OK stores its conditions in the engine and
        // the next case would start from them.
        FindEngine engine;
        ConstructFindEngine(engine);
        ColumnRun run;
        run.checked = c.checked;
        run.typed = c.typed;
        const bool ok = RunColumns(engine, run);
        EXPECT_EQ(ok, c.message == nullptr);
        if (c.message) {
            // An ASSERT, because the lines below read the first box and there must be one.
            ASSERT_EQ(run.boxes.size(), 1u);
            EXPECT_EQ(run.boxes[0].text, c.message);
            EXPECT_EQ(run.boxes[0].title, u"RektaViewer");
            EXPECT_EQ(run.focusId, c.focus);
        } else {
            EXPECT_TRUE(run.boxes.empty());
        }
    }
}

TEST(ColumnSearchDialog, OkCopiesTheConditionsBackAndCancelKeepsThem) {
    FindEngine engine;
    ConstructFindEngine(engine);
    // A number row takes five control ids, so +5 is the check box of the row stored in
    // columns.number[1].
    const int32_t number = kColumnNumberFirst + 5; // second number row
    ColumnRun run;
    run.checked = {number};
    run.typed = {{number + 1, u"1234567"}, {number + 2, u"3"}, {number + 3, u"100"}};
    ASSERT_TRUE(RunColumns(engine, run));
    const NumberCondition& n = engine.columns.number[1];
    EXPECT_EQ(n.Enabled, 1);
    EXPECT_EQ(n.Column, 123456); // seven digits read as the first six
    EXPECT_EQ(n.Length, 3);
    EXPECT_EQ(std::u16string(n.Value.data()), u"100");
    EXPECT_EQ(n.ColumnInvalid, 0);

    // Second session on the same engine: 999 is typed over the value, but cancelling must leave
    // the stored 100.
    ColumnRun cancel;
    cancel.typed = {{number + 3, u"999"}};
    cancel.press = ui::IDCANCEL;
    EXPECT_FALSE(RunColumns(engine, cancel));
    EXPECT_EQ(std::u16string(engine.columns.number[1].Value.data()), u"100");
}

TEST(ColumnSearchDialog, WithoutTheLibraryTheExpressionRowsCannotBeChecked) {
    platform::SetRegexLibraryMissingForTest(true);
    FindEngine engine;
    ConstructFindEngine(engine);
    platform::SetRegexLibraryMissingForTest(false);
    // A condition left enabled in the engine, as from an earlier use; pressing OK without the
    // library has to switch it off.
    engine.columns.regex[0].Enabled = 1;
    engine.columns.regex[0].Column = 1;
    bool disabled = false, versionEmpty = false;
    ui::SetModalDriver([&](platform::WindowHandle d) {
        // Copied into locals while the dialog exists, as its controls cannot be asked after OK.
        disabled = !ui::IsWindowEnabled(ui::GetDlgItem(d, kColumnRegexFirst));
        versionEmpty = ui::GetDlgItemText(d, kColumnVersion).empty();
        ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
    });
    EXPECT_TRUE(ShowColumnSearchDialog(engine, 0));
    ui::SetModalDriver(nullptr);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(versionEmpty);
    EXPECT_EQ(engine.columns.regex[0].Enabled, 0);
}

// A number read up to a bad character is still returned: 12a gives 12 together with the invalid
// flag. Digits after the sixth are cut without setting it, and an empty text is a valid 0.
TEST(ColumnSearchDialog, ColumnNumbersReadAsTheDialogReadsThem) {
    struct Case {
        const char16_t* text;
        int32_t value;
        bool invalid;
    } cases[] = {{u"", 0, false},    {u"12", 12, false},          {u" -7", -7, false},
                 {u"12a", 12, true}, {u"1234567", 123456, false}, {u"a", 0, true},
                 {u"+5", 5, false}};
    for (const Case& c : cases) {
        bool invalid = false;
        EXPECT_EQ(ReadColumnNumber(c.text, invalid), c.value) << platform::Utf16ToUtf8(c.text);
        EXPECT_EQ(invalid, c.invalid) << platform::Utf16ToUtf8(c.text);
    }
}

} // namespace
} // namespace pageview
