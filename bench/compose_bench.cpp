// rekta-bench compose FILE [--ini INI] [h]: composes every line of a text file, GDI or DirectWrite as the
// settings say, into text areas of a fixed size (vertical writing unless "h"), checks that the display
// lines cover the document's units exactly once, each starting where the previous one said the next
// begins, and prints the figures.
#include <cstdio>
#include <memory>
#include <string>

#include "bench.h"
#include "compose/compose_walk.h"
#include "pageview/detached_layout.h"
#include "platform/base/strings.h"

namespace {

using namespace compose;

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return 2;
    const std::string path = args[0];
    std::string ini;
    bool horizontal = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--ini" && i + 1 < args.size())
            ini = args[++i];
        else if (args[i] == "h")
            horizontal = true;
    }
    pageview::DetachedLayout layout;
    if (!ini.empty() && !layout.LoadSettings(platform::Utf8ToUtf16(ini))) {
        std::fprintf(stderr, "file=%s error=cannot read %s\n", path.c_str(), ini.c_str());
        return 1;
    }
    // The writing direction of the run decides the face's "@".
    layout.SetVertical(!horizontal);
    const std::u16string documentPath = platform::Utf8ToUtf16(path);
    if (int32_t code = layout.LoadDocument(documentPath); code != 0) {
        std::fprintf(stderr, "file=%s error=%d lastError=%d\n", path.c_str(), code, layout.lastError);
        return 1;
    }
    layout.Build();
    const settings::WindowSettings& ws = layout.ws;
    const text::TextStore& store = layout.store;
    const size_t units = layout.StoreText().size();

    long lines = 0, mismatches = 0;
    size_t covered = 0;
    const double start = bench::NowMs();
    {
        DeviceMeasureBackend measure(layout.paginator.dc);
        // A text area of 33 characters by 16 lines at 10.5 pt, in inches.
        const double em = ws.FontSizeMain / 72.0;
        ComposeWalk walk(store, *layout.view.fontSets, measure, ws, layout.scale,
                         AreaSize{em * 33, em * 1.75 * 16, 1}, documentPath);
        SourcePosition expected{store.firstBlock, 0, 0};
        while (walk.Next()) {
            const SourcePosition s = walk.start();
            if (s.block != expected.block || s.lineIndex != expected.lineIndex ||
                s.charIndex != expected.charIndex)
                ++mismatches;
            covered += walk.runUnits();
            expected = walk.next();
            ++lines;
        }
    }
    const double ms = bench::NowMs() - start;
    long sourceLines = 0;
    for (const text::TextBlock* b = store.firstBlock; b; b = b->next) {
        for (int l = 0; l < b->lineCount; ++l) {
            for (char16_t u : text::LineText(*b, l))
                sourceLines += u == u'\n';
        }
    }
    std::printf(
        "file=%s units=%zu lines=%ld display_lines=%ld covered=%zu mismatches=%ld dwrite=%d %s ms=%.1f "
        "peak_kb=%ld\n",
        path.c_str(), units, sourceLines, lines, covered, mismatches, ws.DWriteFlag == 1 ? 1 : 0,
        horizontal ? "horizontal" : "vertical", ms, bench::PeakRssKb());
    return covered == units && mismatches == 0 ? 0 : 3;
}

bench::BenchCommand kCompose("compose", "FILE [--ini INI] [h]", Run);

} // namespace
