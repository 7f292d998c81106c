// A viewer window in a program folder made fresh for each case (no history, no other window): the files
// the pinned tables open, the settings they start from, and the steps they take the way a user does.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../../settings/support/zip_maker.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/view_layout.h"
#include "viewer_fixture.h"

namespace testviewer {

// A long string as adjacent literals, so that a printed row pastes into the table as it is.
inline std::string Literal(const std::string& s) {
    std::string out;
    for (size_t at = 0; at < s.size() || at == 0; at += 80) {
        if (at) out += "\n         ";
        out += "\"" + s.substr(at, 80) + "\"";
        if (s.empty()) break;
    }
    return out;
}

inline std::string LongText(const std::string& title, int lines) {
    std::string t = "\xEF\xBB\xBF" + title + "\r\n\r\n";
    for (int i = 3; i <= lines; ++i)
        t += "第" + std::to_string(i) + "行。雪の停車場に汽車が着いた。国境の長いトンネルを抜けた。\r\n";
    return t;
}

// Two external programs, a style in the menu, small pages so that a text has several. Extra lines
// that name no section of their own go to [OtherSetting].
inline std::string Ini(const std::string& extra) {
    const bool own = !extra.empty() && extra[0] == '[';
    return "[Setting]\r\nWindowMax=0\r\n[OtherSetting]\r\nSingleWindow=1\r\nId1=エディタ\r\n"
           "ProgramPath1=/bin/true\r\nParam1=%f\r\nId5=辞書\r\nProgramPath5=/bin/true\r\nParam5=%s\r\n" +
           (own ? "" : extra) +
           "[Page]\r\nPageSizeSel=7\r\nPageWay=0\r\nPageSizeX=10.0\r\nPageSizeY=8.0\r\n" + (own ? extra : "");
}

class FreshFolderWindowTest : public ViewerWindowTest {
protected:
    void TearDown() override {
        platform::ui::SetModalDriver(nullptr);
        Close();
        ViewerWindowTest::TearDown();
    }
    // A fresh program folder (no history, no other window) with the fixture files and these settings.
    void Prepare(const std::string& extraIni = "") {
        Close();
        folder.reset();
        folder.emplace();
        // Other tests of the process leave text on the clipboard; 40414 is greyed only when it is empty.
        ASSERT_TRUE(platform::OpenClipboard(0));
        platform::EmptyClipboard();
        platform::CloseClipboard();
        folder->WriteFile("RektaViewer.ini", Utf16File(Ini(extraIni)));
        folder->WriteFile("a.txt", LongText("話Ａ", 60));
        folder->WriteFile("b.txt", LongText("話Ｂ", 30));
        folder->WriteFile("page.html", "<html><head><title>灯台</title></head><body><h1>灯台</h1>"
                                       "<p>岬の灯台に<ruby>灯<rt>ひ</rt></ruby>がともる。</p></body></html>");
        std::filesystem::create_directories(folder->path() / "Style");
        folder->WriteFile("Style/縦書き.syl", "x");
        ASSERT_TRUE(testzip::MakeZip(File("three.zip"), {{"x1.txt", LongText("一", 30)},
                                                         {"x2.txt", LongText("二", 30)},
                                                         {"x3.txt", LongText("三", 30)}}));
    }
    void Launch(const std::vector<std::string>& args) {
        folder->UseCommandLine(args);
        window = viewer::StartViewerWindow(slots);
        ASSERT_NE(window, 0u);
        platform::ui::UpdateWindow(window);
        Pump();
    }
    void Close() {
        if (window && platform::ui::IsWindow(window)) platform::ui::DestroyWindow(window);
        Pump();
        window = 0;
        viewer::DiscardMainWindowState();
        viewer::ClearCurrentAccelerators();
        viewer::ResetCommandKeyTable();
        platform::ClearRecordedMessageBoxes();
    }
    std::string File(const std::string& name) const { return (folder->path() / name).string(); }
    std::u16string File16(const std::string& name) const { return platform::Utf8ToUtf16(File(name)); }
    std::u16string Folder16() const { return platform::Utf8ToUtf16(folder->path().string()); }
    viewer::MainWindowState& S() { return *viewer::CurrentMainWindow(); }
    void Command(uint32_t id) {
        platform::ui::SendMessage(window, platform::ui::WM_COMMAND, id, 0);
        Pump();
    }
    void Drop(const std::vector<std::u16string>& paths) {
        platform::ui::PostDroppedFiles(window, paths);
        Pump();
    }
    void GoToPage(int page) {
        viewer::MainWindowState& s = S();
        for (pageview::PageFrame* p = s.pageView->firstPage; p; p = p->next)
            if (--page == 0) {
                viewer::GoToTextPosition(s, pageview::PagePosition(*p));
                viewer::TakeTopPosition(s);
                return;
            }
    }
    void ClipboardText(std::u16string_view text) {
        ASSERT_TRUE(platform::OpenClipboard(window));
        platform::EmptyClipboard();
        platform::SetClipboardText(text);
        platform::CloseClipboard();
        Pump();
    }

    std::optional<ProgramFolder> folder;
};

} // namespace testviewer
