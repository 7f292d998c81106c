// The category dialog of a catalogue of 10,000 works in every section of the classification (GTK under
// a virtual display, XTest input): the tree holds every class, division and section, a click on a
// node's expander opens it and the layer keeps it open, and a click on a section selects it and lists
// its works. Screenshot: REKTA_TEST_BIN/category_tree_expanded.png.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../platform/support/window_clicks.h"
#include "../support/desktop_input.h"
#include "../support/scoped_env.h"
#include "../support/viewer_on_display.h"
#include "catalogue/catalogue_key_bindings.h"
#include "catalogue/catalogue_list_view.h"
#include "catalogue/catalogue_main.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gtk_internal.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/window.h"
#include "resources/catalogue_resources.h"
#include "support/catalogue_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using namespace catalogue;
using namespace std::chrono_literals;

// Declared ahead because PumpUntil passes it on as the function that runs the loop, while its body
// stands below.
void PumpFor(std::chrono::milliseconds time);

// The loop until done() holds, or the limit passes; whether it held.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    return cattest::PumpUntil(done, limit, PumpFor);
}

// The deadline is read only between drains of the queue, so a run can last longer than the time
// asked for.
void PumpFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        ui::WaitMessage(20);
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            // Looked up again for each message, since handling one may create or close the window.
            // Without a window or its slots, an empty set of slots is passed instead.
            CatalogueWindow* c = CurrentCatalogueWindow();
            DispatchCatalogueMessage(c && c->slots ? *c->slots : CatalogueDialogSlots{}, m);
        }
    }
}

TEST(CategoryTreeGui, TenThousandWorksExpandAndSelectByClicks) {
    if (test_support::Headless()) GTEST_SKIP();
    test_support::WindowManager wm;
    if (!wm.Start()) GTEST_SKIP() << "no xdotool or openbox";
    cattest::ProgramFolder folder;
    // The folder is created before the variable names it, so the program finds an existing runtime
    // directory of the test's own.
    fs::create_directories(folder.Path() / "runtime");
    rekta::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", (folder.Path() / "runtime").string());
    folder.WriteIni("[Index]\r\nWindowMax=0\r\nWindowPositionX=0\r\nWindowPositionY=0\r\nWindowSizeX=1000\r\n"
                    "WindowSizeY=700\r\nNavigationBar=0\r\nCategoryDlgPosX=600\r\nCategoryDlgPosY=60\r\n");
    std::vector<cattest::Work> works;
    for (int i = 0; i < 10000; ++i) {
        cattest::Work w;
        w.productId = i + 1;
        w.authorId = 1 + i % 400;
        w.surname = "作家" + std::to_string(w.authorId);
        w.title = "作品" + std::to_string(w.productId);
        w.titleSort = "さくひん" + std::to_string(w.productId);
        char section[16];
        // Since 1000 is a multiple of 5, a number keeps the same prefix on each round: those
        // ending in 4 or 9 are K sections, the other 800 are plain. i = 4 gives "NDC K004", i =
        // 200 gives "NDC 200", and each section gets ten works.
        std::snprintf(section, sizeof section, "NDC %s%03d", i % 5 == 4 ? "K" : "", i % 1000);
        w.category = section;
        works.push_back(w);
    }
    {
        // The data used for building lives only in this block, so it is gone before the program
        // starts on the same folder.
        auto data = cattest::MakeWindowData(folder, 895);
        ASSERT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv(works)), 0);
    }
    // Three bytes stand where the index archive would be; the temporary stream closes the file at
    // the end of the statement.
    std::ofstream(folder.Path() / "Index" / "AozoraIndex.zip") << "zip";
    platform::SetCommandLineArgs(std::vector<std::string>{platform::Utf16ToUtf8(folder.Program()), "-895"});
    ResetCatalogueCommandTable();
    CatalogueDialogSlots slots{};
    const ui::WindowHandle window = StartCatalogueWindow(slots);
    ASSERT_NE(window, 0u);
    // This reference is good only while the window lives; after WM_CLOSE below, only the handle is
    // used.
    CatalogueWindow& c = *CurrentCatalogueWindow();
    // The list filled, the window with its menu on the screen.
    ASSERT_TRUE(PumpUntil([&] {
        // The GTK side is fetched afresh in each check, and each test guards the next: no menu bar
        // is asked about mapping before it exists.
        ui::gtk::GtkWin* g = ui::gtk::Of(window);
        return c.data->model.filled && !c.data->context.busy && g && g->menuFilled && g->menuBar &&
               gtk_widget_get_mapped(g->menuBar) && ui::GetForegroundWindow() == window;
    }));

    ASSERT_TRUE(test_support::ChooseFromMenu(window, {"検索(&S)", "分野別検索(&C)…"}, PumpFor));
    const ui::WindowHandle tree = ui::GetDlgItem(c.category.dialog, resources::kCategoryTree);
    ASSERT_TRUE(PumpUntil([&] {
        ui::gtk::GtkWin* g = ui::gtk::Of(tree);
        return ui::IsWindowVisible(c.category.dialog) && g && g->inner && gtk_widget_get_mapped(g->inner) &&
               ui::TreeViewNodes(tree).size() == 2;
    }));
    // A copy of the nodes as they are now; the expanded state after a click needs a new call.
    const std::vector<ui::TreeNode> roots = ui::TreeViewNodes(tree);
    ASSERT_EQ(roots.size(), 2u);
    // Counts one for each division plus its sections, but not the classes: 100 + 800 = 900.
    size_t general = 0;
    for (const ui::TreeNode& k : roots[0].children)
        for (const ui::TreeNode& d : k.children)
            general += 1 + d.children.size();
    EXPECT_EQ(roots[0].children.size(), 10u) << "every class";
    EXPECT_EQ(general, 100u + 800u) << "every division, and the 800 sections of general works";

    // The path counts rows from 0 at each level, and true aims at the expander instead of the
    // text. Each level must be open before a row below it can be clicked, hence the wait after
    // each click.
    ASSERT_TRUE(test_support::ClickTreeRow(tree, "0", true));
    EXPECT_TRUE(PumpUntil([&] { return test_support::TreeRowShownOpen(tree, "0"); }))
        << "the expander opened the root";
    EXPECT_TRUE(ui::TreeViewNodes(tree)[0].expanded) << "and the layer keeps it open";
    // The third class, then its first division.
    ASSERT_TRUE(test_support::ClickTreeRow(tree, "0:2", true));
    EXPECT_TRUE(PumpUntil([&] { return test_support::TreeRowShownOpen(tree, "0:2"); }));
    ASSERT_TRUE(test_support::ClickTreeRow(tree, "0:2:0", true));
    EXPECT_TRUE(PumpUntil([&] { return test_support::TreeRowShownOpen(tree, "0:2:0"); }));
    // A click on a section's text lists its works: 200 and 201 … of section 200 are works 201, 1201 …
    ASSERT_TRUE(test_support::ClickTreeRow(tree, "0:2:0:0", false));
    EXPECT_TRUE(PumpUntil([&] { return c.data->query.categoryQuery == 1; })) << "a category list";
    // Counts work rows and opened author rows; a list of closed author rows alone would give 0.
    int listed = 0;
    for (CatalogueRow* r = c.data->model.firstRow; r; r = r->next)
        listed += !r->authorRow || r->expanded;
    EXPECT_GT(listed, 0);
    EXPECT_TRUE(test_support::ScreenshotNamed("category_tree_expanded.png"));
    // The loop runs on until the handle is dead, for at most 10 seconds, while the slots and the
    // folder still exist.
    ui::SendMessage(window, ui::WM_CLOSE, 0, 4);
    PumpUntil([&] { return !ui::IsWindow(window); }, 10s);
}

} // namespace
