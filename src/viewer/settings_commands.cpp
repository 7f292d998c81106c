/*
 * Runs the settings commands and turns each dialog's result into the work it needs, from a plain
 * repaint to new fonts and a full layout. Where the document is laid out anew, the text at the top
 * is taken first, so that the layout can return to it. Changed settings then go to the window's
 * instance slot, to a file or to the other windows. The flag relayoutFlag is shared by these steps
 * and cleared before the work that follows a dialog. A close that arrived while a dialog was up
 * waits in keptCloseCode, and several of the paths that end without a layout send it on.
 */
#include "viewer/settings_commands.h"

#include "dialogs/aozora_sheet.h"
#include "dialogs/color_dialog.h"
#include "dialogs/display_sheet.h"
#include "dialogs/dpi_dialog.h"
#include "dialogs/encoding_dialog.h"
#include "dialogs/paragraph_dialog.h"
#include "dialogs/scrapbook_sheet.h"
#include "dialogs/style_dialog.h"
#include "fonts/font_rebuild.h"
#include "frame/key_dialog.h"
#include "pageview/page_format.h"
#include "pageview/page_format_settings.h"
#include "pageview/page_view.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "settings/error_box.h"
#include "settings/font_fallback.h"
#include "settings/ini_writers.h"
#include "settings/instance_map.h"
#include "settings/paths.h"
#include "settings/style_settings.h"
#include "settings/window_state.h"
#include "text/detection_settings.h"
#include "text/document_file.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/private_messages.h"
#include "viewer/view_d2d.h"
#include "viewer/view_layout.h"
#include "viewer/view_services.h"

namespace viewer {
namespace ui = platform::ui;

namespace {
// Style commands are numbered upwards from here in menu order. With the two leading menu entries,
// command 41303 is the item at position 41303 - 41301 + 2 = 4.
constexpr uint32_t kFirstStyleCommand = 41301;
}

// A code of 0 means that no close is waiting. The callers do this last, because the window may be
// gone when it returns.
void CloseWithKeptReason(MainWindowState& s) {
    // A close asked for while a dialog was up.
    if (s.app->keptCloseCode) SendSelf(s, ui::WM_CLOSE, 0, s.app->keptCloseCode);
}

void RunDpiCommand(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    // The flag is held through the zoom reset and the dialog, and dropped before the change is
    // applied, as that sends layout messages.
    app.relayoutFlag = 1;
    SendSelf(s, kSetZoomLevelMessage, 0, 0);
    const int changed = dialogs::ShowDpiDialog(app, s.window);
    app.relayoutFlag = 0;
    if (changed)
        ApplyDpiChange(s);
    else
        CloseWithKeptReason(s);
}

void ApplyDpiChange(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    // The top position belongs to the old layout, so it is taken before the resolution changes.
    // The zoom was already reset by RunDpiCommand.
    s.view.titlePageRole = kTitlePageResizing;
    TakeTopPosition(s);
    settings::GetPresetDpi(app, kScreenDpi, kScreenDpi, s.presetDpi);
    SetLayoutDpi(s, s.presetDpi[0], s.presetDpi[1]);
    RebuildFontsAndRelayout(s);
}

// The caller has to take the top position beforehand, as ApplyDpiChange does; this function does
// not. It also needs a current page format.
void RebuildFontsAndRelayout(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    {
        // The inner block ends the measuring device context before the layout messages go out.
        MeasureDc dc(s);
        RebuildFontSets(s, dc.dc);
    }
    // With automatic adjustment the document is laid out twice: once with wParam 1 as the basis
    // for fitting the font, and again at the end with wParam 0 using the fitted font.
    if (pageview::GetCurrentEntry(*s.pageFormats)->AutoAdjustment) {
        SendSelf(s, kRelayoutMessage, 1, 0);
        SendSelf(s, kFitFontToAreaMessage, 0, 0);
    }
    CreatePageFurnitureFonts(s, HeadingFontsUseDirectWrite(app)); // page numbers, running head and ruler
    settings::UpdateInstanceSlot(app, text::GetDisplayFileName(*s.documentFile));
    SendSelf(s, kRelayoutMessage, 0, 0);
}

// The same layout steps as in RebuildFontsAndRelayout, for changes that leave the document's font
// set as it is.
void RelayoutByMessage(MainWindowState& s) {
    if (pageview::GetCurrentEntry(*s.pageFormats)->AutoAdjustment) {
        SendSelf(s, kRelayoutMessage, 1, 0);
        SendSelf(s, kFitFontToAreaMessage, 0, 0);
    }
    SendSelf(s, kRelayoutMessage, 0, 0);
}

void RunDisplaySettingsCommand(MainWindowState& s) {
    ApplyDisplaySettingsResult(s, dialogs::ShowDisplaySettingsSheet(*s.app, s.window));
}

void ApplyDisplaySettingsResult(MainWindowState& s, int result) {
    settings::AppSettings& app = *s.app;
    if (result == 0) {
        CloseWithKeptReason(s);
        return;
    }
    // Reached only when something changed; a result of 0 has returned above.
    app.relayoutFlag = 0;
    const std::u16string_view display = text::GetDisplayFileName(*s.documentFile);
    settings::UpdateInstanceSlot(app, display);
    if (result == 1) {
        // Marks, frames, the wheel and the title's page number: drawn anew.
        ui::InvalidateRect(s.window, &s.pageView->viewRect, false);
        settings::SetMainWindowTitle(app, s.window, display);
        CloseWithKeptReason(s);
        return;
    }
    // The zoom goes back to 0 before the top position is taken, so the position is that of the
    // unzoomed view.
    SendSelf(s, kSetZoomLevelMessage, 0, 0);
    s.view.titlePageRole = kTitlePageResizing;
    TakeTopPosition(s);
    CreatePageFurnitureFonts(s, HeadingFontsUseDirectWrite(app));
    RelayoutByMessage(s);
}

void RunAozoraSettingsCommand(MainWindowState& s) {
    ApplyAozoraSettingsResult(s, dialogs::ShowAozoraSettingsSheet(*s.app, s.window));
}

// The bits combine. For example, 9 (8 and 1) sets the title, copies the mark offsets and repaints
// without a layout; 20 (16 and 4) rebuilds the fixed and the step fonts and then lays the document
// out once.
void ApplyAozoraSettingsResult(MainWindowState& s, int bits) {
    settings::AppSettings& app = *s.app;
    if (bits == 0) {
        CloseWithKeptReason(s);
        return;
    }
    app.relayoutFlag = 0;
    SendSelf(s, kSetZoomLevelMessage, 0, 0);
    const std::u16string display(text::GetDisplayFileName(*s.documentFile));
    settings::UpdateInstanceSlot(app, display);
    const settings::WindowSettings& ws = app.windowSettings;
    pageview::PageFormat& f = *pageview::GetCurrentEntry(*s.pageFormats);
    // Without a font set the steps for bits 4, 64 and 16 that rebuild its fonts are skipped, but
    // the other work of those bits still runs.
    fonts::FontSet* set = s.pageView->fontSets ? s.pageView->fontSets->current : nullptr;
    if (bits & 8) {
        const std::u16string_view fileName = settings::Text(app.documentFileName);
        // The display name becomes the title only when Aozora and Title are both on and the name
        // is not empty; otherwise the plain file name is used.
        SetDocumentTitle(f,
                         ws.Aozora && ws.Title && !display.empty() ? std::u16string_view(display) : fileName);
        settings::SetMainWindowTitle(app, s.window, display);
        // Window lists have to follow the new title, in this window as well as in the others.
        SendSelf(s, kWindowListChangedMessage, 0, 0);
        settings::NotifyOtherWindows(app, false, kWindowListChangedMessage);
    }
    // The fonts are replaced inside the current set. Bit 4 also leads to the layout below, which
    // has to measure with the new ones.
    if ((bits & 4) && set)
        fonts::RebuildFixedFonts(*set, *s.scale, ws.FaceNameDotmark, ws.FaceNameOdorizi,
                                 ws.AntiAliasingOdorizi, ws.Font2Rate, ws.Font3Rate, ws.FaceDotmarkBold,
                                 ws.FaceOdoriziBold, ws.FaceNameDash, ws.AntiAliasingDash, ws.FaceDashBold);
    if ((bits & 64) && set) fonts::RebuildItalicFonts(*set, *s.scale, ws.Font5Rate);
    if (bits & 32) {
        // The fallback is settled before the fonts are made, so that they are created from the
        // resulting face.
        settings::LoadPoleFontFallback(app, s.window);
        CreatePageFurnitureFonts(s, HeadingFontsUseDirectWrite(app));
    }
    if (bits & 1) {
        // These offsets are copied into the page format and need only a repaint, not a new layout.
        pageview::SetRubiAdjust(f, ws.RubiAdjust);
        pageview::SetDotmarkAdjust(f, ws.DotmarkAdjust);
        pageview::SetLinemarkAdjust(f, ws.LinemarkAdjust);
        ui::InvalidateRect(s.window, &s.pageView->viewRect, false);
    }
    // Only 2, 4 and 16 change the layout. A value made up of the other bits, such as 96 (64 and
    // 32), passes by and ends with the kept close.
    if (bits & (2 | 4 | 16)) {
        s.view.titlePageRole = kTitlePageResizing;
        TakeTopPosition(s);
        if ((bits & 16) && set) {
            settings::LoadSubFontFallback(app, s.window);
            MeasureDc dc(s);
            fonts::RebuildStepFonts(*set, dc.dc, *s.scale, ws.FaceNameSub, ws.AntiAliasingSub, ws.FaceSubBold,
                                    s.pageView->pixelsPerDip);
        }
        // The mode has to be in the page format before the layout message, since the layout works
        // from that format.
        pageview::SetAozoraMode(f, ws.Aozora);
        SendSelf(s, kRelayoutMessage, 0, 0);
        return;
    }
    CloseWithKeptReason(s);
}

void RunScrapbookDisplayCommand(MainWindowState& s) {
    ApplyScrapbookDisplayResult(s, dialogs::ShowScrapbookDisplaySheet(*s.app, s.window));
}

void ApplyScrapbookDisplayResult(MainWindowState& s, int bits) {
    settings::AppSettings& app = *s.app;
    const settings::WindowSettings& ws = app.windowSettings;
    // A result of exactly 1 is a case of its own; other values are read as bits. For example, 10
    // (8 and 2) makes the furniture fonts, repositions the pages and sets the page-number switch.
    if (bits == 1) {
        // Marks, wheel, title number or the running head's switch and offsets: drawn anew.
        settings::SetMainWindowTitle(app, s.window, text::GetDisplayFileName(*s.documentFile));
        ui::InvalidateRect(s.window, &s.pageView->viewRect, false);
    } else if (bits) {
        if (bits & (2 | 4)) {
            CreatePageFurnitureFonts(s, HeadingFontsUseDirectWrite(app));
            SendSelf(s, kRepositionPagesMessage, 0, 0); // the rulers' bands from the new switches
        }
        // The switch goes to all the page formats, not just the current one.
        if (bits & 8) pageview::SetPageNumberShownAll(*s.pageFormats, ws.PageNumber);
        // The scrapbook makes its page-number and running-head fonts in DirectWrite form (Windows 8.1 or later).
        if (bits & (32 | 64)) CreatePageFurnitureFonts(s, true);
        if (bits & 128) pageview::SetTotalPageNumberShownAll(*s.pageFormats, ws.TotalPageNumber);
        // A null rectangle repaints the whole client area. The background is erased only for 2 or
        // 4, where the ruler bands may have moved and would leave old drawing behind.
        ui::InvalidateRect(s.window, nullptr, (bits & (2 | 4)) != 0);
    }
    CloseWithKeptReason(s);
}

void RunParagraphCommand(MainWindowState& s) {
    // The dialog is handed the live record, the same one ApplyParagraphChange stores afterwards.
    // Without a record or a font set there is nothing to edit and the command ends.
    compose::ParagraphFormat* record = s.pageView->paragraphFormats.current;
    const fonts::FontSet* fontSet = s.pageView->fontSets ? s.pageView->fontSets->current : nullptr;
    if (!record || !fontSet) return;
    const bool autoAdjust = pageview::GetCurrentEntry(*s.pageFormats)->AutoAdjustment != 0;
    if (dialogs::ShowParagraphDialog(*record, s.window, *s.scale, *fontSet, autoAdjust))
        ApplyParagraphChange(s);
}

void ApplyParagraphChange(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    SendSelf(s, kSetZoomLevelMessage, 0, 0);
    app.relayoutFlag = 0;
    s.view.titlePageRole = kTitlePageResizing;
    TakeTopPosition(s);
    SendSelf(s, kRelayoutMessage, 0, 0); // laid out again, back at the text that was at the top
    // The settings are filled from the record first, because the slot is then updated from the
    // settings.
    pageview::StoreParagraphSettings(app.windowSettings, *s.pageView->paragraphFormats.current);
    settings::UpdateInstanceSlot(app, text::GetDisplayFileName(*s.documentFile));
}

void RunColorCommand(MainWindowState& s) {
    // The scale factors from device to base units go along with the window. The kept close below
    // is sent after OK and after cancel alike.
    if (dialogs::ShowColorSettingsDialog(*s.app, s.window, s.scale->deviceToBaseX, s.scale->deviceToBaseY))
        ApplyColorChange(s);
    CloseWithKeptReason(s);
}

// New colours do not move any text, so only the rulers are laid out again; the document just gets
// repainted.
void ApplyColorChange(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    app.relayoutFlag = 0;
    CreateWindowRulerTools(s); // ruler ink and background from the new colours
    {
        MeasureDc dc(s);
        LayoutWindowRuler(s, dc.dc);
    }
    ui::InvalidateRect(s.window, nullptr, false);
    // The scrapbook window keeps a palette of its own, so each kind of window saves to its own
    // place.
    if (settings::IsScrapbookWindow(app))
        settings::SaveScrapbookPalette(app, s.window);
    else
        settings::SavePalette(app, s.window);
}

namespace {

// Item 0 of the reopen menu ("自動検出") after the encoding settings changed: a web or book document can
// always be read again with detection; a plain one not while the encoding is fixed.
bool ReopenWithDetectionAvailable(const MainWindowState& s) {
    const settings::AppSettings& app = *s.app;
    std::u16string_view path = settings::Text(app.documentPath);
    // This answer comes first, so a fixed encoding does not matter for such documents.
    if (settings::ClassifyPath(path) != 0) return true;
    // Without a file name or a path there is nothing to read again.
    if (settings::Text(app.documentFileName).empty() || path.empty()) return false;
    // A plain path such as C:\a.txt gives true while EncodeFix is 0 and false once it is set. A
    // path starting with *C is refused in either case.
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
    // The slots are written before the other windows are notified, because
    // OnReloadEncodingSettings loads from the slots there.
    settings::PublishEncodingSettings(app);
    text::CopyDocumentDetectionSettings(*s.documentFile, app);
    settings::NotifyOtherWindows(app, true, kReloadEncodingSettingsMessage);
    UpdateReopenWithDetection(s);
}

void UpdateReopenWithDetection(MainWindowState& s) {
    // One answer serves both the menu item and the command row, so the two cannot disagree. The
    // row is set even when there is no reopen menu.
    const bool on = ReopenWithDetectionAvailable(s);
    if (s.reopenMenu)
        ui::EnableMenuItem(s.reopenMenu, 0,
                           ui::MF_BYPOSITION | (on ? ui::MF_ENABLED : ui::MF_GRAYED | ui::MF_DISABLED));
    for (frame::CommandKeyRow& row : CommandKeyTable())
        if (row.commandId == 43001) row.enabled = on ? 1 : 0;
}

void OnReloadEncodingSettings(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    // The scrapbook window stops after loading; its reader and reopen menu are left as they are.
    if (settings::IsScrapbookWindow(app)) {
        settings::LoadFirstEncodingSettings(app);
        return;
    }
    settings::LoadOwnEncodingSettings(app);
    // The window's reader detects with what was loaded, as after its own dialog.
    text::CopyDocumentDetectionSettings(*s.documentFile, app);
    UpdateReopenWithDetection(s);
}

void RunStyleCommand(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    dialogs::ShowStyleDialog(app, s.window, s.scale->deviceToBaseX, s.scale->deviceToBaseY);
    // The announcement does not depend on how the dialog ended.
    AnnounceStyleListChange(s);
}

void AnnounceStyleListChange(MainWindowState& s) {
    s.app->relayoutFlag = 0;
    // This window rebuilds its own lists first; the notice after it reaches the others.
    SendSelf(s, kStyleListChangedMessage, 0, 0);
    settings::NotifyStyleListChanged(*s.app);
}

void RunKeyBindingCommand(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    // The flag stays up through the dialog, the file write and the refreshes, and every path
    // reaches the line at the end that clears it.
    app.relayoutFlag = 1;
    if (frame::ShowKeyBindingDialog(ViewerKeyTable(), frame::ViewerKeyDialogSpec(), s.window)) {
        uint32_t error = 0;
        // The file comes before any announcement: if it cannot be written, the error box appears
        // and no window is told of new bindings.
        const int r = WriteKeyBindingFile(settings::Text(app.iniPath), error);
        if (r != frame::kKeyFileOk) {
            settings::ShowErrorBox(s.window, u"キーバインドファイルアクセスエラー", r, error);
        } else {
            settings::NotifyOtherWindows(app, true, kKeyBindingsChangedMessage);
            // The two kinds of window show different key texts; those of the recent files are
            // common to both.
            if (settings::IsScrapbookWindow(app)) {
                SendSelf(s, kRefreshScrapbookKeyTextsMessage, 0, 0);
                SendSelf(s, kRefreshRecentFileKeyTextsMessage, 0, 0);
            } else {
                SendSelf(s, kRefreshMenuKeyTextsMessage, 0, 0);
                SendSelf(s, kRefreshRecentFileKeyTextsMessage, 0, 0);
                SendSelf(s, kRefreshDynamicKeyTextsMessage, 0, 0);
            }
            SendSelf(s, kWindowListChangedMessage, 0, 0);
        }
    }
    app.relayoutFlag = 0;
    CloseWithKeptReason(s);
}

void ApplyStyleCommand(MainWindowState& s, uint32_t id) {
    settings::AppSettings& app = *s.app;
    // The top position is taken while the old style's layout still stands, before the file
    // replaces any settings.
    s.view.titlePageRole = kTitlePageResizing;
    TakeTopPosition(s);
    SendSelf(s, kSetZoomLevelMessage, 0, 0);
    // The style's name exists only as the text of its menu item, so without the menu there is
    // nothing to load.
    if (!s.styleMenu) return;
    // The popup holds "スタイル登録" and a separator before the styles.
    std::u16string name = ui::GetMenuString(s.styleMenu, id - kFirstStyleCommand + 2, ui::MF_BYPOSITION);
    if (name.size() > 511) name.resize(511);
    uint32_t error = 0;
    const int r = settings::ReadStyleFile(app, name, error);
    if (r == settings::kStyleFileOpenError) settings::ShowErrorBox(s.window, u"スタイルファイル オープンエラー", r, error);
    if (r == settings::kStyleFileReadError) settings::ShowErrorBox(s.window, u"スタイルファイル リードエラー", r, error);
    // Any failure ends the command here, before the style name is stored or the view is told. Only
    // open and read errors show a box.
    if (r != 0) return;
    // The whole buffer is zeroed and at most its size less one is copied, so the name stays
    // terminated. A buffer of 4 would hold the first three characters of a longer name and a zero.
    std::fill(std::begin(app.styleName), std::end(app.styleName), u'\0');
    std::copy_n(name.begin(), std::min(name.size(), std::size(app.styleName) - 1), app.styleName);
    // The view takes the style's paragraph, page format, resolution, fallbacks, fonts and rulers.
    SendSelf(s, kApplyViewSettingsMessage, 0, 0);
    // The flag is read after the style file, so it is the new style's choice that counts.
    if (app.windowSettings.DWriteFlag) SendSelf(s, kRecreateTextRenderingMessage, 0, 0);
    // When this returns true, both scroll bars are marked as not shown, ahead of the layout below.
    if (settings::ToggleFullScreen(app, s.window, s.mainMenu, s.mainMenu, s.contextPopup,
                                   settings::FullScreenMode::SettingsReplaced))
        s.pageView->vScrollBarShown = s.pageView->hScrollBarShown = 0;
    settings::SetMainWindowTitle(app, s.window, text::GetDisplayFileName(*s.documentFile));
    // The layout comes last, when the fonts, formats and window state it depends on have all been
    // replaced.
    RelayoutByMessage(s);
}

// The scrapbook window is turned away here, and the next function turns away every other window,
// so neither kind overwrites the other's stored display settings.
void RunSaveDisplaySettingsCommand(MainWindowState& s) {
    if (settings::IsScrapbookWindow(*s.app)) return;
    settings::SaveDisplaySettings(*s.app, s.window);
}

void RunSaveScrapbookDisplaySettingsCommand(MainWindowState& s) {
    if (!settings::IsScrapbookWindow(*s.app)) return;
    settings::SaveScrapbookDisplaySettings(*s.app, s.window);
}

// A result of -1 tells the caller that the message was not handled here.
intptr_t OnSettingsMessage(MainWindowState& s, uint32_t msg, uintptr_t, intptr_t) {
    switch (msg) {
    case kReloadEncodingSettingsMessage:
        OnReloadEncodingSettings(s);
        return 0;
    default:
        return -1;
    }
}

} // namespace viewer
