// WM_COMMAND of the main window: the generated blocks, the fixed commands, and the Window menu.
#include <algorithm>
#include <string>

#include "import/url_dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "settings/instance_map.h"
#include "settings/program_launch.h"
#include "viewer/copy_commands.h"
#include "viewer/document_switch.h"
#include "viewer/favorite_commands.h"
#include "viewer/key_binding_file.h"
#include "viewer/main_window.h"
#include "viewer/print_commands.h"
#include "viewer/scrapbook_window.h"
#include "viewer/private_messages.h"
#include "viewer/settings_commands.h"
#include "viewer/sheet_commands.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

// Indexes into CommandKeyTable, used for the menu texts and the enabled flags; they must follow
// any change in the order of that table.
constexpr int kIndexRow = 78, kBookshelfRow = 79, kScrapbookRow = 80, kGrepRow = 101;

// Fixed commands; those whose handlers belong to later work are known here and do nothing yet.
constexpr uint16_t kFixedCommands[] = {
    40075, 40094, 40433, 40414, 40070, 40383, 40253, 40254, 40023, 40302, 40087, 40124, 40224, 40225, 40396,
    40347, 40348, 40397, 40398, 40444, 40445, 40446, 40415, 40001, 40003, 40005, 40231, 40022, 40025, 40012,
    40010, 40538, 40255, 40334, 40074, 40108, 40133, 40413, 40443, 40448, 40537, 40261, 40051, 40272, 40375,
    40377, 40032, 40046, 40368, 40269, 40248, 40270, 40128, 40130, 40226, 40227, 40228, 40229, 40343, 40256,
    40257, 40568, 40569, 40570, 41000, 41201, 41202, 46001, 46002, 46003, 46004, 46005, 46006, 46007, 40474};

// The full 32-bit id is compared, so a larger number whose low 16 bits happen to match is not
// accepted.
bool IsFixedCommand(uint32_t id) {
    return std::find(std::begin(kFixedCommands), std::end(kFixedCommands), id) != std::end(kFixedCommands);
}

// Fixed commands that run whatever their row says (the busy ones refuse in their handlers).
constexpr uint16_t kCommandsWithoutRowCheck[] = {40075, 40094, 40433, 40414, 40302, 40087, 40444, 40445,
                                                 40446, 40538, 40128, 40130, 40256, 40257, 41000, 40474};

// Every other fixed command does nothing while its row is disabled: a greyed item's key, or a command
// the scrapbook window does not offer, is refused here once for all handlers.
bool RowAllows(uint32_t id) {
    if (std::find(std::begin(kCommandsWithoutRowCheck), std::end(kCommandsWithoutRowCheck), id) !=
        std::end(kCommandsWithoutRowCheck))
        return true;
    // Nothing is lost in the cast: DispatchCommand has already matched id against the 16-bit list.
    const auto command = static_cast<uint16_t>(id);
    // A command without a row has nothing that could disable it and is let through.
    return FindCommandRow(command) < 0 || CommandRowEnabled(command);
}

// Asks the other listed windows to close first, then clears the registry, notifies the sibling
// programs and closes this window last.
void ExitAll(MainWindowState& s) {
    settings::AppSettings& app = *s.app;
    // Every other viewer window is found through the registry, which lists all of our processes.
    for (int i = 0; i < app.listCount; ++i) {
        const auto& e = app.windowList[i];
        // This window is skipped both by position and by handle, as its own close is sent at the
        // end.
        if (i != app.ownListPosition && e.window != 0 && e.window != s.window)
            ui::SendNotifyMessage(e.window, ui::WM_CLOSE, 0, kCloseAll);
    }
    settings::ClearInstanceRegistry(app);
    settings::NotifySiblingPrograms(app);
    // Set before the close is sent, so the flag already stands when this window handles WM_CLOSE.
    s.exitAllInitiator = true;
    SendSelf(s, ui::WM_CLOSE, 0, kCloseAll);
}

} // namespace

// The menu handle is created once and its items are rebuilt from a freshly read window list on
// each call. The return value is the handle of another window without a title, looked for just
// when creating is true, or 0 if there is none.
platform::WindowHandle RebuildWindowMenu(MainWindowState& s, bool creating) {
    settings::AppSettings& app = *s.app;
    settings::RefreshWindowList(app);
    if (!s.windowMenu) s.windowMenu = ui::CreatePopupMenu();
    // Position 0 is deleted each time because the remaining items move up.
    while (ui::GetMenuItemCount(s.windowMenu) > 0)
        ui::DeleteMenu(s.windowMenu, 0, ui::MF_BYPOSITION);
    const bool scrap = settings::IsScrapbookWindow(app);
    auto& rows = CommandKeyTable();
    // The enabled flags of both rows follow the setting, so they agree with whether the two items
    // are in the menu.
    if (app.sharedSettings.Vendalore) {
        ui::AppendMenu(s.windowMenu, ui::MF_STRING, 41201,
                       FormatCommandMenuText(kIndexRow, u"インデックス(&X)"));
        ui::AppendMenu(s.windowMenu, ui::MF_STRING, 41202, FormatCommandMenuText(kBookshelfRow, u"本棚(&B)"));
        rows[kIndexRow].enabled = rows[kBookshelfRow].enabled = 1;
    } else {
        rows[kIndexRow].enabled = rows[kBookshelfRow].enabled = 0;
    }
    ui::AppendMenu(s.windowMenu, ui::MF_STRING, 40538, FormatCommandMenuText(kGrepRow, u"Grep(&G)"));
    ui::AppendMenu(s.windowMenu, scrap ? ui::MF_CHECKED : ui::MF_STRING, 41000,
                   FormatCommandMenuText(kScrapbookRow, u"スクラップブック(&S)"));
    platform::WindowHandle blank = 0;
    if (app.listCount > 0) ui::AppendMenu(s.windowMenu, ui::MF_SEPARATOR, 0, u"");
    for (int i = 0; i < app.listCount; ++i) {
        const settings::WindowListEntry& e = app.windowList[i];
        std::u16string title(settings::Text(e.title));
        // In the scrapbook window no list entry is ticked; the tick is on the scrapbook item above
        // instead.
        const bool own = i == app.ownListPosition && !scrap;
        // The id encodes the list position, and DispatchCommand subtracts 41001 to get it back:
        // entry 4 has id 41005. Its range ends at 41100, enough for 100 entries.
        ui::AppendMenu(s.windowMenu, own ? ui::MF_CHECKED : ui::MF_STRING, 41001 + i,
                       title.empty() ? u"(空白)" : title);
        // No candidate is taken in the scrapbook window or when this window is at position 0 of
        // the list. If several entries qualify, the last one wins, since blank is overwritten.
        if (creating && title.empty() && e.flag == 0 && !scrap && app.ownListPosition != 0 &&
            e.window != s.window)
            blank = e.window;
    }
    return blank;
}

// Number ranges are tested first, then the fixed commands. wParam and lParam serve solely to pass
// unknown ids on to DefWindowProc.
intptr_t DispatchCommand(MainWindowState& s, uint32_t id, uintptr_t wParam, intptr_t lParam) {
    settings::AppSettings& app = *s.app;
    if (id >= 41001 && id <= 41100) {
        settings::ActivateListedWindow(app, static_cast<int>(id - 41001));
        return 0;
    }
    if (id >= 41301 && id <= 42300) {
        ApplyStyleCommand(s, id);
        return 0;
    }
    // In these generated ranges the handler's result is returned as it is, unlike the fixed
    // commands below, which end in 0.
    if ((id >= 43001 && id <= 43013) || (id >= 44001 && id <= 44010)) return OnDocumentCommand(s, id);
    if (id >= 45001 && id <= 45010) return OnViewCommand(s, id);
    // The unused remainder of the two document ranges is swallowed here, so 43014 does not reach
    // DefWindowProc.
    if ((id >= 43014 && id <= 44000) || (id >= 44011 && id <= 45000)) return 0;
    if (!IsFixedCommand(id)) return ui::DefWindowProc(s.window, ui::WM_COMMAND, wParam, lParam);
    // A refused command still counts as handled and returns 0. Copy (40124) stops here while its
    // row is disabled; help (40128) is exempt and continues.
    if (!RowAllows(id)) return 0;
    // The group handlers are asked in turn. -1 means the command is not theirs; any other value
    // ends the search, so an id claimed here never reaches the switch.
    if (OnViewCommand(s, id) != -1) return 0;
    if (OnSearchCommand(s, id) != -1) return 0;
    if (OnDocumentCommand(s, id) != -1) return 0;
    if (OnProgramCommand(s, id) != -1) return 0;
    if (OnScrapbookCommand(s, id) != -1) return 0;
    // Reached when all five group handlers have declined.
    switch (id) {
    case 40094:
        // Closes this window alone with kCloseByUser, whereas ExitAll sends kCloseAll to the other
        // windows too.
        SendSelf(s, ui::WM_CLOSE, 0, kCloseByUser);
        break;
    case 40087:
        ExitAll(s);
        break;
    case 40433:
        import::ShowOpenUrlDialog(s.window);
        break;
    case 40302:
        RunAccessHistoryCommand(s);
        break;
    case 40070:
        OnPageSetupCommand(s);
        break;
    case 40383:
        OnPrintCommand(s);
        break;
    case 40124:
        RunCopyCommand(s);
        break;
    case 40010:
        RunExportRecordsCommand(s);
        break;
    case 40032:
        RunDpiCommand(s);
        break;
    case 40046:
        RunEncodingCommand(s);
        break;
    case 40368:
        RunOtherSettingsCommand(s);
        break;
    case 40108:
        RunFontCommand(s);
        break;
    case 40375:
        RunColorCommand(s);
        break;
    case 40261:
        RunStyleCommand(s);
        break;
    case 40377:
        RunKeyBindingCommand(s);
        break;
    case 40269:
        RunSaveDisplaySettingsCommand(s);
        break;
    case 40270:
        RunSaveScrapbookDisplaySettingsCommand(s);
        break;
    case 40051:
        RunDisplaySettingsCommand(s);
        break;
    case 40133:
        RunParagraphCommand(s);
        break;
    case 40272:
        RunAozoraSettingsCommand(s);
        break;
    case 40248:
        // Outside the scrapbook window the command is accepted but has no effect.
        if (settings::IsScrapbookWindow(app)) RunScrapbookDisplayCommand(s);
        break;
    case 40128:
        settings::OpenHelpPage(s.window, settings::Text(app.helpPath), 40128);
        break;
    case 40130:
        platform::MessageBox(s.window, u"RektaViewer Version 2.6.19.0 x64", u"バージョン情報",
                             platform::kMbOk);
        break;
    // Fixed ids without a case end here and return 0 like the handled ones.
    default:
        break;
    }
    return 0;
}

} // namespace viewer
