/*
 * Holds the viewer's one set of command keys: built-in lists of commands and bindings are copied
 * into a process-wide State, which the functions here then read and change. S() seeds that state
 * on first use, so no start-up call is needed. The file, menu and accelerator functions pass this
 * state's table or row on to the shared key code in frame. LoadKeyBindings ties them together: it
 * tries the file first and builds the accelerators from the rows when that does not succeed.
 */
#include "viewer/key_binding_file.h"

#include <algorithm>

#include "settings/error_box.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

// Fixed part of a row; ResetCommandKeyTable works out the enabled flag from the id. The position
// in kRows is the row index, so inserting a row shifts those after it: 43001 must stay at index 13
// for the main window's reopen menu.
struct RowSeed {
    uint16_t id;
    const char16_t* name;
};

// Row order is shared by the menus, the key-assignment dialog and the file.
constexpr RowSeed kRows[kCommandKeyRows] = {
    {40224, u"次画面"},
    {40225, u"前画面"},
    {40347, u"先頭画面"},
    {40348, u"最終画面"},
    {40229, u"下スクロール"},
    {40228, u"上スクロール"},
    {40227, u"右スクロール"},
    {40226, u"左スクロール"},
    {40343, u"選択解除"},
    {40256, u"カレント遷移（次ページ）"},
    {40257, u"カレント遷移（前ページ）"},
    {40075, u"開く"},
    {40094, u"閉じる"},
    {43001, u"開き直す 自動検出"},
    {43002, u"開き直す 日本語（Shift-JIS）"},
    {43003, u"開き直す 日本語（EUC-JP）"},
    {43004, u"開き直す 日本語（JIS）"},
    {43005, u"開き直す UTF-8"},
    {43006, u"開き直す Unicode（UTF16）"},
    {43007, u"開き直す Unicode（UTF16BE）"},
    {43008, u"開き直す UTF-7"},
    {43009, u"開き直す 西欧（Windows-1252）"},
    {43010, u"開き直す 韓国語（UHC）"},
    {43011, u"開き直す CESU-8"},
    {43012, u"開き直す Unicode（UTF32）"},
    {43013, u"開き直す Unicode（UTF32BE）"},
    {40070, u"ページ設定"},
    {40253, u"スクラップブッククリア"},
    {40254, u"スクラップブックをテキストファイルに出力"},
    {40023, u"ファイル情報"},
    {40302, u"アクセス履歴"},
    {44001, u"最近使ったファイル 0"},
    {44002, u"最近使ったファイル 1"},
    {44003, u"最近使ったファイル 2"},
    {44004, u"最近使ったファイル 3"},
    {44005, u"最近使ったファイル 4"},
    {44006, u"最近使ったファイル 5"},
    {44007, u"最近使ったファイル 6"},
    {44008, u"最近使ったファイル 7"},
    {44009, u"最近使ったファイル 8"},
    {44010, u"最近使ったファイル 9"},
    {40087, u"終了"},
    {40124, u"コピー"},
    {46001, u"外部プログラム 1"},
    {46002, u"外部プログラム 2"},
    {46003, u"外部プログラム 3"},
    {40001, u"検索"},
    {40003, u"次を検索"},
    {40005, u"前を検索"},
    {40231, u"カラム指定検索"},
    {40022, u"次のレコードを検索"},
    {40025, u"前のレコードを検索"},
    {40012, u"選択レコードをスクラップブックに出力"},
    {40010, u"選択レコードをテキストファイルに出力"},
    {40255, u"検索履歴をクリアする"},
    {40334, u"見出し&しおり一覧"},
    {40074, u"しおりを追加する"},
    {45001, u"しおり 1 へ"},
    {45002, u"しおり 2 へ"},
    {45003, u"しおり 3 へ"},
    {45004, u"しおり 4 へ"},
    {45005, u"しおり 5 へ"},
    {45006, u"しおり 6 へ"},
    {45007, u"しおり 7 へ"},
    {45008, u"しおり 8 へ"},
    {45009, u"しおり 9 へ"},
    {45010, u"しおり 10 へ"},
    {40108, u"フォント"},
    {40133, u"段落"},
    {40261, u"スタイル登録"},
    {40051, u"表示設定"},
    {40272, u"青空文庫設定"},
    {40375, u"色設定"},
    {40377, u"キー割り当て設定"},
    {40032, u"DPI設定"},
    {40046, u"文字コード設定"},
    {40368, u"その他設定"},
    {40269, u"初期設定ファイル書き出し"},
    {41201, u"インデックスウィンドウへ"},
    {41202, u"本棚ウィンドウへ"},
    {41000, u"スクラップブックウィンドウへ"},
    {40128, u"ヘルプ"},
    {40130, u"バージョン情報"},
    {40248, u"表示設定（スクラップブック）"},
    {40270, u"初期設定ファイル書き出し（スクラップブック）"},
    {40383, u"印刷"},
    {40396, u"指定ページへジャンプ"},
    {40397, u"次のファイル"},
    {40398, u"前のファイル"},
    {40413, u"全画面表示切替"},
    {40414, u"クリップボードから開く"},
    {40415, u"選択モード切替"},
    {46004, u"外部プログラム 4"},
    {46005, u"外部プログラム 5"},
    {40433, u"URLから開く"},
    {40443, u"ナビゲーションバー表示"},
    {40444, u"戻る"},
    {40445, u"進む"},
    {40446, u"更新"},
    {40448, u"お気に入り"},
    {40537, u"連番ファイル管理"},
    {40538, u"ファイルから検索"},
    {46006, u"外部プログラム 6"},
    {46007, u"外部プログラム 7"},
    {40568, u"拡大"},
    {40569, u"縮小"},
    {40570, u"拡縮リセット"},
};

// One built-in key of a command; a command with two keys has two entries. Each id used here needs
// a row in kRows, because ResetCommandKeyTable indexes with the result of FindCommandRow without
// testing for -1.
struct BindingSeed {
    uint16_t id;
    uint8_t fVirt;
    uint16_t key;
};

// In slot order per command.
constexpr BindingSeed kBindings[] = {
    {40224, 1, 1},   {40224, 1, 34},  {40225, 1, 2},   {40225, 1, 33},  {40347, 1, 36},  {40348, 1, 35},
    {40229, 1, 40},  {40228, 1, 38},  {40227, 1, 39},  {40226, 1, 37},  {40343, 1, 27},  {40256, 1, 9},
    {40257, 5, 9},   {40075, 9, 79},  {40023, 17, 13}, {40087, 9, 81},  {40124, 9, 67},  {40001, 9, 70},
    {40003, 1, 114}, {40005, 5, 114}, {40022, 1, 113}, {40025, 5, 113}, {40128, 1, 112}, {40383, 9, 80},
    {40444, 1, 14},  {40445, 1, 15},  {40568, 9, 187}, {40569, 9, 189}, {40570, 9, 48},
};

// Commands whose flag is 0 after a reset until other code raises it, as BuildReopenMenu does for
// 43001 to 43013. Both ends of each range are included.
bool StartsDisabled(uint16_t id) {
    return (id >= 43001 && id <= 43013) || (id >= 44001 && id <= 44010) || (id >= 46001 && id <= 46007) ||
           (id >= 45001 && id <= 45010) || id == 40248 || id == 40270 || id == 40444 || id == 40445 ||
           id == 40446;
}

struct State {
    std::array<frame::CommandKeyRow, kCommandKeyRows> rows{};
    frame::KeyTable table;
    bool seeded = false;
};

// Access point for the state; go through it rather than keeping a second copy, so that the first
// caller, whichever it is, finds the rows filled.
State& S() {
    static State s;
    if (!s.seeded) {
        // Set before the seeding, because ResetCommandKeyTable calls S() itself: with the flag
        // still false that inner call would seed again and recurse without end.
        s.seeded = true;
        s.table.rows = s.rows;
        s.table.form = frame::KeyFileForm::kMarked;
        s.table.programTitle = u"RektaViewer";
        ResetCommandKeyTable();
    }
    return s;
}

} // namespace

frame::KeyTable& ViewerKeyTable() {
    return S().table;
}

std::array<frame::CommandKeyRow, kCommandKeyRows>& CommandKeyTable() {
    return S().rows;
}

void ResetCommandKeyTable() {
    State& s = S();
    for (int i = 0; i < kCommandKeyRows; ++i) {
        frame::CommandKeyRow& r = s.rows[i];
        // Starting from an empty row clears the old keys; otherwise the slot search below would
        // put the defaults behind them.
        r = frame::CommandKeyRow{};
        r.commandId = kRows[i].id;
        r.displayName = kRows[i].name;
        r.enabled = StartsDisabled(r.commandId) ? 0 : 1;
    }
    for (const auto& b : kBindings) {
        frame::CommandKeyRow& r = s.rows[FindCommandRow(b.id)];
        // Takes the first slot whose key is 0, so list order becomes slot order: 40224 gets key 1
        // in slot 0 and key 34 in slot 1.
        int slot = 0;
        while (slot < frame::kKeySlots && r.key[slot] != 0)
            ++slot;
        // A row with no free slot keeps what it has and the extra binding is dropped.
        if (slot == frame::kKeySlots) continue;
        r.fVirt[slot] = b.fVirt;
        r.key[slot] = b.key;
    }
}

// Searches the constant kRows, not the live rows, so it gives the same answer before and after
// seeding.
int FindCommandRow(uint16_t commandId) {
    for (int i = 0; i < kCommandKeyRows; ++i)
        if (kRows[i].id == commandId) return i;
    return -1;
}

// A command without a row counts as disabled.
bool CommandRowEnabled(uint16_t commandId) {
    int row = FindCommandRow(commandId);
    return row >= 0 && S().rows[row].enabled > 0;
}

// An id without a row is ignored.
void SetCommandRowEnabled(uint16_t commandId, int16_t enabled) {
    int row = FindCommandRow(commandId);
    if (row >= 0) S().rows[row].enabled = enabled;
}

// A row out of range still gives the label and a tab, with no key text. Without a tab in the
// label, find returns npos and min cuts it back to the full length.
std::u16string FormatCommandMenuText(int row, std::u16string_view label) {
    if (row < 0 || row >= kCommandKeyRows)
        return std::u16string(label.substr(0, std::min(label.find(u'\t'), label.size()))) + u'\t';
    return FormatCommandMenuText(S().rows[row], label);
}

bool SetMenuItemKeyText(ui::MenuHandle menu, int row) {
    return SetMenuItemKeyText(menu, S().table, row);
}

const std::vector<ui::Accel>& CurrentAccelerators() {
    return S().table.accels;
}

ui::AccelHandle CurrentAcceleratorTable() {
    return S().table.handle;
}

void ClearCurrentAccelerators() {
    frame::ClearAccelerators(S().table);
}

void BuildAcceleratorTable() {
    // The KeyTable argument selects the overload in frame, so this is not a call to itself; the
    // read and write functions below work the same way.
    BuildAcceleratorTable(S().table);
}

int ReadKeyBindingFile(std::u16string_view iniPath, uint32_t& systemError) {
    return ReadKeyBindingFile(S().table, iniPath, systemError);
}

int WriteKeyBindingFile(std::u16string_view iniPath, uint32_t& systemError) {
    return WriteKeyBindingFile(S().table, iniPath, systemError);
}

// Any result but kKeyFileOk leads to accelerators built from the rows, so the window still has
// keys. Results up to 10 do so without a message.
int LoadKeyBindings(std::u16string_view iniPath, platform::WindowHandle owner) {
    uint32_t error = 0;
    int r = ReadKeyBindingFile(iniPath, error);
    if (r == frame::kKeyFileOk) return r;
    if (r > 10) settings::ShowErrorBox(owner, u"キーバインドファイルアクセスエラー", r, error);
    BuildAcceleratorTable();
    return r;
}

} // namespace viewer
