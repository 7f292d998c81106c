// Where the catalogue window puts its category dialog and its navigation bar, pinned for a table of
// windows (maximised, restored in the middle of the work area, at its corner, across its right and bottom
// edges), with the list's vertical bar showing or not, and stored places inside, on and just past the
// work area's edges. Each row holds the window's rectangle, the dialog's and the bar's, and the bar's
// after the window moved (a bar at its default place follows, one at a stored place stays), so a slip in
// the default corner, the bar's width, the test of a stored place or the following moves some row.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/pinned_rows.h"
#include "../support/text_digest.h"
#include "catalogue/catalogue_key_bindings.h"
#include "catalogue/catalogue_list_view.h"
#include "catalogue/catalogue_main.h"
#include "catalogue/catalogue_window.h"
#include "platform/base/command_line.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "support/catalogue_fixture.h"

using namespace catalogue;
using cattest::ProgramFolder;
using cattest::Work;
using rekta::testing::DigestText;
using rekta::testing::ExpectPinnedRow;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;
namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

void Pump() {
    ui::Message m;
    for (int round = 0; round < 3; ++round)
        while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
            ui::TranslateMessage(&m);
            ui::DispatchMessage(&m);
        }
}

std::vector<Work> Works(int authors) {
    std::vector<Work> works;
    for (int a = 1; a <= authors; ++a) {
        Work w;
        w.productId = a;
        w.authorId = a;
        w.surname = "作家" + std::to_string(a);
        w.title = "作品" + std::to_string(a);
        w.titleSort = "さくひん" + std::to_string(a);
        works.push_back(w);
    }
    return works;
}

// The catalogue window over its own folder, started with the settings text given.
struct Window {
    ProgramFolder folder;
    CatalogueDialogSlots slots{};
    ui::WindowHandle w = 0;

    Window(int authors, const std::string& ini) {
        folder.WriteIni(ini);
        {
            auto data = cattest::MakeWindowData(folder, 895);
            EXPECT_EQ(cattest::BuildCatalogue(*data, cattest::CatalogueCsv(Works(authors))), 0);
        }
        std::ofstream(folder.Path() / "Index" / "AozoraIndex.zip") << "zip";
        SetCatalogueDeviceDpiForTests(96);
        platform::SetCommandLineArgs(
            std::vector<std::string>{platform::Utf16ToUtf8(folder.Program()), "-895"});
        ResetCatalogueCommandTable();
        w = StartCatalogueWindow(slots);
        Pump();
    }
    ~Window() {
        if (w && ui::IsWindow(w)) ui::SendMessage(w, ui::WM_CLOSE, 0, 4);
        Pump();
        platform::ClearRecordedMessageBoxes();
    }
    CatalogueWindow& C() { return *CurrentCatalogueWindow(); }
};

std::string RectOf(ui::WindowHandle h) {
    if (!h) return "-";
    ui::Rect r{};
    ui::GetWindowRect(h, &r);
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

struct PlaceCase {
    const char* name;
    int authors;        // 2 fit without the vertical bar, 120 need it
    const char* window; // the [Index] lines of the window's place
    const char* stored; // the [Index] lines of the dialog's and the bar's stored places
};

// Each row's figure: the window, the category dialog, the navigation bar, the bar after the window moved.
using Pinned = rekta::testing::PinnedRow;

const char* const kMax = "WindowMax=1\r\n";
const char* const kMiddle = "WindowMax=0\r\nWindowPositionX=300\r\nWindowPositionY=150\r\n"
                            "WindowSizeX=901\r\nWindowSizeY=651\r\n";
const char* const kCorner = "WindowMax=0\r\nWindowPositionX=0\r\nWindowPositionY=0\r\n"
                            "WindowSizeX=800\r\nWindowSizeY=600\r\n";
const char* const kAcross = "WindowMax=0\r\nWindowPositionX=1500\r\nWindowPositionY=700\r\n"
                            "WindowSizeX=800\r\nWindowSizeY=600\r\n";

const PlaceCase kCases[] = {
    {"maximised, no bar", 2, kMax, ""},
    {"maximised, bar", 120, kMax, ""},
    {"middle, no bar", 2, kMiddle, ""},
    {"middle, bar", 120, kMiddle, ""},
    {"corner, bar", 120, kCorner, ""},
    {"across the edges, no bar", 2, kAcross, ""},
    {"across the edges, bar", 120, kAcross, ""},
    {"stored at the work area's origin", 120, kMiddle,
     "CategoryDlgPosX=0\r\nCategoryDlgPosY=0\r\nNavigationBarPosX=0\r\nNavigationBarPosY=0\r\n"},
    {"stored at the work area's far corner", 120, kMiddle,
     "CategoryDlgPosX=1920\r\nCategoryDlgPosY=1040\r\nNavigationBarPosX=1920\r\nNavigationBarPosY=1040\r\n"},
    {"stored one past the right edge", 120, kMiddle,
     "CategoryDlgPosX=1921\r\nCategoryDlgPosY=500\r\nNavigationBarPosX=1921\r\nNavigationBarPosY=500\r\n"},
    {"stored one past the bottom edge", 120, kMiddle,
     "CategoryDlgPosX=500\r\nCategoryDlgPosY=1041\r\nNavigationBarPosX=500\r\nNavigationBarPosY=1041\r\n"},
    {"stored one left of the left edge", 120, kMiddle,
     "CategoryDlgPosX=-1\r\nCategoryDlgPosY=500\r\nNavigationBarPosX=-1\r\nNavigationBarPosY=500\r\n"},
    {"stored one above the top edge", 120, kMiddle,
     "CategoryDlgPosX=500\r\nCategoryDlgPosY=-1\r\nNavigationBarPosX=500\r\nNavigationBarPosY=-1\r\n"},
    {"dialog stored, bar not", 2, kMiddle, "CategoryDlgPosX=37\r\nCategoryDlgPosY=59\r\n"},
    {"bar stored, dialog not", 2, kMiddle, "NavigationBarPosX=611\r\nNavigationBarPosY=17\r\n"},
};

const Pinned kPinned[] = {
    {"maximised, no bar", 0x768dfd0de449a90bull, "0,0,1920,1040 1570,63,1920,446 921,0,999,32 -"},
    {"maximised, bar", 0x6dc4ebb760177ba2ull, "0,0,1920,1040 1553,63,1903,446 912,0,990,32 -"},
    {"middle, no bar", 0x267d25a6d9f78710ull,
     "300,150,1201,801 851,213,1201,596 711,150,789,182 748,173,826,205"},
    {"middle, bar", 0x6764b0254301a2f5ull,
     "300,150,1201,801 834,213,1184,596 703,150,781,182 740,173,818,205"},
    {"corner, bar", 0x38766322fea7a5a8ull, "0,0,800,600 433,63,783,446 352,0,430,32 389,23,467,55"},
    {"across the edges, no bar", 0x1facbd1c12b08c82ull,
     "1500,700,2300,1300 1950,763,2300,1146 1861,700,1939,732 1898,723,1976,755"},
    {"across the edges, bar", 0x4ff099c38d7a3074ull,
     "1500,700,2300,1300 1933,763,2283,1146 1852,700,1930,732 1889,723,1967,755"},
    {"stored at the work area's origin", 0x29cae902c42369b9ull,
     "300,150,1201,801 0,0,350,383 0,0,78,32 0,0,78,32"},
    {"stored at the work area's far corner", 0x76f380468ce782afull,
     "300,150,1201,801 1920,1040,2270,1423 1920,1040,1998,1072 1920,1040,1998,1072"},
    {"stored one past the right edge", 0x6764b0254301a2f5ull,
     "300,150,1201,801 834,213,1184,596 703,150,781,182 740,173,818,205"},
    {"stored one past the bottom edge", 0x6764b0254301a2f5ull,
     "300,150,1201,801 834,213,1184,596 703,150,781,182 740,173,818,205"},
    {"stored one left of the left edge", 0x6764b0254301a2f5ull,
     "300,150,1201,801 834,213,1184,596 703,150,781,182 740,173,818,205"},
    {"stored one above the top edge", 0x6764b0254301a2f5ull,
     "300,150,1201,801 834,213,1184,596 703,150,781,182 740,173,818,205"},
    {"dialog stored, bar not", 0x5df20be6a1be8f90ull,
     "300,150,1201,801 37,59,387,442 711,150,789,182 748,173,826,205"},
    {"bar stored, dialog not", 0x0b9503481d7b68b7ull,
     "300,150,1201,801 851,213,1201,596 611,17,689,49 611,17,689,49"},
};

TEST(CatalogueDialogPlaces, TheCategoryDialogAndTheNavigationBarStandAtTheirPlaces) {
    for (const PlaceCase& k : kCases) {
        SCOPED_TRACE(k.name);
        Window win(k.authors, std::string("[Index]\r\n") + k.window + k.stored);
        ASSERT_TRUE(ui::IsWindow(win.w));
        CatalogueWindow& c = win.C();
        std::vector<std::string> places{RectOf(win.w), RectOf(c.category.dialog),
                                        RectOf(c.navigation.history.bar)};
        if (ui::IsZoomed(win.w)) {
            places.push_back("-");
        } else {
            ui::Rect r{};
            ui::GetWindowRect(win.w, &r);
            ui::SetWindowPos(win.w, 0, r.left + 37, r.top + 23, r.Width(), r.Height(), ui::SWP_NOZORDER);
            Pump();
            places.push_back(RectOf(c.navigation.history.bar));
        }
        std::string figure;
        TextDigest d;
        for (const std::string& p : places) {
            if (!figure.empty()) figure += " ";
            figure += p;
            d.AddBytes(p.data(), p.size());
            d.Add(uint64_t{0});
        }
        char row[512];
        std::snprintf(row, sizeof row, "    {\"%s\", %s, \"%s\"},", k.name, DigestText(d.value()).c_str(),
                      figure.c_str());
        ExpectPinnedRow(kPinned, k.name, figure, d.value(), row);
    }
}

} // namespace
