/*
 * Lays out two sample texts under every row of a settings table and compares the outcome with
 * pinned rows, so that a moved line, area or page is noticed. Each pairing gets a fresh layout,
 * reduced to a page count, a line count, one digest and a short hash of each page's dump. The
 * pinned row is found by the names of text and setting. When the digest differs, the page hashes
 * lead to the first changed page, whose dump goes into the failure message with a new row.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../support/text_digest.h"
#include "compose/display_line.h"
#include "pageview/detached_layout.h"
#include "pageview/page_format.h"
#include "platform/base/strings.h"
#include "support/layout_texts.h"
#include "text/text_store.h"

namespace pageview {
namespace {

// Every page, area, line, run and mark as text, one page a string: what a failure shows, and what the
// short hash of each page is taken from.
std::vector<std::string> PageDumps(const DetachedLayout& layout) {
    // The lines of all pages are gathered first, because where a line's source ends depends on the
    // line after it, and that one may stand in the next area or on the next page.
    std::vector<const compose::DisplayLine*> lines;
    for (const PageFrame* p = layout.view.firstPage; p; p = p->next)
        ForEachPageLine(*p, [&](const compose::DisplayLine& l) {
            lines.push_back(&l);
            return true;
        });
    // A line's source runs up to where the next line of the same source line starts.
    auto source = [&](size_t i) {
        const compose::DisplayLine& l = *lines[i];
        // A line without a text block has no source to show and is written as a dash; its block
        // number is written as -1 further down.
        if (!l.textBlock) return std::string("-");
        std::u16string_view all = text::LineText(*l.textBlock, l.lineIndex);
        // The start is held to the length of the source line, since substr throws when it begins
        // past the end.
        size_t from = std::min<size_t>(l.charIndex, all.size()), to = all.size();
        // With display lines starting at 0 and 12 of a source line of 20 characters, the first
        // shows 0 to 12 and the second 12 to 20. The next line counts only if it comes from the
        // same block and source line and does not start earlier; otherwise to could fall below
        // from and the unsigned difference would wrap.
        if (i + 1 < lines.size() && lines[i + 1]->textBlock == l.textBlock &&
            lines[i + 1]->lineIndex == l.lineIndex && lines[i + 1]->charIndex >= l.charIndex)
            to = std::min<size_t>(lines[i + 1]->charIndex, to);
        std::u16string s(all.substr(from, to - from));
        // Line ends are cut off so that each display line stays on one row of the dump.
        while (!s.empty() && (s.back() == u'\n' || s.back() == u'\r'))
            s.pop_back();
        return platform::Utf16ToUtf8(s);
    };
    std::vector<std::string> pages;
    // Index into lines that moves along with the nested walk below. Both walks have to visit the
    // lines in the same order.
    size_t next = 0;
    int number = 0;
    for (const PageFrame* p = layout.view.firstPage; p; p = p->next) {
        // A new stream for each page, so a page's hash depends on that page's dump alone. The page
        // number is part of the dump, however, so a page inserted early changes the hashes of the
        // pages after it even if their content is the same. Floating-point values are written with
        // the stream's default six significant digits, so a smaller difference shows neither here
        // nor in the page hash.
        std::ostringstream o;
        o << "page " << ++number << " [" << p->left << "," << p->top << "," << p->right << "," << p->bottom
          << "] head " << p->runningHead << "\n";
        for (const TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
            // std::hex stays in force until it is undone, so std::dec has to follow the two state
            // words. Without it the later integers would come out in hexadecimal and the page
            // hashes would change.
            o << " area [" << a->left << "," << a->top << "," << a->right << "," << a->bottom << "] used "
              << a->usedExtent << " start " << std::hex << a->startLayoutState << "/" << a->startRangeState
              << std::dec << "/" << a->startCarry << "/" << a->startParagraphFlags << " box "
              << a->startExtentMin << ".." << a->startExtentMax << " -> " << a->extentMin << ".."
              << a->extentMax << " lines " << a->lineCount << "\n";
            for (const compose::DisplayLine* l = a->firstLine.get(); l; l = l->next.get()) {
                o << "  " << (l->textBlock ? l->textBlock->number : -1) << ":" << l->lineIndex << ":"
                  << l->charIndex << " at " << l->position << " flags " << l->lineFlags << " runs";
                // int{} makes the style and the level come out as numbers even when the field is a
                // one-byte type, which a stream would write as a character.
                for (const compose::TextRun* r = l->firstRun.get(); r; r = r->next.get())
                    o << " " << r->count << "/" << r->space << "/" << std::hex << r->flags << std::dec << "/"
                      << int{r->targetStyle} << "/" << int{r->level};
                for (const compose::MarkRange* m = l->markRanges.get(); m; m = m->next.get())
                    o << " mark " << m->kind << "@" << m->start << "+" << m->length << " "
                      << platform::Utf16ToUtf8(m->text);
                // The source is shown only if the gathered list has this very line at the index,
                // and the index moves only then. A question mark therefore means that the two
                // walks went apart.
                o << " | " << (next < lines.size() && lines[next] == l ? source(next++) : "?") << "\n";
            }
        }
        pages.push_back(o.str());
    }
    return pages;
}

// Two hex digits a page: enough to say which page changed first; the whole digest pins the layout.
std::string PageHashes(const std::vector<std::string>& pages) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const std::string& page : pages) {
        const uint64_t h = rekta::testing::TextDigest::Of(page);
        // Folds four bytes of the hash into one: the lowest, the second, the third and the fifth.
        // For 0x0000000500030201 that is 01 ^ 02 ^ 03 ^ 05 = 05. With 256 possible values a
        // changed page can keep its old byte by chance, so equal page hashes do not prove equal
        // pages.
        const unsigned byte = static_cast<unsigned>((h ^ (h >> 32) ^ (h >> 16) ^ (h >> 8)) & 0xFF);
        // The high digit comes first and two digits are always written, so the hash of page i,
        // counted from 0, is found at 2 * i. The search for the first changed page relies on this.
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

// The name is half of the key into the pinned rows, so renaming a setting means renaming it there
// too. apply is a plain function pointer, so the lambdas in the table cannot capture anything. The
// direction is kept apart because it is set by its own call and not through the window settings.
struct Setting {
    const char* name;
    bool vertical;
    void (*apply)(settings::WindowSettings&);
};

// Sets the unit together with the size, because the numbers mean nothing without it: 0 goes with
// the centimetre papers, while the A5 row sets 1 for inches. The margins are left as they are.
void Paper(settings::WindowSettings& ws, double width, double height) {
    ws.PageSizeSel = kPaperCustom;
    ws.PageUnit = 0;
    ws.PageSizeX = width;
    ws.PageSizeY = height;
}

// Directions, both font engines, papers from narrow to wide (narrow lines make many break decisions),
// kerning and letter spacing, each line-spacing mode, indents and paragraph spaces, alignments, sizes,
// column patterns, and the switches that change where rows break.
const Setting kSettings[] = {
    {"vertical GDI 14.8x21", true, [](settings::WindowSettings& ws) { Paper(ws, 14.8, 21.0); }},
    {"horizontal GDI 14.8x21", false, [](settings::WindowSettings& ws) { Paper(ws, 14.8, 21.0); }},
    {"vertical DWrite 10.5x14.8", true,
     [](settings::WindowSettings& ws) {
         Paper(ws, 10.5, 14.8);
         ws.DWriteFlag = 1;
     }},
    {"horizontal DWrite 10.5x14.8 kerning", false,
     [](settings::WindowSettings& ws) {
         Paper(ws, 10.5, 14.8);
         ws.DWriteFlag = 1;
         ws.Kerning = 1;
     }},
    {"vertical GDI short lines 21x6", true, [](settings::WindowSettings& ws) { Paper(ws, 21.0, 6.0); }},
    {"horizontal DWrite short lines 5.5x21", false,
     [](settings::WindowSettings& ws) {
         Paper(ws, 5.5, 21.0);
         ws.DWriteFlag = 1;
     }},
    {"vertical GDI kerning, spacing 2, 12pt", true,
     [](settings::WindowSettings& ws) {
         Paper(ws, 14.8, 12.0);
         ws.Kerning = 1;
         ws.Spacing = 2;
         ws.FontSizeMain = 12.0;
     }},
    {"horizontal GDI 8pt, fixed pitch 0.6 cm", false,
     [](settings::WindowSettings& ws) {
         Paper(ws, 9.0, 14.8);
         ws.FontSizeMain = 8.0;
         // FeedType decides how Feed is read. Here 0.6 is the whole pitch from line to line; in
         // the next row, with FeedType 0, its 0.2 is added to the pitch.
         ws.FeedType = 1;
         ws.UnitG = 0;
         ws.Feed = 0.6;
     }},
    {"vertical DWrite 14pt, pitch plus 0.2 cm, spaces around paragraphs", true,
     [](settings::WindowSettings& ws) {
         Paper(ws, 14.8, 14.8);
         ws.DWriteFlag = 1;
         ws.FontSizeMain = 14.0;
         ws.FeedType = 0;
         ws.UnitG = 0;
         ws.Feed = 0.2;
         ws.BeforeL = 0.3;
         ws.AfterL = 0.2;
     }},
    {"vertical GDI double spacing, indents", true,
     [](settings::WindowSettings& ws) {
         Paper(ws, 14.8, 14.8);
         // Only Feed changes here. Under the feed type the layout starts with, 2.0 is a multiple
         // of the line pitch and not a length.
         ws.Feed = 2.0;
         ws.UnitI = 2;
         ws.Indent = 2;
         ws.LPos = 1;
         ws.RPos = 1;
     }},
    {"horizontal GDI justified, indents in cm", false,
     [](settings::WindowSettings& ws) {
         Paper(ws, 10.5, 14.8);
         ws.StyleRun = 3;
         // The unit goes with all three values below it, which are centimetres here; the row
         // before uses another unit for its indents.
         ws.UnitI = 0;
         ws.Indent = 0.5;
         ws.LPos = 0.3;
         ws.RPos = 0.4;
     }},
    {"horizontal DWrite centred", false,
     [](settings::WindowSettings& ws) {
         Paper(ws, 10.5, 14.8);
         ws.DWriteFlag = 1;
         ws.FontSizeMain = 11.0;
         ws.StyleRun = 1;
     }},
    {"vertical GDI no line-break rules", true,
     [](settings::WindowSettings& ws) {
         Paper(ws, 14.8, 10.0);
         ws.KinsokuCheck = 0;
     }},
    {"vertical GDI pushing in", true,
     [](settings::WindowSettings& ws) {
         // Same direction and paper as the row before. Each of the two changes one switch, so a
         // difference between their pinned rows comes from the line-break handling alone.
         Paper(ws, 14.8, 10.0);
         ws.Oikomigumi = 1;
     }},
    {"horizontal GDI own break lists", false,
     [](settings::WindowSettings& ws) {
         Paper(ws, 9.0, 14.8);
         const char16_t t[] = u"ー」』）。、ぁっゃ…", h[] = u"", b[] = u"「『（―";
         // std::end of each array lies behind its terminating zero, so the zero is copied too and
         // whatever the list held after it no longer counts.
         std::copy(std::begin(t), std::end(t), ws.KinsokuT);
         std::copy(std::begin(h), std::end(h), ws.KinsokuH);
         std::copy(std::begin(b), std::end(b), ws.KinsokuB);
     }},
    {"horizontal DWrite notation off", false,
     [](settings::WindowSettings& ws) {
         Paper(ws, 10.5, 14.8);
         ws.DWriteFlag = 1;
         ws.Aozora = 0;
     }},
    {"vertical GDI no automatic tate-chu-yoko, no split notes, dashes replaced", true,
     [](settings::WindowSettings& ws) {
         Paper(ws, 10.5, 14.8);
         ws.AutoTate = 0;
         ws.DisableWarichu = 1;
         ws.DashReplace = 1;
     }},
    {"vertical GDI 9pt, three tate-chu-yoko digits, no replaced forms", true,
     [](settings::WindowSettings& ws) {
         Paper(ws, 10.5, 14.8);
         ws.FontSizeMain = 9.0;
         ws.AutoTateChars = 3;
         ws.TateReplace = 0;
     }},
    {"vertical GDI two columns", true,
     [](settings::WindowSettings& ws) {
         Paper(ws, 21.0, 14.8);
         // Pattern divides a page into several areas, so lines also have to carry over from one
         // area to the next before a page is full. 1 gives two columns; the rows below use 2 for
         // three columns, 5 for two by two and 4 for three rows.
         ws.Pattern = 1;
     }},
    {"horizontal DWrite three columns", false,
     [](settings::WindowSettings& ws) {
         Paper(ws, 21.0, 14.8);
         ws.DWriteFlag = 1;
         ws.Pattern = 2;
     }},
    {"vertical GDI two by two", true,
     [](settings::WindowSettings& ws) {
         Paper(ws, 21.0, 21.0);
         ws.Pattern = 5;
     }},
    {"horizontal GDI three rows, margins swapped", false,
     [](settings::WindowSettings& ws) {
         Paper(ws, 10.5, 21.0);
         ws.Pattern = 4;
         ws.MargineSwap = 1;
     }},
    {"vertical GDI A5 in inches", true,
     [](settings::WindowSettings& ws) {
         ws.PageSizeSel = 4;
         ws.PageUnit = 1;
         // The paper comes from PageSizeSel here, so the custom width and height are zeroed. A
         // layout that still went by them would have no page to fill.
         ws.PageSizeX = ws.PageSizeY = 0;
         // Inches because of PageUnit: 0.5 is 1.27 cm and 0.4 is 1.016 cm.
         ws.PageMargineLeft = ws.PageMargineRight = 0.5;
         ws.PageMargineTop = ws.PageMargineBottom = 0.4;
     }},
};

// The name is the other half of the key into the pinned rows; make builds the text when the test
// asks for it.
struct Text {
    const char* name;
    std::u16string (*make)();
};

// The numbers decide how much text is made, so changing one moves the pinned rows of that text
// under every setting. A new entry needs a pinned row for each setting as well.
const Text kTexts[] = {
    {"notation", [] { return testing::LongParagraphs(6); }},
    {"line breaks", [] { return testing::LineBreakRich(20); }},
};

// Text and setting name the row and have to equal the names in the two tables character for
// character; the order of the rows does not matter. pageHashes holds two digits for each page, so
// a row of 18 pages has 36.
struct Pin {
    const char* text;
    const char* setting;
    int32_t pages;
    int64_t lines;
    uint64_t digest;
    const char* pageHashes;
};

// Taken from the layout as it stands; the page counts, line counts and the first pages' text were checked
// by eye. A change that is meant to move the layout updates them: run the binary with REKTA_PRINT_PINNED=1
// and paste the rows it prints.
const Pin kPins[] = {
    {"notation", "vertical GDI 14.8x21", 18, 25, 0x798d85931ba9633cull,
     "835ee35b929cb8aa8f288438a6db4e9fa123"},
    {"notation", "horizontal GDI 14.8x21", 18, 26, 0x6dbc194901847740ull,
     "852cbb8cbcf4a147da837de6743fe3874545"},
    {"notation", "vertical DWrite 10.5x14.8", 38, 48, 0xf2566a8f41fbb58aull,
     "866bd445810da882c0847e59948870c8f61da6654224acfbb63fb8b4613e00909c38999f50c6"},
    {"notation", "horizontal DWrite 10.5x14.8 kerning", 39, 49, 0x5b11ab127b962446ull,
     "3d22826063124c91ec78772d4a0e0fee7995c6e09108b80d29843b93700583dac47636d33d9b83"},
    {"notation", "vertical GDI short lines 21x6", 61, 70, 0xcb23c763b7e033c3ull,
     "bcc3d744771b0b076adf6dee6ea4e904a9a32021922984f63c319be96b7d572fd43421a315ce55ed35091178dd55187abf15049b29ce803fa2e1af2317"},
    {"notation", "horizontal DWrite short lines 5.5x21", 70, 80, 0xcbaf13601aa150e0ull,
     "378138480125621d05ab0a7fb6e84cce91cffaabfbd10a51005c6b6a5132cce9c5590ce2adc48071001a257a7f5b9a138317fc1cea1275ffa50d10bd02526544cfe86ce3ea77"},
    {"notation", "vertical GDI kerning, spacing 2, 12pt", 50, 60, 0x0c532c05f0ed7c50ull,
     "84b77f03b038a0cdd0fb2cafceef98fb68a85fbd30f4e159f1f4900493e1444fbf23fe9353a136a866f76906abdf6b0da404"},
    {"notation", "horizontal GDI 8pt, fixed pitch 0.6 cm", 39, 48, 0xd754c59bb08bbcdfull,
     "b79f2897ae04c88c5535c634c9ade2c38f4ccd10b188e4b9803adeaedb0ef59f33b181aca7fa2d"},
    {"notation", "vertical DWrite 14pt, pitch plus 0.2 cm, spaces around paragraphs", 57, 65,
     0x844a0cb4eedb1512ull,
     "4d7de523081329e832ddebef2d273a8628a072caa35740fd243ef9ccabcf751b73e68cbc46d2508db9965611470bd7d8160221f5f37731a9f2"},
    {"notation", "vertical GDI double spacing, indents", 51, 60, 0x643fcffe625f4d49ull,
     "4638a8d0804a1cbf0688d0e724bf1ea949fd574fa48a23c87bbc0783cdff772a77527211e70330a584b25f79b549e5f5d0e456"},
    {"notation", "horizontal GDI justified, indents in cm", 42, 51, 0xcff39390c830ba73ull,
     "f253c32487f6cb5c82cfe0882ef334a9ed092f0e9290c4c07006b5d38480f7c009dd1207e73185ff7d58"},
    {"notation", "horizontal DWrite centred", 43, 52, 0xdcf0ddd913475b86ull,
     "768ccb2f114f1f4dea1ba295b23b6683be558514884e7d75175b2bab36b5c0d64ba7b931eb11ce63756701"},
    {"notation", "vertical GDI no line-break rules", 42, 51, 0x2e357d5f172b9213ull,
     "dccc230fca81240ea831f5aba2fe2964fa386491b2e57fa7b448c3d57c667068d10be5ee93306484135e"},
    {"notation", "vertical GDI pushing in", 42, 51, 0x09e601d440a9216full,
     "f2a9908d2286f629eb1ebdfcde8d6e6a6a41597153ad40c0bbf8c02e8aa63f817c39ce84f04682ab59c9"},
    {"notation", "horizontal GDI own break lists", 49, 59, 0x73e9f851d508de4bull,
     "0f346876713366468e54b7f386348760b8863cf859eb089d4eedc51ed88ae227dad52b79da6ba796ca47ddbeb501ab69e7"},
    {"notation", "horizontal DWrite notation off", 38, 49, 0xbf9cedb5d8c2b720ull,
     "3d22826063124c91be635a1d413e99f9735100c64c06c8864f6bfc83396aa7f42c67a21ae810"},
    {"notation", "vertical GDI no automatic tate-chu-yoko, no split notes, dashes replaced", 38, 48,
     0xd0e4d3ac889ac58dull, "866bd445810da882c0847e59948870c8f61da6654224acfbb63fb8b4613e00909c381c9f50c6"},
    {"notation", "vertical GDI 9pt, three tate-chu-yoko digits, no replaced forms", 28, 37,
     0xf6ae9a23dbea6e08ull, "15857d15dc8f7a1f3519427154116bf3d93a3e4df638274dd6426e61"},
    {"notation", "vertical GDI two columns", 26, 44, 0xf6df3c9638db081eull,
     "9efd7ab7a52a57921e25f174dc154275e861e4b0ae112d85abc1"},
    {"notation", "horizontal DWrite three columns", 39, 66, 0x01bd0f3906f6e8baull,
     "5d87c43ba74c9b9f6dd50fc024820d8b0a9bcf4241945efb4d63540b226b7208c304aa287107a5"},
    {"notation", "vertical GDI two by two", 31, 57, 0x28caa0d1f834fc38ull,
     "b7565f63ae03405788a1e25c7a0ebbce49c9ebca9682e80b47c599627f6c92"},
    {"notation", "horizontal GDI three rows, margins swapped", 53, 91, 0x7524b101dcf06c38ull,
     "2f128c4708dd6ff48b867425b4b247dbc22522b4e913c3c10d6fadec012e32a2a78a6bc34cd95686187d94cbd27ef977a3c39ca868"},
    {"notation", "vertical GDI A5 in inches", 19, 27, 0xba09ee8d2b60d814ull,
     "f28967df1208390801123d3d171a3412f539cb"},
    {"line breaks", "vertical GDI 14.8x21", 18, 46, 0xbb93fa98405d783aull,
     "cc46cac6e6cfec9dfe344c46fb79c4a9c9f8"},
    {"line breaks", "horizontal GDI 14.8x21", 15, 42, 0x8a055d87c49c6eefull,
     "6c9779c7ad8c5f699d94900a098c25"},
    {"line breaks", "vertical DWrite 10.5x14.8", 35, 62, 0xacc9d9a82f70c3afull,
     "6cdf42620afdec26c45278c6741b6a4f61c9641af3c1da924fb02bb5ba6bb9447d3708"},
    {"line breaks", "horizontal DWrite 10.5x14.8 kerning", 30, 59, 0x3c0defc3910c6b4bull,
     "053e8786b47c3fdbce5d2835b382f40c98097fd9011a218bcbba2759a414"},
    {"line breaks", "vertical GDI short lines 21x6", 40, 69, 0xa1a1f4b7c25ef1d7ull,
     "0caba70e1097092910d9eba9adc2280a3e2ad06f2c78dc9bbe0ed8ba926812717139916c58721b92"},
    {"line breaks", "horizontal DWrite short lines 5.5x21", 45, 74, 0x34723fd51debe3e4ull,
     "aa7c27ec57aa6d2d966a7760988fb6459eb3b16a8335b81be3f667ab6383df2604f02b2dc3e2e8b5f9e27bc156"},
    {"line breaks", "vertical GDI kerning, spacing 2, 12pt", 37, 65, 0xf010d18f6c477044ull,
     "1dcfa7c614f0a911cb2b260e5861aaa8d7e51bfcc57189c23b79351d881075ebcff99121a0"},
    {"line breaks", "horizontal GDI 8pt, fixed pitch 0.6 cm", 32, 60, 0x1690d59c4958df44ull,
     "c4f76f6b586639594b16cc11089014868da1fe11a6d73ab8a99ab99475106b5c"},
    {"line breaks", "vertical DWrite 14pt, pitch plus 0.2 cm, spaces around paragraphs", 48, 75,
     0xa40dbd5fc3d1f0abull,
     "70db258394c58a3a70b465c783735f850f3374cba9ce3d43327b4ffeb3dae1bb11dfd9559cc589e7f55f0d6778d18dc3"},
    {"line breaks", "vertical GDI double spacing, indents", 46, 74, 0x7ecdffca287281d6ull,
     "6fcd2f51a9cfcf064664e8a4bdcb5fb93a0931a6c2e869f496d6bfd7d09fa1b264d402cc3aa9aca45d720c083421"},
    {"line breaks", "horizontal GDI justified, indents in cm", 33, 62, 0x6205ddb8008a32b8ull,
     "eb5d135a15e8d213eb7fd78636cb2a26927dc94d3f1be87b9bac7eb9a2949e8d93"},
    {"line breaks", "horizontal DWrite centred", 33, 61, 0xcff6fbf4ef1fb762ull,
     "9cae9575c06150978577be79c337833150ecc9e33c3ecc1ad7f2a911220ac51095"},
    {"line breaks", "vertical GDI no line-break rules", 32, 60, 0xb407ea5cfbb41ba2ull,
     "5cabe0aea1ff1659db2211ee8e8ba460484c6c49a4134b7f688ca38dcd070beb"},
    {"line breaks", "vertical GDI pushing in", 32, 60, 0xb3efef463a1bde29ull,
     "26d8b952fd23da5d996c5bfa14ebf63b4afaf0c934b3d27fc6f9d5174b4a8318"},
    {"line breaks", "horizontal GDI own break lists", 36, 62, 0x7dd196a5124928e6ull,
     "7efb779dc280ee7cab8f605e4d4eb26b66e6be436a96b7f0d053fe77de5897e8a60c9116"},
    {"line breaks", "horizontal DWrite notation off", 29, 57, 0x6f207fe2c4252c64ull,
     "56eec946810232455ecbf7929dd92f0d1a041b9c2d166f4b41d8e0dcbf"},
    {"line breaks", "vertical GDI no automatic tate-chu-yoko, no split notes, dashes replaced", 35, 62,
     0x7d088aab28eef478ull, "9251a1440611ecf45b7f0842a0becb6a0f40647cc458074e4f8b39b50b8c42dd7d3708"},
    {"line breaks", "vertical GDI 9pt, three tate-chu-yoko digits, no replaced forms", 26, 55,
     0xf6f2f2763bb09a20ull, "7368cec40c4ad3b055b7335d5a34b07a593da4a3fd79b9c4189c"},
    {"line breaks", "vertical GDI two columns", 16, 60, 0xe25a8247704b9ce2ull,
     "991ac8e108c72bc9dd5771156e8870d7"},
    {"line breaks", "horizontal DWrite three columns", 14, 68, 0xa951022e1a520c9bull,
     "70af494f232b983dd9e388e17d99"},
    {"line breaks", "vertical GDI two by two", 10, 67, 0x99c1c8afd7cf74eeull, "9e950ea98052bc7365bb"},
    {"line breaks", "horizontal GDI three rows, margins swapped", 22, 92, 0x333360b204695951ull,
     "13a19a907c457dd927e1263a622a8e3036ea74e1c013"},
    {"line breaks", "vertical GDI A5 in inches", 19, 48, 0xe3b23fa541b396f5ull,
     "106daede4759f3d4357e2563c2b4ac596ba629"},
};

// What one layout is reduced to. dumps has one entry a page and hashes two digits a page in the
// same order, so a position in one leads to the page in the other.
struct Result {
    int32_t pages = 0;
    int64_t lines = 0;
    uint64_t digest = 0;
    std::vector<std::string> dumps;
    std::string hashes;
};

// Starts from a new DetachedLayout each time, so nothing carries over from one setting to the
// next. Text, settings and direction go in before Build, and Paginate comes after it; the counts
// and digests are read once the pages exist.
Result LayOut(const std::u16string& text, const Setting& s) {
    DetachedLayout layout;
    layout.SetText(text);
    // Fields that the setting does not write keep the values DetachedLayout starts with. A change
    // to those start values can therefore move many pinned rows at once.
    s.apply(layout.ws);
    layout.SetVertical(s.vertical);
    layout.Build();
    layout.Paginate();
    // Checks without any pin that the pages together give back the stored text, so rows taken from
    // a layout that loses or repeats text still fail. EXPECT_TRUE on the comparison keeps both
    // whole texts out of the failure message.
    EXPECT_TRUE(layout.PagesText() == layout.StoreText());
    Result r;
    r.pages = layout.PageCount();
    r.lines = layout.DisplayLineCount();
    // The factor keeps the two digests from cancelling out when they are equal: 5 ^ 5 would be 0,
    // while 5 ^ (5 * 31) = 5 ^ 155 = 158.
    r.digest = layout.LineRecordsDigest() ^ (layout.PageStartsDigest() * 31);
    r.dumps = PageDumps(layout);
    r.hashes = PageHashes(r.dumps);
    return r;
}

// Writes the result as an initialiser for kPins, with indent and closing comma, so it can be
// pasted as it is. The names are not escaped, so a quote or a backslash in one would break the
// row.
std::string Row(const Text& t, const Setting& s, const Result& r) {
    char digest[32];
    // Sixteen digits with leading zeros give the digests one width, as in 0x01bd0f3906f6e8ba. With
    // prefix, suffix and terminating zero that is 22 characters, which fit the buffer. The cast
    // matches the format, as uint64_t is not the same type on every platform.
    std::snprintf(digest, sizeof digest, "0x%016llxull", static_cast<unsigned long long>(r.digest));
    std::ostringstream o;
    o << "    {\"" << t.name << "\", \"" << s.name << "\", " << r.pages << ", " << r.lines << ", " << digest
      << ", \"" << r.hashes << "\"},";
    return o.str();
}

// Every record of every page of both texts under every setting, against the values pinned for it.
TEST(PinnedLayout, EveryRecordOfEveryPageStaysAsPinned) {
    // Printing does not replace the checks: the rows are written out and still compared, so the
    // run fails as long as the old pins differ.
    const bool print = rekta::testing::PrintPinnedValues();
    for (const Text& t : kTexts) {
        // Made once and laid out under each setting, so the rows of one text differ only by their
        // settings.
        const std::u16string text = t.make();
        for (const Setting& s : kSettings) {
            SCOPED_TRACE(::testing::Message() << t.name << " / " << s.name);
            const Result r = LayOut(text, s);
            if (print) std::printf("%s\n", Row(t, s, r).c_str());
            const Pin* pin = nullptr;
            // The names are compared as std::string because == on two char pointers would compare
            // addresses. The loop does not stop at a match, so of two rows with the same names the
            // last one counts.
            for (const Pin& p : kPins)
                if (std::string(p.text) == t.name && std::string(p.setting) == s.name) pin = &p;
            if (!pin) {
                // A pairing without a row fails but does not end the test. The message holds the
                // row to add, and the other settings are still checked.
                ADD_FAILURE() << "no pinned row; the layout now gives\n" << Row(t, s, r);
                continue;
            }
            // EXPECT and not ASSERT, so that one run reports the counts, the hashes and the digest
            // for every pairing.
            EXPECT_EQ(r.pages, pin->pages);
            EXPECT_EQ(r.lines, pin->lines);
            EXPECT_EQ(r.hashes, pin->pageHashes);
            // The rest only explains a difference in the digest. If the page hashes alone differ,
            // the failed check above is all that is reported.
            if (r.digest == pin->digest) continue;
            std::ostringstream why;
            const std::string pinned = pin->pageHashes;
            size_t page = 0;
            // Compares two digits a page and stops at the first pair that differs. With "835e"
            // pinned and "8360" now, page 0 agrees on 83 and the search ends at page 1. Both
            // lengths are tested first, so if the layout now has more pages than the pinned row,
            // the first extra page is the one reported.
            while (page < r.dumps.size() && page * 2 + 2 <= pinned.size() &&
                   r.hashes.compare(page * 2, 2, pinned, page * 2, 2) == 0)
                ++page;
            // Only hashes are pinned, so the message can show how the page reads now but not how
            // it read before.
            if (page < r.dumps.size())
                why << "the first page that differs now reads:\n" << r.dumps[page];
            else
                why << "every page hash as pinned; a field outside the dump changed\n";
            ADD_FAILURE() << why.str() << "the row for the layout as it is now:\n" << Row(t, s, r);
        }
    }
}

} // namespace
} // namespace pageview
