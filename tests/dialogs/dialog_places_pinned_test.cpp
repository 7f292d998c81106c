// Where the viewer's dialogs open, pinned for a table of owners: an owner in the middle of the work
// area, at each of its edges, partly off it, larger than it, hidden, none at all, and one whose dialogs
// centre over a rectangle of its own. Each row holds the rectangle of the colour dialog, of the
// colour-code dialog it opens (which keeps to the colour dialog's right edge), of a property sheet, of a
// plain centred dialog and of a modeless one made hidden and then shown, so a slip in centring, in
// keeping a dialog on the work area or in the code dialog's offset moves some row.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../support/pinned_rows.h"
#include "../support/text_digest.h"
#include "dialogs/color_dialog.h"
#include "dialogs/display_sheet.h"
#include "dialogs/encoding_dialog.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"
#include "resources/color_dialog.h"
#include "resources/viewer_resources.h"
#include "settings/app_settings.h"
#include "settings/ini_keys.h"

namespace dialogs {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using rekta::testing::DigestText;
using rekta::testing::ExpectPinnedRow;
using rekta::testing::PrintPinnedValues;
using rekta::testing::TextDigest;

struct OwnerCase {
    const char* name;
    bool owned;     // false: the dialogs have no owner
    ui::Rect owner; // the owner's window rectangle
    bool shown;     // the owner is shown while the dialogs open
    std::optional<ui::Rect> centreOver;
};

// Each row's figure: the colour dialog, its code dialog, the sheet, the centred dialog, the modeless
// dialog made hidden and then shown.
using Pinned = rekta::testing::PinnedRow;

intptr_t QuietProc(ui::WindowHandle, uint32_t, uintptr_t, intptr_t) {
    return 0;
}

// A modeless centred dialog of its own, as the tool windows and the progress dialog are made.
ui::DialogTemplate ModelessTemplate() {
    ui::DialogTemplate t;
    t.caption = u"modeless";
    t.cx = 120;
    t.cy = 61;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_CENTER;
    t.pointSize = 9;
    return t;
}

std::string RectText(const ui::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class DialogPlaces : public ::testing::Test {
protected:
    void SetUp() override {
        resources::RegisterViewerResources();
        static const bool registered = [] {
            ui::WindowClass c;
            c.name = u"DialogPlacesOwner";
            c.proc = ui::DefWindowProc;
            return ui::RegisterClass(c);
        }();
        ASSERT_TRUE(registered);
        settings::SetDefaults(app.windowSettings);
        dir = fs::temp_directory_path() / ("rekta-dialog-places-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        platform::CopyToFixed(app.iniPath, platform::Utf8ToUtf16((dir / "RektaViewer.ini").string()));
        app.sharedSettings.ColorPicker = 1;
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        ui::SetModalDriver(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The rectangles of the four dialogs opened over the case's owner, each as "l,t,r,b".
    std::vector<std::string> Places(const OwnerCase& k) {
        ui::WindowHandle owner = 0;
        if (k.owned) {
            owner =
                ui::CreateWindowEx(0, u"DialogPlacesOwner", u"owner", ui::WS_OVERLAPPEDWINDOW, k.owner.left,
                                   k.owner.top, k.owner.Width(), k.owner.Height(), 0, 0, nullptr);
            if (k.shown) ui::ShowWindow(owner, ui::SW_SHOWNOACTIVATE);
        }
        std::optional<ui::CentreDialogsOver> centre;
        if (k.centreOver) centre.emplace(owner, *k.centreOver);
        std::vector<std::string> out(6, "-");
        auto rectOf = [](ui::WindowHandle d) {
            ui::Rect r{};
            ui::GetWindowRect(d, &r);
            return RectText(r);
        };
        ui::SetModalDriver([&](ui::WindowHandle d) {
            const std::u16string caption = ui::GetWindowText(d);
            if (caption == u"カラーコード変更") {
                out[1] = rectOf(d);
                ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
                return;
            }
            if (caption == u"色設定") {
                out[0] = rectOf(d);
                ui::UserSelect(ui::GetDlgItem(d, resources::kColorList), 3);
                ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
                return;
            }
            out[caption == u"表示設定" ? 2 : 3] = rectOf(d);
            ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
        });
        ShowColorSettingsDialog(app, owner, 1.0, 1.0);
        ShowDisplaySettingsSheet(app, owner);
        ShowEncodingDialog(app, owner);
        ui::SetModalDriver(nullptr);
        if (const ui::WindowHandle m =
                ui::CreateDialogIndirectParam(ModelessTemplate(), owner, QuietProc, 0)) {
            out[4] = rectOf(m);
            ui::ShowWindow(m, ui::SW_SHOWNOACTIVATE);
            out[5] = rectOf(m);
            ui::DestroyWindow(m);
        }
        centre.reset();
        if (owner) ui::DestroyWindow(owner);
        return out;
    }

    fs::path dir;
    settings::AppSettings app;
};

// The work area of the headless screen is 0,0,1920,1040; the owners stand in it, on its edges and
// across them.
const OwnerCase kOwners[] = {
    {"middle", true, {400, 200, 1200, 800}, true, {}},
    {"top left corner", true, {0, 0, 500, 400}, true, {}},
    {"bottom right corner", true, {1420, 640, 1920, 1040}, true, {}},
    {"across the left edge", true, {-300, 300, 200, 700}, true, {}},
    {"across the top edge", true, {600, -250, 1100, 150}, true, {}},
    {"across the right edge", true, {1700, 300, 2200, 700}, true, {}},
    {"across the bottom edge", true, {600, 900, 1100, 1300}, true, {}},
    {"larger than the work area", true, {-20, -20, 1940, 1060}, true, {}},
    {"small", true, {900, 500, 1000, 560}, true, {}},
    {"odd sizes", true, {301, 203, 1088, 790}, true, {}},
    {"hidden, across the right edge", true, {1700, 300, 2200, 700}, false, {}},
    {"no owner", false, {}, false, {}},
    {"centred over another rectangle", true, {1700, 300, 2200, 700}, true, ui::Rect{100, 100, 901, 701}},
};

const Pinned kPinned[] = {
    {"middle", 0x15bf72af22196d41ull,
     "672,249,927,750 727,249,991,396 601,296,998,704 "
     "552,265,1047,734 710,446,890,553 710,446,890,553"},
    {"top left corner", 0xb1ae11eabb98e3c5ull,
     "122,0,377,501 177,0,441,147 51,-4,448,404 "
     "2,0,497,469 160,146,340,253 160,146,340,253"},
    {"bottom right corner", 0x837b224d031eeafbull,
     "1542,539,1797,1040 1597,539,1861,686 1471,636,1868,1044 "
     "1422,571,1917,1040 1580,786,1760,893 1580,786,1760,893"},
    {"across the left edge", 0x149bb8d0fa8d7dc7ull,
     "0,250,255,751 55,250,319,397 -249,296,148,704 "
     "0,266,495,735 -140,446,40,553 0,446,180,553"},
    {"across the top edge", 0x7f104c75bc032da4ull,
     "722,0,977,501 777,0,1041,147 651,-254,1048,154 "
     "602,0,1097,469 760,-104,940,3 760,0,940,107"},
    {"across the right edge", 0x23171aa66dc4ce4eull,
     "1665,250,1920,751 1720,250,1984,397 1751,296,2148,704 "
     "1425,266,1920,735 1860,446,2040,553 1740,446,1920,553"},
    {"across the bottom edge", 0x33266d879b889679ull,
     "722,539,977,1040 777,539,1041,686 651,896,1048,1304 "
     "602,571,1097,1040 760,1046,940,1153 760,933,940,1040"},
    {"larger than the work area", 0xe15c1b1d44ca9c69ull,
     "832,269,1087,770 887,269,1151,416 761,316,1158,724 "
     "712,285,1207,754 870,466,1050,573 870,466,1050,573"},
    {"small", 0x139a5ab185d24b54ull,
     "823,280,1078,781 878,280,1142,427 752,326,1149,734 "
     "703,296,1198,765 860,477,1040,584 860,477,1040,584"},
    {"odd sizes", 0x746f74470e3e881eull,
     "567,246,822,747 622,246,886,393 496,292,893,700 "
     "447,262,942,731 604,443,784,550 604,443,784,550"},
    {"hidden, across the right edge", 0xe5287e03cfe74ee2ull,
     "1822,250,2077,751 1877,250,2141,397 1751,296,2148,704 "
     "1702,266,2197,735 1860,446,2040,553 1860,446,2040,553"},
    {"no owner", 0xe15c1b1d44ca9c69ull,
     "832,269,1087,770 887,269,1151,416 761,316,1158,724 "
     "712,285,1207,754 870,466,1050,573 870,466,1050,573"},
    {"centred over another rectangle", 0xbb7c6f4de6ba727aull,
     "1665,250,1920,751 1720,250,1984,397 1751,296,2148,704 "
     "1425,266,1920,735 410,347,590,454 1740,446,1920,553"},
};

TEST_F(DialogPlaces, EachDialogOpensAtItsPlaceForEachOwner) {
    for (const OwnerCase& k : kOwners) {
        SCOPED_TRACE(k.name);
        const std::vector<std::string> places = Places(k);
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
} // namespace dialogs
