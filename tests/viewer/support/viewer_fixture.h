// A temporary program folder for the viewer's tests: the program path, its INI and key-binding files
// and a runtime folder of its own live inside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../support/scoped_env.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "platform/ui/window_internal.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/viewer_main.h"

namespace testviewer {

class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    const std::filesystem::path& path() const { return dir_; }
    std::u16string IniPath() const;
    // Makes the process's command line that of <folder>/RektaViewer with these arguments.
    void UseCommandLine(const std::vector<std::string>& args = {}) const;
    void WriteFile(const std::string& name, const std::string& bytes) const;
    std::string ReadFile(const std::string& name) const;

private:
    std::filesystem::path dir_;
    // Opening an archive moves the process into its unpack folder, which goes with this folder.
    std::filesystem::path startFolder_;
    std::optional<rekta::testing::ScopedEnv> runtime_;
};

// The access history of the viewer whose command line is in use: a reading position stored for a
// document as an earlier session would have stored it (false on failure), and the position a later start
// reads for it (-1 when none).
bool StoreReadingPosition(viewer::MainWindowState& s, std::u16string_view documentPath, int32_t position);
int32_t StoredReadingPosition(std::u16string_view documentPath);

// A UTF-8 text as the bytes of a UTF-16LE file with BOM.
std::string Utf16File(std::string_view utf8);
// Little-endian int32 words.
std::string Words(std::initializer_list<int32_t> words);
// Key-binding records {modifier, 0, key, command}.
std::string Record(uint8_t fVirt, uint16_t key, uint16_t command);

// A viewer main window made from a command line in a program folder of its own; torn down after the
// test with everything it left queued. Defined here whole: the helper programs link the support files
// without the test library.
class ViewerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ClearRecordedMessageBoxes();
        viewer::ResetCommandKeyTable();
        // A window manager's grab during an earlier test's Alt+drag took Alt's release: no key is held
        // for this test's keys.
        platform::ui::detail::NoteModifiers(false, false, false);
    }
    void TearDown() override {
        if (window && platform::ui::IsWindow(window)) platform::ui::DestroyWindow(window);
        Pump();
        viewer::DiscardMainWindowState();
        viewer::ClearCurrentAccelerators();
        viewer::ResetCommandKeyTable();
    }
    platform::WindowHandle Start(const std::vector<std::string>& args = {}) {
        dir.UseCommandLine(args);
        window = viewer::StartViewerWindow(slots);
        return window;
    }
    // Runs what is queued; returns the quit code when the loop would have ended, else -100.
    int Pump() {
        namespace ui = platform::ui;
        ui::Message m;
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            if (m.message == ui::WM_QUIT) return static_cast<int>(m.wParam);
            ui::DispatchMessage(&m);
        }
        return -100;
    }
    ProgramFolder dir;
    viewer::ModelessSlots slots{};
    platform::WindowHandle window = 0;
};

} // namespace testviewer
