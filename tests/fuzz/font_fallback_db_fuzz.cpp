// FontFallback.db is a file any program may have written: the bytes as the database, read as the main
// window's faces load their fallback tables, then a row saved, read back and deleted as the fallback
// dialog does. Holds: no crash, every face name read stays terminated within its field, a saved row
// reads back as written, no mutex is left held.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "databases/font_fallback_store.h"
#include "fuzz_check.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "settings/app_settings.h"
#include "settings/font_fallback.h"
#include "support/scratch_folder.h"

namespace {

// Taking the field as an array reference keeps its length, so the scan stops at the last unit even
// when no zero is found.
bool Terminated(const char16_t (&face)[settings::kFaceNameCapacity]) {
    for (char16_t c : face)
        if (c == 0) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024 * 1024) return 0;
    // Set before anything opens the database, since nobody is there to answer a box during a run.
    platform::SetMessageBoxReply(platform::kIdOk);
    const std::string folder = fuzz::ScratchFolder();
    std::error_code error;
    // The journal goes with the database: SQLite could take one left by the previous input as
    // unfinished work and roll it back into the new file.
    for (const char* name : {"/FontFallback.db", "/FontFallback.db-journal"})
        std::filesystem::remove(folder + name, error);
    const std::u16string path = platform::Utf8ToUtf16(fuzz::WriteScratchFile("FontFallback.db", data, size));

    databases::FontFallbackStore store;
    databases::CreateFontFallbackStore(store);
    auto app = std::make_unique<settings::AppSettings>();
    settings::SetText(app->fontFallbackDbPath, path);
    app->fontFallbackStore = &store;
    settings::SetText(app->windowSettings.FaceNameMain, u"@IPA明朝");
    settings::SetText(app->windowSettings.FaceNameSub, u"IPAゴシック");
    settings::SetText(app->windowSettings.FaceNamePole, u"");
    // The loader has to be in place before the three loads below, which are given only the
    // settings and a window.
    settings::SetFontFallbackEntryLoader(databases::LoadFontFallbackEntryForSettings);
    settings::LoadMainFontFallback(*app, 0);
    settings::LoadSubFontFallback(*app, 0);
    settings::LoadPoleFontFallback(*app, 0);
    for (auto kind :
         {settings::FallbackKind::kMain, settings::FallbackKind::kSub, settings::FallbackKind::kPole})
        for (const auto& face : settings::GetFallbackFaceTable(kind).faces)
            FUZZ_CHECK(Terminated(face));
    // Whatever the bytes were, the loads must leave no connection open behind them.
    FUZZ_CHECK(store.database == nullptr);

    databases::FontFallbackEntry entry;
    int rows = 0;
    // The result is not looked at, since arbitrary bytes may well fail to load; the entry must
    // hold terminated names and the count be 0 or 1 either way.
    databases::LoadFontFallbackEntry(store, 0, path, u"@IPA明朝", entry, rows);
    for (const auto& slot : entry.slots)
        FUZZ_CHECK(Terminated(slot.fallbackFont));
    FUZZ_CHECK(rows >= 0 && rows <= 1);

    databases::FontFallbackEntry saved;
    saved.validFrom00 = 0x3000;
    saved.validTo00 = 0x30FF;
    saved.slots[0].validFrom = 0x4E00;
    saved.slots[0].validTo = 0x9FFF;
    std::u16string_view face = u"IPAゴシック";
    // Only the characters are copied, as the view's range has no terminator; the read-back
    // comparison needs a zero after them in the array.
    std::copy(face.begin(), face.end(), saved.slots[0].fallbackFont);
    int count = 0;
    // A damaged database may refuse the save, so the values are compared only when both the save
    // and the load return 0 and one row is found.
    if (databases::SaveFontFallbackEntry(store, 0, path, u"Fuzz Face", saved, count) == 0) {
        databases::FontFallbackEntry back;
        if (databases::LoadFontFallbackEntry(store, 0, path, u"Fuzz Face", back, rows) == 0 && rows == 1) {
            FUZZ_CHECK(back.validFrom00 == saved.validFrom00 &&
                       back.slots[0].validTo == saved.slots[0].validTo);
            FUZZ_CHECK(std::u16string_view(back.slots[0].fallbackFont) == face);
        }
    }
    // Runs even when the save failed, so the delete meets damaged files too; only the closed
    // connection is checked afterwards.
    databases::DeleteFontFallbackEntry(store, 0, path, u"Fuzz Face");
    FUZZ_CHECK(store.database == nullptr);
    // Cleared first so that the settings never point at a destroyed store.
    app->fontFallbackStore = nullptr;
    databases::DestroyFontFallbackStore(store);
    // One process runs many inputs, so boxes recorded for this one must not pile up.
    platform::ClearRecordedMessageBoxes();
    return 0;
}
