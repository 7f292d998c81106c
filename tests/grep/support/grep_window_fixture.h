// The search program's window in a program folder of its own (its INI files, histories and a runtime
// folder inside), made through the program's start-up and torn down after the test with what it left
// queued. A folder of texts to search lives beside it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "grep/grep_key_bindings.h"
#include "grep/grep_main.h"
#include "grep/grep_main_window.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "resources/grep_resources.h"

#include "../../support/scoped_env.h"

namespace grep::testing {

class GrepWindowTest : public ::testing::Test {
protected:
    // One runtime folder for every window test of the process: the process marks its windows alive in
    // the folder where it made its first one, so a folder per test would leave later windows dead to
    // other processes. Removed when the process ends.
    static const std::filesystem::path& RuntimeOfThisProcess() {
        struct Folder {
            std::filesystem::path path;
            Folder() {
                char tmpl[] = "/tmp/rekta-grepwin-runtime-XXXXXX";
                path = mkdtemp(tmpl);
                std::filesystem::permissions(path, std::filesystem::perms::owner_all);
            }
            ~Folder() {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        };
        static const Folder folder;
        return folder.path;
    }

    void SetUp() override {
        char tmpl[] = "/tmp/rekta-grepwin-XXXXXX";
        dir = mkdtemp(tmpl);
        runtime.emplace("XDG_RUNTIME_DIR", RuntimeOfThisProcess().string());
        platform::ClearRecordedMessageBoxes();
        platform::SetMessageBoxReply(0);
        SetGrepRunStartFailure(false);
        SetGrepDeviceDpiForTests(0);
    }
    void TearDown() override {
        if (window && platform::ui::IsWindow(window)) {
            if (GrepWindow* g = CurrentGrepWindow(); g && g->runActive) {
                platform::ui::SendMessage(g->window, platform::ui::WM_COMMAND, kAbortButton, 0);
                WaitUntil([&] { return !CurrentGrepWindow() || !CurrentGrepWindow()->runActive; });
            }
            platform::ui::DestroyWindow(window);
        }
        Pump();
        SetGrepRunStartFailure(false);
        SetGrepDeviceDpiForTests(0);
        platform::SetMessageBoxBackend({}); // boxes the test answered itself: the default ones again
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        runtime.reset();
    }
    std::optional<rekta::testing::ScopedEnv> runtime;
    std::filesystem::path Program() const { return dir / "kibGrep"; }
    platform::WindowHandle Start() {
        platform::SetCommandLineArgs({Program().string()});
        window = StartGrepWindow(slots);
        Pump();
        return window;
    }
    GrepWindow& G() { return *CurrentGrepWindow(); }
    void Pump() {
        namespace ui = platform::ui;
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            if (m.message == ui::WM_QUIT) return;
            bool done = false;
            for (ui::WindowHandle d : slots)
                if (d && ui::IsWindow(d) && ui::IsDialogMessage(d, &m)) done = true;
            if (!done) ui::DispatchMessage(&m);
        }
    }
    // Pumps until the condition holds (10 s at most); false when it never did.
    bool WaitUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1000; ++i) {
            Pump();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Types into a box of dialog 1098 as a user does (the text, then its change notification).
    void Type(int32_t id, std::u16string_view text) {
        namespace ui = platform::ui;
        ui::WindowHandle d = G().state->fileDialog;
        ui::SetDlgItemText(d, id, text);
        ui::SendMessage(d, ui::WM_COMMAND, ui::MakeWParam(uint32_t(id), 5 /* CBN_EDITCHANGE */),
                        static_cast<intptr_t>(ui::GetDlgItem(d, id)));
    }
    // Types into an edit of a dialog as a user does (the text, then its change notification).
    void Edit(platform::WindowHandle dialog, int32_t id, std::u16string_view text) {
        namespace ui = platform::ui;
        ui::SetDlgItemText(dialog, id, text);
        ui::SendMessage(dialog, ui::WM_COMMAND, ui::MakeWParam(uint32_t(id), ui::EN_CHANGE),
                        static_cast<intptr_t>(ui::GetDlgItem(dialog, id)));
    }
    void PressSearch() {
        namespace ui = platform::ui;
        ui::SendMessage(G().state->fileDialog, ui::WM_COMMAND, resources::kFsStart, 0);
    }
    // A file search in the folder of texts; returns when it was started.
    void SearchFor(std::u16string_view text, std::u16string_view types = u"*.txt") {
        Type(resources::kFsText, text);
        Type(resources::kFsFolder, platform::Utf8ToUtf16((dir / "texts").string()));
        Type(resources::kFsFileTypes, types);
        PressSearch();
    }
    bool WaitForRunEnd() {
        return WaitUntil([&] { return !G().runActive; });
    }
    std::vector<std::u16string> BoxTexts() {
        std::vector<std::u16string> out;
        for (const auto& b : platform::RecordedMessageBoxes())
            out.push_back(b.text);
        return out;
    }
    bool Enabled(int i) { return platform::ui::IsWindowEnabled(G().buttons[i]); }

    std::filesystem::path dir;
    std::array<platform::WindowHandle, 5> slots{};
    platform::WindowHandle window = 0;
};

} // namespace grep::testing
