// What the tests of the databases' tool windows share over the favourites fixture: a stand-in main
// window that records the private messages it is sent, viewer starts recorded instead of made, a list
// column's cells, and the group editor driven as a user would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "databases/folder_store.h"
#include "databases/tool_window_support.h"
#include "favorites_fixture.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/viewer_resources.h"
#include "settings/ini_settings.h"

namespace favorites_test {

struct StartedViewer {
    std::u16string document, extra;
    int16_t window, charSelect;
};

class ToolWindowFixture : public FavoritesFixture {
protected:
    void SetUp() override {
        FavoritesFixture::SetUp();
        namespace ui = platform::ui;
        static const bool registered = [] {
            ui::WindowClass c;
            c.name = u"ToolWindowRecorder";
            c.proc = RecorderProc;
            return ui::RegisterClass(c);
        }();
        ASSERT_TRUE(registered);
        main_ = ui::CreateWindowEx(0, u"ToolWindowRecorder", u"main", ui::WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0,
                                   0, nullptr);
        Received().clear();
        started_.clear();
        databases::SetViewerStarter(
            [this](std::u16string_view, std::u16string_view d, std::u16string_view e, int16_t w, int16_t c) {
                started_.push_back({std::u16string(d), std::u16string(e), w, c});
            });
    }
    void TearDown() override {
        databases::SetViewerStarter({});
        if (main_) platform::ui::DestroyWindow(main_);
        FavoritesFixture::TearDown();
    }
    // The private messages the main window was sent, oldest first.
    static std::vector<uint32_t>& Received() {
        static std::vector<uint32_t> received;
        return received;
    }
    static bool Sent(uint32_t msg) { return std::count(Received().begin(), Received().end(), msg) > 0; }
    static std::vector<std::string> Column(platform::WindowHandle list, int column) {
        std::vector<std::string> cells;
        for (int r = 0; r < databases::ListRowCount(list); ++r)
            cells.push_back(platform::Utf16ToUtf8(databases::ListCell(list, r, column)));
        return cells;
    }
    void Click(int32_t id) { platform::ui::UserClick(platform::ui::GetDlgItem(d_, id)); }
    // Runs the group editor that button `editButton` opens with `act`, then its cancel; the deletion
    // question (the dialog with the button `moveToDefault`) is answered with `answer` (0: never expected)
    // and counted in asked_.
    void EditGroups(int32_t editButton, int32_t moveToDefault,
                    const std::function<void(platform::WindowHandle)>& act, int32_t answer) {
        namespace ui = platform::ui;
        ui::SetModalDriver([&](ui::WindowHandle dialog) {
            if (ui::GetDlgItem(dialog, moveToDefault)) {
                ++asked_;
                if (answer) ui::UserClick(ui::GetDlgItem(dialog, answer));
                return;
            }
            act(dialog);
            ui::UserClick(ui::GetDlgItem(dialog, ui::IDCANCEL));
        });
        Click(editButton);
        ui::SetModalDriver({});
    }
    // The row of a group list whose identifier column holds `id`, -1 none.
    static int32_t RowOf(platform::WindowHandle list, const char16_t* id) {
        for (int r = 0; r < databases::ListRowCount(list); ++r)
            if (databases::ListCell(list, r, 1) == id) return r;
        return -1;
    }

    platform::WindowHandle main_ = 0, d_ = 0, slot_ = 0;
    std::vector<StartedViewer> started_;
    int asked_ = 0;

private:
    static intptr_t RecorderProc(platform::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
        if (msg >= 32768 && msg < 33000) {
            Received().push_back(msg);
            return 0;
        }
        return platform::ui::DefWindowProc(w, msg, wParam, lParam);
    }
};

// The favourites window's tests: the default group shown, one window for every document.
class FavoritesWindowFixture : public ToolWindowFixture {
protected:
    void SetUp() override {
        ToolWindowFixture::SetUp();
        resources::RegisterViewerResources();
        app_->favoriteGroups[0] = 1;
        app_->sharedSettings.SingleWindow = 1;
    }
    void TearDown() override {
        databases::DestroyFavoritesManager(m_);
        ToolWindowFixture::TearDown();
    }
    // Shows a document as the main window's layout would.
    void Shown(std::u16string path, int32_t site = -1, int32_t top = 10, int32_t end = 20) {
        ShowDocument(std::move(path), {u"一行目の本文です\r\n", u"二行目"}, site);
        databases::SyncFavoritesWithDocument(m_, main_, top, end, -1, {});
    }
};

// The folders window's tests: a folder manager on Folder.db in the test's folder with the settings'
// defaults, the default group shown, one window for every document and no stored window places.
class FoldersWindowFixture : public ToolWindowFixture {
protected:
    void SetUp() override {
        ToolWindowFixture::SetUp();
        settings::LoadBlocks([](std::u16string_view, std::u16string_view) { return std::nullopt; }, false,
                             app_->windowSettings, app_->sharedSettings);
        db_ = base_ / "Folder.db";
        settings::SetText(app_->folderDbPath, platform::Utf8ToUtf16(db_.string()));
        app_->folderGroups[0] = 1;
        app_->sharedSettings.SingleWindow = 1;
        databases::CreateFolderManager(f_);
        f_.appSettings = app_.get();
        f_.documentFile = doc_.get();
        for (int i = 0; i < 13; ++i)
            f_.geometry[static_cast<size_t>(i)] = i < 2 ? -9999 : 0;
    }
    void TearDown() override {
        databases::DestroyFolderManager(f_);
        ToolWindowFixture::TearDown();
    }

    std::filesystem::path db_;
    databases::FolderManager f_;
};

} // namespace favorites_test
