// The catalogue's index build: the bytes as the CSV file the update reads (first byte's top bit set), or
// as UTF-8 text in store lines whose lengths the first byte chooses, built into a catalogue in a scratch
// folder. Holds: the update's test of a whole text
// passes only a text ending with a line end, whatever its store lines; the build ends with 0, 1 (a field too
// long) or an SQLite code of a refused row; every row's id is its person, work and role; every
// classification row belongs to a row of a work of its own. The fast decoder of well-formed UTF-8 that a
// large catalogue takes either refuses the bytes or stores the lines and units the reader stores.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_archive.h"
#include "catalogue/catalogue_database.h"
#include "catalogue/catalogue_update.h"
#include "catalogue/csv_index.h"
#include "fuzz_check.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "support/scratch_folder.h"
#include "text/decoders.h"
#include "text/text_store.h"

namespace {

long long Count(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return n;
}

std::vector<std::u16string> Lines(const text::TextStore& store) {
    std::vector<std::u16string> out;
    for (const text::TextBlock* b = store.firstBlock; b; b = b->next)
        for (int i = 0; i < b->lineCount; ++i)
            out.emplace_back(text::LineText(*b, i));
    return out;
}

void CheckFastUtf8(std::string_view bytes) {
    text::TextStore fast;
    text::InitTextStore(fast);
    uint64_t units = 0;
    if (catalogue::DecodeWellFormedUtf8(bytes, fast, units)) {
        text::TextStore read;
        text::InitTextStore(read);
        auto r = std::make_unique<text::TextReader>();
        r->encoding = text::kEncodingUtf8;
        text::ResetDecodingState(*r);
        r->store = &read;
        text::DecodeChunk(*r, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
        text::FlushOpenLine(*r);
        FUZZ_CHECK(Lines(fast) == Lines(read));
        FUZZ_CHECK(units == static_cast<uint64_t>(r->totalUnits));
        text::FreeTextBlocks(read);
    }
    text::FreeTextBlocks(fast);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 256 * 1024) return 0;
    platform::SetMessageBoxReply(platform::kIdOk);
    const std::string folder = fuzz::ScratchFolder();
    auto d = std::make_unique<catalogue::CatalogueWindowData>();
    catalogue::InitCatalogueContext(d->context, platform::Utf8ToUtf16("\"" + folder + "/catalogue\" -895"));
    catalogue::PrepareCatalogueWindowData(*d);
    CheckFastUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    std::u16string all;
    if (data[0] & 0x80) {
        // The file as the update reads it: detected, decoded, in the reader's store lines.
        const std::string path = fuzz::WriteScratchFile("list.csv", data + 1, size - 1);
        catalogue::ReadCatalogueTextFile(*d->document, platform::Utf8ToUtf16(path), 64, d->context, &d->progress);
        for (const text::TextBlock* b = d->store->firstBlock; b; b = b->next)
            for (int i = 0; i < b->lineCount; ++i)
                all += text::LineText(*b, i);
    } else {
        const size_t lineUnits = 1 + data[0] % 64;
        all = platform::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
        bool startsBlock = true;
        for (size_t i = 0; i < all.size(); i += lineUnits)
            text::AddStoreLine(*d->store, startsBlock, std::u16string_view(all).substr(i, lineUnits));
    }
    // The update's test of a whole catalogue: only a text that ends with a line end passes, and the
    // verdict does not depend on how the text lies in store lines and blocks.
    const bool whole = catalogue::CsvLastRecordIsWhole(*d->store);
    if (whole) FUZZ_CHECK(!all.empty() && (all.back() == u'\n' || all.back() == u'\r'));
    {
        text::TextStore other;
        text::InitTextStore(other);
        bool starts = true;
        for (size_t i = 0; i < all.size(); i += 3)
            text::AddStoreLine(other, starts, std::u16string_view(all).substr(i, 3));
        FUZZ_CHECK(catalogue::CsvLastRecordIsWhole(other) == whole);
        text::FreeTextBlocks(other);
    }

    catalogue::CatalogueListModel& m = d->model;
    FUZZ_CHECK(catalogue::RecreateIndexTables(m, 0) == 0);
    int rc = catalogue::PrepareIndexInserts(m, 0);
    FUZZ_CHECK(rc == 0);
    rc = catalogue::BuildIndexTables(d->records, 0, m, *d->store);
    FUZZ_CHECK(rc == 0 || rc == 1 || rc == SQLITE_CONSTRAINT);
    if (rc == 0) FUZZ_CHECK(catalogue::CommitCatalogueTransaction(m, 0) == 0);
    FUZZ_CHECK(Count(m.database, "SELECT count(*) FROM indexTable WHERE id != authorId * 10000000 + productId * 10 "
                                 "+ authorType") == 0);
    FUZZ_CHECK(Count(m.database, "SELECT count(*) FROM categoryTable LEFT JOIN indexTable ON categoryTable.id = "
                                 "indexTable.id WHERE indexTable.id IS NULL OR indexTable.productId != "
                                 "categoryTable.productId OR indexTable.authorType != 1") == 0);
    catalogue::CloseCatalogueDatabase(m);
    platform::ClearRecordedMessageBoxes();
    return 0;
}
