/*
 * Builds the catalogue program's menu and dialogs in code, as templates returned by value.
 * Dialog() fills in the frame, and each dialog's builder then adds controls with places in dialog
 * units and ids from the header. The kana grid of the narrowing dialog is calculated: one string
 * sets the number of buttons, their captions and their ids, KanaPlace sets their places, and
 * NarrowingKana turns a button's offset back into its kana. The progress dialog alone is also
 * registered with ui::AddDialogTemplate, once per process.
 */
#include "resources/catalogue_resources.h"

#include <string_view>
#include <utility>

#include "platform/ui/controls.h"
#include "platform/ui/messages.h"

namespace resources {

namespace ui = platform::ui;

namespace {

// The position in this string ties a kana to its button: kana i has the id kNarrowFirstKana + i.
// Each kana is a single char16_t, so the index counts letters. The 46 entries have to match the
// range up to kNarrowLastKana, and KanaPlace relies on their order, so a change here needs a
// change in both.
constexpr std::u16string_view kKana =
    u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん";

constexpr uint32_t kModalStyle =
    ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;

// Dialog units are derived from the font, so pointSize and face scale the whole dialog and not
// just its text. The control list is left empty for the caller.
ui::DialogTemplate Dialog(uint32_t id, std::u16string caption, int16_t cx, int16_t cy, uint32_t style,
                          uint16_t pointSize, std::u16string face) {
    ui::DialogTemplate t;
    t.id = id;
    t.caption = std::move(caption);
    t.cx = cx;
    t.cy = cy;
    t.style = style;
    t.pointSize = pointSize;
    t.face = std::move(face);
    return t;
}

// Column and row of kana i in the grid of dialog 1078.
void KanaPlace(int i, int& column, int& row) {
    // Seven full columns of five. す is i = 12, which gives column 2 and row 2. There is no upper
    // check here; the caller stays below the length of kKana.
    if (i < 35) {
        column = i / 5;
        row = i % 5;
    } else if (i < 38) { // や ゆ よ
        column = 7;
        // Doubling the step spreads the three kana over rows 0, 2 and 4, which leaves gaps at rows
        // 1 and 3.
        row = (i - 35) * 2;
    } else if (i < 43) {
        column = 8;
        row = i - 38;
    } else { // わ を ん
        column = 9;
        // Unlike the や column, these three are packed into rows 0 to 2.
        row = i - 43;
    }
}

} // namespace

// Expects the button id minus kNarrowFirstKana: 45106 gives 5, which is か. An index below 0 or
// past the last kana gives u'\0', so the caller can test the result instead of the range.
char16_t NarrowingKana(int index) {
    return index >= 0 && index < int(kKana.size()) ? kKana[size_t(index)] : u'\0';
}

ui::MenuTemplate CatalogueMainMenuTemplate() {
    using Item = ui::MenuTemplateItem;
    // One value serves for every separator, as each use copies it into the item list.
    const Item separator{0, u"", ui::MF_SEPARATOR, {}};
    ui::MenuTemplate m;
    m.id = kCatalogueMainMenu;
    // A top-level entry has id 0 and only opens its child list; the commands are in the children.
    // The text after \t is just displayed, so the keys themselves have to be bound elsewhere and
    // kept in step with it.
    m.items = {
        Item{0,
             u"ファイル(&F)",
             0,
             {Item{kCatUpdateCommand, u"インデックス更新(&I)", 0, {}}, separator,
              Item{kCatCloseCommand, u"閉じる(&C)", 0, {}}, separator, separator,
              Item{kCatExitCommand, u"終了(&X)\tCtrl+Q", 0, {}}}},
        Item{0,
             u"検索(&S)",
             0,
             {Item{kCatNarrowCommand, u"絞り込み検索(&F)…\tCtrl+F", 0, {}},
              Item{kCatCategoryCommand, u"分野別検索(&C)…\tAlt+F", 0, {}},
              Item{kCatNewWorksCommand, u"新規公開作品検索(&N)", 0, {}},
              Item{kCatRankingCommand, u"アクセスランキング(&R)", 0, {}}, separator,
              Item{kCatBackCommand, u"戻る(&X)", 0, {}}, Item{kCatForwardCommand, u"進む(&Y)", 0, {}}}},
        Item{0,
             u"設定(&O)",
             0,
             {Item{kCatSettingsCommand, u"設定(&A)…", 0, {}}, separator,
              Item{kCatKeysCommand, u"キー割り当て設定(&K)…", 0, {}}, separator,
              Item{kCatNavBarCommand, u"ナビゲーションバー表示(&N)", 0, {}}, separator, separator,
              Item{kCatExportCommand, u"初期設定ファイル書き出し(&V)", 0, {}}}},
        Item{0,
             u"ヘルプ(&H)",
             0,
             {Item{kCatHelpCommand, u"ヘルプ…\tF1", 0, {}},
              Item{kCatVersionCommand, u"バージョン情報", 0, {}}}},
    };
    return m;
}

ui::DialogTemplate CatalogueProgressDialogTemplate() {
    ui::DialogTemplate t =
        Dialog(kCatalogueProgressDialog, u"進捗状況", 195, 75, kModalStyle, 10, u"ＭＳ Ｐゴシック");
    // The 0% and 100% labels are fixed marks for the ends of the bar. The empty label between them
    // has an id of its own so that its text can be set while the work runs.
    t.controls = {ui::Control(kCatalogueProgressBar, ui::kProgressClass, u"", 22, 18, 140, 12),
                  ui::Label(-1, u"0%", 18, 33, 12, 8), ui::Label(-1, u"100%", 156, 33, 20, 8),
                  ui::Label(kCatalogueProgressText, u"", 42, 33, 101, 8, 0x1 /* SS_CENTER */),
                  ui::PushButton(kCatalogueProgressCancel, u"キャンセル", 68, 53, 52, 15)};
    return t;
}

ui::DialogTemplate NarrowingDialogTemplate() {
    // This style has neither DS_MODALFRAME nor DS_CENTER, so the dialog is not centred by its
    // template as those using kModalStyle are.
    ui::DialogTemplate t = Dialog(kNarrowingDialog, u"絞り込み検索", 236, 174,
                                  ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, 12, u"メイリオ");
    t.controls = {ui::GroupBox(-1, u"検索選択", 10, 10, 131, 25),
                  ui::RadioButton(kNarrowTitle, u"作品名", 20, 21, 34, 8, ui::WS_TABSTOP),
                  ui::RadioButton(kNarrowAuthor, u"作家名", 57, 21, 32, 8),
                  ui::ComboBox(kNarrowAuthorType, 91, 20, 40, 80,
                               ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP),
                  ui::PushButton(kNarrowClear, u"クリア", 186, 22, 30, 13)};
    for (int i = 0; i < int(kKana.size()); ++i) {
        int column = 0, row = 0;
        KanaPlace(i, column, row);
        // Columns are 22 units apart and rows 18. ゆ (i = 36, column 7, row 2) gets id 45137 at x =
        // 164, y = 76. The last row ends at 112 + 13 = 125, just above the edit row at 130.
        t.controls.push_back(ui::PushButton(kNarrowFirstKana + i, std::u16string(1, kKana[size_t(i)]),
                                            int16_t(10 + 22 * column), int16_t(40 + 18 * row), 17, 13));
    }
    t.controls.push_back(ui::EditBox(kNarrowEdit, 14, 131, 88, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP));
    t.controls.push_back(ui::PushButton(kNarrowLeft, u"《", 142, 130, 17, 13));
    t.controls.push_back(ui::PushButton(kNarrowRight, u"》", 164, 130, 17, 13));
    t.controls.push_back(ui::PushButton(kNarrowBack, u"BS", 186, 130, 30, 13));
    t.controls.push_back(ui::CheckBox(kNarrowNewKana, u"新字新仮名のみ", 16, 155, 62, 8, ui::WS_TABSTOP));
    // As the default button it answers the Enter key, so Enter arrives as kNarrowSearch and not as
    // IDOK.
    t.controls.push_back(ui::DefPushButton(kNarrowSearch, u"検索", 145, 153, 50, 14, ui::WS_TABSTOP));
    return t;
}

ui::DialogTemplate CatalogueKeysDialogTemplate() {
    ui::DialogTemplate t =
        Dialog(kCatalogueKeysDialog, u"キー割り当て", 340, 202, kModalStyle, 10, u"ＭＳ Ｐゴシック");
    // LBS_NOTIFY is what makes a list box tell the dialog about a new selection; without it a
    // choice in either list would go unnoticed. Ids 1 and 2 are IDOK and IDCANCEL, which Enter and
    // Esc also send.
    t.controls = {
        ui::Label(-1, u"機能一覧", 14, 18, 47, 10),
        ui::ListBox(kKeysCommandList, 18, 32, 150, 110, ui::LBS_NOTIFY | ui::WS_VSCROLL | ui::WS_TABSTOP),
        ui::Label(-1, u"割り当てキー", 174, 18, 63, 10),
        ui::ListBox(kKeysAssigned, 180, 32, 143, 70, ui::LBS_NOTIFY | ui::WS_VSCROLL | ui::WS_TABSTOP),
        ui::EditBox(kKeysEdit, 180, 107, 143, 20, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::Label(-1, u"チルトボタン：", 184, 140, 50, 8),
        ui::PushButton(kKeysTiltLeft, u"左", 234, 138, 16, 14),
        ui::PushButton(kKeysTiltRight, u"右", 268, 138, 16, 14),
        ui::PushButton(kKeysAdd, u"登録", 181, 167, 39, 14, ui::WS_TABSTOP),
        ui::PushButton(kKeysRemove, u"解除", 229, 167, 40, 14, ui::WS_TABSTOP),
        ui::DefPushButton(1, u"OK", 20, 181, 50, 14, ui::WS_TABSTOP),
        ui::PushButton(2, u"キャンセル", 79, 181, 50, 14, ui::WS_TABSTOP)};
    return t;
}

ui::DialogTemplate CatalogueSettingsDialogTemplate() {
    constexpr uint32_t kList = ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;
    ui::DialogTemplate t =
        Dialog(kCatalogueSettingsDialog, u"設定", 280, 261, kModalStyle, 10, u"ＭＳ Ｐゴシック");
    // The folder edit is read-only, so a path can be put there by code but not typed. Of the
    // lists, only the font faces are sorted; sizes and qualities keep the order in which they are
    // filled.
    t.controls = {
        ui::CheckBox(kSetRubyAuthor, u"ルビ（作家）を表示(&A)", 19, 21, 78, 10, ui::WS_TABSTOP),
        ui::CheckBox(kSetRubyProduct, u"ルビ（作品）を表示(&P)", 124, 21, 89, 13, ui::WS_TABSTOP),
        ui::Label(-1, u"フォント(&F):", 26, 52, 40, 8),
        ui::ComboBox(kSetFace, 68, 50, 100, 120, kList | ui::CBS_SORT),
        ui::Label(-1, u"サイズ(&S):", 66, 74, 34, 8),
        ui::ComboBox(kSetSize, 102, 72, 39, 120, kList),
        ui::Label(-1, u"文字品質(&T):", 148, 74, 45, 8),
        ui::ComboBox(kSetQuality, 195, 72, 72, 120, kList),
        ui::CheckBox(kSetBold, u"太字(&B)", 68, 91, 35, 9, ui::WS_TABSTOP),
        ui::CheckBox(kSetFolderAssign, u"ダウンロードフォルダ指定", 21, 111, 94, 13, ui::WS_TABSTOP),
        ui::EditBox(kSetFolder, 36, 132, 191, 27, ui::ES_MULTILINE | ui::ES_READONLY),
        ui::PushButton(kSetBrowse, u"...", 234, 143, 17, 15, ui::WS_TABSTOP),
        ui::Label(-1, u"新規公開作品表示範囲　過去(&D)", 21, 177, 112, 8),
        ui::EditBox(kSetDays, 135, 175, 33, 12, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::Label(-1, u"日", 173, 177, 10, 8),
        ui::CheckBox(kSetPageCounts, u"概算ページ数情報ダウンロード(&L)", 21, 204, 129, 12, ui::WS_TABSTOP),
        ui::DefPushButton(1, u"OK", 150, 241, 50, 14, ui::WS_TABSTOP),
        ui::PushButton(2, u"キャンセル", 214, 241, 50, 14, ui::WS_TABSTOP)};
    return t;
}

ui::DialogTemplate CategoryDialogTemplate() {
    // The tree fills the dialog with a margin of 7 units on all sides (7 + 186 + 7 = 200, 7 + 190
    // + 7 = 204), so the two sizes have to change together. Its entries are not part of the
    // template.
    ui::DialogTemplate t = Dialog(kCategoryDialog, u"分野別検索", 200, 204,
                                  ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU, 10, u"メイリオ");
    // TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT
    t.controls = {ui::Control(kCategoryTree, u"SysTreeView32", u"", 7, 7, 186, 190, 0x7 | ui::WS_TABSTOP)};
    return t;
}

ui::DialogTemplate CatalogueNavBarTemplate() {
    ui::DialogTemplate t = Dialog(kCatalogueNavBar, u"", 39, 15, ui::WS_POPUP, 11, u"メイリオ");
    // The fourth button is a 3 by 3 default button without a caption. It takes the default role,
    // so Enter sends kNavDefault instead of triggering an arrow. Its right edge, 36 + 3, is the
    // full width of the bar.
    t.controls = {
        ui::PushButton(kNavBack, u"←", 1, 3, 11, 11), ui::PushButton(kNavForward, u"→", 13, 3, 11, 11),
        ui::PushButton(kNavUpdate, u"↻", 25, 3, 11, 11), ui::DefPushButton(kNavDefault, u"", 36, 0, 3, 3)};
    return t;
}

// Later calls return at once. The flag has no lock, so calls are expected from one thread.
void RegisterCatalogueResources() {
    static bool done = false;
    if (done) return;
    // Set before the call, so the template is not added a second time even if adding it throws.
    done = true;
    ui::AddDialogTemplate(CatalogueProgressDialogTemplate());
}

} // namespace resources
