// The work after the other-settings sheet, handed its result: single-window mode closes the other viewer
// windows (real processes) and clears their slots, a new emoji face lays the document out again, the
// search options are taken again, and a changed fallback table is announced even without other changes.
#include <gtest/gtest.h>

#include "../settings/helpers/registry_window_driver.h"
#include "databases/font_fallback_store.h"
#include "dialogs/font_sheet.h"
#include "fonts/font_direction.h"
#include "fonts/font_set.h"
#include "pageview/page_format.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "pageview/find_engine.h"
#include "platform/base/strings.h"
#include "platform/ui/menu.h"
#include "settings/font_fallback.h"
#include "settings/instance_map.h"
#include "platform/ui/paint.h"
#include "support/print_document.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/sheet_commands.h"

using namespace viewer;
namespace ui = platform::ui;
using registry_test::WindowProcess;

namespace {

class OtherSettingsCommandTest : public testviewer::ViewerWindowTest {
protected:
    MainWindowState& Open() {
        dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n[OtherSetting]\r\n"
                                                               "SingleWindow=0\r\n"));
        dir.WriteFile("story.txt", "\xEF\xBB\xBF走れメロス\r\n太宰治\r\n\r\nメロスは激怒した。\r\n");
        EXPECT_NE(Start({(dir.path() / "story.txt").string()}), 0u);
        return *CurrentMainWindow();
    }
    int RegisteredCount() {
        settings::AppSettings& app = *CurrentMainWindow()->app;
        settings::RefreshWindowList(app);
        return app.listCount;
    }
};

TEST_F(OtherSettingsCommandTest, SingleWindowClosesTheOtherWindows) {
    MainWindowState& s = Open();
    ASSERT_EQ(s.app->sharedSettings.SingleWindow, 0);
    std::vector<std::unique_ptr<WindowProcess>> others;
    for (const char16_t* doc : {u"/t/a.txt", u"/t/b.txt"}) {
        others.push_back(WindowProcess::Start({doc}));
        ASSERT_TRUE(others.back());
        others.back()->Ask("register", "registered ");
    }
    Pump();
    EXPECT_EQ(RegisteredCount(), 3);
    s.app->sharedSettings.SingleWindow = 1; // as the sheet's OK took it back
    ApplyOtherSettingsResult(s, 1, false, false);
    Pump();
    for (auto& w : others) {
        w->Expect("closed 4");
        EXPECT_EQ(w->WaitExit(), 0);
    }
    EXPECT_EQ(RegisteredCount(), 1);
    EXPECT_TRUE(s.favorites->singleWindow);
    EXPECT_TRUE(ui::IsWindow(window));
}

// A change taken back from the sheet reaches the other viewer windows and the sibling programs' windows,
// so that each takes the shared settings again.
TEST_F(OtherSettingsCommandTest, AChangeReachesTheOtherWindowsAndSiblingPrograms) {
    MainWindowState& s = Open();
    auto viewerWindow = WindowProcess::Start({u"/t/a.txt"});
    ASSERT_TRUE(viewerWindow);
    viewerWindow->Ask("register", "registered ");
    auto searchProgram = WindowProcess::Start({});
    ASSERT_TRUE(searchProgram);
    Pump();
    ASSERT_EQ(RegisteredCount(), 2);
    s.app->searchProgramWindow = searchProgram->Window();
    ApplyOtherSettingsResult(s, 1, false, false);
    Pump();
    const std::string changed = "msg " + std::to_string(kSharedSettingsChangedMessage) + " ";
    EXPECT_FALSE(viewerWindow->Expect(changed, 5000).empty());
    EXPECT_FALSE(searchProgram->Expect(changed, 5000).empty());
    s.app->searchProgramWindow = platform::kNoWindow;
}

// What each result redoes: the program menu from the taken-back settings (any change), the search options
// (2, 12), the fonts and layout (11, 12); the fallback flag reloads the running head's fallback faces and
// lays the text out again whatever the result.
TEST_F(OtherSettingsCommandTest, ResultsAndTheFallbackFlag) {
    MainWindowState& s = Open();
    static std::vector<std::u16string> loaded;
    settings::SetFontFallbackEntryLoader([](void*, platform::WindowHandle, std::u16string_view,
                                            std::u16string_view key, settings::FontFallbackEntry&, int& rows) {
        loaded.emplace_back(key);
        rows = 0;
        return 0;
    });
    settings::SetText(s.app->windowSettings.FaceNamePole, u"柱の書体");
    // A new layout drops the search hits too, so it clears the search byte as the options do.
    struct Case {
        int result;
        bool fallback;
        bool relayout, searchByteCleared;
    } cases[] = {
        {0, false, false, false}, {0, true, true, true},  {1, false, false, false},
        {2, false, false, true},  {11, false, true, true}, {12, true, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.result << (c.fallback ? " with the fallback flag" : ""));
        Pump();
        loaded.clear();
        const int builds = s.fontBuilds.pageNumber;
        s.findEngine->block.LastSearchValid = 1;
        const std::u16string name = u"編集" + platform::ToU16(++n);
        settings::SetText(s.app->sharedSettings.Id1, name);
        settings::SetText(s.app->sharedSettings.ProgramPath1, u"/bin/ed");
        ApplyOtherSettingsResult(s, c.result, c.fallback, false);
        Pump();
        EXPECT_EQ(s.fontBuilds.pageNumber != builds, c.relayout);
        EXPECT_EQ(s.findEngine->block.LastSearchValid == 0, c.searchByteCleared);
        EXPECT_EQ(std::count(loaded.begin(), loaded.end(), u"柱の書体") > 0, c.fallback);
        const std::u16string item = ui::GetMenuString(s.externalMenu, 46001, ui::MF_BYCOMMAND);
        EXPECT_EQ(item.find(name) != std::u16string::npos, c.result != 0) << platform::Utf16ToUtf8(item);
    }
    settings::SetFontFallbackEntryLoader(databases::LoadFontFallbackEntryForSettings);
}

} // namespace

namespace {

class FontCommandTest : public OtherSettingsCommandTest {
protected:
    // A long vertical document, some pages on, so that the text at the top is not the first.
    MainWindowState& OpenLong() {
        dir.WriteFile("RektaViewer.ini",
                      testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\nWindowSizeX=800\r\nWindowSizeY=600\r\n"
                                            "[Font]\r\nDWriteFlag=0\r\nFaceNameMain=@IPAMincho\r\nFontSizeMain=24\r\n"));
        dir.WriteFile("proof.txt", testviewer::TwentyPageDocument());
        EXPECT_NE(Start({(dir.path() / "proof.txt").string()}), 0u);
        ui::UpdateWindow(window);
        for (int i = 0; i < 5; ++i)
            ui::SendMessage(window, ui::WM_COMMAND, 40224, 0);
        ui::UpdateWindow(window);
        MainWindowState& s = *CurrentMainWindow();
        TakeTopPosition(s);
        EXPECT_GT(s.view.topPosition, 0);
        return s;
    }
    static dialogs::FontSheetValues ValuesOf(const settings::WindowSettings& ws) {
        dialogs::FontSheetValues v;
        v.vertical = ws.writingDirection;
        v.dwrite = ws.DWriteFlag;
        v.colorFont = ws.ColorFont;
        v.ligature = ws.Ligature;
        v.renderingMode = ws.RenderingMode;
        v.gamma = ws.Gamma;
        v.enhancedContrast = ws.EnhancedContrast;
        v.clearTypeLevel = ws.ClearTypeLevel;
        v.pixelGeometry = ws.PixelGeometry;
        return v;
    }
};

// Only rendering options: taken into the settings, nothing laid out again; a set already vertical is not
// turned vertical again.
TEST_F(FontCommandTest, RenderingOnlyLaysNothingOut) {
    MainWindowState& s = OpenLong();
    Pump();
    fonts::FontSet* before = s.pageView->fontSets->current;
    const int builds = s.fontBuilds.pageNumber;
    dialogs::FontSheetValues v = ValuesOf(s.app->windowSettings);
    v.gamma = 2.2f;
    v.pixelGeometry = 2;
    ApplyFontSheetResult(s, v, false, true);
    Pump();
    EXPECT_FLOAT_EQ(s.app->windowSettings.Gamma, 2.2f);
    EXPECT_EQ(s.app->windowSettings.PixelGeometry, 2);
    EXPECT_EQ(s.pageView->fontSets->current, before);
    EXPECT_EQ(s.fontBuilds.pageNumber, builds);
    ASSERT_TRUE(fonts::IsVerticalFontSet(*before));
    EXPECT_FALSE(fonts::RecreateFontSets(*before, s.measureDc.get(), *s.scale, 1, s.pageView->pixelsPerDip, false));
    EXPECT_EQ(s.pageView->fontSets->current, before);
}

// Horizontal writing chosen in the sheet (the set's face without "@"): the set is built again from the
// settings, the page writes horizontally, the zoom is back at 0 and the text at the top stays.
TEST_F(FontCommandTest, AnotherDirectionLaysTheDocumentOutAgain) {
    MainWindowState& s = OpenLong();
    Pump();
    s.scale->zoomLevel = 2;
    fonts::FontSet& set = *s.pageView->fontSets->current;
    ASSERT_TRUE(fonts::IsVerticalFontSet(set));
    const int64_t top = s.view.topPosition;
    std::u16string face(platform::FixedView(set.logFont.lfFaceName).substr(1));
    platform::CopyToFixed(set.logFont.lfFaceName, face); // what the sheet's OK writes
    set.writingMode = fonts::kHorizontalWritingMode;
    set.FontSizeMain = 14;
    dialogs::FontSheetValues v = ValuesOf(s.app->windowSettings);
    v.vertical = 0;
    ApplyFontSheetResult(s, v, true, false);
    Pump();
    const fonts::FontSet& rebuilt = *s.pageView->fontSets->current;
    EXPECT_FALSE(fonts::IsVerticalFontSet(rebuilt));
    EXPECT_EQ(platform::FixedView(rebuilt.logFont.lfFaceName), face);
    EXPECT_DOUBLE_EQ(s.app->windowSettings.FontSizeMain, 14);
    EXPECT_EQ(s.app->windowSettings.writingDirection, 0);
    EXPECT_EQ(pageview::GetCurrentEntry(*s.pageFormats)->writingDirection, 0);
    EXPECT_EQ(s.scale->zoomLevel, 0);
    // The page at the top holds the text that was at the top.
    int64_t pageEnd = 0;
    int32_t topPage = 0;
    const int64_t now = pageview::GetTopPosition(*s.pageView, s.view.position, topPage, pageEnd);
    EXPECT_LE(now, top);
    EXPECT_GT(pageEnd, top);
    EXPECT_EQ(s.app->busyFlag, 0);
}

} // namespace
