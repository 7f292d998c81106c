// rekta-bench cells FILE LINE|all|unknown [h]: the classified cells and recognised notes of one source line
// (1-based, counted by line ends) of a text file read as the viewer reads it; "all" classifies every line and
// prints the figures; "unknown" lists every note the recogniser does not know. "h" composes in horizontal
// writing.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench.h"
#include "compose/line_flags.h"
#include "compose/line_walk.h"
#include "platform/base/strings.h"
#include "settings/ini_keys.h"
#include "text/document_file.h"
#include "text/text_store.h"

namespace {

using namespace compose;

// Pairs one bit of a flag word with the label printed for it. The tables have no end marker, so
// their length is passed along with them.
struct FlagName {
    uint32_t bit;
    const char* name;
};

// The order of the entries is the order of the printed labels. A bit that has no entry here leaves
// no trace in the output, so a new cell flag should be added to the table.
constexpr FlagName kCellFlags[] = {
    {CharCellFlags::DashCell, "DashCell"},
    {CharCellFlags::JoinedEmoji, "JoinedEmoji"},
    {CharCellFlags::GaijiUnicode, "GaijiUnicode"},
    {CharCellFlags::Kunojiten, "Kunojiten"},
    {CharCellFlags::Hidden, "Hidden"},
    {CharCellFlags::GroupEnd, "GroupEnd"},
    {CharCellFlags::Tab, "Tab"},
    {CharCellFlags::Emphasis, "Emphasis"},
    {CharCellFlags::Body, "Body"},
    {CharCellFlags::ClusterStart, "ClusterStart"},
    {CharCellFlags::ClusterEnd, "ClusterEnd"},
    {CharCellFlags::ScriptBreak, "ScriptBreak"},
    {CharCellFlags::SideLine, "SideLine"},
    {CharCellFlags::GaijiNamed, "GaijiNamed"},
    {CharCellFlags::LineIndent, "LineIndent"},
    {CharCellFlags::GaijiPlane1, "GaijiPlane1"},
    {CharCellFlags::GaijiPlane2, "GaijiPlane2"},
    {CharCellFlags::Boxed, "Boxed"},
    {CharCellFlags::InlineImage, "InlineImage"},
    {CharCellFlags::LineRaise, "LineRaise"},
    {CharCellFlags::KaeriTen, "KaeriTen"},
    {CharCellFlags::Okurigana, "Okurigana"},
    {CharCellFlags::TateChuYoko, "TateChuYoko"},
    {CharCellFlags::StyledTarget, "StyledTarget"},
    {CharCellFlags::ClusterMember, "ClusterMember"},
    {CharCellFlags::Sideways, "Sideways"},
};

constexpr FlagName kStyleFlags[] = {
    {CharCellStyle::TextEnd, "TextEnd"},
    {CharCellStyle::Italic, "Italic"},
    {CharCellStyle::Larger, "Larger"},
    {CharCellStyle::Smaller, "Smaller"},
    {CharCellStyle::ForcedBreak, "ForcedBreak"},
    {CharCellStyle::Warichu, "Warichu"},
    {CharCellStyle::WarichuBreak, "WarichuBreak"},
    {CharCellStyle::Yokogumi, "Yokogumi"},
    {CharCellStyle::SmallRight, "SmallRight"},
    {CharCellStyle::SmallLeft, "SmallLeft"},
    {CharCellStyle::WarichuStart, "WarichuStart"},
    {CharCellStyle::WarichuEnd, "WarichuEnd"},
    {CharCellStyle::HeadingStart1, "HeadingStart1"},
    {CharCellStyle::HeadingStart2, "HeadingStart2"},
    {CharCellStyle::HeadingStart3, "HeadingStart3"},
    {CharCellStyle::Bold, "Bold"},
    {CharCellStyle::IvsUnit, "IvsUnit"},
    {CharCellStyle::UnknownNote, "UnknownNote"},
    {CharCellStyle::CarriageReturn, "CR"},
    {CharCellStyle::LineFeed, "LF"},
    {CharCellStyle::BackwardApplied, "BackwardApplied"},
    {CharCellStyle::RomanNumeral, "RomanNumeral"},
    {CharCellStyle::RubyClose, "RubyClose"},
    {CharCellStyle::BackwardBold, "BackwardBold"},
    {CharCellStyle::TcyEnd, "TcyEnd"},
    {CharCellStyle::BackwardLarger, "BackwardLarger"},
    {CharCellStyle::BackwardSmaller, "BackwardSmaller"},
    {CharCellStyle::BackwardItalic, "BackwardItalic"},
};

// Joins the labels of the set bits with bars: a word with the bits of the first and third entries
// gives "DashCell|GaijiUnicode" from the cell table. If no listed bit is set the result is "-",
// which keeps the printed field from being empty.
std::string Names(uint32_t word, const FlagName* table, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        if (!(word & table[i].bit)) continue;
        if (!out.empty()) out += '|';
        out += table[i].name;
    }
    return out.empty() ? "-" : out;
}

std::string Utf8(std::u16string_view s) {
    return platform::Utf16ToUtf8(s);
}

// The notes of a classified line: "［＃" … "］" spans with their closing cells.
void PrintNotes(const LineWalk& walk, int& unknown, bool listUnknown, const std::string& where) {
    const WorkBuffer& buf = walk.buffer();
    const CellArray& cells = walk.cells();
    const int n = walk.count();
    // Stops one short of the end because an opening mark takes two units.
    for (int s = 0; s + 1 < n; ++s) {
        if (buf[s] != u'［' || buf[s + 1] != u'＃') continue;
        int depth = 0, e = s;
        // Finds the closing bracket of this note by depth, so brackets inside it do not end it
        // early: in ［＃a［b］c］ the depth goes 1, 2, 1, 0 and the span ends at the last bracket.
        for (; e < n; ++e) {
            if (buf[e] == u'［') ++depth;
            if (buf[e] == u'］' && --depth == 0) break;
        }
        // No closing bracket in this display line: the span is neither printed nor counted.
        if (e >= n) continue;
        // The classification of the note as a whole is read from the cell of its closing bracket,
        // while the opening cell tells whether the note is shown as body text.
        const CharCell& c = cells[e];
        const bool shown = cells[s].flags & CharCellFlags::Body;
        // A note that is shown as body text counts as unknown too, even without the flag on its
        // closing cell.
        const bool isUnknown = (c.styleFlags & CharCellStyle::UnknownNote) || shown;
        if (isUnknown) ++unknown;
        std::u16string note(buf.data() + s, e - s + 1);
        if (listUnknown) {
            if (isUnknown) std::printf("%s\t%s\n", where.c_str(), Utf8(note).c_str());
        } else {
            std::printf("note %d..%d %s %s flags=%s style=%s value=%u step=%u targetLength=%u\n", s, e,
                        Utf8(note).c_str(), isUnknown ? (shown ? "shown" : "unknown") : "recognised",
                        Names(c.flags, kCellFlags, std::size(kCellFlags)).c_str(),
                        Names(c.styleFlags, kStyleFlags, std::size(kStyleFlags)).c_str(), c.value, c.step,
                        c.targetLength);
        }
        // Goes on after the closing bracket, so a note nested in this one is not reported on its
        // own.
        s = e;
    }
}

void PrintCells(const LineWalk& walk) {
    const WorkBuffer& buf = walk.buffer();
    const CellArray& cells = walk.cells();
    for (int i = 0; i < walk.count(); ++i) {
        const CharCell& c = cells[i];
        char16_t u = buf[i];
        // Control characters such as tabs and line ends are shown as a dot, so they cannot break
        // the table; the U+ column still gives the real value.
        std::u16string shown = u < 0x20 ? u"·" : std::u16string(1, u);
        std::printf("%5d %s U+%04X flags=%s style=%s code=%u value=%u step=%u tl=%u\n", i,
                    Utf8(shown).c_str(), u, Names(c.flags, kCellFlags, std::size(kCellFlags)).c_str(),
                    Names(c.styleFlags, kStyleFlags, std::size(kStyleFlags)).c_str(), c.code, c.value, c.step,
                    c.targetLength);
    }
    const DisplayLine& line = walk.line();
    for (const MarkRange* r = line.markRanges.get(); r; r = r->next.get()) {
        std::printf("mark kind=%d start=%d length=%d text=%s\n", r->kind, r->start, r->length,
                    Utf8(r->text).c_str());
    }
    // These words are the walk's state after the line has been classified, so they include what
    // the line itself changed.
    std::printf("layout=0x%08X range=0x%08X paragraph=0x%04X result=0x%X\n", walk.state.layoutState,
                walk.state.rangeState, static_cast<uint16_t>(walk.state.paragraphFlags), walk.result());
}

// Reads the file into a store, walks its display lines with default settings and prints cells,
// notes or totals according to the mode.
int Run(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: rekta-bench cells FILE LINE|all|unknown [h]\n");
        return 2;
    }
    const std::string& path = args[0];
    const std::string& mode = args[1];
    const bool horizontal = args.size() > 2 && args[2] == "h";
    // The viewer's own reader: detection, decoding and the store's 1,024-unit lines.
    text::TextStore store;
    text::InitTextStore(store);
    auto doc = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*doc);
    doc->reader.store = &store;
    int32_t lastError = 0;
    const std::u16string documentPath = platform::Utf8ToUtf16(path);
    if (int32_t code = bench::ReadByKind(*doc, documentPath, lastError); code != 0) {
        std::fprintf(stderr, "file=%s error=%d lastError=%d\n", path.c_str(), code, lastError);
        // The blocks of the store are released by hand on both ways out once reading has begun,
        // here and at the end.
        text::FreeTextBlocks(store);
        return 1;
    }
    const uint64_t units = doc->reader.totalUnits;

    static int baseFont; // stands for the base font handle, the set's key; never dereferenced
    fonts::FontSet set;
    set.gdiFonts[fonts::Base] = reinterpret_cast<platform::gfx::HFONT>(&baseFont);
    // On Windows a face name with a leading @ selects the glyphs turned for vertical writing.
    const char16_t* face = horizontal ? u"ＭＳ 明朝" : u"@ＭＳ 明朝";
    // Copies at most 31 units, so the last place of a 32-unit face name is left for the
    // terminator.
    for (int i = 0; face[i] && i < 31; ++i)
        set.logFont.lfFaceName[i] = face[i];
    // The same set fills all three places, so one font key serves the whole walk.
    fonts::FontSetList list{&set, &set, &set};
    settings::WindowSettings ws{};
    settings::SetDefaults(ws);
    // Has to follow SetDefaults, which would otherwise overwrite it. The other modes keep the
    // default.
    if (mode == "unknown") ws.IgnoredNote = 0;
    LineWalk walk(store, list, fonts::KeyOf(set), ws, documentPath);

    const bool all = mode == "all" || mode == "unknown";
    // Text that is not a number gives 0. Source lines count from 1, so nothing matches and the
    // loop ends after its first display line.
    const long wanted = all ? 0 : std::strtol(mode.c_str(), nullptr, 10);
    long sourceLine = 1;
    long lines = 0, cells = 0;
    int unknown = 0;
    const double start = bench::NowMs();
    // Each turn yields one display line. A long source line spans several of them, so sourceLine
    // moves on only when a line end was reached, and a single wanted line may print more than one
    // block.
    while (walk.Next()) {
        ++lines;
        cells += walk.count();
        if (all) {
            PrintNotes(walk, unknown, mode == "unknown", path + ":" + std::to_string(sourceLine));
        } else if (sourceLine == wanted) {
            std::printf("display line %ld (source line %ld, block %d line %d unit %d)\n", lines, sourceLine,
                        walk.blockNumber(), walk.line().lineIndex, walk.line().charIndex);
            PrintCells(walk);
            PrintNotes(walk, unknown, false, "");
        }
        if (walk.result() & LineComposeResult::LineEndReached) ++sourceLine;
        // The walk starts at the top even for one line, because its state carries over from line
        // to line, but it need not go beyond the wanted one.
        if (!all && sourceLine > wanted) break;
    }
    const double ms = bench::NowMs() - start;
    if (all) {
        // sourceLines is the number of line ends plus one. The time covers the walk together with
        // the printing of the notes.
        std::printf(
            "file=%s units=%llu displayLines=%ld cells=%ld sourceLines=%ld unknownNotes=%d headings=%zu "
            "titles=%d ms=%.1f\n",
            path.c_str(), static_cast<unsigned long long>(units), lines, cells, sourceLine, unknown,
            walk.headings.entries.size(), walk.titles.count, ms);
    }
    text::FreeTextBlocks(store);
    return 0;
}

bench::BenchCommand kCells("cells", "FILE LINE|all|unknown [h]", Run);

} // namespace
