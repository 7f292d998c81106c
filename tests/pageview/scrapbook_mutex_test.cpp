// The scrapbook mutex between real processes: a forked child holds "REKTAVIEWER_CONV_MUTEX" as another
// viewer would, releases it, or is killed while holding it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../platform/ipc_test_util.h"
#include "fonts/font_set.h"
#include "pageview/page_frame.h"
#include "pageview/scrapbook_file.h"
#include "platform/base/strings.h"
#include "platform/ipc/named_mutex.h"
#include "settings/app_settings.h"
#include "support/scripted_composer.h"
#include "text/document_file.h"

namespace pageview {
namespace {

namespace fs = std::filesystem;

// Tests how scrapbook operations behave when another process owns the conversion mutex. The
// fixture builds a one-font-set paginated view and points the settings at a scrapbook file under
// the test's folder, and a forked child then takes the mutex and reports over a pipe before the
// parent acts. Trying operations answer at once that the file is in use, while a write blocks
// until the child lets go. When the child is killed instead, the trying operations return their
// own error codes and the write still succeeds.
class ScrapbookMutex : public ipc_test::RuntimeFolderTest {
protected:
    // The base class goes first because the paths below are built from base_.
    void SetUp() override {
        RuntimeFolderTest::SetUp();
        fs::create_directories(base_ / "Scrapbook");
        settings::SetText(app_->scrapbookPath,
                          platform::Utf8ToUtf16((base_ / "Scrapbook" / "RektaViewer.srp").string()));
        text::ConstructDocumentFile(*doc_);
        auto* set = new fonts::FontSet();
        fonts::InitFontSet(*set);
        // Head, last and current all name the same set, so the list has exactly one entry.
        b_.view.fontSets->head = b_.view.fontSets->last = b_.view.fontSets->current = set;
        b_.SetText({u"あいう"});
        b_.Paginate();
        ForEachPageLine(*b_.view.firstPage, [set](compose::DisplayLine& l) {
            for (compose::TextRun* r = l.firstRun.get(); r; r = r->next.get())
                r->fontSet = set;
            return true;
        });
        b_.view.currentPage = b_.view.firstPage;
        // This path differs from the scrapbook path in the settings, so the two files cannot
        // overwrite each other.
        text::SetPathText(doc_->paths[text::kPathScrapFile],
                          platform::Utf8ToUtf16((base_ / "out.txt").string()));
    }
    // Clears the document's contents while doc_ still owns the memory; the unique_ptr frees it
    // later, with the fixture.
    void TearDown() override {
        text::DestroyDocumentFile(doc_);
        RuntimeFolderTest::TearDown();
    }

    // A child that takes the mutex, says so, and then holds it for holdMs (or until it is killed).
    static ipc_test::Child Holder(int holdMs) {
        // The lambda's return value becomes the child's exit status: 1 when the mutex could not be
        // opened or taken cleanly, 0 after a normal release.
        return ipc_test::Fork([holdMs](int report, int) {
            auto m = platform::NamedMutex::Open(text::kConversionMutexName);
            if (!m || m->Wait() != platform::WaitResult::kSignaled) return 1;
            // Reported only after Wait succeeded, so a parent that has read "held" knows the mutex
            // is owned.
            ipc_test::Report(report, "held");
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            m->Release();
            return 0;
        });
    }

    // Appends the page and returns only the result code, 0 on success; the count and the error
    // detail are dropped.
    int32_t Write() {
        int32_t n = 0, err = 0;
        return WriteScrap(b_.view, *doc_, &n, *app_, kScrapAppendPage, &err);
    }

    testing::PaginationBench b_{10, 10, 0};
    std::unique_ptr<settings::AppSettings> app_ = std::make_unique<settings::AppSettings>();
    std::unique_ptr<text::DocumentFile> doc_ = std::make_unique<text::DocumentFile>();
};

TEST_F(ScrapbookMutex, AWriteWaitsForTheHolderAndTryingOperationsSayInUse) {
    ASSERT_EQ(Write(), 0);
    // The hold must outlast the three trying calls and still leave 300 ms for the write to wait:
    // with 600 ms, those calls may use up to about 300 ms.
    ipc_test::Child child = Holder(600);
    ASSERT_EQ(child.ReadLine(), "held");
    int32_t err = 0, n = 0;
    std::vector<std::u16string> titles;
    EXPECT_EQ(ProbeScrapbookFile(*doc_, *app_, &err), kScrapInUse);
    EXPECT_EQ(CheckScrapbookEntries(*doc_, *app_, titles, &err), kScrapInUse);
    EXPECT_EQ(ExportScrapbookAsText(*doc_, *app_, titles, &n, &err), kScrapInUse);
    const auto start = std::chrono::steady_clock::now();
    // Read while the child still holds the mutex, so it is the size after one write; appending the
    // same page again must exactly double it.
    const uintmax_t before = fs::file_size(base_ / "Scrapbook" / "RektaViewer.srp");
    EXPECT_EQ(Write(), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300)); // it began only after the holder let go
    EXPECT_EQ(fs::file_size(base_ / "Scrapbook" / "RektaViewer.srp"), 2 * before);
    EXPECT_EQ(WEXITSTATUS(child.Wait()), 0);
    EXPECT_EQ(ProbeScrapbookFile(*doc_, *app_, &err), kScrapHoldsData);
}

// Each trying operation meets a holder that died: it reports the abandoned mutex; a write goes on.
TEST_F(ScrapbookMutex, AKilledHolderIsReportedAndAWriteGoesOn) {
    ASSERT_EQ(Write(), 0);
    int32_t err = 0, n = 0;
    std::vector<std::u16string> titles{u"全て"};
    // Each call is wrapped in a lambda so that it runs after the kill, not while the table is
    // built.
    struct Case {
        const char* what;
        std::function<int32_t()> run;
        int32_t expected;
    } cases[] = {
        {"probe", [&] { return ProbeScrapbookFile(*doc_, *app_, &err); }, 3401},
        {"listing", [&] { return CheckScrapbookEntries(*doc_, *app_, titles, &err); }, 3501},
        {"export", [&] { return ExportScrapbookAsText(*doc_, *app_, titles, &n, &err); }, 3901},
        {"write", [&] { return Write(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh holder each round also checks the previous operation: the child says "held" only
        // if its Wait is signaled, not abandoned. The 60 s hold ensures that the kill comes before
        // any release.
        ipc_test::Child child = Holder(60000);
        ASSERT_EQ(child.ReadLine(), "held");
        child.Kill();
        EXPECT_EQ(c.run(), c.expected);
    }
    // The mutex is sound again afterwards.
    EXPECT_EQ(ProbeScrapbookFile(*doc_, *app_, &err), kScrapHoldsData);
}

} // namespace
} // namespace pageview
