// The open dialog's strip headless: the encodings it offers with and without a fixed encoding, and the
// encoding and style the choice hands to the reader. Then the file information's rows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
#include "text/document_file.h"
#include "viewer/open_dialogs.h"

using namespace viewer;
namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

std::vector<std::u16string> Entries(ui::WindowHandle d, int32_t id) {
    std::vector<std::u16string> out;
    const intptr_t n = ui::SendDlgItemMessage(d, id, ui::CB_GETCOUNT, 0, 0);
    for (intptr_t i = 0; i < n; ++i) {
        std::u16string t(size_t(ui::SendDlgItemMessage(d, id, ui::CB_GETLBTEXTLEN, uintptr_t(i), 0)), u'\0');
        ui::SendDlgItemMessage(d, id, ui::CB_GETLBTEXT, uintptr_t(i), reinterpret_cast<intptr_t>(t.data()));
        out.push_back(t);
    }
    return out;
}

class OpenDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rekta-open-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "a.txt") << "text\r\n";
        text::ConstructDocumentFile(*doc);
        settings::SetText(app.iniPath, platform::Utf8ToUtf16((dir / "RektaViewer.ini").string()));
        // The strip is a child of the chooser: it needs a window to live in.
        owner = ui::CreateWindowEx(0, u"STATIC", u"", ui::WS_POPUP, 0, 0, 10, 10, 0, 0, nullptr);
    }
    void TearDown() override {
        ui::SetModalDriver(nullptr);
        ui::ClearCommonDialogAnswers();
        text::DestroyDocumentFile(doc);
        if (owner) ui::DestroyWindow(owner);
        fs::remove_all(dir);
    }
    fs::path dir;
    ui::WindowHandle owner = 0;
    std::unique_ptr<text::DocumentFile> doc = std::make_unique<text::DocumentFile>();
    settings::AppSettings app;
};

// Without a fixed encoding the list starts with detection; with one it holds only the twelve encodings.
// Either way the last one, UTF-32BE, is offered and chosen as charSelect 12.
TEST_F(OpenDialogs, TheStripOffersEveryEncodingAndTheLastIsChosen) {
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed" : "detected");
        app.windowSettings.EncodeFix = fixed ? 1 : 0;
        app.windowSettings.FixedEncode = 3; // UTF-8 in the fixed list
        std::vector<std::u16string> encodings;
        std::u16string shown;
        ui::SetModalDriver([&](ui::WindowHandle d) {
            if (!ui::GetDlgItem(d, kEncodingList)) return;
            encodings = Entries(d, kEncodingList);
            const intptr_t sel = ui::SendDlgItemMessage(d, kEncodingList, ui::CB_GETCURSEL, 0, 0);
            if (sel >= 0 && size_t(sel) < encodings.size()) shown = encodings[size_t(sel)];
            ui::UserSelect(ui::GetDlgItem(d, kEncodingList), static_cast<int32_t>(encodings.size()) - 1);
        });
        ui::QueueCommonDialogAnswer({true, platform::Utf8ToUtf16((dir / "a.txt").string())});
        int count = 0;
        std::vector<std::u16string> archive;
        bool filterChanged = false;
        ASSERT_TRUE(ChooseTextFile(*doc, owner, app, count, archive, filterChanged));
        ASSERT_EQ(encodings.size(), fixed ? 12u : 13u);
        EXPECT_EQ(encodings.front(), fixed ? u"日本語（Shift-JIS）" : u"自動検出");
        EXPECT_EQ(encodings.back(), u"Unicode（UTF32BE）");
        EXPECT_EQ(shown, fixed ? u"UTF-8" : u"自動検出");
        EXPECT_EQ(doc->reader.charSelect, 12);
    }
}

// The file information's last row names what the UTF-16 probe found: not run, a big-endian line end,
// none.
TEST_F(OpenDialogs, TheFileInformationNamesTheUtf16ProbesResult) {
    const struct {
        int16_t probe;
        const char16_t* shown;
    } cases[] = {{0, u"無判定"}, {1, u"改行有り"}, {2, u"改行無し"}};
    for (const auto& c : cases) {
        doc->reader.scores.utf16Probe = c.probe;
        const auto rows = FileInfoTexts(*doc, platform::Utf8ToUtf16((dir / "a.txt").string()));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(platform::Utf16ToUtf8(rows.back().second), platform::Utf16ToUtf8(c.shown)) << c.probe;
    }
}

// The filter the dialog leaves is kept for the next one, which lists it first: with FilterIndex 1 the
// texts come first, so the second entry (all files) makes it 2; with 2 the second entry (the texts)
// makes it 1; the first entry changes nothing; any other value becomes 1. A cancel keeps 1 and 2.
TEST_F(OpenDialogs, TheFilterLeftInTheDialogIsKeptForTheNextOne) {
    const struct {
        int16_t before;
        bool ok;
        uint32_t chosen; // the entry the dialog was left on
        int16_t after;
    } cases[] = {{1, true, 2, 2}, {1, true, 1, 1}, {2, true, 2, 1}, {2, true, 1, 2}, {0, true, 1, 1},
                 {3, true, 2, 1}, {1, false, 2, 1}, {2, false, 2, 2}, {0, false, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.before << (c.ok ? " chosen " : " cancelled on ") << c.chosen);
        app.sharedSettings.FilterIndex = c.before;
        ui::CommonDialogAnswer answer{c.ok, platform::Utf8ToUtf16((dir / "a.txt").string())};
        answer.filterIndex = c.chosen;
        ui::QueueCommonDialogAnswer(answer);
        int count = 0;
        std::vector<std::u16string> archive;
        bool filterChanged = false;
        EXPECT_EQ(ChooseTextFile(*doc, owner, app, count, archive, filterChanged), c.ok);
        EXPECT_EQ(app.sharedSettings.FilterIndex, c.after);
        EXPECT_EQ(filterChanged, c.after != c.before);
    }
}

} // namespace
