// The print loops on a recording printer: which pages go on which side and half, booklet imposition,
// progress, the booklet questions and a close request while printing.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pageview/page_format.h"
#include "pageview/page_numbers.h"
#include "pageview/page_view.h"
#include "pageview/print_loops.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/message_box.h"
#include "settings/app_settings.h"
#include "settings/scale_context.h"
#include "settings/window_settings.h"
#include "text/progress_holder.h"

namespace pageview {
namespace {

namespace gfx = platform::gfx;
namespace ui = platform::ui;
using platform::print::DMDUP_HORIZONTAL;
using platform::print::DMDUP_SIMPLEX;
using platform::print::DMDUP_VERTICAL;

// The edges become one string such as "-5,-7,795,1193", so a failed comparison prints all four
// numbers of both sides at once.
std::string Str(const platform::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}
std::string Str(platform::Point p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Every call of a job, in order: "doc", "start", "end", "enddoc" and "page K" for a page drawn.
struct Recorder : PrintTrace {
    std::vector<std::string> calls;
    // DrawPage appends to pages, sheets and shifts together, so one index means the same draw in
    // all three. Starts and ends are recorded in calls alone.
    std::vector<int32_t> pages;
    std::vector<platform::Rect> sheets;
    std::vector<platform::Point> shifts;
    // Runs at the end of DrawPage, after the page is recorded, and lets a test change state in the
    // middle of a job. It is empty by default, and assigning a fresh Recorder empties it again.
    std::function<void(int32_t)> onPage;
    void StartDoc(std::u16string_view) override { calls.push_back("doc"); }
    void StartPage() override { calls.push_back("start"); }
    void EndPage() override { calls.push_back("end"); }
    void EndDoc() override { calls.push_back("enddoc"); }
    void DrawPage(int32_t k, const platform::Rect& sheet, platform::Point shift) override {
        calls.push_back("page " + std::to_string(k));
        pages.push_back(k);
        sheets.push_back(sheet);
        shifts.push_back(shift);
        if (onPage) onPage(k);
    }
    // The pages of each side, as "3 4|5".
    std::string Sides() const {
        // A start clears the side, pages are joined by blanks, and an end adds the side to the
        // result. Start, page 1, page 2, end, start, page 3, end gives "1 2|3". A side that was
        // started but not ended is left out, so the result also shows that EndPage was called. A
        // later side without pages shows as two bars in a row, a first one leaves no mark.
        std::string out, side;
        for (const std::string& c : calls) {
            if (c == "start") side.clear();
            if (c.rfind("page ", 0) == 0) side += (side.empty() ? "" : " ") + c.substr(5);
            if (c == "end") out += (out.empty() ? "" : "|") + side;
        }
        return out;
    }
};

// A view of n empty pages of one format, each 400 x 600 view pixels, and a PDF printer DC.
class PrintLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings::ConstructScaleContext(scale);
        settings::SetDeviceDpi(scale, 96, 96);
        view.scale = &scale;
        view.settings = &app;
        format.PageSizeSel = 2;
        format.PageSizeX = 21.0;
        format.PageSizeY = 29.7;
        // The print code is given the address of the fixture's recorder, so TearDown has to
        // withdraw it before the fixture goes.
        SetPrintTrace(&recorder);
        // Each test its own file: ctest runs the tests of a binary side by side.
        path = ::testing::TempDir() + "/print_loops_test_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        SetPrintTrace(nullptr);
        // Tests that print several jobs delete each DC themselves and set it to null, so what is
        // left here is the DC of the last job or of a test that an ASSERT ended early. It goes
        // before the file it writes to is removed.
        if (job.dc) gfx::DeleteDC(job.dc);
        std::remove(path.c_str());
        platform::SetMessageBoxReply(0);
    }
    // Pages are stacked with a gap of 10: page 1 runs from 20 to 620, page 2 from 630 to 1230.
    // They all point to the fixture's one format, so a change to it after this call still reaches
    // them. Pages are appended while pageCount is set to n, so a test that calls this again must
    // free the old chain first.
    void MakePages(int n) {
        for (int i = 0; i < n; ++i) {
            PageFrame* p = AppendPageFrame(view);
            p->format = &format;
            p->left = 10;
            p->top = 20 + i * 610;
            p->right = 410;
            p->bottom = p->top + 600;
        }
        view.pageCount = n;
    }
    // Fills in the dialog data as if the user had answered, without opening a dialog. Only the
    // first nPageRanges entries of pageRanges are written, and entries of an earlier call stay
    // behind them. Device names and device mode are new objects at each call, so a duplex value
    // does not carry over.
    void Choose(uint32_t flags, std::vector<std::pair<uint32_t, uint32_t>> ranges = {}, int16_t duplex = 0) {
        view.printDialog.Flags = flags;
        view.printDialog.nPageRanges = static_cast<uint32_t>(ranges.size());
        for (size_t i = 0; i < ranges.size(); ++i)
            view.pageRanges[i] = ui::PrintPageRange{ranges[i].first, ranges[i].second};
        view.printDialog.hDevNames = std::make_shared<platform::print::DevNames>();
        view.printDialog.hDevMode = std::make_shared<platform::print::DevMode>();
        view.printDialog.hDevMode->duplex = duplex;
    }
    // Opens a new DC on the test's file at each call and overwrites job.dc, so the DC of the job
    // before must already be deleted. Scale factors and offsets are left as they are, which lets a
    // test set them before the call.
    const PrintJob& Job() {
        job.view = &view;
        job.dc = gfx::CreatePdfDC(path, 595, 842, 96);
        job.settings = ws.get();
        job.progress = &progress;
        return job;
    }

    settings::ScaleContext scale;
    settings::AppSettings app{};
    std::unique_ptr<settings::WindowSettings> ws = std::make_unique<settings::WindowSettings>();
    PageFormat format{};
    PageView view;
    Recorder recorder;
    text::ProgressHolder progress;
    PrintJob job;
    std::string path;
};

TEST(BookletImposition, SlotsOfEachSheetSide) {
    struct Case {
        int32_t pages;
        int16_t numOfPage, printMode;
        std::vector<int32_t> slots;
    };
    // Slots come in pairs, left half then right half, front before back. In mode 2 eight pages
    // give 8|1, 2|7, 6|3, 4|5, and each pair adds up to 9; mode 3 swaps the halves. NumOfPage
    // counts the sheets of a booklet, four pages to a sheet: with 1, pages 5 to 8 form a booklet
    // of their own, 8|5 and 6|7. With 0 all pages go into one booklet, and a document without
    // pages still gets one sheet.
    const std::vector<Case> cases = {
        {8, 0, 2, {8, 1, 2, 7, 6, 3, 4, 5}},
        {8, 0, 3, {1, 8, 7, 2, 3, 6, 5, 4}},
        {8, 1, 2, {4, 1, 2, 3, 8, 5, 6, 7}},
        {5, 0, 2, {8, 1, 2, 7, 6, 3, 4, 5}},                  // T = 8; 6, 7 and 8 are empty halves
        {10, 2, 2, {8, 1, 2, 7, 6, 3, 4, 5, 12, 9, 10, 11}},  // a booklet of 8 and one of 4
        {10, 11, 3, {1, 12, 11, 2, 3, 10, 9, 4, 5, 8, 7, 6}}, // a size outside 1 to 10: one booklet
        {0, 0, 2, {4, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.pages << " pages, NumOfPage " << c.numOfPage << ", mode " << c.printMode);
        std::vector<int32_t> got;
        for (const BookletSlot& s : ImposeBooklet(c.pages, c.numOfPage, c.printMode))
            got.push_back(s.page);
        EXPECT_EQ(got, c.slots);
    }
}

TEST_F(PrintLoopTest, PagesOnSidesByPrintModeDuplexAndRange) {
    struct Case {
        const char* what;
        int16_t printMode, duplex, cover;
        uint32_t flags;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        int32_t current;
        std::string sides;
    };
    // The choice is widened to whole sheets of paper. Folded in duplex, a sheet holds four pages,
    // so page 3 brings 1 to 4; standard duplex holds two, so page 3 brings 4, and current page 6
    // brings 5. Folded in simplex, just the side with 3 and 4 is printed. Range numbers count from
    // after the cover, so with one cover page a range of 1 prints page 2. Ranges given backwards
    // are turned round, and those past the end stop at page 8.
    const std::vector<Case> cases = {
        {"folded, simplex, 3 to 3", 1, DMDUP_SIMPLEX, 0, ui::PD_PAGENUMS, {{3, 3}}, 0, "3 4"},
        {"folded, duplex, 3 to 3", 1, DMDUP_VERTICAL, 0, ui::PD_PAGENUMS, {{3, 3}}, 0, "1 2|3 4"},
        {"standard, duplex, 3 to 3", 0, DMDUP_HORIZONTAL, 0, ui::PD_PAGENUMS, {{3, 3}}, 0, "3|4"},
        {"standard, simplex, 3 to 3", 0, DMDUP_SIMPLEX, 0, ui::PD_PAGENUMS, {{3, 3}}, 0, "3"},
        {"a range backwards", 0, DMDUP_SIMPLEX, 0, ui::PD_PAGENUMS, {{5, 2}}, 0, "2|3|4|5"},
        {"one cover page", 0, DMDUP_SIMPLEX, 1, ui::PD_PAGENUMS, {{1, 1}}, 0, "2"},
        {"two ranges", 0, DMDUP_SIMPLEX, 0, ui::PD_PAGENUMS, {{1, 1}, {6, 6}}, 0, "1|6"},
        {"a range past the end", 0, DMDUP_SIMPLEX, 0, ui::PD_PAGENUMS, {{6, 40}}, 0, "6|7|8"},
        {"the current page, duplex", 0, DMDUP_HORIZONTAL, 0, ui::PD_CURRENTPAGE, {}, 6, "5|6"},
        {"the whole document, folded", 1, DMDUP_SIMPLEX, 0, 0, {}, 0, "1 2|3 4|5 6|7 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageView& v = view;
        // The old pages go first because MakePages appends. currentPage is then set to null so
        // that it cannot point to a freed page.
        FreePageChain(v);
        v.currentPage = nullptr;
        MakePages(8);
        format.PrintMode = c.printMode;
        v.coverPages = c.cover;
        v.currentPageNumber = c.current;
        Choose(c.flags, c.ranges, c.duplex);
        // Assigning to the same object keeps its address, so the trace set in SetUp stays valid
        // while the records and the hook start empty.
        recorder = Recorder{};
        PrintPagesSingle(Job());
        EXPECT_EQ(recorder.Sides(), c.sides);
        EXPECT_EQ(recorder.calls.front(), "doc");
        EXPECT_EQ(recorder.calls.back(), "enddoc");
        gfx::DeleteDC(job.dc);
        // Set to null so that TearDown does not delete the same DC a second time.
        job.dc = nullptr;
    }
}

TEST_F(PrintLoopTest, FoldedSheetHalvesByOrientationAndWriting) {
    struct Case {
        int16_t pageWay, direction;
        // A sheet starts at minus the printable offset and is one scaled page in size: -5 + 800 =
        // 795 and -7 + 1200 = 1193. The second half begins where the first ends, so below it the
        // sheet runs from 1193 to 2393, and beside it from 795 to 1595.
        platform::Rect odd, even;
        // Each shift is the negated top left corner of its sheet: a sheet at -5, 1193 has the
        // shift 5, -1193.
        platform::Point oddShift, evenShift;
    };
    // Pages of 400 x 600 view pixels at factor 2 are 800 x 1200; the printable area starts at 5, 7.
    const std::vector<Case> cases = {
        {0, 0, {-5, -7, 795, 1193}, {-5, 1193, 795, 2393}, {5, 7}, {5, -1193}}, // odd on top
        {1, 0, {-5, -7, 795, 1193}, {795, -7, 1595, 1193}, {5, 7}, {-795, 7}},  // odd on the left
        {1, 1, {795, -7, 1595, 1193}, {-5, -7, 795, 1193}, {-795, 7}, {5, 7}},  // odd on the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "PageWay " << c.pageWay << ", direction " << c.direction);
        FreePageChain(view);
        view.currentPage = nullptr;
        MakePages(2);
        format.PrintMode = 1;
        format.PageWay = c.pageWay;
        format.writingDirection = c.direction;
        Choose(0);
        recorder = Recorder{};
        // Set before Job() is called, which leaves these fields alone. The two factors differ from
        // 1 and the offsets from each other, so a mixed-up axis or a missed scale shows in the
        // numbers.
        job.scaleX = job.scaleY = 2.0;
        job.offX = 5;
        job.offY = 7;
        PrintPagesSingle(Job());
        // The lines below index the first two entries, so a wrong count has to end the test here.
        ASSERT_EQ(recorder.sheets.size(), 2u);
        EXPECT_EQ(recorder.Sides(), "1 2");
        EXPECT_EQ(Str(recorder.sheets[0]), Str(c.odd));
        EXPECT_EQ(Str(recorder.sheets[1]), Str(c.even));
        EXPECT_EQ(Str(recorder.shifts[0]), Str(c.oddShift));
        EXPECT_EQ(Str(recorder.shifts[1]), Str(c.evenShift));
        gfx::DeleteDC(job.dc);
        job.dc = nullptr;
    }
}

TEST_F(PrintLoopTest, BookletSidesHoldTheImposedPagesAndEmptyHalves) {
    // Five pages are filled up to eight slots, which makes two sheets with three empty halves.
    MakePages(5);
    format.PrintMode = 2;
    Choose(0, {}, DMDUP_HORIZONTAL);
    PrintPagesSaddleStitch(Job());
    // Sheet 1: front 8 | 1, back 2 | 7; sheet 2: front 6 | 3, back 4 | 5; 6, 7 and 8 do not exist.
    EXPECT_EQ(recorder.Sides(), "1|2|3|4 5");
    // Five draws for eight slots: an empty half calls no DrawPage. The index is therefore the
    // order of drawing and not the slot, and page 1 is entry 0 although it is in the second slot.
    ASSERT_EQ(recorder.sheets.size(), 5u);
    EXPECT_EQ(recorder.sheets[0].left, 400); // page 1 on the right half of the first front
    EXPECT_EQ(recorder.sheets[1].left, 0);   // page 2 on the left half of its back
    // A range selects the sheets that hold it: page 3 is on sheet 2.
    gfx::DeleteDC(job.dc);
    job.dc = nullptr;
    recorder = Recorder{};
    Choose(ui::PD_PAGENUMS, {{3, 3}}, DMDUP_HORIZONTAL);
    PrintPagesSaddleStitch(Job());
    EXPECT_EQ(recorder.Sides(), "3|4 5");
}

TEST_F(PrintLoopTest, ProgressShownFromElevenPages) {
    for (int n : {10, 11}) {
        SCOPED_TRACE(n);
        FreePageChain(view);
        view.currentPage = nullptr;
        MakePages(n);
        Choose(0, {}, DMDUP_SIMPLEX);
        // The job holds the address of this member, so assigning a new value clears what was shown
        // for the round before without breaking the link.
        progress = text::ProgressHolder{};
        PrintPagesSingle(Job());
        if (n == 10) {
            EXPECT_TRUE(progress.captions.empty());
            EXPECT_TRUE(progress.percents.empty());
        } else {
            ASSERT_EQ(progress.captions.size(), 1u);
            EXPECT_EQ(progress.captions[0], kPrintingCaption);
            ASSERT_FALSE(progress.percents.empty());
            EXPECT_EQ(progress.percents.front(), 9); // (0 x 100 + 100) / 11
            // The last page gives (10 x 100 + 100) / 11 = 100, and after the job the display is
            // hidden again.
            EXPECT_EQ(progress.percents.back(), 100);
            EXPECT_FALSE(progress.shown);
        }
        gfx::DeleteDC(job.dc);
        job.dc = nullptr;
    }
}

TEST_F(PrintLoopTest, ACloseRequestEndsTheOpenSideAndTheJob) {
    MakePages(6);
    format.PrintMode = 1;
    Choose(0, {}, DMDUP_SIMPLEX);
    // The hook runs inside the drawing of page 3. The loop reads the flag through view.settings,
    // which SetUp pointed at app, so the page being drawn is still finished.
    recorder.onPage = [this](int32_t k) {
        if (k == 3) app.closeRequested = 1;
    };
    PrintPagesSingle(Job());
    // Page 3 opened the second side; the request is seen before page 4, which ends that side.
    EXPECT_EQ(recorder.Sides(), "1 2|3");
    EXPECT_EQ(recorder.calls.back(), "enddoc");
    EXPECT_EQ(gfx::EndPage(job.dc), 0); // no side left open
}

TEST_F(PrintLoopTest, BookletQuestionsAndTheirCancel) {
    struct Case {
        int16_t printMode, direction, duplex;
        std::vector<std::u16string> asked;
    };
    // Mode 2 fits direction 0 and mode 3 fits direction 1, both with DMDUP_HORIZONTAL. Any other
    // duplex value here brings the short edge question, and a right duplex with the wrong
    // direction brings the one about the opening side. Only the last row fits in both respects and
    // asks nothing.
    const std::vector<Case> cases = {
        {2, 0, DMDUP_SIMPLEX, {kBookletNotShortEdge}},
        {3, 0, DMDUP_HORIZONTAL, {kBookletLeftOpeningForHorizontal}},
        {2, 1, DMDUP_HORIZONTAL, {kBookletRightOpeningForVertical}},
        {3, 1, DMDUP_VERTICAL, {kBookletNotShortEdge}},
        {3, 1, DMDUP_HORIZONTAL, {}},
    };
    MakePages(4);
    // Cancel is the answer for all rows, so the first question ends the check with false and no
    // row can show more than one box.
    platform::SetMessageBoxReply(platform::kIdCancel);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.printMode << " " << c.direction << " " << c.duplex);
        platform::ClearRecordedMessageBoxes();
        format.PrintMode = c.printMode;
        format.writingDirection = c.direction;
        Choose(0, {}, c.duplex);
        job.view = &view;
        EXPECT_EQ(ConfirmBookletJob(job), c.asked.empty());
        const auto boxes = platform::RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), c.asked.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].text, c.asked[i]);
            EXPECT_EQ(boxes[i].title, u"RektaViewer");
            EXPECT_EQ(boxes[i].flags, platform::kMbOkCancel | platform::kMbIconQuestion);
        }
    }
    // Without device names the first question is asked whatever the device mode says.
    platform::ClearRecordedMessageBoxes();
    // Mode, direction and duplex are still those of the last row, which asked nothing, so the
    // missing names alone cause the question.
    view.printDialog.hDevNames.reset();
    EXPECT_FALSE(ConfirmBookletJob(job));
    EXPECT_EQ(platform::RecordedMessageBoxes().size(), 1u);
}

TEST(RunningHeadsOnSheets, PlaceAlignmentAndPositionByModePaperParityAndWriting) {
    struct Case {
        int16_t printMode, pageSizeSel;
        bool vertical;
        int32_t k;
        int heading, title;
    };
    // Places are 0 for none, 1 and 2 for top left and right, 3 and 4 for bottom left and right. In
    // mode 0 with paper selection 6 a page has both texts, heading above and title below. With
    // selection 2 they alternate: title on page 1, heading on page 2. In the rows of modes 1 to 3
    // it is the other way round, heading on odd and title on even pages, even with selection 6.
    // Vertical writing swaps left and right, and mode 4 places nothing.
    const std::vector<Case> cases = {
        {0, 6, false, 1, 2, 4}, {0, 6, true, 2, 1, 3}, {0, 2, false, 1, 0, 1}, {0, 2, true, 1, 0, 2},
        {0, 2, false, 2, 2, 0}, {0, 2, true, 2, 1, 0}, {1, 2, false, 1, 2, 0}, {2, 0, true, 3, 1, 0},
        {3, 2, false, 2, 0, 1}, {1, 6, true, 4, 0, 2}, {4, 2, false, 1, 0, 0},
    };
    // A sheet frame (the text area) at 100..500 x 50..650 with offsets 19 inward and 9 outward.
    const platform::Rect frame{100, 50, 500, 650};
    struct Place {
        int32_t x, y;
        uint32_t align;
    };
    // Indexed by the place number, with entry 0 as a filler. The offset of 19 goes inward from the
    // left or right edge, 100 + 19 = 119 and 500 - 19 = 481; the 9 goes outward from the top or
    // bottom, 50 - 9 = 41 and 650 + 9 = 659.
    const Place places[] = {{0, 0, 0},
                            {119, 41, gfx::TA_LEFT | gfx::TA_BOTTOM},
                            {481, 41, gfx::TA_RIGHT | gfx::TA_BOTTOM},
                            {119, 659, gfx::TA_LEFT | gfx::TA_TOP},
                            {481, 659, gfx::TA_RIGHT | gfx::TA_TOP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.printMode << " " << c.pageSizeSel << " " << c.vertical << " " << c.k);
        const HeadPlaces got = RunningHeadPlaces(c.printMode, c.pageSizeSel, c.vertical, c.k);
        EXPECT_EQ(got.heading, c.heading);
        EXPECT_EQ(got.title, c.title);
        for (int place : {got.heading, got.title}) {
            const PlacedText at = PlaceRunningHead(place, frame, 19, 9);
            EXPECT_EQ(at.valid, place != 0);
            // Place 0 gives a result marked as not valid, so its position and alignment are not
            // compared.
            if (place == 0) continue;
            EXPECT_EQ(at.x, places[place].x);
            EXPECT_EQ(at.y, places[place].y);
            EXPECT_EQ(at.align, places[place].align);
        }
    }
}

} // namespace
} // namespace pageview
