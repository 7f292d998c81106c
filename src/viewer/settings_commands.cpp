#include "viewer/settings_commands.h"

#include "dialogs/dpi_dialog.h"
#include "pageview/page_format.h"
#include "pageview/ruler.h"
#include "platform/ui/messages.h"
#include "settings/instance_map.h"
#include "settings/window_state.h"
#include "text/document_file.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/view_layout.h"

namespace viewer {

void RunDpiCommand(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    app.relayoutFlag = 1;
    SendSelf(s, kSetZoomLevelMessage, 0, 0);
    const int changed = dialogs::ShowDpiDialog(app, s.window);
    app.relayoutFlag = 0;
    if (changed) {
        ApplyDpiChange(s);
    } else if (app.keptCloseCode) {
        // A close asked for while the dialog was up.
        SendSelf(s, platform::ui::WM_CLOSE, 0, app.keptCloseCode);
    }
}

void ApplyDpiChange(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    s.view.titlePageRole = kTitlePageResizing;
    TakeTopPosition(s);
    settings::GetPresetDpi(app, kScreenDpi, kScreenDpi, s.presetDpi);
    SetLayoutDpi(s, s.presetDpi[0], s.presetDpi[1]);
    MeasureDc dc(s);
    RebuildFontSets(s, dc.dc);
    if (pageview::GetCurrentEntry(*s.pageFormats)->AutoAdjustment) {
        SendSelf(s, kRelayoutMessage, 1, 0);
        SendSelf(s, kFitFontToAreaMessage, 0, 0);
    }
    pageview::CreateRulerFont(s.ruler, *s.scale, settings::Text(app.windowSettings.FaceNameRuler),
                              app.windowSettings.FontSizeRuler);
    settings::UpdateInstanceSlot(app, text::GetDisplayFileName(*s.documentFile));
    SendSelf(s, kRelayoutMessage, 0, 0);
}

} // namespace viewer
