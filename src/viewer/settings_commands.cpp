#include "viewer/settings_commands.h"

#include "dialogs/dpi_dialog.h"
#include "dialogs/encoding_dialog.h"
#include "pageview/page_format.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "settings/instance_map.h"
#include "settings/paths.h"
#include "settings/window_state.h"
#include "text/detection_settings.h"
#include "viewer/view_d2d.h"
#include "text/document_file.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;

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
        SendSelf(s, ui::WM_CLOSE, 0, app.keptCloseCode);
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
    CreatePageFurnitureFonts(s, HeadingFontsUseDirectWrite(app)); // page numbers, running head and ruler at the new resolution
    settings::UpdateInstanceSlot(app, text::GetDisplayFileName(*s.documentFile));
    SendSelf(s, kRelayoutMessage, 0, 0);
}

namespace {

// Item 0 of the reopen menu ("自動検出") after the encoding settings changed: a web or book document can
// always be read again with detection; a plain one not while the encoding is fixed.
bool ReopenWithDetectionAvailable(const MainWindowState& s) {
    const settings::AppSettings& app = *s.app;
    std::u16string_view path = settings::Text(app.documentPath);
    if (settings::ClassifyPath(path) != 0) return true;
    if (settings::Text(app.documentFileName).empty() || path.empty()) return false;
    return !app.windowSettings.EncodeFix && path.substr(0, 2) != u"*C";
}

} // namespace

void RunEncodingCommand(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    if (!dialogs::ShowEncodingDialog(app, s.window)) return;
    ApplyEncodingChange(s);
}

void ApplyEncodingChange(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    app.relayoutFlag = 0;
    settings::PublishEncodingSettings(app);
    text::CopyDocumentDetectionSettings(*s.documentFile, app);
    settings::NotifyOtherWindows(app, true, kReloadEncodingSettingsMessage);
    const bool on = ReopenWithDetectionAvailable(s);
    if (s.reopenMenu)
        ui::EnableMenuItem(s.reopenMenu, 0,
                           ui::MF_BYPOSITION | (on ? ui::MF_ENABLED : ui::MF_GRAYED | ui::MF_DISABLED));
    for (CommandKeyRow& row : CommandKeyTable())
        if (row.commandId == 43001) row.enabled = on ? 1 : 0;
}

} // namespace viewer
