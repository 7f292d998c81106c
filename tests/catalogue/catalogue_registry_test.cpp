// The catalogue windows in the registry, with real processes: catalogue windows (catalogue_window) and
// viewer windows (the registry tests' registry_window).
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>

#include "../settings/helpers/registry_window_driver.h"
#include "../settings/support/zip_maker.h"
#include "catalogue/catalogue_context.h"
#include "platform/base/strings.h"
#include "settings/instance_map.h"
#include "support/catalogue_fixture.h"

using registry_test::WindowProcess;

namespace {

// Starts catalogue and viewer windows as separate processes, drives them with text commands, and
// checks both their answers and the registry block they share. Ask sends a command and takes the
// reply line, Expect waits for a line that another window's action brings about, and
// Registry::With reads or changes the same block from the test process. A window has to register
// before the others can find it, so the tests register their windows before checking what passes
// between them.
std::unique_ptr<WindowProcess> Catalogue(const cattest::ProgramFolder&, int mode) {
    return WindowProcess::Start({u"-" + platform::ToU16(mode)}, "catalogue_window");
}

// The registry block as the test process sees it.
struct Registry {
    settings::OpaqueHandle mutex, mapping;
    // The access lives only for this call, so fn must not keep the map reference. The tests ask
    // the windows nothing from inside fn.
    template <typename Fn> void With(Fn fn) {
        settings::RegistryAccess access(settings::RegistryHandles{mutex, mapping},
                                        settings::RegistryAccess::OpenMapping{}, 1, 2, 0);
        // A failed assertion returns from With alone: fn and its checks are skipped, and the
        // calling test carries on with the failure recorded.
        ASSERT_TRUE(access.Ok());
        fn(access.Map());
    }
};

std::string Field(const std::string& line, const std::string& key) {
    return WindowProcess::Field(line, key);
}

} // namespace

TEST(CatalogueRegistry, OneWindowOfEachKind) {
    // Declared first, so it is destroyed last and the folder outlives the window processes.
    cattest::ProgramFolder folder;
    auto index = Catalogue(folder, 895);
    ASSERT_TRUE(index);
    std::string line = index->Ask("register", "registered");
    EXPECT_EQ(Field(line, "result"), "0");
    EXPECT_NE(line.find("title=インデックス - 青空ヴェンダロア"), std::string::npos);
    // The first window before any viewer made the block: no settings are published in it.
    Registry registry;
    registry.With([&](settings::InstanceMap& map) {
        EXPECT_EQ(map.catalogueIndexWindow, index->Window());
        const auto* bytes = reinterpret_cast<const uint8_t*>(&map.sharedSettings);
        // The count of zero bytes equals the size only if every byte is zero; a single published
        // byte would make it one less.
        EXPECT_EQ(std::count(bytes, bytes + sizeof map.sharedSettings, 0), long(sizeof map.sharedSettings));
    });
    auto shelf = Catalogue(folder, 896);
    line = shelf->Ask("register", "registered");
    EXPECT_EQ(Field(line, "result"), "0");
    EXPECT_EQ(Field(line, "index"), std::to_string(index->Window()));
    EXPECT_NE(line.find("title=本棚 - 青空ヴェンダロア"), std::string::npos);
    index->Expect("listchanged 32778");
    // A second bookshelf window activates the first and closes.
    auto second = Catalogue(folder, 896);
    line = second->Ask("register", "registered");
    // The result is 0 for a window that took its cell, otherwise the window already holding it.
    EXPECT_EQ(Field(line, "result"), std::to_string(shelf->Window()));
    second->Expect("handedover");
    shelf->Expect("activated");
    // A later viewer joins the block, and the catalogue lists it.
    auto viewer = WindowProcess::Start({u"", u"", u"-1-999-"});
    ASSERT_TRUE(viewer);
    line = viewer->Ask("register", "registered");
    // Two catalogue windows have registered by now, yet the viewer still gets number 0: they use
    // up no viewer number.
    EXPECT_EQ(Field(line, "number"), "0");
    line = index->Ask("list", "list");
    EXPECT_EQ(Field(line, "count"), "1");
    // The exit command clears both cells.
    index->Ask("clearcells", "cleared");
    registry.With([&](settings::InstanceMap& map) {
        EXPECT_EQ(map.catalogueIndexWindow, 0u);
        EXPECT_EQ(map.catalogueBookshelfWindow, 0u);
    });
}

TEST(CatalogueRegistry, AClosingWindowLeavesAnotherWindowsCell) {
    cattest::ProgramFolder folder;
    auto shelf = Catalogue(folder, 896);
    ASSERT_EQ(Field(shelf->Ask("register", "registered"), "result"), "0");
    Registry registry;
    // Neither 0 nor the shelf's own value, so the cell looks taken by another window.
    const uint64_t other = shelf->Window() + 1;
    registry.With([&](settings::InstanceMap& map) { map.catalogueBookshelfWindow = other; });
    shelf->Ask("unregister", "unregistered");
    registry.With([&](settings::InstanceMap& map) {
        EXPECT_EQ(map.catalogueBookshelfWindow, other);
        // No process owns the made-up value, so the test has to clear it itself.
        map.catalogueBookshelfWindow = 0;
    });
}

// SIGKILL cannot be caught, so the first window never unregisters. The next one must take the cell
// instead of handing over to a dead window.
TEST(CatalogueRegistry, AKilledWindowDoesNotRefuseTheNext) {
    cattest::ProgramFolder folder;
    auto first = Catalogue(folder, 896);
    ASSERT_EQ(Field(first->Ask("register", "registered"), "result"), "0");
    ::kill(static_cast<pid_t>(first->Pid()), SIGKILL);
    first.reset();
    auto next = Catalogue(folder, 896);
    std::string line = next->Ask("register", "registered");
    EXPECT_EQ(Field(line, "result"), "0");
    Registry registry;
    registry.With([&](settings::InstanceMap& map) {
        EXPECT_EQ(map.catalogueBookshelfWindow, next->Window());
        map.catalogueBookshelfWindow = 0;
    });
}

TEST(CatalogueRegistry, WorksGoToTheRunningViewerOrANewOne) {
    cattest::ProgramFolder folder;
    auto viewer = WindowProcess::Start({u"", u"", u"-1-999-"});
    ASSERT_TRUE(viewer);
    // Sent before registering, so that the entry the index lists already carries single=1.
    viewer->Ask("single", "ok");
    viewer->Ask("register", "registered");
    auto index = Catalogue(folder, 895);
    index->Ask("register", "registered");
    std::string line = index->Ask("list", "list");
    ASSERT_EQ(Field(line, "count"), "1");
    EXPECT_EQ(Field(line, "single"), "1");
    index->Ask("style 縦 12", "ok");
    index->Ask("open /shelf/姓名/work.zip", "opened");
    line = viewer->Expect("opened path=");
    EXPECT_EQ(Field(line, "path"), "/shelf/姓名/work.zip");
    EXPECT_NE(line.find("style=縦 12"), std::string::npos);
    EXPECT_EQ(Field(line, "pending"), "0");
    // While the viewer stayed registered, the next open would go to it instead of starting a
    // process.
    viewer->Ask("unregister", "unregistered");
    viewer.reset();

    // No viewer left: a new viewer process with the work, an empty extra path and the style.
    index->Ask("list", "list count=0");
    std::string out = (folder.Path() / "viewer-args.txt").string();
    ::setenv("REKTA_FAKE_VIEWER_OUT", out.c_str(), 1);
    index.reset();
    // A process gets its environment when it starts, so the index window is started anew between
    // setenv and unsetenv; the viewer it launches inherits the variable from it.
    index = Catalogue(folder, 895);
    ::unsetenv("REKTA_FAKE_VIEWER_OUT");
    index->Ask("register", "registered");
    // The test's own catalogue_window binary plays the viewer and writes its arguments to the
    // file.
    index->Ask("viewer " + std::string(REKTA_TEST_BIN) + "/catalogue_window", "ok");
    index->Ask("style 縦 12", "ok");
    index->Ask("open /shelf/姓名/work.zip", "opened");
    std::ifstream in(out);
    std::string args;
    std::getline(in, args);
    // The brackets show where each argument ends: the empty one is still passed, and the space in
    // the style does not split the last.
    EXPECT_EQ(args, "[" + std::string(REKTA_TEST_BIN) + "/catalogue_window][/shelf/姓名/work.zip][][-0-999-縦 12]");
    // The child is reaped once it ends.
    for (int i = 0; i < 50; ++i) {
        if (index->Ask("reap", "running") == "running 0") break;
        usleep(100000);
    }
    // The loop gives up after 50 tries of 100 ms, about 5 s, without failing; this check fails the
    // test if the child is still running.
    EXPECT_EQ(index->Ask("reap", "running"), "running 0");
}

TEST(CatalogueRegistry, AWorkFolderAViewerReadsFromIsKept) {
    cattest::ProgramFolder folder;
    auto zip = folder.Path() / "123_ruby_456.zip";
    ASSERT_TRUE(testzip::MakeZip(zip.string(), {{"work.txt", "本文"}}));
    auto index = Catalogue(folder, 895);
    index->Ask("register", "registered");
    // The prefix "unpacked 1 " is 11 characters long, so substr(11) leaves the path of the
    // unpacked work.
    std::string first = index->Ask("unpack " + zip.string(), "unpacked 1 ").substr(11);
    EXPECT_NE(first.find("/123_ruby_456/work.txt"), std::string::npos) << first;
    auto viewer = WindowProcess::Start({platform::Utf8ToUtf16(first), u"", u"-1-999-"});
    ASSERT_TRUE(viewer);
    // Registering puts the viewer in the block, where the index can learn of it before the second
    // unpack.
    viewer->Ask("register", "registered");
    std::string second = index->Ask("unpack " + zip.string(), "unpacked 1 ").substr(11);
    // The same zip would give the same folder name, so the second copy goes to one ending in ~2
    // and the viewer's file stays.
    EXPECT_NE(second.find("/123_ruby_456~2/work.txt"), std::string::npos) << second;
    EXPECT_TRUE(std::filesystem::exists(first));
}
