/*
 * Gives catalogue tests a throwaway program folder and the steps to fill a database in it. A test
 * makes a ProgramFolder, may write an ini file, then gets window data from MakeWindowData, whose
 * context is tied to that folder through the command line. CatalogueCsv turns works into text, and
 * BuildCatalogue cuts that text into the window's store and runs the index build from it. The
 * folder object has to outlive whatever still uses its files, since its destructor deletes the
 * tree.
 */
#include "catalogue_fixture.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "catalogue/catalogue_database.h"
#include "platform/base/strings.h"
#include "text/text_store.h"

namespace cattest {

namespace fs = std::filesystem;
using namespace catalogue;

ProgramFolder::ProgramFolder() {
    // The process id keeps parallel test processes apart, and the serial keeps folders apart
    // within one process.
    static std::atomic<int> serial{0};
    dir_ = fs::temp_directory_path() /
           ("rekta-catalogue-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    // Process ids are reused, so an earlier run that died may have left a folder of this name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

ProgramFolder::~ProgramFolder() {
    std::error_code ec;
    // Unpacking leaves the archive's folder current; it is about to go.
    fs::current_path(fs::temp_directory_path(), ec);
    // The error_code overload reports failure without throwing, which matters because an exception
    // leaving a destructor ends the program.
    fs::remove_all(dir_, ec);
}

std::u16string ProgramFolder::Program() const {
    return platform::Utf8ToUtf16((dir_ / "青空ヴェンダロア").string());
}

std::u16string ProgramFolder::CommandLine(int mode) const {
    return u"\"" + Program() + u"\" -" + platform::ToU16(mode);
}

void ProgramFolder::WriteIni(const std::string& utf8Text) const {
    // The byte order mark goes first, then each UTF-16 unit low byte first: 青 (U+9752) becomes 52
    // 97.
    std::string bytes = "\xFF\xFE";
    for (char16_t c : platform::Utf8ToUtf16(utf8Text)) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    std::ofstream(dir_ / "青空ヴェンダロア.ini", std::ios::binary) << bytes;
}

// The order matters: settings are loaded into a context that already has its command line, and the
// window data is prepared last.
std::unique_ptr<CatalogueWindowData> MakeWindowData(const ProgramFolder& folder, int mode) {
    auto data = std::make_unique<CatalogueWindowData>();
    InitCatalogueContext(data->context, folder.CommandLine(mode));
    LoadCatalogueSettings(data->context, 96.0);
    PrepareCatalogueWindowData(*data);
    return data;
}

// Fields are joined without quoting, so a comma or line break inside a Work field would shift the
// columns after it.
std::string CatalogueCsv(const std::vector<Work>& works) {
    std::string csv =
        "作品ID,作品名,作品名読み,ソート用読み,副題,副題読み,原題,初出,分類番号,文字遣い種別,作品著作権フラグ,公開日,"
        "最終更新日,図書カードURL,人物ID,姓,名,姓読み,名読み,姓読みソート用,名読みソート用,姓ローマ字,名ローマ字,"
        "役割フラグ,生年月日,没年月日,人物著作権フラグ,底本名1,テキストファイルURL,テキストファイル最終更新日,"
        "XHTML/HTMLファイルURL\r\n";
    for (const Work& w : works) {
        csv += std::to_string(w.productId) + "," + w.title + "," + w.titleKana + "," + w.titleSort + "," +
               w.subtitle + "," + w.subtitleKana + ",,," + w.category + "," + w.kanaType + "," + w.copyright +
               "," + w.published + ",2020-01-03,https://example.invalid/card.html," + std::to_string(w.authorId) +
               "," + w.surname + "," + w.given + "," + w.surnameKana + "," + w.givenKana + "," + w.surnameSort +
               "," + w.givenSort + ",Sei,Mei," + w.role + ",1900-01-01,1950-01-01," + w.authorCopyright +
               ",底本," + w.zipUrl + "," + w.textDate + "," + w.htmlUrl + "\r\n";
    }
    return csv;
}

void FillStore(CatalogueWindowData& data, const std::vector<std::u16string>& lines) {
    text::FreeTextBlocks(*data.store);
    text::InitTextStore(*data.store);
    bool startsBlock = true;
    for (const std::u16string& line : lines)
        text::AddStoreLine(*data.store, startsBlock, line);
}

int BuildCatalogue(CatalogueWindowData& data, const std::string& csvUtf8) {
    std::u16string all = platform::Utf8ToUtf16(csvUtf8);
    std::vector<std::u16string> lines;
    // Slices ignore row ends, so a row can straddle two store lines: 2500 units give lines of
    // 1000, 1000 and 500.
    for (size_t i = 0; i < all.size(); i += 1000)
        lines.push_back(all.substr(i, 1000));
    FillStore(data, lines);
    CatalogueListModel& m = data.model;
    // A nonzero code from a checked step ends the build at once and is handed to the caller.
    int rc = RecreateIndexTables(m, 0);
    if (rc) return rc;
    CatalogueSession session(m);
    if ((rc = PrepareIndexInserts(m, 0))) return rc;
    if ((rc = BuildIndexTables(data.records, 0, m, *data.store))) return rc;
    if ((rc = CommitCatalogueTransaction(m, 0))) return rc;
    FinalizeCatalogueStatement(m, 0);
    FinalizeCategoryInsert(m, 0);
    FinalizeCategoryLookup(m, 0);
    return CreateProductIndex(m, 0);
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               const std::function<void(std::chrono::milliseconds)>& pump) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so a state that already holds gives true even with
    // a limit of zero, and pump is not called.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        pump(std::chrono::milliseconds(50));
    }
    return true;
}

std::string Sqlite(const std::u16string& database, const std::string& sql) {
    std::string command = "sqlite3 '" + platform::Utf16ToUtf8(database) + "' \"" + sql + "\"";
    std::string out;
    // If the command cannot be started the result is an empty string, the same as for a query that
    // prints nothing.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

} // namespace cattest
