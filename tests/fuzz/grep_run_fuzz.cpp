// kibGrep's run over a tree it was pointed at: the bytes make the options, the search text or a column
// condition, and the files of the tree (texts in any encoding, ZIP archives expanded by the run), and one
// whole run walks, expands, loads, lays out and searches them as the window's start command does.
// Input: byte 0 the options (bit 0 regular expression, 1 column search, 2 ZIP archives, 3 four workers,
// 4 subfolders, 5 case-sensitive, 6 whole words); then pieces split at "\n==\n": the search text (or
// the column condition's pattern, its column the first byte), then the files. Holds: no crash, the run
// ends, every row names a file of the tree and a line of it, and shows at least one match; a plain text's
// filter never turns down the bytes of a file whose decoded text it would let through.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "grep/engine/grep_text_loader.h"
#include "grep/hit_prefilter.h"
#include "grep/run_driver.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "support/scratch_folder.h"

namespace {

std::vector<std::string_view> Pieces(std::string_view s) {
    std::vector<std::string_view> out;
    for (;;) {
        const size_t at = s.find("\n==\n");
        out.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return out;
        s.remove_prefix(at + 4);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 64 * 1024) return 0;
    platform::SetMessageBoxReply(platform::kIdOk);
    const uint8_t options = data[0];
    const std::vector<std::string_view> pieces =
        Pieces(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    namespace fs = std::filesystem;
    const fs::path root = fs::path(fuzz::ScratchFolder()) / "grep";
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(root / "program", error);
    fs::create_directories(root / "tree" / "sub", error);
    for (size_t k = 1; k < pieces.size() && k <= 8; ++k) {
        const std::string_view bytes = pieces[k];
        const std::string name = bytes.starts_with("PK") ? "z" + std::to_string(k) + ".zip"
                                 : k % 2                 ? "sub/f" + std::to_string(k) + ".txt"
                                                         : "f" + std::to_string(k) + ".txt";
        std::ofstream(root / "tree" / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    auto settings = std::make_unique<grep::GrepSettings>();
    grep::SetUpGrepPaths(platform::Utf8ToUtf16("\"" + (root / "program" / "kibGrep").string() + "\""),
                         *settings);
    grep::LoadGrepSettings(*settings, 96);
    settings->own.MultiThread = (options & 8) ? 1 : 0;
    auto state = std::make_unique<grep::SearchDialogState>();
    grep::ConstructSearchDialogState(*state);
    auto list = std::make_unique<grep::ResultList>();
    grep::ConstructResultList(*list);
    list->style.ascent = 12;
    list->style.descent = 4;
    grep::SearchWorkerPool pool;

    const std::u16string first = pieces.empty() ? u"" : platform::Utf8ToUtf16(pieces[0]);
    state->searchMode = (options & 2) ? grep::kColumnSearchMode : grep::kFileSearchMode;
    state->RegularExpression = (options & 1) ? 1 : 0;
    state->Uppercase = (options & 32) ? 1 : 0;
    state->WordUnit = (options & 64) ? 1 : 0;
    if (options & 2) {
        pageview::RegexCondition& c = state->columns.regex[0];
        c.Enabled = 1;
        c.Column = first.empty() ? 1 : 1 + first[0] % 8;
        const std::u16string pattern = first.substr(first.empty() ? 0 : 1, c.RegexPattern.size() - 1);
        std::copy(pattern.begin(), pattern.end(), c.RegexPattern.begin());
        pageview::TextCondition& t = state->columns.text[0];
        t.Enabled = first.size() > 3;
        t.Column = 1;
        t.Length = 1;
        t.Value[0] = first.empty() ? u'猫' : first.back();
    } else {
        state->searchText = first.empty() ? u"猫" : first.substr(0, 200);
    }
    grep::SearchModeState& mode = grep::CurrentMode(*state);
    mode.folder = platform::Utf8ToUtf16((root / "tree").string());
    mode.Subfolder = (options & 16) ? 1 : 0;
    mode.ZipFile = (options & 4) ? 1 : 0;
    grep::BuildFileTypePatterns(u"*.txt", mode.patterns);

    grep::RunDriver driver;
    driver.settings = settings.get();
    driver.state = state.get();
    driver.list = list.get();
    driver.pool = &pool;
    grep::RunToEnd(driver);
    FUZZ_CHECK(list->runFinished);
    for (const grep::HitRecord* r = list->first; r; r = r->next) {
        const grep::HitFile& f = grep::FileOf(*list, *r);
        FUZZ_CHECK(!f.path.empty());
        FUZZ_CHECK(r->lineNumber >= 1);
        FUZZ_CHECK(r->matchCount >= 1);
    }
    // A file whose bytes are turned down before decoding is one whose decoded text the filter would turn
    // down too, with either choice of the expansion options.
    if (!(options & 3) && !state->searchText.empty()) {
        for (size_t k = 1; k < pieces.size() && k <= 8; ++k) {
            const std::string_view bytes = pieces[k];
            if (bytes.starts_with("PK") || bytes.empty()) continue;
            const fs::path file = root / "tree" / "one.txt";
            std::ofstream(file, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            grep::GrepTextLoader loader;
            grep::ConstructGrepTextLoader(loader);
            text::TextStore store;
            text::InitTextStore(store);
            loader.reader.store = &store;
            int32_t lastError = 0;
            const bool read = grep::GrepReadTextFile(loader, platform::Utf8ToUtf16(file.string()), &lastError,
                                                     4, {}) == text::kReadOk;
            for (const bool expand : {true, false}) {
                const grep::HitPrefilter filter(state->searchText, state->Uppercase != 0, expand, expand);
                uint64_t seen = 0;
                const bool mayHold = filter.BytesMayHold(static_cast<text::EncodingCode>(loader.encodingCode),
                                                         reinterpret_cast<const uint8_t*>(bytes.data()),
                                                         bytes.size(), seen);
                FUZZ_CHECK(mayHold || !read || !filter.Check(store).mayHold);
            }
            text::FreeTextBlocks(store);
        }
    }
    grep::DestroyResultList(*list);
    platform::ClearRecordedMessageBoxes();
    return 0;
}
