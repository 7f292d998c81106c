// The search window's result list pinned for a table of lists and window sizes: a list that fits, one
// exactly as tall as its area, one taller than the window, one with lines far wider than it, at two
// sizes. Each row holds both scroll states (range, page, place) and the bars as the run left them, the
// places scrolled to each end, a line back and a page on, the column edges once the rows were drawn (the
// text column widened to the longest line drawn), and the columns and the across range after the title
// column's border was dragged, so a slip in a range, an end, a step or the drag moves some row.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../support/pinned_rows.h"
#include "../support/text_digest.h"
#include "grep/grep_main_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "support/grep_fixtures.h"
#include "support/grep_window_fixture.h"

namespace grep::testing {
namespace {

namespace ui = platform::ui;
using rekta::testing::DigestText;
using rekta::testing::ExpectPinnedRow;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;

// One case: which files to make and how big the window is. The name is more than a label: it is
// passed to ExpectPinnedRow to pick the matching row of kPinned, so renaming a case means renaming
// its pinned row too.
struct ListCase {
    const char* name;
    int files;
    bool wideLine;
    // Size of the whole window, not of the list. In the pinned rows 69 pixels of height go to
    // other parts: 500 leaves a page of 431, 510 leaves 441 and 300 leaves 231.
    int32_t width, height;
};

using Pinned = rekta::testing::PinnedRow;

// Each file adds three matching lines, so three rows of 21 pixels: 2 files make 126 pixels, 40
// make 2520 and 60 make 3780.
const ListCase kCases[] = {
    {"fits, 700 by 500", 2, false, 700, 500},
    {"taller, 700 by 500", 60, false, 700, 500},
    {"taller and wider, 700 by 500", 40, true, 700, 500},
    {"fits, 420 by 300", 2, false, 420, 300},
    // 21 rows of 21 pixels in a list area of 441: no vertical bar.
    {"exactly as tall, 700 by 510", 7, false, 700, 510},
    {"taller, 420 by 300", 60, false, 420, 300},
    {"taller and wider, 420 by 300", 40, true, 420, 300},
};

// A scroll state reads max/page@pos, then + or - for its bar. The max is inclusive, one less than
// the content: 3780 pixels of rows give 3779, and the last place is 3779 - 431 + 1 = 3349. A list
// that fits has its own height as page (125/126), so its place stays 0. The order differs from
// that of kCases, so rows go by name.
const Pinned kPinned[] = {
    {"fits, 700 by 500", 0xdd989e51831fd338ull,
     "v 125/126@0- h 1465/700@0+"
     " | cols 0,80,600,800,933,1013,1466"
     " | ends v 125/126@0- h 1465/700@766+ cols 0,80,600,800,933,1013,1466"
     " | a line back v 125/126@0- h 1465/700@703+"
     " | starts v 125/126@0- h 1465/700@0+"
     " | a page on v 125/126@0- h 1465/700@766+"
     " | dragged v 125/126@0- h 1490/700@0+ cols 0,80,600,825,958,1038,1491"},
    {"taller, 700 by 500", 0x14383f4b8990cc06ull,
     "v 3779/431@3349+ h 1465/683@0+"
     " | cols 0,80,600,800,933,1013,1466"
     " | ends v 3779/431@3349+ h 1465/683@783+ cols 0,80,600,800,933,1013,1466"
     " | a line back v 3779/431@3329+ h 1465/683@720+"
     " | starts v 3779/431@0+ h 1465/683@0+"
     " | a page on v 3779/431@420+ h 1465/683@783+"
     " | dragged v 3779/431@0+ h 1490/683@0+ cols 0,80,600,825,958,1038,1491"},
    {"taller and wider, 700 by 500", 0x557dee90301427c6ull,
     "v 2519/431@2089+ h 1465/683@0+"
     " | cols 0,80,600,800,933,1013,1466"
     " | ends v 2519/431@2089+ h 5234/683@783+ cols 0,80,600,800,933,1013,5235"
     " | a line back v 2519/431@2069+ h 5234/683@720+"
     " | starts v 2519/431@0+ h 5234/683@0+"
     " | a page on v 2519/431@420+ h 5234/683@1008+"
     " | dragged v 2519/431@0+ h 5259/683@0+ cols 0,80,600,825,958,1038,5260"},
    {"fits, 420 by 300", 0xa421e923e5f7b76eull,
     "v 125/126@0- h 1465/420@0+"
     " | cols 0,80,600,800,933,1013,1466"
     " | ends v 125/126@0- h 1465/420@1046+ cols 0,80,600,800,933,1013,1466"
     " | a line back v 125/126@0- h 1465/420@983+"
     " | starts v 125/126@0- h 1465/420@0+"
     " | a page on v 125/126@0- h 1465/420@1008+"
     " | dragged v 125/126@0- h 1490/420@0+ cols 0,80,600,825,958,1038,1491"},
    {"taller, 420 by 300", 0x054be8853b9257bfull,
     "v 3779/231@3549+ h 1465/403@0+"
     " | cols 0,80,600,800,933,1013,1466"
     " | ends v 3779/231@3549+ h 1465/403@1063+ cols 0,80,600,800,933,1013,1466"
     " | a line back v 3779/231@3529+ h 1465/403@1000+"
     " | starts v 3779/231@0+ h 1465/403@0+"
     " | a page on v 3779/231@220+ h 1465/403@1008+"
     " | dragged v 3779/231@0+ h 1490/403@0+ cols 0,80,600,825,958,1038,1491"},
    {"taller and wider, 420 by 300", 0x0b0ffa4f8e98a7c4ull,
     "v 2519/231@2289+ h 1465/403@0+"
     " | cols 0,80,600,800,933,1013,1466"
     " | ends v 2519/231@2289+ h 5234/403@1063+ cols 0,80,600,800,933,1013,5235"
     " | a line back v 2519/231@2269+ h 5234/403@1000+"
     " | starts v 2519/231@0+ h 5234/403@0+"
     " | a page on v 2519/231@220+ h 5234/403@1008+"
     " | dragged v 2519/231@0+ h 5259/403@0+ cols 0,80,600,825,958,1038,5260"},
    {"exactly as tall, 700 by 510", 0xcf5bcfaba19e552cull,
     "v 440/441@0- h 1465/700@0+"
     " | cols 0,80,600,800,933,1013,1466"
     " | ends v 440/441@0- h 1465/700@766+ cols 0,80,600,800,933,1013,1466"
     " | a line back v 440/441@0- h 1465/700@703+"
     " | starts v 440/441@0- h 1465/700@0+"
     " | a page on v 440/441@0- h 1465/700@766+"
     " | dragged v 440/441@0- h 1490/700@0+ cols 0,80,600,825,958,1038,1491"},
};

class ResultListScrollPinned : public GrepWindowTest {
protected:
    // Reads the live window, so pending paints must be done first: drawing can widen the text
    // column and with it the across range.
    std::string State() {
        const GrepWindow& g = G();
        auto scroll = [](const GrepScrollState& s) {
            return std::to_string(s.max) + "/" + std::to_string(s.page) + "@" + std::to_string(s.pos);
        };
        return "v " + scroll(g.vertical) + (g.view.vBarShown ? "+" : "-") + " h " + scroll(g.horizontal) +
               (g.view.hBarShown ? "+" : "-");
    }
    // The left edge 0 comes first, and the last edge is one more than the across max, as 1466 is
    // to 1465.
    std::string Columns() {
        std::string out;
        for (int i = 0; i < kColumnCount; ++i)
            out += (i ? "," : "") + std::to_string(G().list->columnPositions[i]);
        return out;
    }
};

TEST_F(ResultListScrollPinned, RangesEndsAndColumnsOfEachList) {
    for (const ListCase& k : kCases) {
        SCOPED_TRACE(k.name);
        std::error_code ec;
        // Files of the case before would add rows: after 60 files, a case of 40 would still find
        // t140 to t159. The error code keeps a folder that can't be removed from throwing.
        std::filesystem::remove_all(dir / "texts", ec);
        // Counting from 100 keeps the names equally long. The wide variant lengthens only the
        // third line, by 300 characters, so the row count stays the same.
        for (int i = 0; i < k.files; ++i)
            WriteFile(dir / "texts" / ("t" + std::to_string(100 + i) + ".txt"),
                      Utf16Le(u"雪の駅\r\n雪の夜\r\n" +
                              (k.wideLine ? u"雪" + std::u16string(300, u'あ') : u"雪") + u"\r\n"));
        // A failed assertion here leaves the whole test, so the cases after it don't run.
        ASSERT_NE(Start(), 0u);
        ui::ShowWindow(window, ui::SW_RESTORE);
        ui::MoveWindow(window, 0, 0, k.width, k.height, true);
        SearchFor(u"雪");
        ASSERT_TRUE(WaitForRunEnd());
        // Paints now instead of at some later message, so that the figure doesn't depend on
        // timing.
        ui::UpdateWindow(window);
        std::string figure = State() + " | cols " + Columns();
        // Both scrolls are handled before the paint that widens the text column. With wide lines
        // the place is therefore the old end, 1465 - 683 + 1 = 783, beside the new max of 5234.
        ui::SendMessage(window, ui::WM_VSCROLL, ui::SB_BOTTOM, 0);
        ui::SendMessage(window, ui::WM_HSCROLL, ui::SB_RIGHT, 0);
        ui::UpdateWindow(window);
        figure += " | ends " + State() + " cols " + Columns();
        // A line is 20 pixels up and 63 across: 3349 becomes 3329 and 783 becomes 720.
        ui::SendMessage(window, ui::WM_VSCROLL, ui::SB_LINEUP, 0);
        ui::SendMessage(window, ui::WM_HSCROLL, ui::SB_LINELEFT, 0);
        ui::UpdateWindow(window);
        figure += " | a line back " + State();
        ui::SendMessage(window, ui::WM_VSCROLL, ui::SB_TOP, 0);
        ui::SendMessage(window, ui::WM_HSCROLL, ui::SB_LEFT, 0);
        ui::UpdateWindow(window);
        figure += " | starts " + State();
        // SB_PAGEDOWN has the value of SB_PAGERIGHT in Win32, so it serves across too. That page
        // is 1008 pixels, cut at the end of a shorter range: 1465/700 stops at 766.
        ui::SendMessage(window, ui::WM_VSCROLL, ui::SB_PAGEDOWN, 0);
        ui::SendMessage(window, ui::WM_HSCROLL, ui::SB_PAGEDOWN, 0);
        ui::UpdateWindow(window);
        figure += " | a page on " + State();
        ui::SendMessage(window, ui::WM_VSCROLL, ui::SB_TOP, 0);
        ui::SendMessage(window, ui::WM_HSCROLL, ui::SB_LEFT, 0);
        // The title column's right border dragged 25 pixels right.
        const ResultListView& v = G().view;
        // Half the header's height down, so the press lands on the header and not on a row.
        const int32_t y = v.listRect.top + G().list->headerHeight / 2;
        // Subtracting the applied scroll turns a list position into a window one. The border at
        // 800 is past the right edge of both window widths; the messages still arrive because they
        // are sent straight to the window.
        const int32_t x = v.listRect.left + G().list->columnPositions[3] - G().horizontal.applied;
        ui::SendMessage(window, ui::WM_MOUSEMOVE, 0, ui::MakeLParam(x, y));
        ui::SendMessage(window, ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MakeLParam(x, y));
        ui::SendMessage(window, ui::WM_MOUSEMOVE, ui::MK_LBUTTON, ui::MakeLParam(x + 25, y));
        ui::SendMessage(window, ui::WM_LBUTTONUP, 0, ui::MakeLParam(x + 25, y));
        ui::UpdateWindow(window);
        // Edges up to 600 stay, and those from the dragged one on move by 25: 800 becomes 825 and
        // 1466 becomes 1491, so the across max grows from 1465 to 1490.
        figure += " | dragged " + State() + " cols " + Columns();
        ui::DestroyWindow(window);
        // Clears the handle of the destroyed window, then lets the messages still queued run
        // before the next case starts.
        window = 0;
        Pump();
        // Without this the next case could start from what this window saved, while its pinned
        // columns begin with the border at 800 again.
        std::filesystem::remove(dir / "kibGrep.ini", ec);

        TextDigest d;
        d.AddBytes(figure.data(), figure.size());
        char row[1024];
        // Laid out as an entry of kPinned, ready to paste there when a change of the figures is
        // intended.
        std::snprintf(row, sizeof row, "    {\"%s\", %s,\n     \"%s\"},", k.name,
                      DigestText(d.value()).c_str(), figure.c_str());
        ExpectPinnedRow(kPinned, k.name, figure, d.value(), row);
    }
}

} // namespace
} // namespace grep::testing
