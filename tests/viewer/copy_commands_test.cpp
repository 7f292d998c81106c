// Copying (40124) over window kind, selection mode and [OtherSetting] CopyinSelectmode, and the export of
// the records a search marked (40010), headless.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "pageview/find_engine.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "resources/export_dialogs.h"
#include "settings/app_settings.h"
#include "support/viewer_fixture.h"
#include "viewer/copy_commands.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"

using namespace viewer;
namespace ui = platform::ui;

namespace {

// Drives a running viewer window with mouse and command messages and checks what comes out: the
// clipboard, the argument files of launched scripts, the window's pixels or an exported file. A
// test first writes the INI and the document, then starts the window, because the settings are
// read from that INI. After that it changes settings directly in the shared window state and sends
// the command. Messages are sent synchronously, so the clipboard can be read on the next line,
// while launched programs have to be waited for. The marker below is put on the clipboard
// beforehand, so that "copied nothing" differs from "copied an empty text".
constexpr std::u16string_view kUntouched = u"(untouched)";

class CopyCommandsTest : public testviewer::ViewerWindowTest {
protected:
    // Starts the viewer on the text with a fixed page size and paints it once, so that pages exist
    // before a test drags or copies. The three bytes put before the text are the UTF-8 byte order
    // mark. A failed ASSERT leaves only this helper, not the test that called it.
    void Open(const std::string& text) {
        dir.WriteFile("RektaViewer.ini",
                      testviewer::Utf16File(
                          "[Setting]\r\nWindowMax=0\r\n[OtherSetting]\r\nLeftMouseupClipboardCopy=0\r\n"
                          "[Page]\r\nPageSizeSel=7\r\nPageWay=0\r\nPageSizeX=10.0\r\nPageSizeY=8.0\r\n"));
        dir.WriteFile("doc.txt", "\xEF\xBB\xBF" + text);
        ASSERT_NE(Start({(dir.path() / "doc.txt").string()}), 0u);
        ui::UpdateWindow(window);
        Pump();
    }
    // Looks the state up again on each call and dereferences it, so it may be used only after the
    // window has started.
    MainWindowState& S() { return *CurrentMainWindow(); }
    static void SetClipboard(std::u16string_view text) {
        ASSERT_TRUE(platform::OpenClipboard(0));
        platform::EmptyClipboard();
        platform::SetClipboardText(text);
        platform::CloseClipboard();
    }
    // Failures come back as readable texts instead of stopping the test, so a failed comparison
    // shows which step went wrong.
    static std::u16string Clipboard() {
        if (!platform::OpenClipboard(0)) return u"(closed)";
        const std::optional<std::u16string> t = platform::GetClipboardText();
        platform::CloseClipboard();
        // Rebuilding from c_str() ends the text at its first NUL, so a terminator counted in the
        // length cannot spoil a comparison.
        return t ? std::u16string(t->c_str()) : u"(none)";
    }
    // A drag over the first lines of the first page in selection mode.
    void SelectSomething() {
        MainWindowState& s = S();
        // Selection mode is on for the drag alone and put back afterwards; callers set the mode
        // they want to test themselves.
        const uint8_t before = s.app->selectMode;
        s.app->selectMode = 1;
        const pageview::TextArea& area = *s.pageView->firstPage->firstArea;
        const platform::Point scroll = s.view.position;
        // The text area is in document coordinates and the mouse messages in window ones, so the
        // scroll position is taken off: with area.left 500 and a scroll of 300, the press at left
        // + 2 lands on x 202.
        const auto at = [&](int x, int y) { return ui::MakeLParam(x - scroll.x, y - scroll.y); };
        ui::SendMessage(window, ui::WM_LBUTTONDOWN, 0, at(area.left + 2, area.top + 2));
        ui::SendMessage(window, ui::WM_MOUSEMOVE, ui::MK_LBUTTON, at(area.right - 2, area.top + 40));
        ui::SendMessage(window, ui::WM_LBUTTONUP, 0, at(area.right - 2, area.top + 40));
        s.app->selectMode = before;
    }
};

TEST_F(CopyCommandsTest, TheCopyTableOverWindowKindSelectionModeAndCopyMode) {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "第" + std::to_string(i) + "段、雪の駅。\r\n";
    Open(text);
    MainWindowState& s = S();
    // One drag serves the whole table. The selection therefore has to outlive the cases that
    // switch selection mode off: row three expects it again after the three such cases of row two.
    SelectSomething();
    const std::u16string selection = SelectionText(s);
    // An empty or tiny selection would make the comparisons below say little.
    ASSERT_GT(selection.size(), 3u);
    enum Expect { kSelection, kPage, kNothing };
    struct Case {
        bool scrapbookWindow, selecting;
        int16_t copyMode;
        Expect expect;
    };
    // In an ordinary window, CopyinSelectmode counts only in selection mode: 0 copies the
    // selection, 1 the page, 2 nothing; outside that mode the page is copied. The scrapbook window
    // never copies its page: 0 and 1 both give the selection, 2 gives nothing, and outside
    // selection mode nothing is copied.
    const Case cases[] = {
        {false, true, 0, kSelection}, {false, true, 1, kPage},     {false, true, 2, kNothing},
        {false, false, 0, kPage},     {false, false, 1, kPage},    {false, false, 2, kPage},
        {true, true, 0, kSelection},  {true, true, 1, kSelection}, {true, true, 2, kNothing},
        {true, false, 0, kNothing},   {true, false, 1, kNothing},  {true, false, 2, kNothing},
    };
    // The real number is kept because the loop turns the window into a scrapbook by its number
    // alone; it is restored before the fixture closes the window.
    const int16_t number = s.app->windowNumber;
    for (const Case& c : cases) {
        // Reset for each case, or the text copied by the case before could pass for this one's
        // result.
        SetClipboard(kUntouched);
        s.app->windowNumber = c.scrapbookWindow ? settings::kScrapbookWindowNumber : number;
        s.app->selectMode = c.selecting;
        s.app->sharedSettings.CopyinSelectmode = c.copyMode;
        ui::SendMessage(window, ui::WM_COMMAND, 40124, 0);
        const std::u16string clip = Clipboard();
        // The values are joined without separators: the second case reads "falsetrue1".
        const auto label = ::testing::Message() << c.scrapbookWindow << c.selecting << c.copyMode;
        switch (c.expect) {
        case kSelection:
            EXPECT_EQ(clip, selection) << label;
            break;
        case kPage:
            // The page's text: its first lines, every line with its break.
            EXPECT_TRUE(clip.starts_with(u"第0段、雪の駅。\r\n第1段、雪の駅。\r\n")) << label;
            // The drag also begins at the top of the page, so matching first lines alone would not
            // tell the page from the selection.
            EXPECT_NE(clip, selection) << label;
            break;
        case kNothing:
            EXPECT_EQ(clip, kUntouched) << label;
            break;
        }
    }
    s.app->windowNumber = number;
}

// External programs 4 and 5 get the selection: 5 at the release of a drag with LeftMouseupAction 1, 4
// through its command 46004; each reads it where its parameters say %s.
TEST_F(CopyCommandsTest, TheSelectionGoesToProgramsFourAndFive) {
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "第" + std::to_string(i) + "段、雪の駅。\r\n";
    Open(text);
    MainWindowState& s = S();
    // Each program writes its arguments, one a line, into a file named after it.
    for (const char* name : {"four", "five"}) {
        // The arguments go to a .tmp file that is then renamed, so once the .args file exists its
        // contents are complete. $0 is the script's own path, which makes "four" write
        // "four.args".
        const std::string script =
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n";
        dir.WriteFile(name, script);
        // The scripts are started as programs, which needs the execute permission.
        std::filesystem::permissions(dir.path() / name, std::filesystem::perms::owner_all);
    }
    const auto program = [&](const char* name) {
        return platform::Utf8ToUtf16((dir.path() / name).string());
    };
    settings::SharedSettings& sh = s.app->sharedSettings;
    settings::SetText(sh.ProgramPath4, program("four"));
    settings::SetText(sh.Param4, u"--word %s");
    settings::SetText(sh.ProgramPath5, program("five"));
    settings::SetText(sh.Param5, u"%S");
    settings::SetText(sh.Id4, u"four");
    settings::SetText(sh.Id5, u"five");
    sh.MaxExtract = 1000;
    // The External programs menu takes the two programs (settings kept as set here).
    ui::SendMessage(window, kSharedSettingsChangedMessage, 0, 1);
    // The program runs on its own, so its file is polled for up to 200 × 50 ms, about 10 seconds,
    // while the window's messages are still handled. If it never appears the result is "(none)".
    const auto argsOf = [&](const char* name) {
        const std::filesystem::path f = dir.path() / (std::string(name) + ".args");
        for (int i = 0; i < 200 && !std::filesystem::exists(f); ++i) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::filesystem::exists(f) ? dir.ReadFile(std::string(name) + ".args") : std::string("(none)");
    };

    // Set before the drag, since it is the button's release that starts program five.
    sh.LeftMouseupAction = 1;
    SelectSomething();
    const std::u16string selection = SelectionText(s);
    ASSERT_GT(selection.size(), 3u);
    // The scripts' printf ends each argument with a line feed, hence the one added here.
    const std::string expected = platform::Utf16ToUtf8(selection) + "\n";
    EXPECT_EQ(argsOf("five"), expected);

    // With another action set, program four is started by its command alone, using the selection
    // that the earlier drag left.
    sh.LeftMouseupAction = 2;
    ui::SendMessage(window, ui::WM_COMMAND, 46004, 0);
    // Param4 holds a fixed word before %s, so that word arrives as an argument of its own, on its
    // own line.
    EXPECT_EQ(argsOf("four"), "--word\n" + expected);
}

TEST_F(CopyCommandsTest, NothingSelectedCopiesNothingAndThePageLeavesItsRubyOut) {
    // The lines hold ruby in 《》, ruby whose base is opened by ｜, and a gaiji note that names
    // U+3042, which is あ.
    Open("雪《ゆき》の駅に着く。\r\n｜汽車《きしゃ》は行く。\r\n※［＃「ＡＢ」、U+3042］x\r\n");
    MainWindowState& s = S();
    // Selection mode is on but nothing has been dragged, so the copy must leave the marker in
    // place.
    s.app->selectMode = 1;
    s.app->sharedSettings.CopyinSelectmode = 0;
    SetClipboard(kUntouched);
    ui::SendMessage(window, ui::WM_COMMAND, 40124, 0);
    EXPECT_EQ(Clipboard(), kUntouched);
    s.app->selectMode = 0;
    // With the option off, the note shrinks to its ※. The clipboard needs no reset between these
    // copies, because each expected text differs from the one before.
    s.app->sharedSettings.FindOptionGaiji = 0;
    ui::SendMessage(window, ui::WM_COMMAND, 40124, 0);
    EXPECT_EQ(Clipboard(), u"雪の駅に着く。\r\n汽車は行く。\r\n※x\r\n");
    // With [OtherSetting] FindOptionGaiji the gaiji note gives its character.
    s.app->sharedSettings.FindOptionGaiji = 1;
    ui::SendMessage(window, ui::WM_COMMAND, 40124, 0);
    EXPECT_EQ(Clipboard(), u"雪の駅に着く。\r\n汽車は行く。\r\nあx\r\n");
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

// A drag over three vertical columns that starts on a gaiji: the window's picture is read back, and the
// highlighted characters of the first column are the copied ones, the gaiji's character first.
TEST_F(CopyCommandsTest, TheCopiedSelectionIsTheHighlightedText) {
    // Written here instead of through Open, since this test needs a vertical font (the @ face) and
    // selection mode on from the start.
    dir.WriteFile("RektaViewer.ini",
                  testviewer::Utf16File(
                      "[Font]\r\nFaceNameMain=@メイリオ\r\nDWriteFlag=0\r\n[Setting]\r\nWindowMax=0\r\n"
                      "SelectMode=1\r\n[OtherSetting]\r\nLeftMouseupClipboardCopy=0\r\n"));
    // The gaiji follows three characters, so it is the fourth of the eleven in the first column.
    const std::u16string first = u"なにぬ", rest = u"ねのはひふへほ";
    dir.WriteFile("doc.txt", "\xEF\xBB\xBF" + platform::Utf16ToUtf8(first) + "※［＃「ＡＢ」、U+3042］" +
                                 platform::Utf16ToUtf8(rest) +
                                 "\r\nまみむめもやゆよらりるれろ\r\nさしすせそたちつてと\r\n");
    ASSERT_NE(Start({(dir.path() / "doc.txt").string()}), 0u);
    ui::UpdateWindow(window);
    Pump();
    MainWindowState& s = S();
    ASSERT_EQ(s.app->selectMode, 1);
    cairo_surface_t* surface = ui::GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    // Reads straight from the image memory, so cairo's pending drawing is flushed first. The
    // stride is in bytes, hence the row is found before the cast to 32-bit pixels. The mask drops
    // the top byte, leaving red, green and blue. Coordinates are not checked and must lie inside
    // the image.
    const auto pixel = [&](int x, int y) {
        cairo_surface_flush(surface);
        const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                            y * cairo_image_surface_get_stride(surface));
        return row[x] & 0xFFFFFF;
    };
    const auto ink = [&](int x, int y) {
        const uint32_t p = pixel(x, y);
        return ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
    };
    // High red and green with lower blue, a yellow tint: 0xFFFF80 counts, while white fails on its
    // blue.
    const auto highlighted = [&](int x, int y) {
        const uint32_t p = pixel(x, y);
        return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) < 170;
    };
    // The columns as drawn, right to left, with the top and bottom of their ink.
    struct Column {
        int left, right, top, bottom;
    };
    std::vector<Column> columns;
    const int width = cairo_image_surface_get_width(surface),
              height = cairo_image_surface_get_height(surface);
    platform::Rect view{};
    ASSERT_TRUE(ui::GetClientRect(window, &view));
    // Vertical text runs from right to left, so scanning leftwards puts the first column at index
    // 0. The scan stops once a fourth band is begun; being one pixel wide by then, it is removed
    // by the width filter below.
    for (int x = std::min(width, static_cast<int>(view.right)) - 1; x >= 0 && columns.size() < 4; --x) {
        int top = -1, bottom = -1;
        for (int y = 40; y < std::min(height, static_cast<int>(view.bottom)) - 40; ++y)
            if (ink(x, y)) {
                if (top < 0) top = y;
                bottom = y;
            }
        // Page edges and marks are lines a pixel or two wide: a column is a band of text a few pixels on.
        if (top >= 0 && bottom - top > 60) {
            // The scan moves left, so a band goes on when its left edge is the x just visited:
            // after {700, 700}, x 699 extends it to {699, 700}. A single x without enough ink
            // starts a new band.
            if (!columns.empty() && columns.back().left == x + 1) {
                Column& c = columns.back();
                c.left = x;
                c.top = std::min(c.top, top);
                c.bottom = std::max(c.bottom, bottom);
            } else {
                columns.push_back({x, x, top, bottom});
            }
        }
    }
    // Bands up to six pixels wide go: 695 to 700 differs by 5 and is dropped, 694 to 700 is kept.
    std::erase_if(columns, [](const Column& c) { return c.right - c.left < 6; });
    ASSERT_GE(columns.size(), 3u);
    const Column &one = columns[0], &two = columns[1], &three = columns[2];
    // The second column holds 13 characters of one pitch.
    const double pitch = (two.bottom - two.top + 1) / 13.0;
    // The presses below aim at fifths of a character, which means little at a tiny pitch.
    ASSERT_GT(pitch, 6.0);
    // A press takes the character boundary nearest to it: just inside the gaiji's top.
    const int gaijiY = static_cast<int>(one.top + 3.2 * pitch);
    // These points were measured in the window's picture, so no scroll position is taken off here.
    const auto at = [&](int x, int y) { return ui::MakeLParam(x, y); };
    // With a column top of 50 and a pitch of 20, the press is at y 114: 4 pixels from the boundary
    // at 110 before the gaiji and 16 from the one at 130 after it.
    ui::SendMessage(window, ui::WM_LBUTTONDOWN, 0, at((one.left + one.right) / 2, gaijiY));
    // Ends 2.2 characters down the third column, nearest to the boundary after its second, so さし
    // is the last text taken.
    ui::SendMessage(window, ui::WM_MOUSEMOVE, ui::MK_LBUTTON,
                    at((three.left + three.right) / 2, static_cast<int>(three.top + 2.2 * pitch)));
    ui::SendMessage(window, ui::WM_LBUTTONUP, 0,
                    at((three.left + three.right) / 2, static_cast<int>(three.top + 2.2 * pitch)));
    // The whole window is repainted before its pixels are read, so the picture shows the finished
    // selection.
    ui::InvalidateRect(window, nullptr, true);
    ui::UpdateWindow(window);
    Pump();
    const std::u16string copied = SelectionText(s);
    EXPECT_EQ(copied, u"あ" + rest + u"\r\nまみむめもやゆよらりるれろ\r\nさし");
    // The highlight of the first column starts at its fourth character, the gaiji's, as the copy does.
    int top = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        if (highlighted((one.left + one.right) / 2, y)) {
            if (top < 0) top = y;
            bottom = y;
        }
    ASSERT_GE(top, 0) << "nothing highlighted";
    // Half a character of tolerance still catches a shift by one: with top 50 and pitch 20, 100 to
    // 120 passes, while a start at 90 or 130 fails.
    EXPECT_NEAR(top, one.top + 3 * pitch, pitch / 2);
    // The selection runs on into the next column, so the highlight has to reach the first column's
    // last character.
    EXPECT_GT(bottom, one.bottom - pitch);
}

// Builds on the copy fixture to open numbered records and mark some through the column search, the
// state the export command works from.
class ExportRecordsTest : public CopyCommandsTest {
protected:
    // Every line a record "AB<n>x" with 雪 on the lines given; a column search for 雪 marks those.
    void OpenRecords(std::initializer_list<int> snowLines) {
        std::string text;
        for (int i = 0; i < 80; ++i) {
            bool snow = false;
            for (int l : snowLines)
                snow = snow || l == i;
            text += "AB" + std::to_string(1000 + i) + (snow ? "雪" : "x") + "xxx\r\n";
        }
        Open(text);
        pageview::TextCondition& t = S().findEngine->columns.text[0];
        t.Enabled = 1;
        t.Column = 7;
        t.Length = 1;
        platform::CopyToFixed(std::span<char16_t>(t.Value), u"雪");
        ui::SendMessage(window, 32790, 0, 0);
        // Boxes recorded up to here are dropped, so the tests count only those of the export.
        platform::ClearRecordedMessageBoxes();
    }
};

TEST_F(ExportRecordsTest, WithoutMarkedRecordsTheCommandOnlyWarns) {
    OpenRecords({});
    ASSERT_FALSE(pageview::HasSelectedRanges(*S().pageView));
    // A file name is queued although no dialog should ask for one: if the command went on
    // regardless, never.txt would be written and the last check would fail.
    ui::QueueCommonDialogAnswer({true, platform::Utf8ToUtf16((dir.path() / "never.txt").string())});
    ui::SendMessage(window, ui::WM_COMMAND, 40010, 0);
    // The unused answer is removed so that no later dialog can take it.
    ui::ClearCommonDialogAnswers();
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"選択レコードがありません");
    EXPECT_EQ(boxes[0].flags, platform::kMbIconWarning);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "never.txt"));
}

TEST_F(ExportRecordsTest, TheMarkedRecordsGoToTheFileInTheChosenEncoding) {
    OpenRecords({3, 40, 77});
    ASSERT_TRUE(pageview::HasSelectedRanges(*S().pageView));
    ui::SetModalDriver([](ui::WindowHandle strip) {
        // Windows without the encoding list are left alone.
        if (!ui::GetDlgItem(strip, resources::kExportEncodingList)) return;
        // UTF-16 big-endian with its mark, LF line ends.
        ui::SendDlgItemMessage(strip, resources::kExportEncodingList, ui::CB_SETCURSEL, 5, 0);
        // Setting a list's selection by message sends no change notice, so the notice a user's
        // choice would cause is sent by hand; the same goes for the check box and the line-end
        // list below.
        ui::SendMessage(strip, ui::WM_COMMAND,
                        ui::MakeWParam(resources::kExportEncodingList, ui::CBN_SELCHANGE), 0);
        ui::CheckDlgButton(strip, resources::kExportMarkBox, ui::BST_CHECKED);
        ui::SendMessage(strip, ui::WM_COMMAND, ui::MakeWParam(resources::kExportMarkBox, ui::BN_CLICKED), 0);
        ui::SendDlgItemMessage(strip, resources::kExportLineEndList, ui::CB_SETCURSEL, 2, 0);
        ui::SendMessage(strip, ui::WM_COMMAND,
                        ui::MakeWParam(resources::kExportLineEndList, ui::CBN_SELCHANGE), 0);
    });
    ui::QueueCommonDialogAnswer({true, platform::Utf8ToUtf16((dir.path() / "out.txt").string())});
    ui::SendMessage(window, ui::WM_COMMAND, 40010, 0);
    ui::SetModalDriver(nullptr);
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"3 件出力しました。");
    EXPECT_EQ(boxes[0].flags, platform::kMbIconInformation);
    // The expected bytes are built by hand: the mark FE FF, then each UTF-16 unit with its high
    // byte first, so A becomes 00 41, 雪 becomes 96 EA and the line end 00 0A.
    std::string expected = "\xFE\xFF";
    for (const char* line : {"AB1003雪xxx\n", "AB1040雪xxx\n", "AB1077雪xxx\n"}) {
        for (char16_t u : platform::Utf8ToUtf16(line)) {
            expected += char(u >> 8);
            expected += char(u & 0xFF);
        }
    }
    EXPECT_EQ(dir.ReadFile("out.txt"), expected);
    EXPECT_EQ(S().app->relayoutFlag, 0);
}

} // namespace
