#include "viewer/sheet_commands.h"

#include "databases/favorites_store.h"
#include "databases/folder_store.h"
#include "dialogs/other_settings_sheet.h"
#include "pageview/find_engine.h"
#include "pageview/page_view.h"
#include "platform/ui/paint.h"
#include "settings/instance_map.h"
#include "viewer/main_window.h"
#include "viewer/navigation_history.h"
#include "viewer/private_messages.h"
#include "viewer/settings_commands.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;

void RunOtherSettingsCommand(MainWindowState& s) {
    const bool singleWindowBefore = s.app->sharedSettings.SingleWindow != 0;
    uint8_t fallbackChanged = 0;
    const int result = dialogs::ShowOtherSettingsSheet(*s.app, s.window, fallbackChanged);
    ApplyOtherSettingsResult(s, result, fallbackChanged != 0, singleWindowBefore);
}

void ApplyOtherSettingsResult(MainWindowState& s, int result, bool fallbackChanged, bool singleWindowBefore) {
    settings::AppSettings& app = *s.app;
    if (result != 0) {
        SendSelf(s, kSharedSettingsChangedMessage, 0, 1); // the program items, without reloading
        settings::PublishSharedSettings(app);
        if ((result == 2 || result == 12) && s.findEngine) s.findEngine->block.LastSearchValid = 0;
        if (result > 10) {
            SendSelf(s, kSetZoomLevelMessage, 0, 0);
            RebuildFontsAndRelayout(s);
        }
        settings::NotifyOtherWindows(app, true, kSharedSettingsChangedMessage);
        settings::NotifyOtherWindows(app, true, kWindowListChangedMessage);
        const bool single = app.sharedSettings.SingleWindow != 0;
        if (s.favorites) s.favorites->singleWindow = single;
        if (s.folders) s.folders->singleWindow = single;
        if (single) {
            settings::CloseOtherWindows(app);
            settings::ClearOtherInstanceSlots(app);
            SendSelf(s, kRebuildRecentFilesMenuMessage, 0, 0);
            settings::NotifyOtherWindows(app, true, kWindowListChangedMessage);
            if (!singleWindowBefore) UpdateNavigationButtons(s.navigation);
        } else if (singleWindowBefore) {
            TrimNavigationHistory(s.navigation);
            UpdateNavigationButtons(s.navigation);
        }
        SendSelf(s, kWindowListChangedMessage, 0, 0);
        LoadWindowBackgroundPictures(s);
        ui::InvalidateRect(s.window, &s.pageView->viewRect, false);
    }
    if (fallbackChanged) {
        SendSelf(s, kFontFallbackChangedMessage, 0, 0);
        settings::NotifyOtherWindows(app, false, kFontFallbackChangedMessage);
    }
    CloseWithKeptReason(s);
}

} // namespace viewer
