// A work's download in the catalogue: the catalogue's row names the work (its first line: author,
// given name, title, subtitle and archive name between '|', any text the index held) and the rest is what
// the server answers for its ZIP address (pieces between lines "~~" for redirects, "$PORT" the server's
// port). The work is downloaded into the bookshelf folder as the catalogue does and then opened as the
// viewer opens a text archive. Holds: no crash; the file is made inside the download folder or not at
// all, holds the whole body when the download succeeded and is gone when it failed; the archive's files
// land inside the viewer's work folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/bookshelf_table.h"
#include "catalogue/catalogue_bookshelf.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_update.h"
#include "fuzz_check.h"
#include "platform/base/strings.h"
#include "platform/net/http_get.h"
#include "platform/ui/message_box.h"
#include "settings/archive_extract.h"
#include "settings/work_folder.h"
#include "support/response_server.h"
#include "support/scratch_folder.h"

namespace {

std::vector<std::u16string> Fields(std::string_view line) {
    std::vector<std::u16string> out;
    while (out.size() < 4) {
        const size_t bar = line.find('|');
        if (bar == std::string_view::npos) break;
        out.push_back(platform::Utf8ToUtf16(line.substr(0, bar)));
        line.remove_prefix(bar + 1);
    }
    out.push_back(platform::Utf8ToUtf16(line));
    out.resize(5);
    return out;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Inside(const std::u16string& path, const std::u16string& folder) {
    return path.starts_with(folder) && path.find(u"/../") == std::u16string::npos && !path.ends_with(u"/..");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    static fuzz::ResponseServer server;
    platform::SetMessageBoxReply(platform::kIdOk);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t eol = input.find('\n');
    const std::vector<std::u16string> names = Fields(input.substr(0, eol));
    const std::string_view answer =
        eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1);

    namespace fs = std::filesystem;
    const fs::path root = fs::path(fuzz::ScratchFolder()) / "works";
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(root, error);
    auto d = std::make_unique<catalogue::CatalogueWindowData>();
    catalogue::InitCatalogueContext(d->context,
                                    platform::Utf8ToUtf16("\"" + (root / "catalogue").string() + "\" -896"));
    catalogue::PrepareCatalogueWindowData(*d);
    catalogue::CatalogueListModel& m = d->model;

    // What a whole fetch of the address gives, for comparison.
    platform::HttpRequest request;
    request.url = platform::Utf8ToUtf16(server.Url("/cards/1/files/") + platform::Utf16ToUtf8(names[4]));
    request.connectSeconds = 2;
    request.stallSeconds = 2;
    server.SetResponses(fuzz::SplitResponses(answer));
    const platform::HttpResult whole = platform::HttpGet(request);

    catalogue::CatalogueRow row;
    row.productId = 1;
    row.authorNameS = names[0];
    row.authorNameF = names[1];
    row.productName = names[2];
    row.productNameSub = names[3];
    row.zipUrl = request.url;
    row.copyRight = u"なし";
    row.txtUpdDate = u"2020-01-01";
    std::optional<std::u16string> path;
    server.SetResponses(fuzz::SplitResponses(answer));
    int rc = 0;
    {
        catalogue::CatalogueSession session(m);
        if (catalogue::OpenBookshelfTable(m, 0) == 0) rc = catalogue::DownloadWork(m, 0, row, path);
    }
    const std::u16string downloads = d->context.downloadFolder;
    if (path) {
        FUZZ_CHECK(rc == 0);
        FUZZ_CHECK(Inside(*path, downloads));
        if (whole.Ok()) FUZZ_CHECK(ReadAll(platform::Utf16ToUtf8(*path)) == whole.body);

        // Opened in the viewer: a text archive unpacked into the work folder.
        std::vector<std::u16string> texts;
        settings::ExtractionReport report;
        settings::UnpackZipToTemp(*path, texts, {}, &report);
        const std::u16string work = settings::WorkFolder();
        for (const std::u16string& t : texts)
            FUZZ_CHECK(Inside(t, work + u"/"));
        settings::ClearTempFolder();
    }
    FUZZ_CHECK(m.database == nullptr);
    platform::ClearRecordedMessageBoxes();
    return 0;
}
