// rekta-bench compose FILE [--ini INI] [h]: composes every line of a text file, GDI or DirectWrite as the
// settings say, into text areas of a fixed size (vertical writing unless "h"), checks that the display
// lines cover the document's units exactly once, each starting where the previous one said the next
// begins, and prints the figures.
#include <cstdio>
#include <memory>
#include <string>

#include "bench.h"
#include "compose/compose_walk.h"
#include "fonts/add_font_set.h"
#include "platform/base/strings.h"
#include "platform/dwrite/dwrite.h"
#include "platform/profile/ini_file.h"
#include "settings/ini_keys.h"
#include "settings/ini_settings.h"
#include "text/document_file.h"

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
    settings::WindowSettings ws{};
    settings::SetDefaults(ws);
    if (!ini.empty()) {
        const std::u16string iniPath = platform::Utf8ToUtf16(ini);
        const std::u16string missing = u"\x01missing";
        settings::IniLookup lookup = [&](std::u16string_view section,
                                         std::u16string_view key) -> std::optional<std::u16string> {
            std::u16string v = platform::GetPrivateProfileString(section, key, missing, iniPath);
            if (v == missing) return std::nullopt;
            return v;
        };
        auto ss = std::make_unique<settings::SharedSettings>();
        settings::LoadBlocks(lookup, false, ws, *ss);
    }
    // The writing direction of the run decides the face's "@".
    std::u16string face = ws.FaceNameMain[0] == u'@' ? ws.FaceNameMain + 1 : ws.FaceNameMain;
    if (!horizontal) face = u"@" + face;
    std::fill(std::begin(ws.FaceNameMain), std::end(ws.FaceNameMain), u'\0');
    for (size_t i = 0; i < face.size() && i < 31; ++i)
        ws.FaceNameMain[i] = face[i];

    text::TextStore store;
    text::InitTextStore(store);
    auto doc = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*doc);
    doc->reader.store = &store;
    int32_t lastError = 0;
    const std::u16string documentPath = platform::Utf8ToUtf16(path);
    if (int32_t code = text::LoadDocumentText(*doc, documentPath, &lastError, 0, nullptr); code != 0) {
        std::fprintf(stderr, "file=%s error=%d lastError=%d\n", path.c_str(), code, lastError);
        text::FreeTextBlocks(store);
        return 1;
    }
    size_t units = 0;
    for (const text::TextBlock* b = store.firstBlock; b; b = b->next) {
        for (int l = 0; l < b->lineCount; ++l)
            units += text::LineText(*b, l).size();
    }

    settings::ScaleContext sc{};
    settings::ConstructScaleContext(sc);
    settings::SetDeviceDpi(sc, 96, 96);
    settings::SetConversionDpi(sc, 96, 96);
    platform::gfx::HDC dc = platform::gfx::CreateCompatibleDC(nullptr);
    platform::ComPtr<platform::IUnknown> unknown;
    platform::ComPtr<fonts::dw::IDWriteFactory> factory;
    fonts::dw::DWriteCreateFactory(fonts::dw::DWRITE_FACTORY_TYPE_SHARED, fonts::dw::IDWriteFactory::kIid,
                                   unknown.Put());
    unknown.As(&factory);
    auto list = new fonts::FontSetList{};
    fonts::FontSetOptions options = fonts::FontSetOptionsOf(ws);
    options.factory = factory.Get();
    options.writingMode = horizontal ? fonts::kHorizontalWritingMode : fonts::kVerticalWritingMode;
    fonts::AddFontSet(*list, dc, fonts::MainLogFontOf(ws, sc), options, sc);

    long lines = 0, mismatches = 0;
    size_t covered = 0;
    const double start = bench::NowMs();
    {
        DeviceMeasureBackend measure(dc);
        // A text area of 33 characters by 16 lines at 10.5 pt, in inches.
        const double em = ws.FontSizeMain / 72.0;
        ComposeWalk walk(store, *list, measure, ws, sc, AreaSize{em * 33, em * 1.75 * 16, 1}, documentPath);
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
    fonts::DestroyFontSetList(list);
    platform::gfx::DeleteDC(dc);
    text::FreeTextBlocks(store);
    return covered == units && mismatches == 0 ? 0 : 3;
}

bench::BenchCommand kCompose("compose", "FILE [--ini INI] [h]", Run);

} // namespace
