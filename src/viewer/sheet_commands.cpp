/*
 * Runs the settings sheets and carries out what they report. Each Run function gathers the state
 * its sheet needs, shows the sheet and hands the outcome to its Apply function. That one stores
 * values, sends the window its own messages and informs the other windows, in an order that
 * matters because later steps read what earlier ones stored. A font change ends in FullRelayout,
 * which notes the text at the top of the view before it touches fonts or page format, so that the
 * relayout message can return to it.
 */
#include "viewer/sheet_commands.h"

#include "databases/favorites_store.h"
#include "databases/folder_store.h"
#include "dialogs/font_sheet.h"
#include "dialogs/other_settings_sheet.h"
#include "fonts/font_settings.h"
#include "pageview/page_format.h"
#include "pageview/page_format_settings.h"
#include "pageview/find_engine.h"
#include "pageview/page_view.h"
#include "platform/ui/paint.h"
#include "settings/font_fallback.h"
#include "settings/instance_map.h"
#include "text/document_file.h"
#include "viewer/main_window.h"
#include "viewer/navigation_history.h"
#include "viewer/private_messages.h"
#include "viewer/settings_commands.h"
#include "viewer/view_d2d.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;

// SingleWindow is read before the sheet opens because the sheet works on the live settings:
// afterwards the old value is gone, and ApplyOtherSettingsResult needs both to see a switch in
// either direction.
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
        // The two tests overlap: 2 gets the search reset alone, 11 the fonts alone, and 12 passes
        // both.
        if ((result == 2 || result == 12) && s.findEngine) s.findEngine->block.LastSearchValid = 0;
        if (result > 10) {
            // Zoom goes back to 0 first. At level 0 already, that message returns without building
            // anything, so the rebuild after it is needed in either case.
            SendSelf(s, kSetZoomLevelMessage, 0, 0);
            RebuildFontsAndRelayout(s);
        }
        settings::NotifyOtherWindows(app, true, kSharedSettingsChangedMessage);
        settings::NotifyOtherWindows(app, true, kWindowListChangedMessage);
        const bool single = app.sharedSettings.SingleWindow != 0;
        if (s.favorites) s.favorites->singleWindow = single;
        if (s.folders) s.folders->singleWindow = single;
        // Runs on each nonzero result while the mode is on, not just when it was switched on; the
        // old value decides the button update alone.
        if (single) {
            settings::CloseOtherWindows(app);
            settings::ClearOtherInstanceSlots(app);
            SendSelf(s, kRebuildRecentFilesMenuMessage, 0, 0);
            settings::NotifyOtherWindows(app, true, kWindowListChangedMessage);
            if (!singleWindowBefore) UpdateNavigationButtons(s.navigation);
        } else if (singleWindowBefore) {
            // The history is trimmed before the buttons are updated, so that they show what is
            // left of it.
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
    // Reached for every result, 0 included, so it stays outside the branches above.
    CloseWithKeptReason(s);
}

// The sheet gets a copy of the window settings, and nothing is written back until
// ApplyFontSheetResult. Without a current font set there is nothing to edit and no sheet appears.
void RunFontCommand(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    fonts::FontSet* set = s.pageView->fontSets ? s.pageView->fontSets->current : nullptr;
    if (!set) return;
    const settings::WindowSettings& ws = app.windowSettings;
    dialogs::FontSheetValues values;
    values.vertical = ws.writingDirection;
    values.dwrite = ws.DWriteFlag;
    values.colorFont = ws.ColorFont;
    values.ligature = ws.Ligature;
    values.renderingMode = ws.RenderingMode;
    values.gamma = ws.Gamma;
    values.enhancedContrast = ws.EnhancedContrast;
    values.clearTypeLevel = ws.ClearTypeLevel;
    values.pixelGeometry = ws.PixelGeometry;
    uint8_t fontChanged = 0, renderingChanged = 0;
    const uint8_t autoAdjust = pageview::GetCurrentEntry(*s.pageFormats)->AutoAdjustment;
    dialogs::ShowFontPropertySheet(*set, s.window, *s.scale, autoAdjust, values, fontChanged, renderingChanged);
    ApplyFontSheetResult(s, values, fontChanged != 0, renderingChanged != 0);
}

void ApplyFontSheetResult(MainWindowState& s, const dialogs::FontSheetValues& v, bool fontChanged,
                          bool renderingChanged) {
    settings::AppSettings& app = *s.app;
    settings::WindowSettings& ws = app.windowSettings;
    // Both flags can be set at once. DWriteFlag is stored in each branch because either flag may
    // also come alone.
    if (renderingChanged) {
        ws.DWriteFlag = v.dwrite;
        ws.RenderingMode = v.renderingMode;
        ws.Gamma = v.gamma;
        ws.EnhancedContrast = v.enhancedContrast;
        ws.ClearTypeLevel = v.clearTypeLevel;
        ws.PixelGeometry = v.pixelGeometry;
        ui::InvalidateRect(s.window, &s.pageView->viewRect, false);
        // Tests the value just stored, and ResizeRenderTarget checks the same flag again, so the
        // copy above has to come first.
        if (ws.DWriteFlag) {
            SendSelf(s, kRecreateTextRenderingMessage, 0, 0);
            ResizeRenderTarget(s);
        }
    }
    if (fontChanged) {
        // Must precede StoreFontSettings, which converts with conversionDpiY: at zoom level 2 that
        // DPI is 1.5 times the preset one.
        SendSelf(s, kSetZoomLevelMessage, 0, 0);
        ws.writingDirection = v.vertical;
        ws.DWriteFlag = v.dwrite;
        ws.ColorFont = v.colorFont;
        ws.Ligature = v.ligature;
        if (fonts::FontSet* set = s.pageView->fontSets ? s.pageView->fontSets->current : nullptr)
            fonts::StoreFontSettings(app, *set, s.scale->conversionDpiY);
        settings::LoadMainFontFallback(app, s.window);
        CreatePageFurnitureFonts(s, HeadingFontsUseDirectWrite(app));
        FullRelayout(s);
    }
    if (!fontChanged && !renderingChanged) CloseWithKeptReason(s);
}

void FullRelayout(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    pageview::PageFormat& f = *pageview::GetCurrentEntry(*s.pageFormats);
    app.relayoutFlag = 0;
    // Read from the pages as they stand now. Relayout goes back to this stored position once the
    // old pages have been replaced.
    TakeTopPosition(s);
    {
        MeasureDc dc(s);
        RebuildFontSets(s, dc.dc);
    }
    const fonts::FontSet* set = s.pageView->fontSets ? s.pageView->fontSets->current : nullptr;
    // Set before the fit, which takes the text area's height as the line length for direction 1
    // and its width otherwise.
    if (set) pageview::SetWritingDirection(f, fonts::IsVerticalFontSet(*set) ? 1 : 0);
    if (f.AutoAdjustment) SendSelf(s, kFitFontToAreaMessage, 0, 0);
    // Comes after the fit, which can lower the format's line count, so that the settings are
    // written from the format as the fit left it.
    pageview::StorePageFormat(app.windowSettings, f);
    // The layout message resets the cells' fonts, paginates, lays the rulers out and goes back to the
    // text that was at the top.
    SendSelf(s, kRelayoutMessage, 0, 0);
    if (set) fonts::StoreFontSettings(app, *set, s.scale->conversionDpiY);
    settings::UpdateInstanceSlot(app, text::GetDisplayFileName(*s.documentFile));
    s.view.titlePageRole = kTitlePageResizing;
}

} // namespace viewer
