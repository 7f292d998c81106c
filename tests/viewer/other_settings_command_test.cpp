// The work after the other-settings sheet, handed its result: single-window mode closes the other viewer
// windows (real processes) and clears their slots, a new emoji face lays the document out again, the
// search options are taken again, and a changed fallback table is announced even without other changes.
#include <gtest/gtest.h>

#include "../settings/helpers/registry_window_driver.h"
#include "databases/font_fallback_store.h"
#include "pageview/find_engine.h"
#include "platform/base/strings.h"
#include "platform/ui/menu.h"
#include "settings/font_fallback.h"
#include "settings/instance_map.h"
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
