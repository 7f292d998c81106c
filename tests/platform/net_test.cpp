/*
 * Runs the HTTP client against a local server that can redirect, stall, drip bytes or cut a body
 * short. One server serves the whole suite, so files put there and requests logged by one test are
 * still there for the next. Most tests build a request for a server path, call HttpGet and compare
 * the error, status and body. The last one goes through URLDownloadToFile and checks what is on
 * disk after each outcome.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../support/local_http_server.h"
#include "platform/base/strings.h"
#include "platform/net/http_get.h"
#include "platform/net/url_download.h"

namespace {

using platform::HttpGet;
using platform::HttpRequest;
using platform::NetError;

class NetTest : public ::testing::Test {
protected:
    // The server is started once for the suite and freed after its last test, which is why the
    // pointer is static and defined outside the class.
    static void SetUpTestSuite() { server_ = new test_support::LocalHttpServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so a server that did not start
    // gives one clear message instead of many connection errors.
    void SetUp() override { ASSERT_TRUE(server_->Running()); }
    static HttpRequest Request(const std::string& path) {
        HttpRequest r;
        r.url = server_->Url16(path);
        return r;
    }
    // Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an
    // empty string, not an error.
    static std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static test_support::LocalHttpServer* server_;
};
test_support::LocalHttpServer* NetTest::server_ = nullptr;

TEST_F(NetTest, PageComesWholeWithTypeAndFinalAddress) {
    server_->Put("page.txt", "hello body");
    auto r = HttpGet(Request("/files/page.txt"));
    EXPECT_TRUE(r.Ok()) << r.errorText;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello body");
    EXPECT_EQ(r.finalUrl, server_->Url16("/files/page.txt"));

    r = HttpGet(Request("/type"));
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.contentType, "text/html; charset=Shift_JIS");

    // The server counts down, 3 to 2 to 1 to 0, and only the last address answers with a body.
    // finalUrl must name that last one, not the address asked for.
    r = HttpGet(Request("/redirect/3"));
    EXPECT_TRUE(r.Ok()) << r.errorText;
    EXPECT_EQ(r.body, "done");
    EXPECT_EQ(r.finalUrl, server_->Url16("/redirect/0"));
}

// A name outside ASCII and with blanks goes out percent-encoded and reaches the server as written (the
// ideographic space is the bytes E3 80 80).
TEST_F(NetTest, AnAddressOutsideAsciiReachesTheServerAsWritten) {
    server_->Put("青空 文庫/作品①～\u3000二.txt", "the work");
    // The log is shared by the suite, so it is emptied here; otherwise requests of earlier tests
    // would break the count of one below.
    server_->ClearRequests();
    HttpRequest r;
    r.url = server_->Url16("/files/") + u"青空 文庫/作品①～\u3000二.txt";
    auto got = HttpGet(r);
    EXPECT_TRUE(got.Ok()) << got.errorText;
    EXPECT_EQ(got.body, "the work");
    const std::vector<std::string> requests = server_->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "/files/青空 文庫/作品①～\u3000二.txt");
}

// Each row gives a path, a size limit and the expected result. Ten redirects are followed, while
// the eleventh ends the transfer with the 302 still as its status. The size limit is inclusive:
// 5000 bytes pass a limit of 5000 and 5001 do not, whether asked for through /big or /bigcl. A
// redirect to ftp or file is refused as a bad address even though the first address was http.
TEST_F(NetTest, FailuresNeverPassAsSuccess) {
    struct Case {
        std::string path;
        size_t maxBytes;
        NetError error;
        long status;
    } cases[] = {
        {"/status/404", 1000, NetError::kHttpStatus, 404},
        {"/status/500", 1000, NetError::kHttpStatus, 500},
        {"/status/204", 1000, NetError::kNone, 204},
        {"/truncate", 100000, NetError::kIncomplete, 200},
        {"/chunked-truncate", 100000, NetError::kIncomplete, 200},
        {"/redirect/10", 1000, NetError::kNone, 200},
        {"/redirect/11", 1000, NetError::kTooManyRedirects, 302},
        {"/redirect-to?url=ftp://127.0.0.1/x", 1000, NetError::kBadUrl, 302},
        {"/redirect-to?url=file:///etc/passwd", 1000, NetError::kBadUrl, 302},
        {"/big/5000", 5000, NetError::kNone, 200},
        {"/big/5001", 5000, NetError::kTooLarge, 200},
        {"/bigcl/5001", 5000, NetError::kTooLarge, 200},
        {"/big/200000", 150000, NetError::kTooLarge, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto req = Request(c.path);
        req.maxBytes = c.maxBytes;
        auto r = HttpGet(req);
        EXPECT_EQ(r.error, c.error) << r.errorText;
        // The status is left unchecked when the body was too large, so the 200 in those rows is
        // not a promise of the client.
        if (c.error != NetError::kTooLarge) {
            EXPECT_EQ(r.status, c.status);
        }
        // A failed request hands back no partial body, even where bytes had arrived before the
        // cut, and has a text to show. Callers can therefore not mistake half a page for a whole
        // one.
        if (!r.Ok()) {
            EXPECT_TRUE(r.body.empty());
            EXPECT_FALSE(r.errorText.empty());
        }
    }
}

TEST_F(NetTest, OnlyHttpAddressesAndDeadServersFailFast) {
    // The list includes an empty address and httpx, which begins with the letters http but is
    // another scheme, so a plain prefix test would not be enough.
    for (const char16_t* url :
         {u"file:///etc/passwd", u"ftp://127.0.0.1/", u"", u"javascript:1", u"httpx://a"}) {
        HttpRequest r;
        r.url = url;
        EXPECT_EQ(HttpGet(r).error, NetError::kBadUrl);
    }
    // The scheme is matched without regard to case.
    EXPECT_TRUE(platform::IsHttpUrl(u"HTTPS://example.org/"));

    // A port nobody listens on: refused at once.
    HttpRequest refused;
    refused.url = u"http://127.0.0.1:1/";
    EXPECT_EQ(HttpGet(refused).error, NetError::kConnect);

    auto stall = Request("/stall");
    // The stall limit is lowered to one second so that the test ends soon. The bound of 20 seconds
    // below is loose on purpose and only rules out the default limits.
    stall.stallSeconds = 1;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpGet(stall).error, NetError::kTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// A server that sends a byte every 0.6 s never stalls by the stall rule; the caller's deadline ends it,
// and a cancel from another thread ends even a transfer that receives nothing, long before either limit.
TEST_F(NetTest, DeadlinesAndCancelsEndTransfersThatNeverFinish) {
    using Clock = std::chrono::steady_clock;
    auto drip = Request("/drip/600/none");
    // With a byte every 0.6 s, about three arrive before the deadline of 2 s. The lower bound of
    // 1.5 s shows that the transfer was really under way and did not fail at once, and the body
    // must be empty although bytes came in.
    drip.deadlineSeconds = 2;
    auto start = Clock::now();
    auto r = HttpGet(drip);
    auto took = Clock::now() - start;
    EXPECT_EQ(r.error, NetError::kTimeout) << r.errorText;
    EXPECT_TRUE(r.body.empty());
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    EXPECT_LT(took, std::chrono::seconds(6));

    for (const char* path : {"/drip/600/none", "/stall"}) {
        SCOPED_TRACE(path);
        std::atomic<bool> cancel{false};
        auto req = Request(path);
        req.cancel = &cancel;
        // HttpGet blocks this thread, so another one has to raise the flag. The flag is a local
        // captured by reference, hence the join before the loop body ends.
        std::thread later([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancel = true;
        });
        start = Clock::now();
        EXPECT_EQ(HttpGet(req).error, NetError::kCancelled);
        took = Clock::now() - start;
        later.join();
        // The stall limit (60 s) and the deadline (120 s) are far away: the cancel ended it.
        EXPECT_LT(took, std::chrono::seconds(3));
    }

    // The progress callback is called while nothing arrives, often enough to keep a window answering.
    auto quiet = Request("/stall");
    int calls = 0;
    // Returning false from the callback cancels the transfer, here on the 20th call. Twenty calls
    // within 5 seconds means one at least every quarter of a second on average.
    quiet.progress = [&](uint64_t, uint64_t) { return ++calls < 20; };
    start = Clock::now();
    EXPECT_EQ(HttpGet(quiet).error, NetError::kCancelled);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST_F(NetTest, UntrustedCertificateFails) {
    // Port 0 means that the server has no TLS side, and the test is skipped rather than failed.
    if (server_->TlsPort() == 0) GTEST_SKIP() << "no openssl to make a certificate";
    HttpRequest r;
    r.url = u"https://127.0.0.1:" + platform::ToU16(server_->TlsPort()) + u"/type";
    auto result = HttpGet(r);
    EXPECT_EQ(result.error, NetError::kTls) << result.errorText;
}

TEST_F(NetTest, CancelAndProgressStopTheTransfer) {
    // The flag is already up before the request begins, so the call must end as cancelled and not
    // complete a small transfer first.
    std::atomic<bool> cancel{true};
    auto req = Request("/big/100000");
    req.cancel = &cancel;
    EXPECT_EQ(HttpGet(req).error, NetError::kCancelled);

    auto counted = Request("/bigcl/300000");
    uint64_t lastTotal = 0;
    // The second argument is the announced length of the body. It is kept from the last call and
    // must match the 300000 bytes asked for.
    counted.progress = [&](uint64_t, uint64_t total) {
        lastTotal = total;
        return true;
    };
    EXPECT_TRUE(HttpGet(counted).Ok());
    EXPECT_EQ(lastTotal, 300000u);
    // Lets the transfer go on while nothing has arrived and stops it at the first call that
    // reports any bytes.
    counted.progress = [](uint64_t received, uint64_t) { return received == 0; };
    EXPECT_EQ(HttpGet(counted).error, NetError::kCancelled);
}

TEST_F(NetTest, TransfersRunOnSeveralThreadsAtOnce) {
    server_->Put("t.bin", std::string(100000, 'q'));
    std::vector<std::thread> threads;
    // The workers only count their successes in an atomic, and the check is made here after all
    // six are joined.
    std::atomic<int> ok{0};
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] {
            auto r = HttpGet(Request("/files/t.bin"));
            if (r.Ok() && r.body.size() == 100000) ++ok;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ok.load(), 6);
}

// The result is 0 on success, the HTTP status when the server answered with an error, and the
// negated NetError for other failures. A status such as 404 is therefore positive and cannot be
// confused with an error of the transfer itself.
TEST_F(NetTest, DownloadReplacesTheFileOnlyOnSuccess) {
    std::filesystem::path dir = std::filesystem::path(server_->Root()) / "out";
    std::filesystem::create_directories(dir);
    std::filesystem::path target = dir / "ダウンロード.zip";
    std::u16string target16 = platform::Utf8ToUtf16(target.string());
    // The old contents are what each failure below must leave untouched.
    std::ofstream(target, std::ios::binary) << "old";
    server_->Put("new.zip", "new contents");

    EXPECT_EQ(platform::URLDownloadToFile(server_->Url16("/status/404"), target16), 404);
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(platform::URLDownloadToFile(server_->Url16("/truncate"), target16),
              -static_cast<int32_t>(NetError::kIncomplete));
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(platform::URLDownloadToFile(u"http://127.0.0.1:1/x", target16),
              -static_cast<int32_t>(NetError::kConnect));
    EXPECT_EQ(ReadFile(target), "old");

    EXPECT_EQ(platform::URLDownloadToFile(server_->Url16("/files/new.zip"), target16), 0);
    EXPECT_EQ(ReadFile(target), "new contents");
    EXPECT_TRUE(platform::DeleteUrlCacheEntry(server_->Url16("/files/new.zip")));

    // No temporary file is left behind, whatever happened.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);

    // A folder that does not exist is not created for the caller; the download fails with a file
    // error.
    EXPECT_EQ(platform::URLDownloadToFile(server_->Url16("/files/new.zip"),
                                          platform::Utf8ToUtf16((dir / "missing" / "a.zip").string())),
              -static_cast<int32_t>(NetError::kFile));

    // A complete body the caller's check refuses leaves the old file; the check sees the whole body.
    server_->Put("page.html", "<html>not an archive</html>");
    std::string seen;
    HttpRequest options;
    // The check is given the path of the temporary file, before the target is replaced. It copies
    // the contents into seen, which shows later whether it was called and with what.
    auto refuse = [&](const std::string& temp) {
        seen = ReadFile(temp);
        return false;
    };
    EXPECT_EQ(platform::URLDownloadToFile(server_->Url16("/files/page.html"), target16, options, refuse),
              -static_cast<int32_t>(NetError::kRefused));
    EXPECT_EQ(seen, "<html>not an archive</html>");
    EXPECT_EQ(ReadFile(target), "new contents");
    // Cut short although the length was announced: never handed to the check, never kept.
    seen.clear();
    EXPECT_EQ(
        platform::URLDownloadToFile(server_->Url16("/cut/5/files/page.html"), target16, options, refuse),
        -static_cast<int32_t>(NetError::kIncomplete));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(platform::URLDownloadToFile(server_->Url16("/files/page.html"), target16, options,
                                          [](const std::string&) { return true; }),
              0);
    EXPECT_EQ(ReadFile(target), "<html>not an archive</html>");
    // Counted again because a refused body and a cut one each had a temporary file to clean up
    // since the last count.
    files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

} // namespace
