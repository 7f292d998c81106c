// The web road against the tests' server on 127.0.0.1: a page with its picture fetched into the cache, the
// charset of the HTTP header, redirects, failed transfers and schemes, and a load cancelled or stopped
// by a close request while the server stalls.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "../support/local_http_server.h"
#include "../support/picture_files.h"
#include "import/document_host.h"
#include "import/import_state.h"
#include "import/link_notes.h"
#include "import/web_open.h"
#include "platform/base/strings.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "settings/work_folder.h"
#include "support/walk_harness.h"
#include "text/encoding.h"

namespace {

namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;

// UTF-8 lets a result be compared with a plain string literal.
std::string S(const std::u16string& s) {
    return platform::Utf16ToUtf8(s);
}

class WebOpen : public ::testing::Test {
protected:
    // Both spellings of the variable are set so that a proxy from the environment doesn't take the
    // requests to 127.0.0.1. The cancel flag is global and would otherwise carry over from an
    // earlier test.
    void SetUp() override {
        ASSERT_TRUE(server_.Running());
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        import::ImportCancelFlag = false;
        h_ = std::make_unique<testimport::WalkHarness>();
    }
    // Runs while server_ and h_ still exist, since members go only with the fixture itself.
    void TearDown() override {
        import::ReleaseWebDocument();
        import::ImportCancelFlag = false;
        settings::ClearTempFolder();
    }
    // Compares the whole recorded path, so a request for a longer or shorter one doesn't count.
    int Count(const std::string& path) const {
        int n = 0;
        for (const std::string& r : server_.Requests())
            n += r == path;
        return n;
    }
    // The return value tells how the load ended: 0 loaded, 1 cancelled, 9999 stopped by a close
    // request, 12007 for the ftp scheme, 12010 for a failed transfer. After an HTTP failure, error
    // holds the status, such as 404.
    int32_t Open(const std::string& url, uint32_t& error) {
        return import::OpenWebPage(h_->file(), h_->app(), platform::Utf8ToUtf16(url), error);
    }
    test_support::LocalHttpServer server_;
    std::unique_ptr<testimport::WalkHarness> h_;
};

TEST_F(WebOpen, PageWithItsPictureInTheCache) {
    const std::vector<uint8_t> png = rekta_test::MakePng(2, 2); // only a real picture is cached
    // Names given to Put have no leading folder; the server offers them below /files/.
    server_.Put("img/p.png", std::string(png.begin(), png.end()));
    server_.Put("style.css", ".s{margin-left:2em}");
    // ../img/p.png gives /files/img/p.png only when resolved against the address after the
    // redirect. Against /redirect-to it would be /img/p.png, and the picture would be missing.
    server_.Put("work/page.html", "<html><head><meta charset=utf-8><title> 頁 の 題 </title>"
                                  "<link rel=stylesheet href=/files/style.css></head><body>"
                                  "<div class=s>本文<img src=../img/p.png></div></body></html>");
    uint32_t error = 0;
    ASSERT_EQ(Open(server_.Url("/redirect-to?url=") + server_.Url("/files/work/page.html"), error), 0);
    const std::u16string text = h_->StoreText();
    std::u16string cached;
    uint32_t cacheError = 0;
    ASSERT_TRUE(
        import::GetCachedUrlFile(platform::Utf8ToUtf16(server_.Url("/files/img/p.png")), cached, cacheError));
    EXPECT_TRUE(cached.starts_with(settings::WorkFolder() + u"/Web/"));
    // The 2em margin of class s becomes an indent note of two characters, and the picture becomes
    // a note holding the path of its cached file.
    EXPECT_EQ(S(text), "［＃２字下げ］本文［＃（" + S(cached) + "）入る］\r\n");
    EXPECT_EQ(S(std::u16string(text::PathText(h_->file().paths[text::kPathDisplayName]))), "頁 の 題");
    EXPECT_EQ(h_->file().reader.encoding, text::kEncodingUtf8);
    // Counted after the lookup above, so neither the load nor GetCachedUrlFile may have fetched
    // the picture a second time.
    EXPECT_EQ(Count("/files/img/p.png"), 1);
}

TEST_F(WebOpen, CharsetOfTheHttpHeader) {
    // The page names no charset itself, so the header has to supply it. Read as Shift_JIS, the
    // four bytes are two characters.
    server_.Put("sjis.html", "<html><body>\x82\xA0\x87\x40</body></html>");
    uint32_t error = 0;
    ASSERT_EQ(Open(server_.Url("/files/sjis.html?type=text/html;%20charset=Shift_JIS"), error), 0);
    EXPECT_EQ(S(h_->StoreText()), "あ①");
    EXPECT_EQ(h_->file().reader.encoding, text::kEncodingShiftJis);
}

TEST_F(WebOpen, FailedTransfersAndSchemes) {
    uint32_t error = 0;
    EXPECT_EQ(Open(server_.Url("/status/404"), error), 12010);
    EXPECT_EQ(error, 404u);
    EXPECT_EQ(Count("/status/404"), 1); // no retry after an error code
    EXPECT_EQ(Open("ftp://127.0.0.1/x.html", error), 12007);
    // Nothing is expected to listen on port 1, and a refused connection gives the same result as
    // an HTTP error status.
    EXPECT_EQ(Open("http://127.0.0.1:1/closed.html", error), 12010);
}

// A window whose timer stands for the user: after 150 ms it sets the cancel flag or the close request.
struct Interrupter {
    // A window procedure is a plain function without a context argument, so the test hands over
    // its action and settings through statics.
    static inline Clock::time_point at;
    static inline int action = 0;
    static inline settings::AppSettings* app = nullptr;
    static intptr_t Proc(platform::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
        if (msg == ui::WM_TIMER) {
            // The timer would repeat, and a second tick would move the start of the measured
            // delay.
            ui::KillTimer(w, 1);
            at = Clock::now();
            if (action == 0) import::ImportCancelFlag = true;
            if (action == 1) app->closeRequested = 1;
            return 0;
        }
        return ui::DefWindowProc(w, msg, wParam, lParam);
    }
};

TEST_F(WebOpen, CancelOrCloseDuringAStalledLoad) {
    ui::WindowClass cls;
    cls.name = u"REKTA_IMPORT_INTERRUPTER";
    cls.proc = Interrupter::Proc;
    ui::RegisterClass(cls);
    for (int action : {0, 1}) {
        Interrupter::action = action;
        Interrupter::app = &h_->app();
        // The round before leaves its own request set, which would end this load at once.
        h_->app().closeRequested = 0;
        import::ImportCancelFlag = false;
        platform::WindowHandle w = ui::CreateWindowEx(0, cls.name, u"", 0, 0, 0, 10, 10, 0, 0, nullptr);
        ui::SetTimer(w, 1, 150);
        uint32_t error = 0;
        const int32_t result = Open(server_.Url("/stall"), error);
        // Measured from the moment of the interruption, not from the start of the load, so the 150
        // ms of the timer don't count.
        const auto after =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Interrupter::at);
        EXPECT_EQ(result, action == 0 ? 1 : 9999);
        EXPECT_LT(after.count(), 200) << action;
        ui::DestroyWindow(w);
    }
    EXPECT_LE(Count("/stall"), 2); // at most one request each: no retry
    h_->app().closeRequested = 0;
}

} // namespace
