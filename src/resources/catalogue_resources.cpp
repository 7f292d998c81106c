#include "resources/catalogue_resources.h"

#include "platform/ui/messages.h"
#include "platform/ui/resource.h"

namespace resources {

namespace ui = platform::ui;

namespace {

ui::DialogTemplate CatalogueProgressDialog() {
    ui::DialogTemplate t;
    t.id = kCatalogueProgressDialog;
    t.caption = u"進捗状況";
    t.cx = 195;
    t.cy = 75;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 10;
    t.face = u"ＭＳ Ｐゴシック";
    t.controls = {ui::Control(kCatalogueProgressBar, ui::kProgressClass, u"", 22, 18, 140, 12),
                  ui::Label(-1, u"0%", 18, 33, 12, 8), ui::Label(-1, u"100%", 156, 33, 20, 8),
                  ui::Label(kCatalogueProgressText, u"", 42, 33, 101, 8, 0x1 /* SS_CENTER */),
                  ui::PushButton(kCatalogueProgressCancel, u"キャンセル", 68, 53, 52, 15)};
    return t;
}

} // namespace

void RegisterCatalogueResources() {
    static bool done = false;
    if (done) return;
    done = true;
    ui::AddDialogTemplate(CatalogueProgressDialog());
}

} // namespace resources
