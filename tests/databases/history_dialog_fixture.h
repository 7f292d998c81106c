// What the tests of the history dialog share: an empty history database made by the store in the test's
// folder, and a stand-in main window that keeps the geometry the dialog saves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "databases/access_history.h"
#include "databases/access_history_dialog.h"
#include "favorites_fixture.h"
#include "platform/base/strings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/viewer_resources.h"

namespace history_test {

class HistoryDialogFixture : public ipc_test::RuntimeFolderTest {
protected:
    void SetUp() override {
        RuntimeFolderTest::SetUp();
        namespace ui = platform::ui;
        resources::RegisterViewerResources();
        file_ = base_ / "RektaViewer.db";
        databases::HistoryStore store;
        databases::CreateHistoryStore(store);
        databases::OpenHistoryDatabase(store, 0, platform::Utf8ToUtf16(file_.string()));
        databases::CloseHistoryDatabase(store);
        databases::DestroyHistoryStore(store);
        static const bool registered = [] {
            ui::WindowClass c;
            c.name = u"HistoryMain";
            c.proc = MainProc;
            return ui::RegisterClass(c);
        }();
        ASSERT_TRUE(registered);
        main_ = ui::CreateWindowEx(0, u"HistoryMain", u"main", ui::WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0,
                                   nullptr);
        request_.databasePath = platform::Utf8ToUtf16(file_.string());
        request_.programPath = u"/app/RektaViewer";
        request_.mainWindow = main_;
        Geometry().clear();
    }
    void TearDown() override {
        platform::ui::SetModalDriver({});
        platform::ui::DestroyWindow(main_);
        RuntimeFolderTest::TearDown();
    }
    // The last place and size the dialog asked the main window to keep, empty when it asked none.
    static std::vector<uint32_t>& Geometry() {
        static std::vector<uint32_t> g;
        return g;
    }
    void Exec(const std::string& sql) { favorites_test::ExecSql(file_, sql); }

    std::filesystem::path file_;
    platform::WindowHandle main_ = 0;
    databases::AccessHistoryRequest request_;
    databases::AccessHistoryResult result_;

private:
    static intptr_t MainProc(platform::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
        if (msg == databases::kSaveAccessLogGeometryMessage) {
            Geometry() = {static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam)};
            return 0;
        }
        return platform::ui::DefWindowProc(w, msg, wParam, lParam);
    }
};

} // namespace history_test
