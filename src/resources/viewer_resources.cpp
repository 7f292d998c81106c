/*
 * Defines the viewer's four menus and the progress dialog as data and hands them, with the
 * templates built by the other resource sources, to the window layer. Menus are trees of Item
 * values put together with Cmd, Sep and Popup. The main and scrapbook windows share command ids
 * and some builders, and a scrapbook flag drops the entries that the scrapbook lacks.
 * RegisterViewerResources has to run before a menu or dialog is looked up by id, whereas
 * ViewerMenuTemplate builds its result directly and does not depend on registration.
 */
#include "resources/viewer_resources.h"

#include <utility>
#include <vector>

#include "platform/ui/resource.h"
#include "resources/aozora_sheet.h"
#include "resources/color_dialog.h"
#include "resources/display_sheet.h"
#include "resources/dpi_dialog.h"
#include "resources/encoding_dialog.h"
#include "resources/find_dialogs.h"
#include "resources/font_sheet.h"
#include "resources/page_setup_dialogs.h"
#include "resources/other_settings_sheet.h"
#include "resources/paragraph_dialog.h"
#include "resources/scrapbook_sheet.h"
#include "resources/style_dialog.h"
#include "resources/url_dialog.h"
#include "resources/favorite_dialogs.h"

namespace resources {
namespace ui = platform::ui;
using Item = ui::MenuTemplateItem;

namespace {

// The four members of Item are filled by position: id, text, flags, children. A command has no
// flags and no children.
Item Cmd(uint32_t id, std::u16string text) {
    return Item{id, std::move(text), 0, {}};
}
Item Sep() {
    return Item{0, u"", ui::MF_SEPARATOR, {}};
}
// A popup sends no command of its own, so its id stays 0; its entries are held by value in the
// item.
Item Popup(std::u16string text, std::vector<Item> items) {
    return Item{0, std::move(text), ui::MF_POPUP, std::move(items)};
}

// Gives the five page moves for the scrapbook and twelve items otherwise, adding the file steps
// and the back, forward and refresh commands, each group after a separator.
std::vector<Item> MoveItems(bool scrapbook) {
    std::vector<Item> m = {Cmd(40224, u"次画面(&N)"), Cmd(40225, u"前画面(&P)"),
                           Cmd(40396, u"ページ番号指定(&J)"), Cmd(40347, u"先頭画面(&H)"),
                           Cmd(40348, u"最終画面(&E)")};
    if (scrapbook) return m;
    m.push_back(Sep());
    m.push_back(Cmd(40397, u"次のファイル(&F)"));
    m.push_back(Cmd(40398, u"前のファイル(&B)"));
    m.push_back(Sep());
    m.push_back(Cmd(40444, u"戻る(&X)"));
    m.push_back(Cmd(40445, u"進む(&Y)"));
    m.push_back(Cmd(40446, u"更新(&U)"));
    return m;
}

Item HelpMenu() {
    return Popup(u"ヘルプ(&H)", {Cmd(40128, u"ヘルプ…"), Sep(), Cmd(40130, u"バージョン情報")});
}

ui::MenuTemplate MainMenu() {
    ui::MenuTemplate t;
    t.id = kMainMenu;
    // Where an id also appears in the context menu or the scrapbook's menu, such as 40124 for
    // copying, it is the same command. Changing a number here therefore means changing it in those
    // menus too.
    t.items = {
        Popup(u"ファイル(&F)",
              {Cmd(40075, u"開く(&O)…"), Cmd(40094, u"閉じる(&C)"), Sep(), Cmd(40433, u"URLから開く(&U)…"),
               Cmd(40414, u"クリップボードから開く(&L)"), Sep(), Cmd(40070, u"ページ設定(&U)…"),
               Cmd(40383, u"印刷(&P)…"), Sep(),
               Popup(u"スクラップブック(&R)", {Cmd(40253, u"スクラップブックをクリア(&C)"),
                                               Cmd(40254, u"スクラップブックをテキストに出力(&W)…")}),
               Sep(), Cmd(40023, u"ファイル情報(&I)…"), Cmd(40302, u"アクセス履歴(&A)…"), Sep(),
               Cmd(40087, u"終了(&X)")}),
        Popup(u"編集(&E)", {Cmd(40124, u"コピー(&C)"), Sep(), Popup(u"移動(&J)", MoveItems(false)), Sep(),
                            Cmd(40415, u"選択モード(&S)")}),
        Popup(u"検索(&S)",
              {Cmd(40001, u"検索(&F)…"), Cmd(40003, u"次を検索(&N)"), Cmd(40005, u"前を検索(&P)"), Sep(),
               Cmd(40231, u"カラム指定検索(&C)…"), Cmd(40022, u"次のレコードを検索(&K)"),
               Cmd(40025, u"前のレコードを検索(&J)"), Cmd(40012, u"選択レコードをスクラップブックに出力(&S)"),
               Cmd(40010, u"選択レコードをテキストファイルに出力(&W)…"), Sep(),
               Cmd(40538, u"ファイルから検索(&G)..."), Sep(), Cmd(40255, u"検索履歴をクリアする(&D)")}),
        Popup(u"しおり(&B)",
              {Cmd(40334, u"見出し＆しおり一覧(&B)…"), Sep(), Cmd(40074, u"しおりを追加する(&A)")}),
        Popup(u"表示(&V)", {Cmd(40108, u"フォント(&F)…"), Cmd(40133, u"段落(&P)…"), Sep(),
                            Popup(u"スタイル(&S)", {Cmd(40261, u"スタイル登録(&N)…")}), Sep(),
                            Cmd(40413, u"全画面表示(&Z)"), Cmd(40443, u"ナビゲーションバー表示(&N)"),
                            Cmd(40448, u"お気に入り(&V)…"), Cmd(40537, u"連番ファイル管理(&R)")}),
        Popup(u"設定(&O)",
              {Cmd(40051, u"表示設定(&I)…"), Cmd(40272, u"青空文庫設定(&A)…"), Cmd(40375, u"色設定(&C)…"),
               Cmd(40377, u"キー割り当て設定(&K)…"), Cmd(40032, u"DPI設定(&D)…"),
               Cmd(40046, u"文字コード設定(&E)…"), Cmd(40368, u"その他設定(&O)…"), Sep(),
               Cmd(40269, u"初期設定ファイル書き出し(&V)")}),
        HelpMenu(),
    };
    return t;
}

ui::MenuTemplate ScrapbookMainMenu() {
    ui::MenuTemplate t;
    t.id = kScrapbookMainMenu;
    // The display settings and the export of settings have their own ids here, 40248 and 40270,
    // where the main menu uses 40051 and 40269. Most other entries share the main menu's numbers.
    t.items = {
        Popup(u"ファイル(&F)",
              {Cmd(40075, u"開く(&O)…"), Cmd(40094, u"閉じる(&C)"), Sep(),
               Popup(u"スクラップブック(&R)", {Cmd(40253, u"スクラップブックをクリア(&C)"),
                                               Cmd(40254, u"スクラップブックをテキストファイルに出力(&W)…")}),
               Sep(), Cmd(40302, u"アクセス履歴(&A)…"), Sep(), Cmd(40087, u"終了(&X)")}),
        Popup(u"編集(&E)", {Cmd(40124, u"コピー(&C)"), Sep(), Popup(u"移動(&J)", MoveItems(true)), Sep(),
                            Cmd(40415, u"選択モード(&S)")}),
        Popup(u"検索(&S)", {Cmd(40001, u"検索(&F)…"), Cmd(40003, u"次を検索(&N)"),
                            Cmd(40005, u"前を検索(&P)"), Sep(), Cmd(40231, u"カラム指定検索(&C)…"),
                            Cmd(40022, u"次のレコードを検索(&K)"), Cmd(40025, u"前のレコードを検索(&J)"),
                            Cmd(40010, u"選択レコードをテキストファイルに出力(&W)…"), Sep(),
                            Cmd(40255, u"検索履歴をクリアする(&D)")}),
        Popup(u"設定(&O)",
              {Cmd(40248, u"表示設定(&I)…"), Cmd(40375, u"色設定(&C)…"), Cmd(40046, u"文字コード設定(&E)…"),
               Sep(), Cmd(40270, u"スクラップブック表示設定書き出し(&V)")}),
        HelpMenu(),
    };
    return t;
}

// Builds both context menus in one pass from top to bottom. The scrapbook's ends up with 11 items
// and the main window's with 22, separators included.
ui::MenuTemplate ContextMenu(bool scrapbook) {
    std::vector<Item> items = {Cmd(40124, u"コピー(&C)"),         Sep(),
                               Cmd(40224, u"次画面(&N)"),         Cmd(40225, u"前画面(&P)"),
                               Cmd(40396, u"ページ番号指定(&J)"), Cmd(40347, u"先頭画面(&H)"),
                               Cmd(40348, u"最終画面(&E)")};
    // Each optional group brings its own leading separator, so leaving a group out never puts two
    // separators side by side.
    if (!scrapbook) {
        items.insert(items.end(),
                     {Sep(), Cmd(40444, u"戻る(&X)"), Cmd(40445, u"進む(&Y)"), Cmd(40446, u"更新(&U)")});
    }
    items.insert(items.end(), {Sep(), Cmd(40415, u"選択モード(&S)")});
    if (!scrapbook) {
        items.insert(items.end(),
                     {Sep(), Cmd(40334, u"見出し＆しおり一覧(&B)…"), Cmd(40074, u"しおりを追加する(&A)"),
                      Sep(), Cmd(40413, u"全画面表示(&Z)"), Cmd(40443, u"ナビゲーションバー表示(&N)"),
                      Cmd(40448, u"お気に入り(&V)…")});
    }
    items.insert(items.end(), {Sep(), Cmd(40474, u"キャンセル")});
    ui::MenuTemplate t;
    t.id = scrapbook ? kScrapbookContextMenu : kContextMenu;
    // The items sit inside one untitled popup because a loaded menu is a menu bar, while a context
    // menu has to be shown from a popup; the code that shows it takes the first submenu.
    t.items = {Popup(u"", std::move(items))};
    return t;
}

ui::DialogTemplate ProgressDialog() {
    ui::DialogTemplate t;
    t.id = kProgressDialog;
    t.caption = u"進捗状況";
    t.cx = 184;
    t.cy = 55;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 10;
    t.face = u"ＭＳ Ｐゴシック";
    // The bar and the caption have ids so that they can be updated while work goes on; the caption
    // starts empty. The two percentage labels are fixed text under the ends of the bar, which runs
    // from x = 22 to 162. There is no button and no tab stop.
    t.controls = {ui::Control(kProgressBar, ui::kProgressClass, u"", 22, 18, 140, 12),
                  ui::Label(-1, u"0%", 18, 33, 12, 8), ui::Label(-1, u"100%", 156, 33, 20, 8),
                  ui::Label(kProgressCaption, u"", 54, 33, 79, 8, 0x1 /* SS_CENTER */)};
    return t;
}

} // namespace

// Builds a new template on each call, so the caller may change the result without touching the
// registered one. An unknown id gives a default-constructed template, not an error.
platform::ui::MenuTemplate ViewerMenuTemplate(uint32_t id) {
    switch (id) {
    case kMainMenu:
        return MainMenu();
    case kScrapbookMainMenu:
        return ScrapbookMainMenu();
    case kContextMenu:
    case kScrapbookContextMenu:
        // Both context ids share this branch, and the comparison turns the id into the flag that
        // ContextMenu expects.
        return ContextMenu(id == kScrapbookContextMenu);
    default:
        return {};
    }
}

void RegisterViewerResources() {
    // A plain bool without a lock, so calls are expected from one thread, such as the one that
    // starts the program.
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a call made while the templates are being added returns at
    // once.
    done = true;
    ui::AddMenuTemplate(MainMenu());
    ui::AddMenuTemplate(ScrapbookMainMenu());
    ui::AddMenuTemplate(ContextMenu(false));
    ui::AddMenuTemplate(ContextMenu(true));
    ui::AddDialogTemplate(ProgressDialog());
    ui::AddDialogTemplate(UrlDialogTemplate());
    ui::AddDialogTemplate(FavoritesWindowTemplate());
    ui::AddDialogTemplate(FavoriteGroupEditTemplate());
    ui::AddDialogTemplate(FavoriteGroupDeleteTemplate());
    ui::AddDialogTemplate(AccessHistoryDialogTemplate());
    ui::AddDialogTemplate(DpiDialogTemplate());
    ui::AddDialogTemplate(StyleDialogTemplate());
    ui::AddDialogTemplate(ParagraphDialogTemplate());
    // The braces form a list of function pointers, which compiles only while all six functions
    // have the same signature. The vector returned by templates() lives until its inner loop ends,
    // so its elements can be moved out instead of copied.
    for (auto* templates : {ColorDialogTemplates, DisplaySheetTemplates, ScrapbookSheetTemplates,
                            AozoraSheetTemplates, OtherSettingsSheetTemplates, FontSheetTemplates})
        for (ui::DialogTemplate& t : templates())
            ui::AddDialogTemplate(std::move(t));
    ui::AddDialogTemplate(EncodingDialogTemplate());
    ui::AddDialogTemplate(FindDialogTemplate());
    ui::AddDialogTemplate(ColumnSearchDialogTemplate());
    // The loop variable is a non-const reference for the same reason: std::move on a const element
    // would fall back to a copy.
    for (ui::DialogTemplate& t : PageSetupDialogTemplates())
        ui::AddDialogTemplate(std::move(t));
}

} // namespace resources
