/*
 * Builds the search program's menu bar and its two dialogs as plain data. Each function fills a
 * new template and returns it by value, with no shared state, so they can be called in any order
 * and repeatedly. The ids from the header tie a layout to the code that handles its commands and
 * controls.
 */
#include "resources/grep_resources.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

ui::MenuTemplate GrepMainMenuTemplate() {
    using Item = ui::MenuTemplateItem;
    // A separator has neither a command nor a text; this one value is copied wherever the lists
    // below need a dividing line.
    const Item separator{0, u"", ui::MF_SEPARATOR, {}};
    ui::MenuTemplate m;
    m.id = kGrepMainMenu;
    // Items with id 0 and a child list are the menus of the bar; their children carry the command
    // ids. Text after \t is only displayed, so a key such as Ctrl+F must also be bound elsewhere
    // to work.
    m.items = {
        Item{0, u"ファイル(&F)", 0,
             {Item{kGrepExportCommand, u"テキストファイルに出力(&W)…", 0, {}}, separator,
              Item{kGrepExitCommand, u"終了(&X)  \tCtrl+Q", 0, {}}}},
        Item{0, u"検索(&S)", 0,
             {Item{kGrepFindCommand, u"検索(&F)…\tCtrl+F", 0, {}},
              Item{kGrepColumnFindCommand, u"カラム指定検索(&C)…\t", 0, {}}, separator,
              Item{kGrepClearHistoryCommand, u"検索履歴をクリアする(&D)", 0, {}}}},
        Item{0, u"設定(&O)", 0,
             {Item{kGrepDisplaySettingsCommand, u"表示設定(&I)…", 0, {}}, separator,
              Item{kGrepColorCommand, u"色設定(&C)…", 0, {}}, separator,
              Item{kGrepKeysCommand, u"キー割り当て設定(&K)…", 0, {}}, separator,
              Item{kGrepWriteSettingsCommand, u"初期設定ファイル書き出し(&V)", 0, {}}}},
        Item{0, u"ヘルプ(&H)", 0,
             {Item{kGrepHelpCommand, u"ヘルプ…\tF1", 0, {}}, Item{kGrepVersionCommand, u"バージョン情報", 0, {}}}},
    };
    return m;
}

ui::DialogTemplate FileSearchDialogTemplate() {
    // CBS_DROPDOWN takes typed text as well as a listed entry, and CBS_AUTOHSCROLL lets that text
    // grow longer than the box.
    constexpr uint32_t kHistoryBox = ui::CBS_DROPDOWN | ui::CBS_AUTOHSCROLL | ui::WS_TABSTOP | ui::WS_VSCROLL;
    // CBS_DROPDOWNLIST allows only a choice from the list, so these boxes can't hold free text.
    constexpr uint32_t kList = ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP | ui::WS_VSCROLL;
    ui::DialogTemplate t;
    t.id = kFileSearchDialog;
    t.caption = u"ファイルから検索";
    t.cx = 360;
    t.cy = 168;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 10;
    t.face = u"ＭＳ ゴシック";
    // The order here is the tab order, and a label's mnemonic moves the focus to the control after
    // it: Alt+N reaches kFsText because that box follows its label. A combo box's height includes
    // its opened list, hence 120 for a one-line box.
    t.controls = {
        ui::Label(-1, u"検索文字列(&N):", 8, 11, 62, 8),
        ui::ComboBox(kFsText, 72, 9, 218, 120, kHistoryBox),
        ui::Label(-1, u"フォルダ(&P):", 8, 29, 62, 8),
        ui::ComboBox(kFsFolder, 72, 27, 196, 120, kHistoryBox),
        ui::PushButton(kFsBrowse, u"...", 272, 27, 18, 13, ui::WS_TABSTOP),
        ui::Label(-1, u"ファイルの種類(&T):", 8, 47, 62, 8),
        ui::ComboBox(kFsFileTypes, 72, 45, 218, 120, kHistoryBox),
        ui::CheckBox(kFsWordUnit, u"単語単位(&W)", 10, 66, 90, 10, ui::WS_TABSTOP),
        ui::CheckBox(kFsUppercase, u"大文字と小文字を区別する(&C)", 10, 80, 130, 10, ui::WS_TABSTOP),
        ui::CheckBox(kFsRegex, u"正規表現(&E)", 10, 94, 90, 10, ui::WS_TABSTOP),
        ui::CheckBox(kFsAutoClose, u"自動的にダイアログを閉じる(&L)", 10, 108, 130, 10, ui::WS_TABSTOP),
        ui::CheckBox(kFsSubfolder, u"サブフォルダも検索する(&S)", 150, 66, 120, 10, ui::WS_TABSTOP),
        ui::CheckBox(kFsZip, u"ZIPファイルも検索する(&Z)", 150, 80, 120, 10, ui::WS_TABSTOP),
        ui::CheckBox(kFsAozora, u"青空文庫注記を解釈する(&A)", 150, 94, 120, 10, ui::WS_TABSTOP),
        ui::CheckBox(kFsGaiji, u"外字注記を展開する(&G)", 160, 108, 110, 10, ui::WS_TABSTOP),
        ui::CheckBox(kFsAccent, u"アクセント注記を展開する(&R)", 160, 122, 110, 10, ui::WS_TABSTOP),
        ui::CheckBox(kFsIgnoredNote, u"解釈できない注記も含める(&I)", 160, 136, 120, 10, ui::WS_TABSTOP),
        ui::Label(-1, u"文字コード:", 10, 126, 40, 8),
        ui::ComboBox(kFsEncoding, 52, 124, 96, 160, kList),
        ui::Label(-1, u"パス表示:", 10, 143, 40, 8),
        ui::ComboBox(kFsPathMode, 52, 141, 96, 60, kList),
        ui::Label(kFsVersion, u"", 10, 157, 200, 9),
        ui::DefPushButton(kFsStart, u"検索(&F)", 300, 9, 52, 14, ui::WS_TABSTOP),
        ui::PushButton(2, u"キャンセル", 300, 28, 52, 14, ui::WS_TABSTOP),
    };
    return t;
}

// Has no buttons and, unlike the search dialog, no DS_CENTER, so its position is left to the
// creator. Both labels start empty and have ids of their own instead of -1, so their text can be
// set while a search runs.
ui::DialogTemplate SearchStatusDialogTemplate() {
    ui::DialogTemplate t;
    t.id = kSearchStatusDialog;
    t.caption = u"検索状況";
    t.cx = 300;
    t.cy = 44;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME;
    t.pointSize = 9;
    t.face = u"メイリオ";
    t.controls = {
        ui::Label(kStatusText, u"", 8, 8, 284, 10),
        ui::Label(kStatusPath, u"", 8, 24, 284, 10),
    };
    return t;
}

} // namespace resources
