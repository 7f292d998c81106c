/*
 * Holds the process's single set of catalogue key bindings and passes it to the shared frame code
 * that reads, writes, edits and turns it into accelerators. The command rows and the key table
 * built for them live in one function-local object, which the accessors below reach through the
 * same helper. Loading falls back on the compiled-in rows by way of the reset function. Command
 * lookups read the rows, while the extra mouse buttons are looked up in the finished accelerators,
 * so a changed row reaches them only once the accelerators are rebuilt.
 */
#include "catalogue/catalogue_key_bindings.h"

#include "frame/program_keys.h"

#include <initializer_list>
#include <utility>

#include "resources/catalogue_resources.h"

namespace catalogue {

namespace ui = platform::ui;

namespace {

// The Ctrl and Alt values already include the virtual-key bit: 9 is 1 + 8 and 17 is 1 + 16. Keys
// such as 'Q' and 'F' are therefore key codes, not characters.
constexpr uint8_t kVirt = 1, kCtrl = 9, kAlt = 17;

frame::CommandKeyRow Row(uint16_t id, const char16_t* name, int16_t enabled = 1,
                         std::initializer_list<std::pair<uint8_t, uint16_t>> keys = {}) {
    return frame::MakeKeyRow(id, name, enabled, keys);
}

// The array has exactly kCatalogueCommandRows elements. A row too many does not compile, but a row
// too few compiles and leaves a default row at the end, so change the constant together with the
// list. The recent-file rows start with enabled 0 and count as disabled until
// SetCatalogueRowEnabled raises them.
CatalogueCommandTable MakeBuiltIn() {
    return {Row(40224, u"次画面", 1, {{kVirt, 0x22}}),
            Row(40225, u"前画面", 1, {{kVirt, 0x21}}),
            Row(40347, u"先頭画面", 1, {{kVirt, 0x24}}),
            Row(40348, u"最終画面", 1, {{kVirt, 0x23}}),
            Row(40229, u"下スクロール", 1, {{kVirt, 0x28}}),
            Row(40228, u"上スクロール", 1, {{kVirt, 0x26}}),
            Row(40227, u"右スクロール", 1, {{kVirt, 0x27}}),
            Row(40226, u"左スクロール", 1, {{kVirt, 0x25}}),
            Row(47001, u"インデックス更新"),
            Row(47002, u"閉じる"),
            Row(44001, u"最近使ったファイル 0", 0),
            Row(44002, u"最近使ったファイル 1", 0),
            Row(44003, u"最近使ったファイル 2", 0),
            Row(44004, u"最近使ったファイル 3", 0),
            Row(44005, u"最近使ったファイル 4", 0),
            Row(44006, u"最近使ったファイル 5", 0),
            Row(44007, u"最近使ったファイル 6", 0),
            Row(44008, u"最近使ったファイル 7", 0),
            Row(44009, u"最近使ったファイル 8", 0),
            Row(44010, u"最近使ったファイル 9", 0),
            Row(40089, u"終了", 1, {{kCtrl, 'Q'}}),
            Row(47003, u"絞り込み検索", 1, {{kCtrl, 'F'}}),
            Row(47005, u"設定"),
            Row(47015, u"キー割り当て設定"),
            Row(40002, u"初期設定ファイル書き出し"),
            Row(41201, u"インデックスウィンドウへ"),
            Row(41202, u"本棚ウィンドウへ"),
            Row(41000, u"スクラップブックウィンドウへ"),
            Row(40003, u"ヘルプ", 1, {{kVirt, 0x70}}),
            Row(40004, u"バージョン情報"),
            Row(100, u"作家一覧ボタン"),
            Row(101, u"作品一覧ボタン"),
            Row(102, u"全て選択ボタン"),
            Row(103, u"選択解除ボタン"),
            Row(104, u"ダウンロードボタン"),
            Row(105, u"削除ボタン"),
            Row(106, u"読むボタン"),
            Row(47016, u"分野別検索", 1, {{kAlt, 'F'}}),
            Row(47022, u"戻る", 1, {{kVirt, kTiltLeftKey}}),
            Row(47023, u"進む", 1, {{kVirt, kTiltRightKey}}),
            Row(47024, u"ナビゲーションバー表示"),
            Row(47025, u"新規公開作品検索"),
            Row(41203, u"Grepウィンドウへ"),
            Row(47030, u"アクセスランキング")};
}

// Built on the first call and kept until the process ends, so references handed out by the
// accessors stay valid.
frame::ProgramKeys<kCatalogueCommandRows>& S() {
    static frame::ProgramKeys<kCatalogueCommandRows> state(MakeBuiltIn, u"青空ヴェンダロア");
    return state;
}

} // namespace

CatalogueCommandTable& CatalogueCommandKeyTable() {
    return S().rows;
}

// A separate copy, so edits to the live rows do not show up here.
const CatalogueCommandTable& BuiltInCatalogueCommandTable() {
    static const CatalogueCommandTable table = MakeBuiltIn();
    return table;
}

// Assigns only the rows, in place; the accelerators stay as they were until they are built again.
void ResetCatalogueCommandTable() {
    S().rows = MakeBuiltIn();
}

int FindCatalogueCommandRow(uint16_t command) {
    for (int i = 0; i < kCatalogueCommandRows; ++i)
        if (S().rows[size_t(i)].commandId == command) return i;
    return -1;
}

bool CatalogueCommandEnabled(uint16_t command) {
    const int row = FindCatalogueCommandRow(command);
    return row < 0 || S().rows[size_t(row)].enabled >= 1;
}

// Rows out of range are ignored, so the -1 of FindCatalogueCommandRow can be passed straight in.
void SetCatalogueRowEnabled(int row, int16_t enabled) {
    if (row >= 0 && row < kCatalogueCommandRows) S().rows[size_t(row)].enabled = enabled;
}

frame::KeyTable& CatalogueKeyState() {
    return S().table;
}

const std::vector<ui::Accel>& CatalogueAccelerators() {
    return S().table.accels;
}

ui::AccelHandle CatalogueAcceleratorTable() {
    return S().table.handle;
}

void BuildCatalogueAccelerators() {
    frame::BuildAcceleratorTable(S().table);
}

int LoadCatalogueKeyBindings(std::u16string_view ini, uint32_t& lastError) {
    return frame::ReadKeyBindingFile(S().table, ini, lastError);
}

int SaveCatalogueKeyBindings(std::u16string_view ini, uint32_t& lastError) {
    return frame::WriteKeyBindingFile(S().table, ini, lastError);
}

int LoadCatalogueKeysOrBuiltIn(std::u16string_view ini, platform::WindowHandle owner) {
    return frame::LoadKeyBindingsOrBuiltIn(S().table, ini, ResetCatalogueCommandTable, owner);
}

frame::KeyDialogSpec CatalogueKeyDialogSpec() {
    using namespace resources;
    return {CatalogueKeysDialogTemplate(),
            kKeysCommandList,
            kKeysAssigned,
            kKeysEdit,
            kKeysAdd,
            kKeysRemove,
            {{kKeysTiltLeft, kTiltLeftKey}, {kKeysTiltRight, kTiltRightKey}}};
}

bool RunCatalogueKeyAssignDialog(platform::WindowHandle owner) {
    static const frame::KeyDialogSpec spec = CatalogueKeyDialogSpec();
    return frame::ShowKeyBindingDialog(S().table, spec, owner);
}

// Modifiers must match exactly. With accelerators built from the built-in rows, (1, 14) gives
// 47022, while (9, 14), the same button with Ctrl, gives 0. If two accelerators share a key, the
// earlier one wins.
uint16_t CommandForExtraButton(uint8_t modifiers, uint16_t keyCode) {
    for (const ui::Accel& a : S().table.accels)
        if (a.fVirt == modifiers && a.key == keyCode) return a.cmd;
    return 0;
}

} // namespace catalogue
