// A program folder of its own per test, with a catalogue window's data built as the window builds it,
// and helpers that write catalogue CSV text and read the resulting database.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/bookshelf_table.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_update.h"
#include "platform/base/strings.h"

namespace cattest {

class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    const std::filesystem::path& Path() const { return dir_; }
    std::u16string Program() const; // folder + "青空ヴェンダロア"
    std::u16string CommandLine(int mode) const;
    void WriteIni(const std::string& utf8Text) const; // written as UTF-16LE with BOM

private:
    std::filesystem::path dir_;
};

// A window's data for the folder, settings read at 96 dpi.
std::unique_ptr<catalogue::CatalogueWindowData> MakeWindowData(const ProgramFolder& folder, int mode = 895);

// One catalogue row in the library's column set (the 22 names among others).
struct Work {
    int productId = 1;
    std::string title = "題";
    std::string titleKana = "だい";
    std::string titleSort = "たい";
    std::string subtitle;
    std::string subtitleKana;
    std::string category = "NDC 913";
    std::string kanaType = "新字新仮名";
    std::string published = "2020-01-01";
    int authorId = 1;
    std::string surname = "姓";
    std::string given = "名";
    std::string surnameKana = "せい";
    std::string givenKana = "めい";
    std::string surnameSort = "せい";
    std::string givenSort = "めい";
    std::string role = "著者";
    std::string copyright = "なし";
    std::string authorCopyright = "なし";
    std::string zipUrl = "https://example.invalid/cards/1_ruby_1.zip";
    std::string htmlUrl;
    std::string textDate = "2020-01-02";
};
// The CSV text (UTF-8, CR LF) with the header and the works.
std::string CatalogueCsv(const std::vector<Work>& works);
// Builds the works into the folder's database as the update does (store filled from the text).
int BuildCatalogue(catalogue::CatalogueWindowData& data, const std::string& csvUtf8);
// Fills the window's store with the text, split into store lines as given (each a line of the store).
void FillStore(catalogue::CatalogueWindowData& data, const std::vector<std::u16string>& lines);
// Runs pump (50 ms at a time) until done() holds or the limit passes; whether it held. GUI tests wait so
// for the state they need.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               const std::function<void(std::chrono::milliseconds)>& pump);
// Output of the sqlite3 command on the database (separator '|').
std::string Sqlite(const std::u16string& database, const std::string& sql);
// Puts the works on the model's bookshelf in one transaction, each as /d/a/<id>.zip with its text
// updated on `date`.
inline void ShelveWorks(catalogue::CatalogueListModel& model, std::initializer_list<uint32_t> ids,
                        const std::u16string& date) {
    using namespace catalogue;
    ASSERT_EQ(OpenBookshelfTable(model, 0), 0);
    CatalogueSession session(model);
    ASSERT_EQ(BeginCatalogueTransaction(model, 0), 0);
    for (uint32_t id : ids)
        ASSERT_EQ(InsertBook(model, 0, id, u"/d/a/" + platform::ToU16(id) + u".zip", date), 101);
    FinalizeCatalogueStatement(model, 0);
    ASSERT_EQ(CommitCatalogueTransaction(model, 0), 0);
}

} // namespace cattest
