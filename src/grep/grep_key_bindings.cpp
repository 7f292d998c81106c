#include "grep/grep_key_bindings.h"

#include <cerrno>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/fs/files.h"
#include "settings/error_box.h"

namespace grep {

namespace ui = platform::ui;

namespace {

constexpr uint8_t kVirt = 1, kCtrl = 9;

viewer::CommandKeyRow Row(uint16_t id, const char16_t* name, std::initializer_list<std::pair<uint8_t, uint16_t>> keys = {}) {
    viewer::CommandKeyRow r{};
    r.enabled = 1;
    r.commandId = id;
    r.displayName = name;
    int i = 0;
    for (auto [virt, key] : keys) {
        r.fVirt[i] = virt;
        r.key[i] = key;
        ++i;
    }
    return r;
}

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

struct KeyState {
    GrepCommandTable table = MakeBuiltIn();
    KeyTableState keys{table};
};

KeyState& S() {
    static KeyState state;
    return state;
}

void Install(KeyTableState& state, std::vector<ui::Accel> accels) {
    const ui::AccelHandle old = state.handle;
    state.accels = std::move(accels);
    state.handle = ui::CreateAcceleratorTable(state.accels.data(), static_cast<int32_t>(state.accels.size()));
    if (old) ui::DestroyAcceleratorTable(old);
}

// Each row takes the consecutive records of its command, up to five, with one cursor through the file.
void RefillRows(KeyTableState& state, const std::vector<ui::Accel>& accels) {
    size_t cursor = 0;
    for (viewer::CommandKeyRow& row : state.rows) {
        std::fill(std::begin(row.fVirt), std::end(row.fVirt), 0);
        std::fill(std::begin(row.key), std::end(row.key), 0);
        for (int slot = 0; slot < viewer::kKeySlots && cursor < accels.size() && accels[cursor].cmd == row.commandId;
             ++slot, ++cursor) {
            row.fVirt[slot] = accels[cursor].fVirt;
            row.key[slot] = accels[cursor].key;
        }
    }
}

std::u16string KeyFilePath(std::u16string_view ini) {
    return std::u16string(ini.substr(0, ini.size() - 3)) + u"kyb";
}

} // namespace

GrepCommandTable& GrepCommandKeyTable() {
    return S().table;
}

const GrepCommandTable& BuiltInGrepCommandTable() {
    static const GrepCommandTable table = MakeBuiltIn();
    return table;
}

void ResetGrepCommandTable() {
    S().table = MakeBuiltIn();
}

int FindGrepCommandRow(uint16_t command) {
    for (int i = 0; i < kGrepCommandRows; ++i)
        if (S().table[size_t(i)].commandId == command) return i;
    return -1;
}

const std::vector<ui::Accel>& GrepAccelerators() {
    return S().keys.accels;
}

ui::AccelHandle GrepAcceleratorTable() {
    return S().keys.handle;
}

void BuildKeyTableAccelerators(KeyTableState& state) {
    std::vector<ui::Accel> accels;
    for (const viewer::CommandKeyRow& row : state.rows)
        for (int slot = 0; slot < viewer::kKeySlots && row.key[slot]; ++slot)
            accels.push_back({row.fVirt[slot], row.key[slot], row.commandId});
    Install(state, std::move(accels));
}

void BuildGrepAcceleratorTable() {
    BuildKeyTableAccelerators(S().keys);
}

int LoadGrepKeyBindings(std::u16string_view ini, uint32_t& lastError) {
    return LoadKeyTableFile(S().keys, ini, lastError);
}

int SaveGrepKeyBindings(std::u16string_view ini, uint32_t& lastError) {
    return SaveKeyTableFile(S().keys, ini, lastError);
}

int LoadKeyTableFile(KeyTableState& state, std::u16string_view ini, uint32_t& lastError) {
    lastError = 0;
    if (ini.size() < 5) return 7005;
    const std::u16string path = KeyFilePath(ini);
    if (!platform::PathExists(path)) return 1;
    std::optional<std::string> bytes = platform::ReadFileBytes(path);
    if (!bytes) {
        lastError = platform::GetLastError();
        return 7006;
    }
    if (bytes->size() <= 3) return 2;
    int32_t count = 0;
    std::memcpy(&count, bytes->data(), 4);
    if (count == 0) return 3;
    // The count is checked against the file before anything is taken from it.
    if (count < 0 || uint64_t(count) * 6 > bytes->size() - 4) return 7008;
    std::vector<ui::Accel> accels(static_cast<size_t>(count));
    std::memcpy(accels.data(), bytes->data() + 4, size_t(count) * 6);
    Install(state, accels);
    RefillRows(state, accels);
    return 0;
}

int SaveKeyTableFile(const KeyTableState& state, std::u16string_view ini, uint32_t& lastError) {
    lastError = 0;
    if (ini.size() < 5) return 7009;
    const std::vector<ui::Accel>& accels = state.accels;
    const int32_t count = static_cast<int32_t>(accels.size());
    std::string bytes(4 + accels.size() * 6, '\0');
    std::memcpy(bytes.data(), &count, 4);
    if (!accels.empty()) std::memcpy(bytes.data() + 4, accels.data(), accels.size() * 6);
    switch (platform::ReplaceFileContents(KeyFilePath(ini), bytes)) {
    case platform::ReplaceResult::kOk:
        return 0;
    case platform::ReplaceResult::kOpenFailed:
        lastError = platform::GetLastError();
        return 7010;
    default:
        lastError = platform::GetLastError();
        return 7012;
    }
}

int LoadGrepKeysOrBuiltIn(std::u16string_view ini, platform::WindowHandle owner) {
    uint32_t error = 0;
    const int r = LoadGrepKeyBindings(ini, error);
    if (r > 10) settings::ShowErrorBox(owner, u"キーバインドファイルアクセスエラー", r, error);
    if (r != 0) {
        ResetGrepCommandTable();
        BuildGrepAcceleratorTable();
    }
    return r;
}

} // namespace grep
