#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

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
    std::vector<const compose::DisplayLine*> lines;
    for (const PageFrame* p = layout.view.firstPage; p; p = p->next)
        ForEachPageLine(*p, [&](const compose::DisplayLine& l) {
            lines.push_back(&l);
            return true;
        });
    // A line's source runs up to where the next line of the same source line starts.
    auto source = [&](size_t i) {
        const compose::DisplayLine& l = *lines[i];
        if (!l.textBlock) return std::string("-");
        std::u16string_view all = text::LineText(*l.textBlock, l.lineIndex);
        size_t from = std::min<size_t>(l.charIndex, all.size()), to = all.size();
        if (i + 1 < lines.size() && lines[i + 1]->textBlock == l.textBlock &&
            lines[i + 1]->lineIndex == l.lineIndex && lines[i + 1]->charIndex >= l.charIndex)
            to = std::min<size_t>(lines[i + 1]->charIndex, to);
        std::u16string s(all.substr(from, to - from));
        while (!s.empty() && (s.back() == u'\n' || s.back() == u'\r'))
            s.pop_back();
        return platform::Utf16ToUtf8(s);
    };
    std::vector<std::string> pages;
    size_t next = 0;
    int number = 0;
    for (const PageFrame* p = layout.view.firstPage; p; p = p->next) {
        std::ostringstream o;
        o << "page " << ++number << " [" << p->left << "," << p->top << "," << p->right << "," << p->bottom
          << "] head " << p->runningHead << "\n";
        for (const TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
            o << " area [" << a->left << "," << a->top << "," << a->right << "," << a->bottom << "] used "
              << a->usedExtent << " start " << std::hex << a->startLayoutState << "/" << a->startRangeState
              << std::dec << "/" << a->startCarry << "/" << a->startParagraphFlags << " box "
              << a->startExtentMin << ".." << a->startExtentMax << " -> " << a->extentMin << ".."
              << a->extentMax << " lines " << a->lineCount << "\n";
            for (const compose::DisplayLine* l = a->firstLine.get(); l; l = l->next.get()) {
                o << "  " << (l->textBlock ? l->textBlock->number : -1) << ":" << l->lineIndex << ":"
                  << l->charIndex << " at " << l->position << " flags " << l->lineFlags << " runs";
                for (const compose::TextRun* r = l->firstRun.get(); r; r = r->next.get())
                    o << " " << r->count << "/" << r->space << "/" << std::hex << r->flags << std::dec << "/"
                      << int{r->targetStyle} << "/" << int{r->level};
                for (const compose::MarkRange* m = l->markRanges.get(); m; m = m->next.get())
                    o << " mark " << m->kind << "@" << m->start << "+" << m->length << " "
                      << platform::Utf16ToUtf8(m->text);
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
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : page)
            h = (h ^ c) * 1099511628211ull;
        const unsigned byte = static_cast<unsigned>((h ^ (h >> 32) ^ (h >> 16) ^ (h >> 8)) & 0xFF);
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

struct Setting {
    const char* name;
    bool vertical;
    void (*apply)(settings::WindowSettings&);
};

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
         Paper(ws, 14.8, 10.0);
         ws.Oikomigumi = 1;
     }},
    {"horizontal GDI own break lists", false,
     [](settings::WindowSettings& ws) {
         Paper(ws, 9.0, 14.8);
         const char16_t t[] = u"ー」』）。、ぁっゃ…", h[] = u"", b[] = u"「『（―";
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
         ws.PageSizeX = ws.PageSizeY = 0;
         ws.PageMargineLeft = ws.PageMargineRight = 0.5;
         ws.PageMargineTop = ws.PageMargineBottom = 0.4;
     }},
};

struct Text {
    const char* name;
    std::u16string (*make)();
};

const Text kTexts[] = {
    {"notation", [] { return testing::LongParagraphs(6); }},
    {"line breaks", [] { return testing::LineBreakRich(20); }},
};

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
     "9161da7fbd582d1aef544555ad6a1e0f3311"},
    {"notation", "horizontal GDI 14.8x21", 18, 26, 0x6dbc194901847740ull,
     "38e3864974cca6a861e929d54f033e31e8fb"},
    {"notation", "vertical DWrite 10.5x14.8", 38, 48, 0xf2566a8f41fbb58aull,
     "3371b90d36b3fb64db3180b6035ce0cfb9970de8dccc29e77be3f45d6e61efc2e79d4e511b5f"},
    {"notation", "horizontal DWrite 10.5x14.8 kerning", 39, 49, 0x5b11ab127b962446ull,
     "4b78fe6ab5bd90f1d881c697ed6d59aa9b0e10d2041465022640b6e12dc7d09ed8341015209bcc"},
    {"notation", "vertical GDI short lines 21x6", 61, 70, 0xcb23c763b7e033c3ull,
     "bbe55e44f84bde2d655c96281e394d9931c747b068ea44d5fa2f4f7174823ffe6473f6c7e2f4e0b8fcf2c14769e22d246f0a641"
     "03d6444b2193eeeede9"},
    {"notation", "horizontal DWrite short lines 5.5x21", 70, 80, 0xcbaf13601aa150e0ull,
     "075637d1765ca8c1bc377eb629e11da0ac2937365a416619f0ad10257446e25b479d3d52cfd9fa7c7f7ec1eab5703538ef59f6b"
     "30802b4dd5d0f5214757ba57c23aeb211c037"},
    {"notation", "vertical GDI kerning, spacing 2, 12pt", 50, 60, 0x0c532c05f0ed7c50ull,
     "83dde82025276c3344a9a4694c2157470f9f16072ed0e394fd7e92088833a759e35d2e1581e5e4b765f15250790808c08471"},
    {"notation", "horizontal GDI 8pt, fixed pitch 0.6 cm", 39, 48, 0xd754c59bb08bbcdfull,
     "ae62f036723ac87fdebff24e5e20c4ddc880ae5d29634ad6a425085ee69a64d93bcff2d3455ca9"},
    {"notation", "vertical DWrite 14pt, pitch plus 0.2 cm, spaces around paragraphs", 57, 65,
     0x844a0cb4eedb1512ull,
     "da2a2ee27d1fa24065cd92e8bc2f81ce61b466d40d8c46b920323b88c05cb084f2e44ddb330b917dd483285f2bc2d753dde82aa"
     "680c0f90a93"},
    {"notation", "vertical GDI double spacing, indents", 51, 60, 0x643fcffe625f4d49ull,
     "856395a7c977cd00833394bf51f2d3ffa37494c71874288441879173401fe5388473358e1aae30312129ab2abcdc2b6d14753"
     "7"},
    {"notation", "horizontal GDI justified, indents in cm", 42, 51, 0xcff39390c830ba73ull,
     "6f430ce4bc83408698243f954d9b9d967dbce7145f2f9feed3550c58366a0188709f9d88c8f278b672a0"},
    {"notation", "horizontal DWrite centred", 43, 52, 0xdcf0ddd913475b86ull,
     "26fc21b186c86705e3e0ac77e3dc9a922b2fd2922da6b5537498514e07199a0c0b657dc35dcc9b82f94d37"},
    {"notation", "vertical GDI no line-break rules", 42, 51, 0x2e357d5f172b9213ull,
     "0562234adbb74305118a3862f94ab50f67acacee1762f3999f4537e8a98782999b2e3abb4a43da327adf"},
    {"notation", "vertical GDI pushing in", 42, 51, 0x09e601d440a9216full,
     "91913ecedcfcd856df037d938018c7d031f6e4e93bc4cad09d5f638bd05aaf3a3c69eaafce2c63dac58f"},
    {"notation", "horizontal GDI own break lists", 49, 59, 0x73e9f851d508de4bull,
     "e06095c55bb1989bb05daf6af76ad47d7cc40042e2337ac841a1684934f34677a26c1e75de4aa0e10124799994680f164a"},
    {"notation", "horizontal DWrite notation off", 38, 49, 0xbf9cedb5d8c2b720ull,
     "4b78fe6ab5bd90f1e343b33e977508d4126688370f370547930b9de0b06cf5b60adc28e28210"},
    {"notation", "vertical GDI no automatic tate-chu-yoko, no split notes, dashes replaced", 38, 48,
     0xd0e4d3ac889ac58dull, "3371b90d36b3fb64db3180b6035ce0cfb9970de8dccc29e77be3f45d6e61efc2e79d0c511b5f"},
    {"notation", "vertical GDI 9pt, three tate-chu-yoko digits, no replaced forms", 28, 37,
     0xf6ae9a23dbea6e08ull, "34fd6f39763285a24f39f506da7cef3c33bf9f6b8688f1b5468b5cac"},
    {"notation", "vertical GDI two columns", 26, 44, 0xf6df3c9638db081eull,
     "3fbabae9439bba004fb8844fd0b5dd5ed9bb3ed7f6407f476ee0"},
    {"notation", "horizontal DWrite three columns", 39, 66, 0x01bd0f3906f6e8baull,
     "5d0c3df3a7ccec5a409825427ada8b2e0842ca670c140465461527c427db63f3d4c87249f291a0"},
    {"notation", "vertical GDI two by two", 31, 57, 0x28caa0d1f834fc38ull,
     "9bba1fdec9e700170da17b95a7ac385f0118575354756eaa246cafe2cffc91"},
    {"notation", "horizontal GDI three rows, margins swapped", 53, 91, 0x7524b101dcf06c38ull,
     "72a557155e75df66f0938c4f91c6db060e99d506e99b3b6753f6146069fb4baa4219500d605cc6480a829ea86e6b66312ae6590"
     "6d0"},
    {"notation", "vertical GDI A5 in inches", 19, 27, 0xba09ee8d2b60d814ull,
     "3f66c6d7aee01940e83e180f02b007dc99d0d9"},
    {"line breaks", "vertical GDI 14.8x21", 18, 46, 0xbb93fa98405d783aull,
     "81abfa6002f787673de8f281fddbee0bcda1"},
    {"line breaks", "horizontal GDI 14.8x21", 15, 42, 0x8a055d87c49c6eefull,
     "efea8ee29ee6fcaf4df2fde8fa3ec1"},
    {"line breaks", "vertical DWrite 10.5x14.8", 35, 62, 0xacc9d9a82f70c3afull,
     "770ec482cfc558cdac62c5d4838a5ae75e1b25dd0b94b7eadc5598122bae33c0e7cf5e"},
    {"line breaks", "horizontal DWrite 10.5x14.8 kerning", 30, 59, 0x3c0defc3910c6b4bull,
     "a250c61583e2804fd83b502eb0803a118950fa14144ea15d1093317a5b62"},
    {"line breaks", "vertical GDI short lines 21x6", 40, 69, 0xa1a1f4b7c25ef1d7ull,
     "08030cec52c56c5978bb2e30d0b7fa7706bb1facc346f260411343900c67521d8e2d5ab8a049b10e"},
    {"line breaks", "horizontal DWrite short lines 5.5x21", 45, 74, 0x34723fd51debe3e4ull,
     "0aaf3df45ec374d1418cb9f71ff000d129d4ed1d2ea801f86c93f7bda800664a0f3e0d2b94cf81d8586008ead4"},
    {"line breaks", "vertical GDI kerning, spacing 2, 12pt", 37, 65, 0xf010d18f6c477044ull,
     "ad66d7e9402a9dc682f189e57c0f75648d9ae9f7177979b6b9a5c6973a65103ff07e0bf412"},
    {"line breaks", "horizontal GDI 8pt, fixed pitch 0.6 cm", 32, 60, 0x1690d59c4958df44ull,
     "90c1e0be27ba25e69d8c0d50935270d1679b068477754d2e4944259d7a4484a5"},
    {"line breaks", "vertical DWrite 14pt, pitch plus 0.2 cm, spaces around paragraphs", 48, 75,
     0xa40dbd5fc3d1f0abull,
     "7c54e9b2bf8481772eaed42b2820d5cb6397958f1224de328c5aa91e0e8f873c56d537039b4efa902d473566933ca193"},
    {"line breaks", "vertical GDI double spacing, indents", 46, 74, 0x7ecdffca287281d6ull,
     "0150c61aff717cb1bbe229dd09d2974e09a6d879a1c7e451b632bb284fa5a86e2eb2dab30a314b498a2411783f45"},
    {"line breaks", "horizontal GDI justified, indents in cm", 33, 62, 0x6205ddb8008a32b8ull,
     "196a0933724b36bed6f98c6991c4ccd23db69f218bdb7f2bc3fe0c871af0f6e98a"},
    {"line breaks", "horizontal DWrite centred", 33, 61, 0xcff6fbf4ef1fb762ull,
     "229caa37e5ff9628ce7fc11582ff660d51df8dec8c050694bd05fc70b5e6e667d7"},
    {"line breaks", "vertical GDI no line-break rules", 32, 60, 0xb407ea5cfbb41ba2ull,
     "e49f43cfcdf8072543e5b8a9a7e4e6a07b61eaa249c7797c4c324c4329a68a6e"},
    {"line breaks", "vertical GDI pushing in", 32, 60, 0xb3efef463a1bde29ull,
     "289f2cb413be742c1a2b26bce636d0976248d1a9e174ccbd2106f0d883f40d8c"},
    {"line breaks", "horizontal GDI own break lists", 36, 62, 0x7dd196a5124928e6ull,
     "b3ae39d1b4c77def9b6ff0fde98bd162657a5066f6bfc5c52a6b73018e78f86289fbe4e3"},
    {"line breaks", "horizontal DWrite notation off", 29, 57, 0x6f207fe2c4252c64ull,
     "28114b8fe8ac355bc85e63d59f8f23e87659ed9a1c992853f6cef1c353"},
    {"line breaks", "vertical GDI no automatic tate-chu-yoko, no split notes, dashes replaced", 35, 62,
     0x7d088aab28eef478ull, "034a31a8dbc258ef0978aa47ed4104b5930625c77a77c8b3dc42081239c2b502e7cf5e"},
    {"line breaks", "vertical GDI 9pt, three tate-chu-yoko digits, no replaced forms", 26, 55,
     0xf6f2f2763bb09a20ull, "8b44894e7501a19a8a6eb1112c246b950b7fd5a5ea05173b53ba"},
    {"line breaks", "vertical GDI two columns", 16, 60, 0xe25a8247704b9ce2ull,
     "afa6c52497e1dea46affe2d19eb42424"},
    {"line breaks", "horizontal DWrite three columns", 14, 68, 0xa951022e1a520c9bull,
     "48bad32fc7e9c58b11a92a2f998f"},
    {"line breaks", "vertical GDI two by two", 10, 67, 0x99c1c8afd7cf74eeull, "af3d836d99fd39f23815"},
    {"line breaks", "horizontal GDI three rows, margins swapped", 22, 92, 0x333360b204695951ull,
     "feae6197a3d6ec9c45928e60758d828d01fcd942420e"},
    {"line breaks", "vertical GDI A5 in inches", 19, 48, 0xe3b23fa541b396f5ull,
     "86464aa3ae966e12ff9217a6df2503776e8abe"},
};

struct Result {
    int32_t pages = 0;
    int64_t lines = 0;
    uint64_t digest = 0;
    std::vector<std::string> dumps;
    std::string hashes;
};

Result LayOut(const std::u16string& text, const Setting& s) {
    DetachedLayout layout;
    layout.SetText(text);
    s.apply(layout.ws);
    layout.SetVertical(s.vertical);
    layout.Build();
    layout.Paginate();
    EXPECT_TRUE(layout.PagesText() == layout.StoreText());
    Result r;
    r.pages = layout.PageCount();
    r.lines = layout.DisplayLineCount();
    r.digest = layout.LineRecordsDigest() ^ (layout.PageStartsDigest() * 31);
    r.dumps = PageDumps(layout);
    r.hashes = PageHashes(r.dumps);
    return r;
}

std::string Row(const Text& t, const Setting& s, const Result& r) {
    char digest[32];
    std::snprintf(digest, sizeof digest, "0x%016llxull", static_cast<unsigned long long>(r.digest));
    std::ostringstream o;
    o << "    {\"" << t.name << "\", \"" << s.name << "\", " << r.pages << ", " << r.lines << ", " << digest
      << ", \"" << r.hashes << "\"},";
    return o.str();
}

// Every record of every page of both texts under every setting, against the values pinned for it.
TEST(PinnedLayout, EveryRecordOfEveryPageStaysAsPinned) {
    const bool print = std::getenv("REKTA_PRINT_PINNED") != nullptr;
    for (const Text& t : kTexts) {
        const std::u16string text = t.make();
        for (const Setting& s : kSettings) {
            SCOPED_TRACE(::testing::Message() << t.name << " / " << s.name);
            const Result r = LayOut(text, s);
            if (print) std::printf("%s\n", Row(t, s, r).c_str());
            const Pin* pin = nullptr;
            for (const Pin& p : kPins)
                if (std::string(p.text) == t.name && std::string(p.setting) == s.name) pin = &p;
            if (!pin) {
                ADD_FAILURE() << "no pinned row; the layout now gives\n" << Row(t, s, r);
                continue;
            }
            EXPECT_EQ(r.pages, pin->pages);
            EXPECT_EQ(r.lines, pin->lines);
            EXPECT_EQ(r.hashes, pin->pageHashes);
            if (r.digest == pin->digest) continue;
            std::ostringstream why;
            const std::string pinned = pin->pageHashes;
            size_t page = 0;
            while (page < r.dumps.size() && page * 2 + 2 <= pinned.size() &&
                   r.hashes.compare(page * 2, 2, pinned, page * 2, 2) == 0)
                ++page;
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
