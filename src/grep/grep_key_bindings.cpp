/*
 * Keeps the search program's commands and their keys in one shared state object and hands lookup,
 * loading, saving and accelerator building to the common frame functions. MakeBuiltIn supplies the
 * default rows for the initial state, for a reset and for the separate built-in table.
 */
#include "grep/grep_key_bindings.h"

#include "frame/program_keys.h"

namespace grep {

namespace ui = platform::ui;

namespace {

// 1 is the Win32 flag for a virtual key; 9 adds the Ctrl flag, 8.
constexpr uint8_t kVirt = 1, kCtrl = 9;

// A row without keys is still listed, so its command has a place in the table.
frame::CommandKeyRow Row(uint16_t id, const char16_t* name,
                         std::initializer_list<std::pair<uint8_t, uint16_t>> keys = {}) {
    return frame::MakeKeyRow(id, name, 1, keys);
}

// The ids must match those OnCommand handles: 40224, for example, pages down there.
GrepCommandTable MakeBuiltIn() {
    return {Row(40224, u"次画面", {{kVirt, 1}, {kVirt, 0x22}}),
            Row(40225, u"前画面", {{kVirt, 2}, {kVirt, 0x21}}),
            Row(40347, u"先頭画面", {{kVirt, 0x24}}),
            Row(40348, u"最終画面", {{kVirt, 0x23}}),
            Row(40229, u"下スクロール", {{kVirt, 0x28}}),
            Row(40228, u"上スクロール", {{kVirt, 0x26}}),
            Row(40227, u"右スクロール", {{kVirt, 0x27}}),
            Row(40226, u"左スクロール", {{kVirt, 0x25}}),
            Row(40087, u"終了", {{kCtrl, 'Q'}}),
            Row(40124, u"コピー", {{kCtrl, 'C'}}),
            Row(40001, u"検索", {{kCtrl, 'F'}}),
            Row(40231, u"カラム指定検索"),
            Row(40255, u"検索履歴をクリアする"),
            Row(40051, u"表示設定"),
            Row(40375, u"色設定"),
            Row(40377, u"キー割り当て設定"),
            Row(40269, u"初期設定ファイル書き出し"),
            Row(41201, u"インデックスウィンドウへ"),
            Row(41202, u"本棚ウィンドウへ"),
            Row(41203, u"GREPウィンドウへ"),
            Row(41000, u"スクラップブックウィンドウへ"),
            Row(40128, u"ヘルプ", {{kVirt, 0x70}}),
            Row(40130, u"バージョン情報")};
}

// Built on first use, so it does not depend on the order of static initialisation.
frame::ProgramKeys<kGrepCommandRows>& S() {
    static frame::ProgramKeys<kGrepCommandRows> state(MakeBuiltIn, u"kibGrep");
    return state;
}

} // namespace

frame::KeyTable& GrepKeyTable() {
    return S().table;
}

GrepCommandTable& GrepCommandKeyTable() {
    return S().rows;
}

// A copy of its own, so edits to the live rows do not reach it.
const GrepCommandTable& BuiltInGrepCommandTable() {
    static const GrepCommandTable table = MakeBuiltIn();
    return table;
}

// Replaces the rows in place, so references to them stay valid; the accelerators are not rebuilt
// here.
void ResetGrepCommandTable() {
    S().rows = MakeBuiltIn();
}

int FindGrepCommandRow(uint16_t command) {
    return frame::FindKeyRow(S().table, command);
}

const std::vector<ui::Accel>& GrepAccelerators() {
    return S().table.accels;
}

ui::AccelHandle GrepAcceleratorTable() {
    return S().table.handle;
}

void BuildGrepAcceleratorTable() {
    frame::BuildAcceleratorTable(S().table);
}

int LoadGrepKeyBindings(std::u16string_view ini, uint32_t& lastError) {
    return frame::ReadKeyBindingFile(S().table, ini, lastError);
}

int SaveGrepKeyBindings(std::u16string_view ini, uint32_t& lastError) {
    return frame::WriteKeyBindingFile(S().table, ini, lastError);
}

// ResetGrepCommandTable is passed along as the way back to the built-in rows.
int LoadGrepKeysOrBuiltIn(std::u16string_view ini, platform::WindowHandle owner) {
    return frame::LoadKeyBindingsOrBuiltIn(S().table, ini, ResetGrepCommandTable, owner);
}

} // namespace grep
