// Page turns, headless: each step of a turn moves the picture already on the window and draws only the
// band it uncovered; no line is composed, and the picture after the turn is the one a full repaint draws.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "pageview/line_composer.h"
#include "pageview/page_view.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "support/viewer_fixture.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"

using namespace viewer;
namespace ui = platform::ui;

namespace {

using PageTurnTest = testviewer::ViewerWindowTest;

std::vector<unsigned char> Picture(ui::WindowHandle w) {
    cairo_surface_t* s = ui::GetWindowSurface(w);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    return {data, data + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s)};
}

TEST_F(PageTurnTest, ATurnMovesThePictureAndDrawsOnlyWhatItUncovered) {
    // Pages one above the other, so a turn is a vertical scroll through the page area: horizontal writing,
    // and vertical writing, whose columns all cross the band a step uncovers.
    struct Writing {
        const char* name;
        const char* ini;
    } writings[] = {
        {"horizontal", "[Setting]\r\nWindowMax=0\r\n[Page]\r\nPageSizeSel=0\r\nPageWay=0\r\n"},
        {"vertical", "[Setting]\r\nWindowMax=0\r\n[Font]\r\nFaceNameMain=@メイリオ\r\n[Section]\r\nFeed=1.6\r\n"},
    };
    std::string text = "\xEF\xBB\xBF";
    for (int i = 0; i < 700; ++i)
        text += "第" + std::to_string(i) + "段。雪の停車場に汽車が着き、人々は黙って降りていった。\r\n";
    dir.WriteFile("long.txt", text);
    for (const Writing& writing : writings) {
        SCOPED_TRACE(writing.name);
        dir.WriteFile("RektaViewer.ini", testviewer::Utf16File(writing.ini));
        ASSERT_NE(Start({(dir.path() / "long.txt").string()}), 0u);
        ui::UpdateWindow(window);
        MainWindowState& s = *CurrentMainWindow();
        ASSERT_GT(s.pageView->pageCount, 3);

        // Page Down jumps a page at once; the page step of the mouse and wheel moves in some twenty steps.
        struct Turn {
            const char* name;
            uint32_t msg;
            uintptr_t wParam;
            bool stepped;
        };
        const Turn turns[] = {{"Page Down", ui::WM_COMMAND, 40224, false},
                              {"page step", kScrollToNextPageMessage, 0, true},
                              {"Page Down again", ui::WM_COMMAND, 40224, false}};
        for (const Turn& turn : turns) {
            Pump();
            const uint64_t composed = pageview::ComposedLineCount();
            const int32_t y = s.view.position.y;
            ui::SendMessage(window, turn.msg, turn.wParam, 0);
            ui::UpdateWindow(window);
            EXPECT_GT(s.view.position.y, y) << turn.name;
            EXPECT_EQ(pageview::ComposedLineCount(), composed) << "no line composed during the " << turn.name;
            if (turn.stepped) {
                // The last step uncovered a band far smaller than the page area.
                const platform::Rect band = s.view.verticalBand;
                platform::Rect client{};
                ui::GetClientRect(window, &client);
                EXPECT_GT(band.bottom - band.top, 0) << turn.name;
                EXPECT_LT(band.bottom - band.top, (client.bottom - s.pageView->pageAreaOffsetY) / 4) << turn.name;
            }

            const std::vector<unsigned char> scrolled = Picture(window);
            ui::InvalidateRect(window, nullptr, false);
            ui::UpdateWindow(window);
            const std::vector<unsigned char> repainted = Picture(window);
            ASSERT_EQ(scrolled.size(), repainted.size());
            size_t differing = 0;
            for (size_t i = 0; i < scrolled.size(); ++i)
                differing += scrolled[i] != repainted[i];
            EXPECT_EQ(differing, 0u) << "bytes that differ from a full repaint after the " << turn.name;
        }
        ui::SendMessage(window, ui::WM_CLOSE, 0, 0);
        Pump();
        DiscardMainWindowState();
        ClearCurrentAccelerators();
        window = 0;
    }
}

} // namespace
