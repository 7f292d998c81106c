// The viewer on a display with imported documents: a book in vertical pages with the headings of its
// navigation page; "URLから開く" on a page of a server here, with the wait cursor while it loads; and
// "キャンセル" on a stalled page, which leaves the window as it was (pages from the tests' server). Under
// openbox, with a person's input: the page key, the menu chosen with the pointer, the address typed and
// the dialog's buttons clicked.
#include <gtest/gtest.h>

#include <cairo.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../support/desktop_input.h"
#include "../support/local_http_server.h"
#include "../support/viewer_on_display.h"
#include "import/import_state.h"
#include "pageview/page_view.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/ipc/process.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/url_dialog.h"
#include "settings/dialog_window.h"
#include "support/book_maker.h"
#include "text/document_file.h"
#include "text/text_store.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;

using test_support::ScreenshotNamed;

// Vertical columns of dark ink inside the window's client area of the last screenshot.
int InkColumns(const std::string& name, ui::WindowHandle w) {
    // A screenshot that can't be read gives -1, below each minimum the tests ask for, so a missing
    // picture fails the check instead of passing for an empty page.
    cairo_surface_t* s = cairo_image_surface_create_from_png((fs::path(REKTA_TEST_BIN) / name).c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return -1;
    // The image is indexed with screen coordinates, so the client origin is converted first; the
    // picture has to start at the display's top left corner for the two to agree.
    ui::Point o{0, 0};
    ui::ClientToScreen(w, &o);
    ui::Rect c{};
    ui::GetClientRect(w, &c);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const int width = cairo_image_surface_get_width(s), height = cairo_image_surface_get_height(s);
    int columns = 0, runStart = -1, top = height, bottom = -1;
    // Six pixels are left out along each edge so that a border is not taken for ink, and the
    // clamps keep a window partly off the display from reading outside the image.
    for (int x = std::max(0, o.x + 6); x <= std::min(width - 1, o.x + c.right - 6); ++x) {
        int t = -1, b = -1;
        for (int y = std::max(0, o.y + 6); y < std::min(height, o.y + c.bottom - 6); ++y) {
            const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            // Brightness is weighted 3:6:1 for red, green and blue, and below 110 counts as ink. A
            // grey of 96 in all three channels gives 96 and counts; pure green gives 153 and does
            // not.
            if ((((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10 < 110) {
                if (t < 0) t = y;
                b = y;
            }
        }
        if (t >= 0) {
            // A run of neighbouring inked x positions is one candidate column; top and bottom grow
            // to the full height that its ink covers.
            if (runStart < 0) runStart = x, top = t, bottom = b;
            top = std::min(top, t), bottom = std::max(bottom, b);
        } else if (runStart >= 0) {
            // The first blank x closes a run, and only then is it judged: at least 4 pixels wide
            // and more than three times as tall as wide. A run 20 wide must span over 60 pixels,
            // so a horizontal line of text does not count.
            if (x - runStart >= 4 && bottom - top > 3 * (x - runStart)) ++columns;
            runStart = -1;
        }
    }
    cairo_surface_destroy(s);
    return columns;
}

// The dialog tests share one pattern: RunSteps takes a polling step, ChooseOpenUrl opens the
// dialog, PumpSteps lets both go on, and the checks follow. server_ is a member, so it exists
// before SetUp and until after TearDown.
class ImportGui : public test_support::ViewerWithInput {
protected:
    // The @ before the face name is the Windows mark for a font's vertical form. The ruler and
    // frame keys are 0 because a horizontal line across the client area would put ink at every x
    // and join all columns into one run for InkColumns.
    std::string IniText() const override {
        return "[Font]\r\nFaceNameMain=@Noto Serif CJK JP\r\n[Setting]\r\nWindowMax=0\r\nRulerTop=0\r\n"
               "RulerLeft=0\r\nPageFrame=0\r\n";
    }
    void SetUp() override {
        // Set before the base SetUp so that whatever it starts already has the exception for local
        // addresses; the final 1 replaces a value inherited from the environment.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        ViewerWithInput::SetUp();
    }
    // Walks the linked blocks from the first one and joins their lines with nothing added between
    // them, so a searched phrase is found even where the store broke it over two lines.
    std::string StoreText(const viewer::MainWindowState& s) {
        std::u16string all;
        for (const text::TextBlock* b = s.textStore->firstBlock; b; b = b->next)
            for (int i = 0; i < b->lineCount; ++i)
                all += text::LineText(*b, i);
        return platform::Utf16ToUtf8(all);
    }
    // Types the address into the open URL dialog and clicks 開く, as a person does.
    static bool TypeAndOpen(const std::string& url) {
        // Each part runs only if the one before succeeded: without a dialog nothing is typed, and
        // without the address OK is not clicked. False lets a polling step try again.
        const ui::WindowHandle d = settings::CurrentDialogWindow();
        return d && test_support::TypeInto(d, resources::kUrlEdit, url) &&
               test_support::ClickControl(d, ui::IDOK);
    }
    bool ChooseOpenUrl() { return Choose({"ファイル(&F)", "URLから開く(&U)…"}); }
    test_support::LocalHttpServer server_;
};

std::string Chapter(const std::string& heading, const std::string& line) {
    // The heading goes in as raw markup, which lets a caller put an element with an id inside it.
    std::string body = "<h2>" + heading + "</h2><div class=\"main_text\">";
    // Three bytes are one kana or kanji in UTF-8, so each line must begin with such a character.
    // It appears twice, once under the ruby and once in the line itself.
    for (int i = 0; i < 30; ++i)
        body += "<ruby>" + line.substr(0, 3) + "<rt>よみ</rt></ruby>" + line + "<br/>";
    return testimport::Xhtml(body + "</div>");
}

TEST_F(ImportGui, BookInVerticalPagesWithTheHeadingsOfItsNavigationPage) {
    using testimport::ManifestItem;
    // These entries differ from the chapters' own headings 一 and 二, so the heading checks below
    // show that the navigation page was the source. The second entry points at the id s inside the
    // second chapter.
    const std::string nav = testimport::Xhtml("<nav><ol><li><a href=\"c1.xhtml\">第一章　山路</a></li>"
                                              "<li><a href=\"c2.xhtml#s\">第二章　茶屋</a></li></ol></nav>");
    const std::string book = (dir_ / "yamaji.epub").string();
    ASSERT_TRUE(testimport::MakeZip(
        book,
        {{"mimetype", "application/epub+zip"},
         {"META-INF/container.xml", testimport::Container()},
         {"OEBPS/content.opf",
          testimport::Package("3.0", {"山路の本"}, "試し 書き手",
                              {{"n", "nav.xhtml", "nav"}, {"a", "c1.xhtml", ""}, {"b", "c2.xhtml", ""}})},
         {"OEBPS/nav.xhtml", nav},
         {"OEBPS/c1.xhtml", Chapter("一", "山路を登りながら、こう考えた。智に働けば角が立つ。")},
         {"OEBPS/c2.xhtml",
          Chapter("<span id=\"s\">二</span>", "情に棹させば流される。意地を通せば窮屈だ。")}}));
    viewer::MainWindowState& s = Start({book});
    ASSERT_TRUE(ui::IsWindow(window_));
    const auto& headings = s.pageView->headings.entries;
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_EQ(platform::Utf16ToUtf8(headings[0].text), "第一章　山路");
    EXPECT_EQ(platform::Utf16ToUtf8(headings[1].text), "第二章　茶屋");
    // headingPages runs parallel to the heading entries, and its size is asserted before it is
    // indexed.
    ASSERT_EQ(s.pageView->headingPages.size(), 2u);
    EXPECT_GT(s.pageView->headingPages[1], s.pageView->headingPages[0]);
    // rfind with position 0 tests for a prefix only; whatever the caption holds after the book's
    // title is left open.
    EXPECT_EQ(ui::GetWindowText(window_).rfind(u"山路の本", 0), 0u)
        << platform::Utf16ToUtf8(ui::GetWindowText(window_));
    ASSERT_TRUE(ScreenshotNamed("import_book.png")) << "no screenshot tool";
    EXPECT_GE(InkColumns("import_book.png", window_), 2); // the navigation page's two entries
    // The next spread holds the first chapter's text.
    ASSERT_TRUE(test_support::XdoTool("key Next"));
    // The key reaches the viewer through the display, so time is given for the page turn and
    // redraw before the next picture.
    Pump(std::chrono::milliseconds(1500));
    ASSERT_TRUE(ScreenshotNamed("import_book_text.png"));
    // Ten columns are more than the navigation page's two entries could give, so a page key that
    // did nothing fails here.
    EXPECT_GE(InkColumns("import_book_text.png", window_), 10);
}

TEST_F(ImportGui, UrlDialogShowsAPageWithTheWaitCursorWhileItLoads) {
    server_.Put("page.html",
                "<html><head><meta charset=utf-8><title>試しの頁</title></head><body><h1>門</h1>"
                "<p class=t>宗助は先刻から縁側へ座蒲団を持ち出して、日当りの好さそうな所へ気楽に胡坐をかいて"
                "見たが、やがて手に持っている雑誌を放り出すと共に、ごろりと横になった。</p></body></html>");
    // The slow path keeps the load going long enough for a polling step to catch the wait cursor.
    const std::string url = server_.Url("/slow/1200/page.html");
    viewer::MainWindowState& s = Start({});
    bool typed = false, waitSeen = false, dialogShot = false;
    int tick = 0;
    RunSteps(
        [&] {
            const ui::WindowHandle d = settings::CurrentDialogWindow();
            if (!typed) {
                if (!d) return false;
                // Only tick 1 types the plain address, and a failure sets the count back so that
                // the next step tries again. Ticks 2 and 3 pass idle, 4 takes the picture, and 5
                // enters the slow address and opens it.
                if (++tick == 1 && !test_support::TypeInto(d, resources::kUrlEdit, server_.Url("/page.html")))
                    tick = 0;
                if (tick == 4)
                    dialogShot = ScreenshotNamed("import_url_dialog.png"); // the dialog as the user filled it
                if (tick == 5) typed = TypeAndOpen(url);
                return false;
            }
            // SetCursor returns the cursor it replaces, which is how the current one is read; it
            // is put back at once. One sighting is enough, as waitSeen stays true.
            const uint32_t cursor = ui::SetCursor(ui::IDC_WAIT);
            ui::SetCursor(cursor);
            waitSeen = waitSeen || cursor == ui::IDC_WAIT;
            // The step answers true only once the address has been sent and the dialog has gone.
            return !d;
        },
        100);
    // The step is registered before the menu is chosen, so that it is already there when the
    // dialog opens.
    ASSERT_TRUE(ChooseOpenUrl());
    PumpSteps(std::chrono::milliseconds(30000));
    EXPECT_TRUE(typed);
    EXPECT_TRUE(dialogShot);
    EXPECT_TRUE(waitSeen);
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_NE(StoreText(s).find("宗助は先刻から縁側へ"), std::string::npos);
    EXPECT_EQ(ui::GetWindowText(window_).rfind(u"試しの頁", 0), 0u)
        << platform::Utf16ToUtf8(ui::GetWindowText(window_));
    ASSERT_TRUE(ScreenshotNamed("import_url_page.png"));
    EXPECT_GE(InkColumns("import_url_page.png", window_), 2);
}

TEST_F(ImportGui, CancelOnAStalledPageLeavesTheWindowAsItWas) {
    std::ofstream(dir_ / "story.txt", std::ios::binary) << "雪の駅\r\n\r\n　汽車は雪の中を走っていた。\r\n";
    viewer::MainWindowState& s = Start({(dir_ / "story.txt").string()});
    const std::string before = StoreText(s);
    const std::u16string caption = ui::GetWindowText(window_);
    // Without this, two empty texts would compare equal at the end and prove nothing.
    ASSERT_NE(before.find("汽車は雪の中"), std::string::npos);
    int ticks = 0;
    RunSteps(
        [&] {
            const ui::WindowHandle d = settings::CurrentDialogWindow();
            // ticks stays 0 until the address is typed and opened, so this is tried again at each
            // step and the count starts from the click.
            if (ticks == 0) {
                if (!d || !TypeAndOpen(server_.Url("/stall"))) return false;
            }
            // The click on OK makes the count 1 in the same step, so Cancel comes five steps
            // later, with the page stalled. If the click on Cancel fails, the count drops back to
            // 5 and the next step tries again.
            if (++ticks == 6) {
                ScreenshotNamed("import_url_stalled.png");
                return test_support::ClickControl(d, ui::IDCANCEL) || (--ticks, false);
            }
            return false;
        },
        100);
    ASSERT_TRUE(ChooseOpenUrl());
    PumpSteps(std::chrono::milliseconds(30000));
    EXPECT_GE(ticks, 6);
    EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
    EXPECT_EQ(StoreText(s), before);
    EXPECT_EQ(ui::GetWindowText(window_), caption);
    const std::vector<std::string> requests = server_.Requests();
    // No request at all is accepted too; what must not happen is a second one after Cancel.
    EXPECT_LE(std::count(requests.begin(), requests.end(), "/stall"), 1);
    ASSERT_TRUE(ScreenshotNamed("import_url_cancelled.png"));
    EXPECT_GE(InkColumns("import_url_cancelled.png", window_), 2);
}

} // namespace
