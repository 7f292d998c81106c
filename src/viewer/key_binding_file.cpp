#include "viewer/key_binding_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/base/last_error.h"
#include "platform/fs/files.h"
#include "settings/error_box.h"

namespace viewer {
namespace ui = platform::ui;

namespace {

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

bool StartsDisabled(uint16_t id) {
    return (id >= 43001 && id <= 43013) || (id >= 44001 && id <= 44010) || (id >= 46001 && id <= 46007) ||
           (id >= 45001 && id <= 45010) || id == 40248 || id == 40270 || id == 40444 || id == 40445 ||
           id == 40446;
}

struct State {
    std::array<CommandKeyRow, kCommandKeyRows> rows{};
    std::vector<ui::Accel> accels;
    ui::AccelHandle table = 0;
    bool seeded = false;
};

State& S() {
    static State s;
    if (!s.seeded) {
        s.seeded = true;
        ResetCommandKeyTable();
    }
    return s;
}

void InstallAccelerators(std::vector<ui::Accel> accels) {
    State& s = S();
    ui::AccelHandle fresh = ui::CreateAcceleratorTable(accels.data(), static_cast<int32_t>(accels.size()));
    if (s.table) ui::DestroyAcceleratorTable(s.table);
    s.table = fresh;
    s.accels = std::move(accels);
}

// The rows take their bindings back from records in row order; a row keeps at most five.
void RefillRows(const std::vector<ui::Accel>& accels) {
    auto& rows = S().rows;
    for (auto& r : rows) {
        std::fill(std::begin(r.fVirt), std::end(r.fVirt), 0);
        std::fill(std::begin(r.key), std::end(r.key), 0);
    }
    size_t cursor = 0;
    for (auto& r : rows) {
        int slot = 0;
        while (cursor < accels.size() && accels[cursor].cmd == r.commandId) {
            if (slot < kKeySlots) {
                r.fVirt[slot] = accels[cursor].fVirt;
                r.key[slot] = accels[cursor].key;
                ++slot;
            }
            ++cursor;
        }
    }
}

// Old files lack the two mouse bindings of the page commands.
void AddOldFormMouseBindings(std::vector<ui::Accel>& a) {
    auto firstNext = std::find_if(a.begin(), a.end(), [](const ui::Accel& r) { return r.cmd == 40224; });
    a.insert(firstNext == a.end() ? a.begin() : firstNext, ui::Accel{1, 1, 40224});
    size_t run = 0;
    while (run < a.size() && a[run].cmd == 40224)
        ++run;
    auto prev = std::find_if(a.begin() + run, a.end(), [](const ui::Accel& r) { return r.cmd == 40225; });
    a.insert(prev == a.end() ? a.begin() + run : prev, ui::Accel{1, 2, 40225});
}

bool PathTooShort(std::u16string_view iniPath) {
    return iniPath.size() < 5;
}

// Reads exactly n bytes; false with errno on a failed call, *got the bytes read.
bool ReadAll(int fd, void* out, size_t n, size_t* got) {
    size_t done = 0;
    auto* p = static_cast<char*>(out);
    while (done < n) {
        ssize_t r = ::read(fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            *got = done;
            return false;
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    *got = done;
    return true;
}

bool WriteAll(int fd, const void* data, size_t n) {
    const auto* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::write(fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(r);
    }
    return true;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }

private:
    int fd_;
};

int ReadFile(std::u16string_view iniPath, uint32_t& systemError, std::vector<ui::Accel>& out) {
    systemError = 0;
    if (PathTooShort(iniPath)) return kKeyFileReadPathShort;
    std::string path = platform::NativePath(KeyBindingFilePath(iniPath));
    int fd = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) break;
        if (errno == ENOENT) return kKeyFileMissing;
        systemError = platform::ErrorFromErrno(errno);
        if (attempt < 2) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (fd < 0) return kKeyFileOpenFailed;
    Fd file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        systemError = platform::ErrorFromErrno(errno);
        return kKeyFileFirstWordFailed;
    }
    const int64_t size = st.st_size;
    if (size < 4) return kKeyFileTooShort;
    int32_t first = 0;
    size_t got = 0;
    if (!ReadAll(fd, &first, 4, &got) || got < 4) {
        systemError = platform::ErrorFromErrno(errno);
        return kKeyFileFirstWordFailed;
    }
    if (first == 0) return kKeyFileFirstWordZero;
    int32_t count = first;
    int64_t header = 4;
    bool oldForm = first > 0;
    if (!oldForm) {
        int32_t version = 0;
        if (!ReadAll(fd, &version, 4, &got)) {
            systemError = platform::ErrorFromErrno(errno);
            return kKeyFileVersionFailed;
        }
        if (got < 4) return kKeyFileVersionShort;
        if (!ReadAll(fd, &count, 4, &got)) {
            systemError = platform::ErrorFromErrno(errno);
            return kKeyFileCountFailed;
        }
        if (got < 4) return kKeyFileCountShort;
        header = 12;
        // An empty new-form table is no table: keep the built-in keys silently.
        if (count == 0) return kKeyFileFirstWordZero;
    }
    // The count must fit the records the file holds; anything else would read past them.
    if (count < 0 || count > (size - header) / 6) return kKeyFileRecordsFailed;
    std::vector<KeyBindingRecord> records(static_cast<size_t>(count));
    const size_t bytes = records.size() * sizeof(KeyBindingRecord);
    if (!ReadAll(fd, records.data(), bytes, &got) || got < bytes) {
        systemError = platform::ErrorFromErrno(got < bytes && errno == 0 ? EIO : errno);
        return kKeyFileRecordsFailed;
    }
    out.clear();
    out.reserve(records.size() + 2);
    for (const auto& r : records)
        out.push_back(ui::Accel{r.fVirt, r.key, r.command});
    if (oldForm) AddOldFormMouseBindings(out);
    return kKeyFileOk;
}

} // namespace

std::array<CommandKeyRow, kCommandKeyRows>& CommandKeyTable() {
    return S().rows;
}

void ResetCommandKeyTable() {
    State& s = S();
    for (int i = 0; i < kCommandKeyRows; ++i) {
        CommandKeyRow& r = s.rows[i];
        r = CommandKeyRow{};
        r.commandId = kRows[i].id;
        r.displayName = kRows[i].name;
        r.enabled = StartsDisabled(r.commandId) ? 0 : 1;
    }
    for (const auto& b : kBindings) {
        CommandKeyRow& r = s.rows[FindCommandRow(b.id)];
        int slot = 0;
        while (slot < kKeySlots && r.key[slot] != 0)
            ++slot;
        if (slot == kKeySlots) continue;
        r.fVirt[slot] = b.fVirt;
        r.key[slot] = b.key;
    }
}

int FindCommandRow(uint16_t commandId) {
    for (int i = 0; i < kCommandKeyRows; ++i)
        if (kRows[i].id == commandId) return i;
    return -1;
}

bool CommandRowEnabled(uint16_t commandId) {
    int row = FindCommandRow(commandId);
    return row >= 0 && S().rows[row].enabled > 0;
}

void SetCommandRowEnabled(uint16_t commandId, int16_t enabled) {
    int row = FindCommandRow(commandId);
    if (row >= 0) S().rows[row].enabled = enabled;
}

std::u16string_view KeyName(uint16_t key) {
    static const std::array<std::u16string, 256> names = [] {
        std::array<std::u16string, 256> n;
        n[1] = u"leftButton";
        n[2] = u"rightButton";
        n[4] = u"middleButton";
        n[8] = u"BS";
        n[9] = u"Tab";
        n[13] = u"Enter";
        n[14] = u"TiltWheelL";
        n[15] = u"TiltWheelR";
        n[19] = u"Pause";
        n[27] = u"Esc";
        n[32] = u"Space";
        n[33] = u"PgUp";
        n[34] = u"PgDn";
        n[35] = u"End";
        n[36] = u"Home";
        n[37] = u"Left";
        n[38] = u"Up";
        n[39] = u"Right";
        n[40] = u"Down";
        n[45] = u"Ins";
        n[46] = u"Del";
        for (int d = 0; d <= 9; ++d) {
            n[48 + d] = std::u16string(1, static_cast<char16_t>(u'0' + d));
            n[96 + d] = u"Num" + n[48 + d];
        }
        for (int c = 0; c < 26; ++c)
            n[65 + c] = std::u16string(1, static_cast<char16_t>(u'A' + c));
        n[106] = u"Num*";
        n[107] = u"Num+";
        n[108] = u"Num,";
        n[109] = u"Num-";
        n[110] = u"Num.";
        n[111] = u"Num/";
        for (int f = 1; f <= 24; ++f) {
            std::string s = "F" + std::to_string(f);
            n[111 + f] = std::u16string(s.begin(), s.end());
        }
        n[186] = u":";
        n[187] = u";";
        n[188] = u",";
        n[189] = u"-";
        n[190] = u".";
        n[191] = u"/";
        n[192] = u"@";
        n[219] = u"[";
        n[220] = u"\\";
        n[221] = u"]";
        n[222] = u"^";
        n[226] = u"＼";
        return n;
    }();
    return names[key & 0xFF];
}

std::u16string FormatCommandMenuText(const CommandKeyRow& r, std::u16string_view label) {
    std::u16string out(label.substr(0, std::min(label.find(u'\t'), label.size())));
    out += u'\t';
    std::u16string_view name = KeyName(r.key[0]);
    if (r.key[0] == 0 || name.empty()) return out;
    std::u16string text;
    if (r.fVirt[0] & ui::FCONTROL) text += u"Ctrl+";
    if (r.fVirt[0] & ui::FSHIFT) text += u"Shift+";
    if (r.fVirt[0] & ui::FALT) text += u"Alt+";
    text += name;
    if (text.size() > 49) text.resize(49); // the 50-unit buffer with its terminator
    return out + text;
}

std::u16string FormatCommandMenuText(int row, std::u16string_view label) {
    if (row < 0 || row >= kCommandKeyRows) {
        std::u16string out(label.substr(0, std::min(label.find(u'\t'), label.size())));
        return out + u'\t';
    }
    return FormatCommandMenuText(S().rows[row], label);
}

bool SetMenuItemKeyText(ui::MenuHandle menu, const CommandKeyRow& row) {
    const uint16_t id = row.commandId;
    if (ui::GetMenuState(menu, id, ui::MF_BYCOMMAND) == -1) return false;
    std::u16string label = ui::GetMenuString(menu, id, ui::MF_BYCOMMAND);
    if (label.size() > 511) label.resize(511);
    return ui::SetMenuItemText(menu, id, ui::MF_BYCOMMAND, FormatCommandMenuText(row, label));
}

bool SetMenuItemKeyText(ui::MenuHandle menu, int row) {
    if (row < 0 || row >= kCommandKeyRows) return false;
    return SetMenuItemKeyText(menu, S().rows[row]);
}

const std::vector<ui::Accel>& CurrentAccelerators() {
    return S().accels;
}

ui::AccelHandle CurrentAcceleratorTable() {
    return S().table;
}

void ClearCurrentAccelerators() {
    State& s = S();
    if (s.table) ui::DestroyAcceleratorTable(s.table);
    s.table = 0;
    s.accels.clear();
}

void BuildAcceleratorTable() {
    std::vector<ui::Accel> accels;
    for (const auto& r : S().rows)
        for (int k = 0; k < kKeySlots && r.key[k] != 0; ++k)
            accels.push_back(ui::Accel{r.fVirt[k], r.key[k], r.commandId});
    InstallAccelerators(std::move(accels));
}

std::u16string KeyBindingFilePath(std::u16string_view iniPath) {
    std::u16string p(iniPath);
    if (p.size() >= 3) p.replace(p.size() - 3, 3, u"kyb");
    return p;
}

int ReadKeyBindingFile(std::u16string_view iniPath, uint32_t& systemError) {
    std::vector<ui::Accel> accels;
    int r = ReadFile(iniPath, systemError, accels);
    if (r != kKeyFileOk) return r;
    RefillRows(accels);
    InstallAccelerators(std::move(accels));
    return kKeyFileOk;
}

int WriteKeyBindingFile(std::u16string_view iniPath, uint32_t& systemError) {
    systemError = 0;
    if (PathTooShort(iniPath)) return kKeyFileWritePathShort;
    std::string path = platform::NativePath(KeyBindingFilePath(iniPath));
    // A crash or a full disk must never leave half a file where the bindings were.
    std::string temp = path + ".tmp";
    Fd file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.get() < 0) {
        systemError = platform::ErrorFromErrno(errno);
        return kKeyFileCreateFailed;
    }
    const auto& accels = S().accels;
    std::vector<KeyBindingRecord> records;
    records.reserve(accels.size());
    for (const auto& a : accels)
        records.push_back(KeyBindingRecord{a.fVirt, 0, a.key, a.cmd});
    const int32_t marker = -1, version = kKeyBindingVersion, count = static_cast<int32_t>(records.size());
    int failed = 0;
    if (!WriteAll(file.get(), &marker, 4))
        failed = kKeyFileMarkerWriteFailed;
    else if (!WriteAll(file.get(), &version, 4))
        failed = kKeyFileVersionWriteFailed;
    else if (!WriteAll(file.get(), &count, 4))
        failed = kKeyFileCountWriteFailed;
    else if (!WriteAll(file.get(), records.data(), records.size() * sizeof(KeyBindingRecord)) ||
             ::fsync(file.get()) != 0)
        failed = kKeyFileRecordsWriteFailed;
    if (failed) {
        systemError = platform::ErrorFromErrno(errno);
        ::unlink(temp.c_str());
        return failed;
    }
    if (::close(file.release()) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        systemError = platform::ErrorFromErrno(errno);
        ::unlink(temp.c_str());
        return kKeyFileRecordsWriteFailed;
    }
    return kKeyFileOk;
}

int LoadKeyBindings(std::u16string_view iniPath, platform::WindowHandle owner) {
    uint32_t error = 0;
    int r = ReadKeyBindingFile(iniPath, error);
    if (r == kKeyFileOk) return r;
    if (r > 10) settings::ShowErrorBox(owner, u"キーバインドファイルアクセスエラー", r, error);
    BuildAcceleratorTable();
    return r;
}

} // namespace viewer
