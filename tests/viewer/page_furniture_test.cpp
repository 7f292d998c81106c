// The fonts of the page furniture, headless: the window builds the page-number, running-head and ruler
// fonts when it is made, and each once again for every zoom step and every new set of view settings.
#include <gtest/gtest.h>

#include "pageview/page_view.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"

using namespace viewer;
namespace ui = platform::ui;
namespace gfx = platform::gfx;

namespace {

using PageFurnitureTest = testviewer::ViewerWindowTest;

int32_t FontHeight(gfx::HFONT font) {
    platform::LogFontW lf{};
    if (!font || gfx::GetObjectW(font, sizeof lf, &lf) != sizeof lf) return 0;
    return lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
}

TEST_F(PageFurnitureTest, ZoomAndViewSettingsRebuildEachFontOnce) {
    // The GDI fonts (DirectWrite layouts are made and checked on the Direct2D path).
    dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n[Font]\r\nDWriteFlag=0\r\n"));
    dir.WriteFile("a.txt", "\xEF\xBB\xBF" "一行目\r\n二行目\r\n");
    ASSERT_NE(Start({(dir.path() / "a.txt").string()}), 0u);
    MainWindowState& s = *CurrentMainWindow();
    EXPECT_EQ(s.fontBuilds.pageNumber, 1);
    EXPECT_EQ(s.fontBuilds.runningHead, 1);
    EXPECT_EQ(s.fontBuilds.ruler, 1);
    ASSERT_NE(s.pageView->pageNumberFont, nullptr);
    ASSERT_NE(s.pageView->runningHeadFont, nullptr);
    const int32_t plain = FontHeight(s.pageView->pageNumberFont.get());
    ASSERT_GT(plain, 0);

    struct Step {
        const char* name;
        uint32_t msg;
        intptr_t lParam;
        int built; // builds of each font the step adds
    };
    const Step steps[] = {
        {"zoom to level 4", kSetZoomLevelMessage, 4, 1},
        {"zoom to the level it has", kSetZoomLevelMessage, 4, 0},
        {"new view settings", kApplyViewSettingsMessage, 0, 1},
        {"zoom back to level 0", kSetZoomLevelMessage, 0, 1},
    };
    for (const Step& step : steps) {
        const MainWindowState::FontBuilds before = s.fontBuilds;
        ui::SendMessage(window, step.msg, 0, step.lParam);
        EXPECT_EQ(s.fontBuilds.pageNumber - before.pageNumber, step.built) << step.name;
        EXPECT_EQ(s.fontBuilds.runningHead - before.runningHead, step.built) << step.name;
        EXPECT_EQ(s.fontBuilds.ruler - before.ruler, step.built) << step.name;
        if (step.msg == kSetZoomLevelMessage && step.lParam == 4) {
            // Level 4 doubles the resolution: the numbers grow with the text.
            EXPECT_NEAR(FontHeight(s.pageView->pageNumberFont.get()), 2 * plain, 1) << step.name;
        }
    }
    EXPECT_EQ(FontHeight(s.pageView->pageNumberFont.get()), plain);
}

} // namespace
