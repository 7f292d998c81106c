/*
 * Keeps the same key bindings in step in three places: the editable rows, the flat list of
 * accelerator records and the accelerator table made from that list. A key file is read into
 * records, and the rows are then filled from them. Edits go the other way, from the rows through
 * BuildAcceleratorTable into the records. The file is written from the records and not from the
 * rows, so edited rows must be built into records before a save. The menu texts are made from the
 * rows, which therefore have to be current before a menu is relabelled.
 */
#include "frame/key_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/base/last_error.h"
#include "platform/fs/files.h"
#include "settings/error_box.h"

namespace frame {
namespace ui = platform::ui;

namespace {

// Goes into the version word of a marked file; ReadRecords reads that word but compares it with
// nothing.
constexpr int32_t kWrittenVersion = 2061900;

#pragma pack(push, 1)
// Read and written as raw bytes, so the order and widths of the fields are the file format itself.
struct FileRecord {
    uint8_t fVirt;
    // Written as 0 and ignored on reading.
    uint8_t zero;
    uint16_t key;
    uint16_t command;
};
#pragma pack(pop)
static_assert(sizeof(FileRecord) == 6);

// Old viewer files lack the two mouse bindings of the page commands.
void AddOldFormMouseBindings(std::vector<ui::Accel>& a) {
    // Each new record goes in front of its command's first record, because
    // RefillRowsFromAccelerators needs the records of one command side by side. With 40224/key 34
    // and 40225/key 33 the list becomes 40224/1, 40224/34, 40225/2, 40225/33.
    auto firstNext = std::find_if(a.begin(), a.end(), [](const ui::Accel& r) { return r.cmd == 40224; });
    a.insert(firstNext == a.end() ? a.begin() : firstNext, ui::Accel{1, 1, 40224});
    size_t run = 0;
    while (run < a.size() && a[run].cmd == 40224)
        ++run;
    // Without a 40225 record the new one goes right after the 40224 records that open the list; an
    // empty list thus ends as 40224, 40225.
    auto prev = std::find_if(a.begin() + run, a.end(), [](const ui::Accel& r) { return r.cmd == 40225; });
    a.insert(prev == a.end() ? a.begin() + run : prev, ui::Accel{1, 2, 40225});
}

// Reads exactly n bytes; false with errno on a failed call, *got the bytes read.
bool ReadAll(int fd, void* out, size_t n, size_t* got) {
    size_t done = 0;
    auto* p = static_cast<char*>(out);
    while (done < n) {
        ssize_t r = ::read(fd, p + done, n - done);
        if (r < 0) {
            // A signal broke off the call before any byte was read, so the same span is asked for
            // again.
            if (errno == EINTR) continue;
            *got = done;
            return false;
        }
        // End of file counts as success with a smaller *got, so callers must compare it with the
        // size they wanted.
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    *got = done;
    return true;
}

// Goes on after short writes until all n bytes are out; on false, errno still belongs to the
// failed write.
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

// Owns one descriptor and closes it on every way out of the function; copying is barred because
// two owners would close it twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Gives up ownership, so that the caller can close the descriptor itself and see the result.
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }

private:
    int fd_;
};

// Reads and checks the whole file without touching a KeyTable. The out list changes only after all
// records are in, which lets ReadKeyBindingFile leave its table alone on a failure.
int ReadRecords(KeyFileForm form, std::u16string_view iniPath, uint32_t& systemError, std::vector<ui::Accel>& out) {
    systemError = 0;
    if (iniPath.size() < 5) return kKeyFileReadPathShort;
    std::string path = platform::NativePath(KeyBindingFilePath(iniPath));
    int fd = -1;
    // Up to three tries with 20 ms between them, for a file that is only briefly unavailable.
    for (int attempt = 0; attempt < 3; ++attempt) {
        fd = platform::OpenInputFileNative(path);
        if (fd >= 0) break;
        // A missing file is an ordinary case: its result is below the limit at which
        // LoadKeyBindingsOrBuiltIn shows an error box.
        if (errno == ENOENT) return kKeyFileMissing;
        if (errno == EISDIR || errno == ENODEV) { // not a file: trying again cannot help
            systemError = platform::ErrorFromErrno(errno);
            return kKeyFileOpenFailed;
        }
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
    // Any negative first word counts as the marker. A table of the marked form also accepts a file
    // without it, whose first word is then the count itself.
    const bool marked = form == KeyFileForm::kMarked && first < 0;
    if (marked) {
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
        // Marker, version and count take 12 bytes. A marked file of 30 bytes has room for (30 -
        // 12) / 6 = 3 records, so a count of 4 is refused below.
        header = 12;
        // An empty table is no table: keep the built-in keys silently.
        if (count == 0) return kKeyFileFirstWordZero;
    }
    // The count must fit the records the file holds; anything else would read past them.
    if (count < 0 || count > (size - header) / 6) return kKeyFileRecordsFailed;
    // The count is checked against the file size by now, so a damaged count cannot ask for a huge
    // block.
    std::vector<FileRecord> records(static_cast<size_t>(count));
    const size_t bytes = records.size() * sizeof(FileRecord);
    if (!ReadAll(fd, records.data(), bytes, &got) || got < bytes) {
        systemError = platform::ErrorFromErrno(got < bytes && errno == 0 ? EIO : errno);
        return kKeyFileRecordsFailed;
    }
    out.clear();
    // Two more than the file holds, for the mouse bindings that may be added below.
    out.reserve(records.size() + 2);
    for (const auto& r : records)
        out.push_back(ui::Accel{r.fVirt, r.key, r.command});
    if (form == KeyFileForm::kMarked && !marked) AddOldFormMouseBindings(out);
    return kKeyFileOk;
}

} // namespace

// A linear search in which the first row wins if a command occurs twice. The -1 may go straight
// into the index form of SetMenuItemKeyText, which refuses it.
int FindKeyRow(const KeyTable& table, uint16_t commandId) {
    for (size_t i = 0; i < table.rows.size(); ++i)
        if (table.rows[i].commandId == commandId) return static_cast<int>(i);
    return -1;
}

// The names are built once, on the first call, and live as long as the process, so the returned
// views stay valid. The high byte is dropped: 0x141 gives "A" just as 0x41 does.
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
        // The main digits start at 48 and the number pad at 96, so for d = 5 entry 53 is "5" and
        // entry 101 is "Num5".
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
        // F1 lands on 112 and F24 on 135.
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

std::u16string FormatKeyText(uint8_t fVirt, uint16_t key) {
    std::u16string_view name = KeyName(key);
    // A key without a name gives no text at all, so modifiers never stand alone.
    if (key == 0 || name.empty()) return {};
    std::u16string text;
    if (fVirt & ui::FCONTROL) text += u"Ctrl+";
    if (fVirt & ui::FSHIFT) text += u"Shift+";
    if (fVirt & ui::FALT) text += u"Alt+";
    text += name;
    if (text.size() > 49) text.resize(49); // the 50-unit buffer with its terminator
    return text;
}

std::u16string FormatCommandMenuText(const CommandKeyRow& row, std::u16string_view label) {
    // Without a tab, find returns npos and the minimum keeps the whole label. The tab added below
    // is there even when the row has no key.
    std::u16string out(label.substr(0, std::min(label.find(u'\t'), label.size())));
    out += u'\t';
    return out + FormatKeyText(row.fVirt[0], row.key[0]);
}

bool SetMenuItemKeyText(ui::MenuHandle menu, const CommandKeyRow& r) {
    // The item must exist before its text is read and replaced; a state of -1 means the menu has
    // no such command.
    if (!menu || ui::GetMenuState(menu, r.commandId, ui::MF_BYCOMMAND) == -1) return false;
    std::u16string label = ui::GetMenuString(menu, r.commandId, ui::MF_BYCOMMAND);
    if (label.size() > 511) label.resize(511);
    return ui::SetMenuItemText(menu, r.commandId, ui::MF_BYCOMMAND, FormatCommandMenuText(r, label));
}

bool SetMenuItemKeyText(ui::MenuHandle menu, const KeyTable& table, int row) {
    if (row < 0 || row >= static_cast<int>(table.rows.size())) return false;
    return SetMenuItemKeyText(menu, table.rows[static_cast<size_t>(row)]);
}

// Takes over the records and keeps them and the handle matched. The old handle is destroyed here,
// so a copy of it kept elsewhere must be fetched again from the table.
void InstallAccelerators(KeyTable& table, std::vector<ui::Accel> accels) {
    ui::AccelHandle fresh = ui::CreateAcceleratorTable(accels.data(), static_cast<int32_t>(accels.size()));
    if (table.handle) ui::DestroyAcceleratorTable(table.handle);
    table.handle = fresh;
    table.accels = std::move(accels);
}

// A row's slots are read up to the first key of 0, so keys 65, 0, 66 would yield only 65.
// InsertAssignedKey and RemoveAssignedKey leave no such gaps. The enabled value plays no part:
// suspended rows get records too.
void BuildAcceleratorTable(KeyTable& table) {
    std::vector<ui::Accel> accels;
    for (const CommandKeyRow& r : table.rows)
        for (int k = 0; k < kKeySlots && r.key[k] != 0; ++k)
            accels.push_back(ui::Accel{r.fVirt[k], r.key[k], r.commandId});
    InstallAccelerators(table, std::move(accels));
}

// The records must be in row order. With rows A, B and records B, A, row A stays empty, B gets its
// key, and the record of A reaches no row.
void RefillRowsFromAccelerators(KeyTable& table) {
    const std::vector<ui::Accel>& accels = table.accels;
    size_t cursor = 0;
    for (CommandKeyRow& r : table.rows) {
        std::fill(std::begin(r.fVirt), std::end(r.fVirt), 0);
        std::fill(std::begin(r.key), std::end(r.key), 0);
        int slot = 0;
        while (cursor < accels.size() && accels[cursor].cmd == r.commandId) {
            // Records beyond the fifth are skipped, yet the cursor still moves past them so that
            // the next row starts at its own.
            if (slot < kKeySlots) {
                r.fVirt[slot] = accels[cursor].fVirt;
                r.key[slot] = accels[cursor].key;
                ++slot;
            }
            ++cursor;
        }
    }
}

// The rows keep their bindings, so BuildAcceleratorTable can make the table again; the zeroed
// handle makes a second call harmless.
void ClearAccelerators(KeyTable& table) {
    if (table.handle) ui::DestroyAcceleratorTable(table.handle);
    table.handle = 0;
    table.accels.clear();
}

std::u16string KeyBindingFilePath(std::u16string_view iniPath) {
    std::u16string p(iniPath);
    // Counts units and does not look for a dot: "viewer.ini" becomes "viewer.kyb". A shorter path
    // comes back unchanged, and the file functions refuse paths under 5 units before they call
    // this.
    if (p.size() >= 3) p.replace(p.size() - 3, 3, u"kyb");
    return p;
}

int ReadKeyBindingFile(KeyTable& table, std::u16string_view iniPath, uint32_t& systemError) {
    std::vector<ui::Accel> accels;
    int r = ReadRecords(table.form, iniPath, systemError, accels);
    if (r != kKeyFileOk) return r;
    InstallAccelerators(table, std::move(accels));
    // Must come after the install, since the rows are filled from the table's new records.
    RefillRowsFromAccelerators(table);
    return kKeyFileOk;
}

int WriteKeyBindingFile(const KeyTable& table, std::u16string_view iniPath, uint32_t& systemError) {
    systemError = 0;
    if (iniPath.size() < 5) return kKeyFileWritePathShort;
    std::string path = platform::NativePath(KeyBindingFilePath(iniPath));
    // A crash or a full disk must never leave half a file where the bindings were.
    std::string temp = path + ".tmp";
    // The temporary file lies in the same folder, so the rename stays within one file system;
    // O_TRUNC empties one left over from an earlier run.
    Fd file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.get() < 0) {
        systemError = platform::ErrorFromErrno(errno);
        return kKeyFileCreateFailed;
    }
    std::vector<FileRecord> records;
    records.reserve(table.accels.size());
    for (const auto& a : table.accels)
        records.push_back(FileRecord{a.fVirt, 0, a.key, a.cmd});
    const int32_t marker = -1, version = kWrittenVersion, count = static_cast<int32_t>(records.size());
    const bool marked = table.form == KeyFileForm::kMarked;
    // The first failing step sets the code and skips the rest. Three records make 12 + 18 = 30
    // bytes in the marked form and 4 + 18 = 22 in the count-only form.
    int failed = 0;
    if (marked && !WriteAll(file.get(), &marker, 4))
        failed = kKeyFileMarkerWriteFailed;
    else if (marked && !WriteAll(file.get(), &version, 4))
        failed = kKeyFileVersionWriteFailed;
    else if (!WriteAll(file.get(), &count, 4))
        failed = kKeyFileCountWriteFailed;
    else if (!WriteAll(file.get(), records.data(), records.size() * sizeof(FileRecord)) ||
             ::fsync(file.get()) != 0)
        failed = kKeyFileRecordsWriteFailed;
    if (failed) {
        // Taken before the unlink, which could overwrite errno.
        systemError = platform::ErrorFromErrno(errno);
        ::unlink(temp.c_str());
        return failed;
    }
    // Closing can still report a write error, so it is checked before the rename replaces the old
    // file. The release keeps the destructor from closing the descriptor again.
    if (::close(file.release()) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        systemError = platform::ErrorFromErrno(errno);
        ::unlink(temp.c_str());
        return kKeyFileRecordsWriteFailed;
    }
    return kKeyFileOk;
}

// The table is usable after either outcome, and the result only tells where the keys came from.
// The resetRows function must not be null and has to refill the same rows that the table's span
// covers.
int LoadKeyBindingsOrBuiltIn(KeyTable& table, std::u16string_view iniPath, void (*resetRows)(),
                             platform::WindowHandle owner) {
    uint32_t error = 0;
    const int r = ReadKeyBindingFile(table, iniPath, error);
    // Results 1 to 3 (missing, too short, first word or count 0) pass without a box.
    if (r > 10) settings::ShowErrorBox(owner, u"キーバインドファイルアクセスエラー", r, error);
    if (r != kKeyFileOk) {
        resetRows();
        BuildAcceleratorTable(table);
    }
    return r;
}

// Keeps the slots sorted and free of gaps. Adding (1, 70) to (1, 65), (9, 65) gives (1, 65), (1,
// 70), (9, 65). An equal pair is not refused but goes behind its twin.
void InsertAssignedKey(CommandKeyRow& row, uint8_t fVirt, uint16_t key) {
    int at = 0;
    while (at < kKeySlots && row.key[at] != 0 &&
           (row.fVirt[at] < fVirt || (row.fVirt[at] == fVirt && row.key[at] <= key)))
        ++at;
    // All five slots are taken by smaller or equal pairs, so the new one is dropped. If it belongs
    // further forward in a full row, the last pair falls out instead.
    if (at == kKeySlots) return;
    // Runs from the back so that no pair is overwritten before it has moved.
    for (int k = kKeySlots - 1; k > at; --k) {
        row.fVirt[k] = row.fVirt[k - 1];
        row.key[k] = row.key[k - 1];
    }
    row.fVirt[at] = fVirt;
    row.key[at] = key;
}

// Keys 65, 66, 67 without slot 1 become 65, 67, and the cleared last slot keeps the list ended by
// 0. A slot out of range changes nothing.
void RemoveAssignedKey(CommandKeyRow& row, int slot) {
    if (slot < 0 || slot >= kKeySlots) return;
    for (int k = slot; k + 1 < kKeySlots; ++k) {
        row.fVirt[k] = row.fVirt[k + 1];
        row.key[k] = row.key[k + 1];
    }
    row.fVirt[kKeySlots - 1] = 0;
    row.key[kKeySlots - 1] = 0;
}

} // namespace frame
