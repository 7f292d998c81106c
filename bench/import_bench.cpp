// rekta-bench import PATH|URL... [--dump DIR] [--repeat N]: runs the reader of each path's kind as the
// viewer does (EPUB books through the book importer, HTML and XHTML files and addresses through the web
// importer, other files through the text reader), headless, and prints
// file= kind= result= docs= units= lines= labels= ms= peak_kb=; with --repeat the best of N runs. --dump
// writes each converted text as UTF-8 into DIR.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "bench.h"
#include "compose/navigation_records.h"
#include "import/document_host.h"
#include "import/epub_open.h"
#include "import/web_open.h"
#include "platform/base/strings.h"
#include "settings/app_settings.h"
#include "settings/ini_settings.h"
#include "settings/paths.h"
#include "text/detection_settings.h"
#include "text/text_store.h"

namespace bench {

namespace {

// Built on the first call and kept for the life of the process. ReadByKind hands this same object
// to each importer, so a change made to it during one read is still there for the next.
settings::AppSettings& ImportSettings() {
    static std::unique_ptr<settings::AppSettings> app = [] {
        auto a = std::make_unique<settings::AppSettings>();
        settings::LoadSettingsFromIni(*a); // no INI file: the defaults
        return a;
    }();
    return *app;
}

// Figures of one path, taken from its joined text. Units are UTF-16 code units, not characters.
struct StoreFigures {
    size_t units = 0, lines = 0, labels = 0, docs = 0;
};

// Follows the block chain and joins the lines in order, adding nothing between them. The result is
// a copy, so Run can use it after the store's blocks are freed; a store with no blocks gives an
// empty string.
std::u16string StoreText(const text::TextStore& store) {
    std::u16string all;
    for (const text::TextBlock* b = store.firstBlock; b; b = b->next)
        for (int i = 0; i < b->lineCount; ++i)
            all += text::LineText(*b, i);
    return all;
}

// Counts matches that don't overlap, as the search resumes behind each match: "aa" occurs once in
// "aaa". The word must not be empty, or the search would find the same place forever.
size_t Count(std::u16string_view text, std::u16string_view word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::u16string_view::npos; at = text.find(word, at + word.size()))
        ++n;
    return n;
}

} // namespace

// Returns 0 on success, which is what Run and PrintCommand test for. The detection settings go
// into the document before a reader sees it.
int32_t ReadByKind(text::DocumentFile& doc, const std::u16string& path, int32_t& lastError) {
    settings::AppSettings& app = ImportSettings();
    text::CopyDocumentDetectionSettings(doc, app);
    const int kind = settings::ClassifyPath(path);
    // A global, set on every call so that an EPUB read earlier doesn't leave its mode on for the
    // next file.
    compose::NavigationMode = kind == settings::kPathEpub;
    // The text reader fills lastError itself and returns here, before the importer state below is
    // touched.
    if (kind == settings::kPathOther) return text::LoadDocumentText(doc, path, &lastError, 0, nullptr);
    uint32_t error = 0;
    compose::Epub3Navigation = false;
    const int32_t result = kind == settings::kPathEpub ? import::OpenEpubFile(doc, app, path, error)
                                                       : import::OpenWebPage(doc, app, path, error);
    lastError = static_cast<int32_t>(error);
    import::ReleaseWebDocument();
    import::ReleaseEpubDocuments();
    return result;
}

namespace {

// Returns 2 without a path, 1 if a path failed and 0 otherwise. An option that lacks its value is
// taken as a path, and a repeat count below 1 becomes 1.
int Run(const std::vector<std::string>& args) {
    std::vector<std::string> paths;
    std::string dump;
    int repeat = 1;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dump" && i + 1 < args.size())
            dump = args[++i];
        else if (args[i] == "--repeat" && i + 1 < args.size())
            repeat = std::max(1, std::atoi(args[++i].c_str()));
        else
            paths.push_back(args[i]);
    }
    if (paths.empty()) return 2;
    int failures = 0;
    for (const std::string& p : paths) {
        const std::u16string path = platform::Utf8ToUtf16(p);
        double best = 1e18;
        int32_t result = 0, lastError = 0;
        std::u16string all;
        // Each round gets a new store and document, so no round adds to the text of another. Only
        // ReadByKind is timed.
        for (int r = 0; r < repeat; ++r) {
            text::TextStore store;
            text::InitTextStore(store);
            auto doc = std::make_unique<text::DocumentFile>();
            text::ConstructDocumentFile(*doc);
            doc->reader.store = &store;
            const double start = NowMs();
            result = ReadByKind(*doc, path, lastError);
            best = std::min(best, NowMs() - start);
            // Taken in the last round only, outside the timed span and before the blocks are
            // freed.
            if (r + 1 == repeat) all = StoreText(store);
            text::FreeTextBlocks(store);
            text::DestroyDocumentFile(doc);
        }
        StoreFigures f;
        f.units = all.size();
        f.lines = Count(all, u"\r\n");
        f.labels = Count(all, u"［＃label id=");
        // An EPUB counts its file labels, which are also part of labels=: 3 file labels and 5
        // others give docs=3 labels=8. Other kinds count as one document if the read succeeded.
        f.docs = settings::ClassifyPath(path) == settings::kPathEpub
                     ? Count(all, u"［＃label id=rektaviewer_file_label")
                     : (result == 0 ? 1 : 0);
        std::printf("file=%s kind=%d result=%d docs=%zu units=%zu lines=%zu labels=%zu ms=%.1f peak_kb=%ld\n",
                    p.c_str(), settings::ClassifyPath(path), result, f.docs, f.units, f.lines, f.labels, best,
                    PeakRssKb());
        std::fflush(stdout);
        if (!dump.empty()) {
            // The last part of the path names the file: "dir/c?x=1&y=2" becomes "c_x=1_y=2.txt".
            // DIR has to exist, and paths with the same last part write to the same file.
            std::string name =
                p.substr(p.find_last_of('/') == std::string::npos ? 0 : p.find_last_of('/') + 1);
            for (char& c : name)
                if (c == ':' || c == '?' || c == '&') c = '_';
            std::ofstream(dump + "/" + name + ".txt", std::ios::binary) << platform::Utf16ToUtf8(all);
        }
        // Adds 1 for a failed path; the loop still goes on to the rest.
        failures += result != 0;
    }
    return failures ? 1 : 0;
}

BenchCommand kImport("import", "PATH|URL... [--dump DIR] [--repeat N]", Run);

} // namespace
} // namespace bench
