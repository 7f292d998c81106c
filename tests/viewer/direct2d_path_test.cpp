// The screen's DirectWrite path, headless: where the choice rules take Direct2D, the window's render
// target rebuilt after a lost device, the print refusal, and the composer measuring with DirectWrite.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <string>

#include "compose/measure_cells.h"
#include "fonts/font_set.h"
#include "pageview/page_view.h"
#include "platform/dwrite/d2d.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
#include "support/viewer_fixture.h"
#include "viewer/main_window.h"
#include "viewer/print_commands.h"
#include "viewer/private_messages.h"
#include "viewer/view_d2d.h"

using namespace viewer;
namespace ui = platform::ui;
namespace dw = platform::dwrite;

namespace {

// Returns the object's current reference count: AddRef adds one, and Release gives back the count
// that remains, so with two owners it goes 2, 3, 2 and returns 2. The object must be non-null and
// still owned by someone, or the Release would destroy it.
uint32_t RefCount(platform::IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Sets REKTA_WINVER for the lifetime of a scope. A null version removes the variable, so a value
// inherited from the environment can't decide a case meant to run without one. The destructor
// removes it as well and doesn't bring back an earlier value.
struct WinVer {
    explicit WinVer(const char* v) {
        if (v)
            setenv("REKTA_WINVER", v, 1);
        else
            unsetenv("REKTA_WINVER");
    }
    ~WinVer() { unsetenv("REKTA_WINVER"); }
};

// Checks both predicates against one table, in which painting and scrolling agree in each row.
// Without a version override, the path is taken when DWriteFlag is 1 or the window number is 888.
// With "6.1" it needs all three: DWriteFlag 1, a face without the leading @, and a window number
// other than 888. So DWriteFlag 0 with window 888 gives true on the first and false on the second.
TEST(Direct2DChoice, PainterAndScrollingPathFollowTheRules) {
    if (!kDirectWriteScreen) GTEST_SKIP() << "the screen draws with GDI until the Direct2D line renderer";
    struct Case {
        const char* winver; // null: Windows 10
        int dwrite;
        bool atFace;
        int16_t window;
        bool paints, scrolls;
    } const cases[] = {
        {nullptr, 1, false, 3, true, true},   {nullptr, 1, true, 3, true, true},
        {nullptr, 0, false, 3, false, false}, {nullptr, 0, true, 3, false, false},
        {nullptr, 0, false, 888, true, true}, {nullptr, 1, true, 888, true, true},
        {"6.1", 1, false, 3, true, true},     {"6.1", 1, true, 3, false, false},
        {"6.1", 0, false, 3, false, false},   {"6.1", 0, false, 888, false, false},
        {"6.1", 1, false, 888, false, false}, {"6.1", 1, true, 888, false, false},
    };
    for (const Case& c : cases) {
        // Has to outlive both predicate calls below; it is destroyed at the end of each pass, so
        // no row sees the version of the row before.
        WinVer version(c.winver);
        auto app = settings::CreateAppSettings();
        app->windowSettings.DWriteFlag = static_cast<uint8_t>(c.dwrite);
        const std::u16string face = c.atFace ? u"@ＭＳ 明朝" : u"ＭＳ 明朝";
        // Copying the face writes no terminator, so the whole array is zeroed first; otherwise the
        // tail of a longer default name could stay behind the new one.
        std::fill(std::begin(app->windowSettings.FaceNameMain), std::end(app->windowSettings.FaceNameMain),
                  u'\0');
        std::copy(face.begin(), face.end(), app->windowSettings.FaceNameMain);
        app->windowNumber = c.window;
        SCOPED_TRACE(std::string(c.winver ? c.winver : "10.0") + " DWriteFlag=" + std::to_string(c.dwrite) +
                     (c.atFace ? " @face" : " face") + " window=" + std::to_string(c.window));
        EXPECT_EQ(PaintsWithDirect2D(*app), c.paints);
        EXPECT_EQ(ScrollsWithDirect2D(*app), c.scrolls);
    }
}

using Direct2DWindowTest = testviewer::ViewerWindowTest;

TEST_F(Direct2DWindowTest, ALostTargetIsRebuiltWithItsBrushAndBackgroundPicture) {
    dir.WriteFile("RektaViewer.ini", testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n"));
    std::filesystem::create_directories(dir.path() / "Image");
    // The picture has to be on disk before Start, since the test needs a loaded background bitmap
    // to compare with the rebuilt one.
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 20, 20);
    cairo_surface_write_to_png(png, (dir.path() / "Image" / "background.png").c_str());
    cairo_surface_destroy(png);
    dir.WriteFile("short.txt", "\xEF\xBB\xBF走れメロス\r\nメロスは激怒した。\r\n");
    ASSERT_NE(Start({(dir.path() / "short.txt").string()}), 0u);
    ui::UpdateWindow(window);
    MainWindowState& s = *CurrentMainWindow();
    pageview::PageView& pv = *s.pageView;
    ASSERT_TRUE(pv.renderTarget);
    ASSERT_TRUE(pv.solidBrush);
    ASSERT_TRUE(pv.backgroundBitmapD2D);
    // Holding the old objects keeps their addresses in use, so a new object can't be given the
    // same one and the pointer comparisons below really tell old from new.
    const platform::ComPtr<dw::ID2D1RenderTarget> oldTarget = pv.renderTarget;
    const platform::ComPtr<dw::ID2D1SolidColorBrush> oldBrush = pv.solidBrush;
    const platform::ComPtr<dw::ID2D1Bitmap> oldPicture = pv.backgroundBitmapD2D;
    pv.previousFrame = pv.backgroundBitmapD2D; // any picture: the rebuild lets it go

    if (kDirectWriteScreen) {
        // A paint whose EndDraw reports the lost device makes the window send itself the message.
        dw::FailNextEndDrawWithRecreateTarget();
        ui::InvalidateRect(window, nullptr, false);
        ui::UpdateWindow(window);
    } else {
        // Without the Direct2D screen no paint reaches EndDraw, so the message is sent directly;
        // SendMessage returns after it has been handled, and the checks can follow at once.
        ui::SendMessage(window, kRecreateRenderTargetMessage, 0, 0);
    }
    EXPECT_TRUE(pv.renderTarget);
    EXPECT_NE(pv.renderTarget.Get(), oldTarget.Get());
    EXPECT_NE(pv.solidBrush.Get(), oldBrush.Get());
    EXPECT_FALSE(pv.previousFrame);
    ASSERT_TRUE(pv.backgroundBitmapD2D);
    EXPECT_NE(pv.backgroundBitmapD2D.Get(), oldPicture.Get());
    // One reference is the test's own oldTarget, so the view has let go of the target. oldBrush
    // and oldPicture are still held here, which means that neither counts as an owner of it.
    EXPECT_EQ(RefCount(oldTarget.Get()), 1u);

    // The next paint draws normally on the new target.
    ui::InvalidateRect(window, nullptr, false);
    ui::UpdateWindow(window);
    // The rebuild left previousFrame empty, so a value here comes from the paint just made.
    if (kDirectWriteScreen) EXPECT_TRUE(pv.previousFrame);
}

TEST_F(Direct2DWindowTest, PrintingIsRefusedWhileDirectWriteIsOn) {
    if (!kDirectWriteScreen) GTEST_SKIP() << "printing is refused once the screen draws with Direct2D";
    dir.WriteFile("RektaViewer.ini",
                  testviewer::Utf16File("[Setting]\r\nWindowMax=0\r\n[Font]\r\nDWriteFlag=1\r\n"));
    dir.WriteFile("short.txt", "\xEF\xBB\xBF走れメロス\r\n");
    ASSERT_NE(Start({(dir.path() / "short.txt").string()}), 0u);
    ui::UpdateWindow(window);
    MainWindowState& s = *CurrentMainWindow();
    // Boxes recorded during startup would otherwise count towards the single one expected below.
    platform::ClearRecordedMessageBoxes();
    OnPrintCommand(s);
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"DirectWriteモードでは印刷できません。");
    // The mask keeps the icon bits of the flags and drops the button bits in the low four, so the
    // check doesn't depend on which buttons the box has.
    EXPECT_EQ(boxes[0].flags & 0xF0, platform::kMbIconInformation);
    // A refusal must leave neither flag set behind it.
    EXPECT_EQ(s.app->printingFlag, 0);
    EXPECT_EQ(s.app->busyFlag, 0);
}

// The composer falls back to GDI widths for a set without DirectWrite layouts; on the Direct2D path the
// set must have them, or a failed build would pass unseen.
TEST_F(Direct2DWindowTest, TheComposerMeasuresWithDirectWriteOnTheDirect2DPath) {
    if (!kDirectWriteScreen) GTEST_SKIP() << "the font rule builds GDI sets until the Direct2D line renderer";
    // Each face gets its own settings file and a newly started window, because the file is written
    // before Start.
    for (const char* face : {"ＭＳ 明朝", "@ＭＳ 明朝"}) {
        SCOPED_TRACE(face);
        dir.WriteFile("RektaViewer.ini",
                      testviewer::Utf16File(
                          std::string("[Setting]\r\nWindowMax=0\r\n[Font]\r\nDWriteFlag=1\r\nFaceNameMain=") +
                          face + "\r\n"));
        dir.WriteFile("short.txt", "\xEF\xBB\xBF走れ｜メロス《めろす》\r\n");
        ASSERT_NE(Start({(dir.path() / "short.txt").string()}), 0u);
        ui::UpdateWindow(window);
        MainWindowState& s = *CurrentMainWindow();
        const fonts::FontSet* set = s.pageView->fontSets->current;
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(fonts::UsesDirectWrite(*set));
        // The first check looks at the font set alone; this one asks the composer's own rule,
        // which also takes the window settings into account.
        EXPECT_TRUE(compose::MeasuresWithFlowLayouts(s.app->windowSettings, set));
        EXPECT_GT(s.pageView->pageCount, 0);
        // The window is destroyed, its pending messages are run and the state is discarded before
        // the next face starts a new one. Neither s nor set may be used after this point.
        ui::DestroyWindow(window);
        Pump();
        DiscardMainWindowState();
        // Clears the fixture's handle, so it doesn't keep naming a window that is already
        // destroyed.
        window = 0;
    }
}

} // namespace
