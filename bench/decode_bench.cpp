// rekta-bench decode [--repeat N] [--reference FILE] [--icu CONVERTER] [--digest] FILE...
// Reads each file as the viewer does (default [Encode] settings, detection, decoding into a TextStore)
// and prints file= bytes= encoding= units= lines= blocks= ms= (best of N) heap_kb= (smallest heap growth of a
// read) title= (document title) head_title= (the title reader's) and, with --reference, same= (the
// store equals the reference file's unit for unit), with --digest, digest= (of the stored lines as cut); then
// a total throughput line. --icu adds the anchor: the file read and converted whole by that ICU converter
// alone, run alternately with our read, and median_ms= icu_median_ms= ratio= (medians of the N runs).
#include <malloc.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "platform/base/strings.h"
#include "settings/app_settings.h"
#include "settings/ini_settings.h"
#include "text/detection_settings.h"
#include "text/document_file.h"
#include "text/title_reader.h"

namespace {

struct ReadResult {
    int32_t code = 0;
    text::EncodingCode encoding = 0;
    uint64_t units = 0, lines = 0, blocks = 0;
    uint64_t digest = 0; // of every stored line, cut where the store cuts it (with --digest)
    std::u16string title;
    std::u16string text;
};

std::unique_ptr<settings::AppSettings> DefaultContext() {
    auto app = std::make_unique<settings::AppSettings>();
    settings::LoadBlocks([](std::u16string_view, std::u16string_view) { return std::nullopt; }, false,
                         app->windowSettings, app->sharedSettings);
    return app;
}

size_t HeapInUse() {
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// One read of the viewer: a fresh store, the detection settings copied, the sample of CheckSize KB.
ReadResult ReadOnce(settings::AppSettings& app, const std::u16string& path, bool keepText, long* heapKb,
                    bool digest = false) {
    auto doc = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*doc);
    text::CopyDocumentDetectionSettings(*doc, app);
    doc->reader.charSelect = 0;
    size_t before = HeapInUse();
    auto store = std::make_unique<text::TextStore>();
    doc->reader.store = store.get();
    int32_t lastError = 0;
    ReadResult r;
    r.code = text::LoadDocumentText(*doc, path, &lastError, app.windowSettings.CheckSize, app);
    if (heapKb) *heapKb = static_cast<long>((HeapInUse() - before) / 1024);
    r.encoding = doc->reader.encoding;
    r.units = doc->reader.totalUnits;
    r.title = text::PathText(doc->paths[text::kPathTitle]);
    for (const text::TextBlock* b = store->firstBlock; b; b = b->next) {
        ++r.blocks;
        r.lines += static_cast<uint64_t>(b->lineCount);
        if (keepText)
            for (int i = 0; i < b->lineCount; ++i)
                r.text += text::LineText(*b, i);
        if (digest) {
            uint64_t h = r.digest ? r.digest : 1469598103934665603ull;
            for (int i = 0; i < b->lineCount; ++i) {
                for (char16_t c : text::LineText(*b, i))
                    h = (h ^ c) * 1099511628211ull;
                h = (h ^ 0x10000u) * 1099511628211ull;
            }
            r.digest = h;
        }
    }
    return r;
}

std::u16string HeadTitle(settings::AppSettings& app, const std::u16string& path) {
    auto reader = std::make_unique<text::TitleReader>();
    text::InitTitleReader(*reader);
    text::CopyDetectionSettings(*reader, app);
    text::TextStore store;
    reader->reader.store = &store;
    int32_t lastError = 0;
    text::ReadTextFileHead(*reader, path, &lastError, app);
    return std::u16string(text::TitleOf(*reader));
}

// The anchor: the file's bytes read and converted in one call; the units made (-1 on failure).
int64_t IcuRead(const std::string& file, const char* converter) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(converter, &status);
    if (U_FAILURE(status)) return -1;
    std::u16string out(bytes.size() + 1, u'\0');
    const int32_t n = ucnv_toUChars(cnv, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                    static_cast<int32_t>(bytes.size()), &status);
    ucnv_close(cnv);
    return U_FAILURE(status) ? -1 : n;
}

double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int Run(const std::vector<std::string>& args) {
    int repeat = 1;
    std::string icu;
    std::string reference;
    bool digest = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--repeat" && i + 1 < args.size()) {
            repeat = std::max(1, std::atoi(args[++i].c_str()));
        } else if (args[i] == "--reference" && i + 1 < args.size()) {
            reference = args[++i];
        } else if (args[i] == "--digest") {
            digest = true;
        } else if (args[i] == "--icu" && i + 1 < args.size()) {
            icu = args[++i];
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: rekta-bench decode [--repeat N] [--reference FILE] [--icu CONVERTER] "
                             "[--digest] FILE...\n");
        return 2;
    }
    auto app = DefaultContext();
    std::u16string referenceText;
    if (!reference.empty())
        referenceText = ReadOnce(*app, platform::Utf8ToUtf16(reference), true, nullptr).text;
    uint64_t totalBytes = 0;
    double totalMs = 0;
    int failures = 0;
    for (const std::string& file : files) {
        std::u16string path = platform::Utf8ToUtf16(file);
        double best = 1e300;
        long heapKb = 0;
        ReadResult r;
        std::vector<double> ours, anchor;
        int64_t icuUnits = 0;
        for (int k = 0; k < repeat; ++k) {
            double t0 = bench::NowMs();
            long kb = 0;
            r = ReadOnce(*app, path, false, &kb);
            heapKb = k == 0 ? kb : std::min(heapKb, kb);
            ours.push_back(bench::NowMs() - t0);
            best = std::min(best, ours.back());
            if (!icu.empty()) {
                t0 = bench::NowMs();
                icuUnits = IcuRead(file, icu.c_str());
                anchor.push_back(bench::NowMs() - t0);
            }
        }
        FILE* f = std::fopen(file.c_str(), "rb");
        uint64_t bytes = 0;
        if (f) {
            std::fseek(f, 0, SEEK_END);
            bytes = static_cast<uint64_t>(std::ftell(f));
            std::fclose(f);
        }
        totalBytes += bytes;
        totalMs += best;
        std::printf(
            "file=%s bytes=%llu result=%d encoding=%d units=%llu lines=%llu blocks=%llu ms=%.2f heap_kb=%ld "
            "utf16_kb=%llu title=%s head_title=%s",
            file.c_str(), static_cast<unsigned long long>(bytes), r.code, r.encoding,
            static_cast<unsigned long long>(r.units), static_cast<unsigned long long>(r.lines),
            static_cast<unsigned long long>(r.blocks), best, heapKb,
            static_cast<unsigned long long>(r.units * 2 / 1024), platform::Utf16ToUtf8(r.title).c_str(),
            platform::Utf16ToUtf8(HeadTitle(*app, path)).c_str());
        if (!icu.empty()) {
            const double a = MedianOf(ours), b = MedianOf(anchor);
            std::printf(" median_ms=%.2f icu_median_ms=%.2f icu_units=%lld ratio=%.2f", a, b,
                        static_cast<long long>(icuUnits), b > 0 ? a / b : 0.0);
        }
        if (digest)
            std::printf(" digest=%016llx",
                        static_cast<unsigned long long>(ReadOnce(*app, path, false, nullptr, true).digest));
        if (!reference.empty()) {
            bool same = ReadOnce(*app, path, true, nullptr).text == referenceText;
            failures += !same;
            std::printf(" same=%d", same ? 1 : 0);
        }
        std::printf("\n");
        if (r.code != 0) ++failures;
    }
    std::printf("total files=%zu bytes=%llu ms=%.2f mb_per_s=%.1f peak_rss_kb=%ld\n", files.size(),
                static_cast<unsigned long long>(totalBytes), totalMs,
                totalMs > 0 ? totalBytes / 1048576.0 / (totalMs / 1000.0) : 0.0, bench::PeakRssKb());
    return failures ? 1 : 0;
}

bench::BenchCommand decode("decode", "[--repeat N] [--reference FILE] [--icu CONVERTER] [--digest] FILE...",
                           Run);

} // namespace
