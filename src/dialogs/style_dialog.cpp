/*
 * Runs a dialog whose list view mirrors a folder of style files, each file being the raw bytes of
 * one settings record. StyleDialogProc receives the messages and hands them to Open, Register,
 * Update, Delete or EndLabelEdit, which share the dialog's settings block and its list handle. The
 * text in column 0 is the only link from a row to its file: StylePath rebuilds the path from it,
 * so row and file name must change together. Registering reads the whole folder again, while
 * updating, deleting and renaming touch only the rows concerned.
 */
#include "dialogs/style_dialog.h"

#include <cstring>
#include <vector>

#include "dialogs/settings_dialog_block.h"
#include "platform/base/last_error.h"
#include "platform/fs/files.h"
#include "platform/profile/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/style_dialog.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"
#include "settings/error_box.h"
#include "settings/numbers.h"
#include "settings/paths.h"
#include "settings/style_settings.h"

namespace dialogs {
namespace ui = platform::ui;
using namespace resources;

namespace {

// Limit in UTF-16 units for a typed or relabelled name; both NameText and EndLabelEdit cut to it,
// and longer input is shortened without a message.
constexpr int kNameUnits = 64;

struct Column {
    const char16_t* header;
    int32_t width; // pixels at 96 dpi
};
// Open inserts these by index with a fixed count of six, and StyleRowTexts supplies columns 1 to 5
// in this same order, so all three places must change together.
constexpr Column kColumns[] = {{u"スタイル名", 245}, {u"ページ", 60}, {u"段組み", 65},
                               {u"フォント名", 90},  {u"サイズ", 55}, {u"青空", 50}};

// Indexed directly by a style's Pattern, so the order is part of the meaning: Pattern 3 shows the
// fourth text.
constexpr const char16_t* kLayouts[] = {u"段組無し", u"横２段組",   u"横３段組",  u"縦２段組",
                                        u"縦３段組", u"縦横２段組", u"横縦２段組"};

// Places of the error box: on opening the dialog, and after a registration.
struct FillPlaces {
    int open, read, list;
};
// The same filling code serves both occasions; separate numbers let the error box tell which one
// failed.
constexpr FillPlaces kOnOpen{2001, 2002, 2003}, kAfterRegistration{2006, 2007, 2008};

std::u16string NameText(platform::WindowHandle dialog) {
    return ui::GetDlgItemText(dialog, kStyleNameEdit).substr(0, kNameUnits);
}

// Joins folder, name and extension; with the INI path "D:/r/v.ini" and the name "A" the result is
// "D:/r/Style/A.syl". The name is not checked here, so callers taking user input test it with
// HasForbiddenStyleCharacter first.
std::u16string StylePath(const SettingsDialogBlock& b, std::u16string_view name) {
    return StyleFolderOf(IniPathOf(b)) + u"/" + std::u16string(name) + u".syl";
}

// The file format is the in-memory layout of StyleSettings. Changing the size or field order of
// that struct changes what existing style files mean when FillList copies them back.
std::string RecordBytes(const SettingsDialogBlock& b) {
    settings::StyleSettings style;
    settings::MakeStyleSettings(b.settings, style);
    return std::string(reinterpret_cast<const char*>(&style), sizeof style);
}

void Warn(platform::WindowHandle dialog, std::u16string_view text) {
    platform::MessageBox(dialog, text, u"RektaViewer", platform::kMbOk | platform::kMbIconWarning);
}

int32_t RowCount(platform::WindowHandle list) {
    return static_cast<int32_t>(ui::SendMessage(list, ui::LVM_GETITEMCOUNT, 0, 0));
}

// Reads column 0, which the callers turn into a file path. The buffer starts zeroed and holds 259
// units plus the terminator.
std::u16string RowName(platform::WindowHandle list, int32_t row) {
    std::array<char16_t, 260> buffer{};
    ui::ListViewItem item;
    item.subItem = 0;
    item.buffer = buffer.data();
    item.bufferSize = static_cast<int32_t>(buffer.size());
    ui::SendMessage(list, ui::LVM_GETITEMTEXT, static_cast<uintptr_t>(row),
                    reinterpret_cast<intptr_t>(&item));
    return std::u16string(buffer.data());
}

// A list view keeps its check box as a state image index in bits 12 to 15 of the item state: 1 is
// unticked (0x1000) and 2 is ticked (0x2000).
bool RowTicked(platform::WindowHandle list, int32_t row) {
    const auto state = static_cast<uint32_t>(
        ui::SendMessage(list, ui::LVM_GETITEMSTATE, static_cast<uintptr_t>(row), ui::LVIS_STATEIMAGEMASK));
    return (state & ui::LVIS_STATEIMAGEMASK) == ui::IndexToStateImageMask(2);
}

void SetRowText(platform::WindowHandle list, int32_t row, int32_t column, const std::u16string& text) {
    ui::ListViewItem item;
    item.subItem = column;
    item.text = text.c_str();
    ui::SendMessage(list, ui::LVM_SETITEMTEXT, static_cast<uintptr_t>(row),
                    reinterpret_cast<intptr_t>(&item));
}

void SetRowColumns(platform::WindowHandle list, int32_t row, const settings::StyleSettings& style) {
    const auto texts = StyleRowTexts(style);
    // The texts start at column 1 because column 0 holds the name, so texts[0] goes to column 1
    // and texts[4] to column 5.
    for (int32_t c = 0; c < 5; ++c)
        SetRowText(list, row, c + 1, texts[static_cast<size_t>(c)]);
}

// Fills the list from the style files; an error ends the filling at its file with the error box.
void FillList(platform::WindowHandle dialog, SettingsDialogBlock& b, const FillPlaces& places) {
    const platform::WindowHandle list = b.listView;
    const std::u16string folder = StyleFolderOf(IniPathOf(b));
    // Cleared first so that the code read after a failed listing is not left over from an earlier
    // call.
    platform::SetLastError(platform::kErrorSuccess);
    const auto files = platform::ListDirectory(folder, u"*.syl");
    if (!files) {
        const uint32_t e = platform::GetLastError();
        // A missing folder is an empty list.
        if (e != platform::kErrorFileNotFound && e != platform::kErrorPathNotFound)
            settings::ShowErrorBox(dialog, u"スタイルファイル列挙エラー", places.list, e);
        return;
    }
    int32_t row = 0;
    for (const platform::DirEntry& f : *files) {
        if (f.isDirectory) continue;
        const std::u16string name = StyleNameOfFile(f.name);
        ui::ListViewItem item;
        item.mask = ui::LVIF_TEXT;
        item.item = row;
        item.text = name.c_str();
        // The list answers with the index it really gave the row. The next insertion goes after
        // that one, and row - 1 below addresses the row just made.
        row = static_cast<int32_t>(
                  ui::SendMessage(list, ui::LVM_INSERTITEM, 0, reinterpret_cast<intptr_t>(&item))) +
              1;
        // Reads at most one record, so a longer file is accepted and its tail ignored. The row
        // already exists by now, so a file that can't be read still leaves its name in the list
        // when the filling stops.
        const auto bytes = platform::ReadFilePrefix(folder + u"/" + f.name, sizeof(settings::StyleSettings));
        if (!bytes) {
            settings::ShowErrorBox(dialog, u"スタイルファイルオープンエラー", places.open,
                                   platform::GetLastError());
            return;
        }
        // A file shorter than a record shows its name alone; the filling goes on.
        if (bytes->size() < sizeof(settings::StyleSettings)) continue;
        settings::StyleSettings style;
        std::memcpy(&style, bytes->data(), sizeof style);
        // The bytes come from a file and their text fields may lack a terminator; they are closed
        // before StyleRowTexts reads them as strings.
        settings::TerminateTexts(style);
        SetRowColumns(list, row - 1, style);
    }
}

// Removes rows from the bottom up, since deleting a row shifts the numbers of those below it. The
// rows are made anew from the folder, so ticks set before are lost.
void Refill(platform::WindowHandle dialog, SettingsDialogBlock& b) {
    for (int32_t r = RowCount(b.listView) - 1; r >= 0; --r)
        ui::SendMessage(b.listView, ui::LVM_DELETEITEM, static_cast<uintptr_t>(r), 0);
    FillList(dialog, b, kAfterRegistration);
}

// Writes the current settings under the typed name. A forbidden character ends it at once; an
// empty name, a declined overwrite or a failed write still reaches Refill, so the list again shows
// what is in the folder.
void Register(platform::WindowHandle dialog, SettingsDialogBlock& b) {
    const std::u16string name = NameText(dialog);
    if (!name.empty() && HasForbiddenStyleCharacter(name)) {
        Warn(dialog, u"スタイル名に使用できない文字が含まれています");
        return;
    }
    const std::u16string path = StylePath(b, name);
    // An empty name would write a file named only ".syl"; nothing is written for it.
    bool write = !name.empty();
    if (write && platform::PathExists(path))
        write = platform::MessageBox(dialog, u"スタイルは既に存在します。\n上書きしてよろしいですか?",
                                     u"RektaViewer",
                                     platform::kMbOkCancel | platform::kMbIconQuestion) == platform::kIdOk;
    if (write) {
        // The style folder is not created here; when it is absent the path-not-found error is
        // shown and nothing is written.
        if (!platform::IsDirectory(StyleFolderOf(IniPathOf(b)))) {
            settings::ShowErrorBox(dialog, u"スタイル オープンエラー", 2004, platform::kErrorPathNotFound);
        } else if (!platform::ReplaceFileLocked(path, RecordBytes(b))) {
            settings::ShowErrorBox(dialog, u"スタイル ライトエラー", 2005, platform::GetLastError());
        } else {
            // The name is cleared only after a successful write, so after an error the user can
            // try again without retyping it.
            ui::SetDlgItemText(dialog, kStyleNameEdit, u"");
        }
    }
    Refill(dialog, b);
}

// Overwrites the file of the one ticked row with the current settings. None or several ticks give
// a warning and change nothing, because a single set of settings would otherwise replace several
// styles.
void Update(platform::WindowHandle dialog, SettingsDialogBlock& b) {
    const platform::WindowHandle list = b.listView;
    std::vector<int32_t> ticked;
    for (int32_t r = 0; r < RowCount(list); ++r)
        if (RowTicked(list, r)) ticked.push_back(r);
    if (ticked.empty()) {
        Warn(dialog, u"スタイルがチェックされていません");
        return;
    }
    if (ticked.size() > 1) {
        Warn(dialog, u"複数のスタイルを同時に更新できません");
        return;
    }
    const int32_t row = ticked[0];
    const std::u16string path = StylePath(b, RowName(list, row));
    // The row may be older than the folder's contents, so the file is looked up again; if it has
    // gone, an error is shown and no new file is made in its place.
    if (!platform::IsRegularFile(path)) {
        settings::ShowErrorBox(dialog, u"スタイルファイルオープンエラー", 2009, platform::kErrorFileNotFound);
        return;
    }
    if (!platform::ReplaceFileLocked(path, RecordBytes(b))) {
        settings::ShowErrorBox(dialog, u"スタイルファイルライトエラー", 2010, platform::GetLastError());
        return;
    }
    // The row is refreshed only after the write succeeded, from a record built out of the same
    // settings, so the file need not be read back.
    settings::StyleSettings style;
    settings::MakeStyleSettings(b.settings, style);
    SetRowColumns(list, row, style);
    ui::ListViewItem item;
    item.stateMask = ui::LVIS_STATEIMAGEMASK;
    // State image 1 takes the tick off, so the next update starts without a selection.
    item.state = ui::IndexToStateImageMask(1);
    ui::SendMessage(list, ui::LVM_SETITEMSTATE, static_cast<uintptr_t>(row),
                    reinterpret_cast<intptr_t>(&item));
}

void Delete(platform::WindowHandle dialog, SettingsDialogBlock& b) {
    const platform::WindowHandle list = b.listView;
    bool any = false;
    // Goes from the last row to the first so that deleting row r leaves the numbers of the rows
    // still to be visited unchanged. The name is read before the row goes, as the path depends on
    // it.
    for (int32_t r = RowCount(list) - 1; r >= 0; --r) {
        if (!RowTicked(list, r)) continue;
        any = true;
        platform::DeleteFile(StylePath(b, RowName(list, r))); // a failure is not reported
        ui::SendMessage(list, ui::LVM_DELETEITEM, static_cast<uintptr_t>(r), 0);
    }
    if (!any) Warn(dialog, u"スタイルがチェックされていません");
}

// The list never takes a new label itself; the row shows the new name after the file was renamed.
void EndLabelEdit(SettingsDialogBlock& b, const ui::NmListViewLabel& n) {
    // The text is null when the user cancelled the editing.
    if (!n.item.text) return;
    const std::u16string newName = std::u16string(n.item.text).substr(0, kNameUnits);
    // An unusable name is dropped without a message and the row keeps its old label.
    if (newName.empty() || HasForbiddenStyleCharacter(newName)) return;
    // The list still holds the old label at this point, which gives the path of the existing file.
    const std::u16string oldName = RowName(b.listView, n.item.item);
    if (platform::MoveFile(StylePath(b, oldName), StylePath(b, newName)))
        SetRowText(b.listView, n.item.item, 0, newName);
}

void Open(platform::WindowHandle dialog, SettingsDialogBlock& b) {
    b.listView = ui::GetDlgItem(dialog, kStyleList);
    for (int32_t c = 0; c < 6; ++c) {
        ui::ListViewColumn col;
        col.mask = ui::LVCF_FMT | ui::LVCF_WIDTH | ui::LVCF_TEXT | ui::LVCF_SUBITEM;
        col.fmt = ui::LVCFMT_LEFT;
        // Scales the 96 dpi width and drops the fraction: 245 at a ratio of 1.5 is 367.5 and
        // becomes 367.
        col.width = static_cast<int32_t>(kColumns[c].width * b.scaleX);
        col.text = kColumns[c].header;
        col.subItem = c;
        ui::SendMessage(b.listView, ui::LVM_INSERTCOLUMN, static_cast<uintptr_t>(c),
                        reinterpret_cast<intptr_t>(&col));
    }
    FillList(dialog, b, kOnOpen);
    // A mask of 0 makes the list take the given extended styles as a whole. Adding the check boxes
    // also gives the rows already filled in an unticked box.
    ui::SendMessage(b.listView, ui::LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                    ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_HEADERDRAGDROP | ui::LVS_EX_CHECKBOXES |
                        ui::LVS_EX_GRIDLINES);
}

} // namespace

// Undoes the extension that StylePath appends, and cuts only at the last dot: "a.b.syl" gives
// "a.b".
std::u16string StyleNameOfFile(std::u16string_view fileName) {
    const size_t dot = fileName.rfind(u'.');
    if (dot == std::u16string_view::npos || dot == 0) return std::u16string(fileName);
    return std::u16string(fileName.substr(0, dot));
}

bool HasForbiddenStyleCharacter(std::u16string_view name) {
    return name.find_first_of(u"\"*/:<>?\\|") != std::u16string_view::npos;
}

// Only "/" counts as a separator. For "D:/r/v.ini" the last one is at index 4, five units are kept
// and the result is "D:/r/Style"; a path without "/" gives the relative folder "Style".
std::u16string StyleFolderOf(std::u16string_view iniPath) {
    const size_t slash = iniPath.rfind(u'/');
    return std::u16string(slash == std::u16string_view::npos ? std::u16string_view()
                                                             : iniPath.substr(0, slash + 1)) +
           u"Style";
}

std::array<std::u16string, 5> StyleRowTexts(const settings::StyleSettings& style) {
    std::array<std::u16string, 5> t;
    settings::GetPaperName(style.PageSizeSel, style.PageWay, t[0]);
    // Pattern can come straight from a file, so it is checked against the table; a value outside
    // it leaves the layout text empty.
    if (style.Pattern >= 0 && style.Pattern < static_cast<int16_t>(std::size(kLayouts)))
        t[1] = kLayouts[style.Pattern];
    t[2] = std::u16string(settings::Text(style.FaceNameMain));
    t[3] = settings::FormatTrimmedNumber(style.FontSizeMain);
    t[4] = style.Aozora ? u"有効" : u"無効";
    return t;
}

intptr_t StyleDialogProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    intptr_t handled = 0;
    // The shared handler sees each message first, and what it handles never reaches the switch
    // below. The block can be null, so each use of it is guarded.
    if (HandleSettingsDialogMessage(dialog, msg, wParam, lParam, nullptr, handled)) return handled;
    SettingsDialogBlock* b = BlockOf(dialog);
    switch (msg) {
    case ui::WM_INITDIALOG:
        settings::SetCurrentDialogWindow(dialog);
        if (b) Open(dialog, *b);
        return 1;
    case ui::WM_COMMAND:
        if (!b) return 0;
        switch (ui::LoWord(wParam)) {
        case kStyleNameEdit:
            // Enter registers while a name is typed.
            ui::SendMessage(dialog, ui::DM_SETDEFID, NameText(dialog).empty() ? ui::IDCANCEL : kStyleRegister,
                            0);
            return 1;
        case kStyleRegister:
            Register(dialog, *b);
            return 1;
        case kStyleUpdate:
            Update(dialog, *b);
            return 1;
        case kStyleDelete:
            Delete(dialog, *b);
            return 1;
        default:
            return 0;
        }
    case ui::WM_NOTIFY: {
        const auto* h = reinterpret_cast<const ui::NotifyHeader*>(lParam);
        if (!b || !h || h->idFrom != static_cast<uintptr_t>(kStyleList)) return 0;
        if (h->code == ui::LVN_ENDLABELEDIT) {
            EndLabelEdit(*b, *reinterpret_cast<const ui::NmListViewLabel*>(lParam));
            // A dialog procedure passes a notification's result through DWLP_MSGRESULT and returns
            // nonzero. The 0 makes the list reject the edited label, leaving the text to
            // EndLabelEdit.
            ui::SetWindowLongPtr(dialog, ui::DWLP_MSGRESULT, 0);
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

bool ShowStyleDialog(settings::AppSettings& app, platform::WindowHandle owner, double scaleX, double scaleY) {
    SettingsDialogBlock block;
    block.settings = app.windowSettings;
    SetIniPath(block, settings::Text(app.iniPath));
    // A ratio of zero or less would leave the columns without a usable width, so 1 stands in for
    // it.
    block.scaleX = scaleX > 0 ? scaleX : 1;
    block.scaleY = scaleY > 0 ? scaleY : 1;
    RunSettingsDialog(kStyleDialog, owner, StyleDialogProc, block);
    return true;
}

} // namespace dialogs
