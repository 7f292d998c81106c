// Where every page of a job lands on the printer's sheets, pinned for a table of page set-ups (each print
// mode, page orientation and writing direction, page sizes of the view) and scales (equal and unequal per
// axis, up and down, with and without a printable-area offset and a centring shift): per row the sides
// and their pages, the first sheet rectangle and a digest of every page's rectangle and origin shift.
// Then the fit factor and the page choice over tables of their inputs.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../support/text_digest.h"
#include "pageview/page_format.h"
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
using rekta::testing::DigestText;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;

std::string Str(const platform::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

struct Recorder : PrintTrace {
    std::string all, sides, side;
    std::string firstSheet;
    void StartPage() override { side.clear(); }
    void EndPage() override { sides += (sides.empty() ? "" : "|") + side; }
    void DrawPage(int32_t k, const platform::Rect& sheet, platform::Point shift) override {
        side += (side.empty() ? "" : " ") + std::to_string(k);
        all += std::to_string(k) + "@" + Str(sheet) + "+" + std::to_string(shift.x) + "," +
               std::to_string(shift.y) + "\n";
        if (firstSheet.empty()) firstSheet = Str(sheet);
    }
};

struct PageSetup {
    const char* name;
    int16_t printMode, pageWay, direction;
    int32_t pageWidth, pageHeight; // view pixels
    int pages;
};

struct Scale {
    const char* name;
    double x, y;
    int32_t offX, offY, centreX, centreY;
};

class PrintAreasPinned : public ::testing::Test {
protected:
    void SetUp() override {
        settings::ConstructScaleContext(scale);
        settings::SetDeviceDpi(scale, 96, 96);
        view.scale = &scale;
        view.settings = &app;
        format.PageSizeSel = 2;
        format.PageSizeX = 21.0;
        format.PageSizeY = 29.7;
        path = ::testing::TempDir() + "/print_areas_pinned_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        SetPrintTrace(nullptr);
        FreePageChain(view);
        std::remove(path.c_str());
    }

    struct Figures {
        std::string sides, firstSheet, all;
        uint64_t digest = 0;
    };

    Figures Print(const PageSetup& s, const Scale& k) {
        FreePageChain(view);
        view.currentPage = nullptr;
        for (int i = 0; i < s.pages; ++i) {
            PageFrame* p = AppendPageFrame(view);
            p->format = &format;
            p->left = 10;
            p->top = 20 + i * (s.pageHeight + 10);
            p->right = p->left + s.pageWidth;
            p->bottom = p->top + s.pageHeight;
        }
        view.pageCount = s.pages;
        format.PrintMode = s.printMode;
        format.PageWay = s.pageWay;
        format.writingDirection = s.direction;
        view.printDialog.Flags = 0;
        view.printDialog.nPageRanges = 0;
        view.printDialog.hDevNames = std::make_shared<platform::print::DevNames>();
        view.printDialog.hDevMode = std::make_shared<platform::print::DevMode>();
        view.printDialog.hDevMode->duplex = platform::print::DMDUP_HORIZONTAL;
        Recorder recorder;
        SetPrintTrace(&recorder);
        PrintJob job;
        job.view = &view;
        job.dc = gfx::CreatePdfDC(path, 595, 842, 96);
        job.settings = ws.get();
        job.progress = &progress;
        job.scaleX = k.x;
        job.scaleY = k.y;
        job.offX = k.offX;
        job.offY = k.offY;
        job.centreX = k.centreX;
        job.centreY = k.centreY;
        if (s.printMode >= 2)
            PrintPagesSaddleStitch(job);
        else
            PrintPagesSingle(job);
        gfx::DeleteDC(job.dc);
        SetPrintTrace(nullptr);
        Figures f;
        f.sides = recorder.sides;
        f.firstSheet = recorder.firstSheet;
        f.all = recorder.all;
        f.digest = TextDigest::Of(recorder.all);
        return f;
    }

    settings::ScaleContext scale;
    settings::AppSettings app{};
    std::unique_ptr<settings::WindowSettings> ws = std::make_unique<settings::WindowSettings>();
    PageFormat format{};
    PageView view;
    text::ProgressHolder progress;
    std::string path;
};

struct Pinned {
    const char* sides;
    const char* firstSheet;
    uint64_t digest;
};

// The pinned values were taken from the loops as they stand, the first rows' rectangles checked by hand
// against the page sizes, scales and offsets; an intended change updates them: REKTA_PRINT_PINNED=1
// prints every row's new values.
TEST_F(PrintAreasPinned, PagesOnSheetsForEachSetupAndScale) {
    const PageSetup setups[] = {
        {"one a side", 0, 0, 0, 400, 600, 3},
        {"one a side, landscape pages", 0, 1, 0, 600, 400, 3},
        {"folded, portrait, horizontal", 1, 0, 0, 400, 600, 5},
        {"folded, landscape, horizontal", 1, 1, 0, 400, 600, 5},
        {"folded, landscape, vertical", 1, 1, 1, 400, 600, 5},
        {"folded, portrait, vertical", 1, 0, 1, 300, 500, 4},
        {"booklet left opening", 2, 1, 0, 400, 600, 6},
        {"booklet right opening", 3, 1, 1, 400, 600, 6},
        {"booklet, portrait", 3, 0, 1, 350, 500, 9},
    };
    const Scale scales[] = {
        {"1:1", 1.0, 1.0, 0, 0, 0, 0},
        {"2:2, offset", 2.0, 2.0, 5, 7, 0, 0},
        {"unequal 3.125:2.5, offset", 3.125, 2.5, 12, 0, 0, 0},
        {"shrunk 0.5:0.75, centred", 0.5, 0.75, 3, 4, 40, 60},
    };
    const Pinned wants[] = {
        {"1|2|3", "0,0,400,600", 0xaff1156d0419abccull},     // one a side at 1:1
        {"1|2|3", "-5,-7,795,1193", 0xe45c494c304cc34dull},  // one a side at 2:2, offset
        {"1|2|3", "-12,0,1238,1500", 0x432818b769413971ull}, // one a side at unequal 3.125:2.5, offset
        {"1|2|3", "37,56,237,506", 0x42bb7a331fd16119ull},   // one a side at shrunk 0.5:0.75, centred
        {"1|2|3", "0,0,600,400", 0x1f036e236f5c4484ull},     // one a side, landscape pages at 1:1
        {"1|2|3", "-5,-7,1195,793", 0xc39ee36d89d93eefull},  // one a side, landscape pages at 2:2, offset
        {"1|2|3", "-12,0,1863,1000",
         0x427d7d0683347e76ull}, // one a side, landscape pages at unequal 3.125:2.5, offset
        {"1|2|3", "37,56,337,356",
         0xb6aa566101997a75ull}, // one a side, landscape pages at shrunk 0.5:0.75, centred
        {"1 2|3 4|5", "0,0,400,600", 0x4fac2e4888a16fa5ull},    // folded, portrait, horizontal at 1:1
        {"1 2|3 4|5", "-5,-7,795,1193", 0x90b1126fd824d8c6ull}, // folded, portrait, horizontal at 2:2, offset
        {"1 2|3 4|5", "-12,0,1238,1500",
         0xbb04ff58f0278200ull}, // folded, portrait, horizontal at unequal 3.125:2.5, offset
        {"1 2|3 4|5", "37,56,237,506",
         0x7a2890a2f1b059c4ull}, // folded, portrait, horizontal at shrunk 0.5:0.75, centred
        {"1 2|3 4|5", "0,0,400,600", 0xf257752dc27f623dull}, // folded, landscape, horizontal at 1:1
        {"1 2|3 4|5", "-5,-7,795,1193",
         0x2d384a595778a8d6ull}, // folded, landscape, horizontal at 2:2, offset
        {"1 2|3 4|5", "-12,0,1238,1500",
         0xaf68c4420c84a632ull}, // folded, landscape, horizontal at unequal 3.125:2.5, offset
        {"1 2|3 4|5", "37,56,237,506",
         0xc10727fdec2e7c90ull}, // folded, landscape, horizontal at shrunk 0.5:0.75, centred
        {"1 2|3 4|5", "400,0,800,600", 0xf53452f4e108fc14ull}, // folded, landscape, vertical at 1:1
        {"1 2|3 4|5", "795,-7,1595,1193",
         0x3c87f8fb9a828dafull}, // folded, landscape, vertical at 2:2, offset
        {"1 2|3 4|5", "1238,0,2488,1500",
         0xd16b19f426f04466ull}, // folded, landscape, vertical at unequal 3.125:2.5, offset
        {"1 2|3 4|5", "237,56,437,506",
         0x3182d5862b75bca2ull}, // folded, landscape, vertical at shrunk 0.5:0.75, centred
        {"1 2|3 4", "0,0,300,500", 0xca21bfbfd27e9385ull},   // folded, portrait, vertical at 1:1
        {"1 2|3 4", "-5,-7,595,993", 0x902b92de863b3e79ull}, // folded, portrait, vertical at 2:2, offset
        {"1 2|3 4", "-12,0,925,1250",
         0xe492ce1710878787ull}, // folded, portrait, vertical at unequal 3.125:2.5, offset
        {"1 2|3 4", "37,56,187,431",
         0x194938baf1916d3dull}, // folded, portrait, vertical at shrunk 0.5:0.75, centred
        {"1|2|6 3|4 5", "400,0,800,600", 0xe75ad30ed9f75cb3ull},    // booklet left opening at 1:1
        {"1|2|6 3|4 5", "795,-7,1595,1193", 0x88d3b6ff8bda6bd9ull}, // booklet left opening at 2:2, offset
        {"1|2|6 3|4 5", "1238,0,2488,1500",
         0x23a0ad207a91b2caull}, // booklet left opening at unequal 3.125:2.5, offset
        {"1|2|6 3|4 5", "237,56,437,506",
         0x9605926b49d376ecull}, // booklet left opening at shrunk 0.5:0.75, centred
        {"1|2|3 6|5 4", "0,0,400,600", 0xed1eee35c844c739ull},    // booklet right opening at 1:1
        {"1|2|3 6|5 4", "-5,-7,795,1193", 0xd3258fecf126cc53ull}, // booklet right opening at 2:2, offset
        {"1|2|3 6|5 4", "-12,0,1238,1500",
         0xb539c279c4c2003aull}, // booklet right opening at unequal 3.125:2.5, offset
        {"1|2|3 6|5 4", "37,56,237,506",
         0xe9518c6fcb5a7144ull}, // booklet right opening at shrunk 0.5:0.75, centred
        {"1|2|3|9 4|5 8|7 6", "0,0,350,500", 0xd959b6364f41db4cull},   // booklet, portrait at 1:1
        {"1|2|3|9 4|5 8|7 6", "-5,-7,695,993", 0x60d2420129f64f18ull}, // booklet, portrait at 2:2, offset
        {"1|2|3|9 4|5 8|7 6", "-12,0,1081,1250",
         0xab8af3bbd98851baull}, // booklet, portrait at unequal 3.125:2.5, offset
        {"1|2|3|9 4|5 8|7 6", "37,56,212,431",
         0x0857b7c237e1a11cull}, // booklet, portrait at shrunk 0.5:0.75, centred
    };
    size_t k = 0;
    for (const PageSetup& s : setups)
        for (const Scale& c : scales) {
            const std::string name = std::string(s.name) + " at " + c.name;
            const Figures f = Print(s, c);
            if (PrintPinnedValues()) {
                std::printf("PINNED {\"%s\", \"%s\", %s}, // %s\n", f.sides.c_str(), f.firstSheet.c_str(),
                            DigestText(f.digest).c_str(), name.c_str());
            } else if (k < std::size(wants)) {
                EXPECT_EQ(f.sides, wants[k].sides) << name;
                EXPECT_EQ(f.firstSheet, wants[k].firstSheet) << name;
                EXPECT_EQ(f.digest, wants[k].digest)
                    << name << ": the pages now (new digest " << DigestText(f.digest) << "):\n"
                    << f.all;
            }
            ++k;
        }
    if (!PrintPinnedValues()) {
        EXPECT_EQ(k, std::size(wants));
    }
}

// The fit factor over pages, papers and printable-area offsets, to six places.
TEST(PrintAreasPinnedFit, FitFactorOverATable) {
    std::string all;
    for (double w : {400.0, 800.0, 1190.0, 1200.0})
        for (double h : {600.0, 1684.0, 1700.0})
            for (auto [columns, rows] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 2}})
                for (auto [pw, ph] : {std::pair{1190, 1684}, std::pair{1684, 1190}})
                    for (auto [ox, oy] : {std::pair{0, 0}, std::pair{10, 25}}) {
                        char buf[160];
                        std::snprintf(buf, sizeof buf, "%g %g %dx%d %d %d %d %d -> %.6f\n", w, h, columns,
                                      rows, pw, ph, ox, oy,
                                      PrintFitFactor(w, h, columns, rows, pw, ph, ox, oy));
                        all += buf;
                    }
    const uint64_t digest = TextDigest::Of(all);
    char sample[64];
    std::snprintf(sample, sizeof sample, "%.6f %.6f", PrintFitFactor(1200, 1700, 2, 1, 1684, 1190, 10, 25),
                  PrintFitFactor(400, 600, 1, 1, 1190, 1684, 0, 0));
    if (PrintPinnedValues()) std::printf("PINNED fit %s \"%s\"\n", DigestText(digest).c_str(), sample);
    if (PrintPinnedValues()) return;
    EXPECT_EQ(std::string(sample), "0.670588 1.000000");
    EXPECT_EQ(digest, 0xf42ab60c7b11f089ull) << "the factors now (new digest " << DigestText(digest) << "):\n"
                                             << all;
}

// The pages marked for each print mode, duplex setting, cover count and choice of the dialog.
TEST(PrintAreasPinnedFit, PageChoicesOverATable) {
    const std::vector<ui::PrintPageRange> ranges = {{2, 3}, {7, 5}, {9, 30}};
    std::string all;
    for (int16_t mode = 0; mode <= 3; ++mode)
        for (int16_t duplex : {platform::print::DMDUP_SIMPLEX, platform::print::DMDUP_VERTICAL,
                               platform::print::DMDUP_HORIZONTAL})
            for (int16_t cover : {0, 1, 2})
                for (uint32_t flags :
                     {0u, static_cast<uint32_t>(ui::PD_PAGENUMS), static_cast<uint32_t>(ui::PD_CURRENTPAGE)})
                    for (int32_t current : {1, 4}) {
                        PageChoice c;
                        c.flags = flags;
                        c.ranges = ranges;
                        c.coverPages = cover;
                        c.currentPage = current;
                        c.pageCount = 10;
                        c.duplex = duplex;
                        c.printMode = mode;
                        int32_t marks = 0;
                        const std::vector<uint8_t> chosen = SelectPrintPages(c, marks);
                        std::string line = std::to_string(mode) + "/" + std::to_string(duplex) + "/" +
                                           std::to_string(cover) + "/" + std::to_string(flags) + "/" +
                                           std::to_string(current) + " " + std::to_string(marks) + ":";
                        for (uint8_t m : chosen)
                            line += m ? '1' : '0';
                        if (mode >= 2) {
                            std::vector<BookletSlot> slots = ImposeBooklet(10, 0, mode);
                            int32_t sheetMarks = 0;
                            SelectBookletSheets(slots, c, sheetMarks);
                            line += " sheets " + std::to_string(sheetMarks) + ":";
                            for (const BookletSlot& s : slots)
                                line += std::to_string(s.page) + (s.selected ? "*" : "") + " ";
                        }
                        all += line + "\n";
                    }
    const uint64_t digest = TextDigest::Of(all);
    if (PrintPinnedValues()) std::printf("PINNED choices %s\n", DigestText(digest).c_str());
    if (PrintPinnedValues()) return;
    EXPECT_EQ(digest, 0xa3a6bf35c98c042bull) << "the choices now (new digest " << DigestText(digest) << "):\n"
                                             << all;
}

} // namespace
} // namespace pageview
