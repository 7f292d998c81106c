/*
 * Sets up the state behind a viewer window's searches and moves data in and out of it.
 * Construction binds the regular-expression library, whose version entry point is handed to both
 * the find block and the column conditions. The history functions pass the ring and a code base to
 * the file operations. Options travel between the window settings and the block, and an existing
 * dialog is told by a sent message to refresh itself. Requests are normalised on the way in: texts
 * are cut and terminated, flags become 0 or 1, and unusable conditions are switched off instead of
 * being refused.
 */
#include "pageview/find_engine.h"

#include <algorithm>

#include "pageview/search_numbers.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"

namespace pageview {

void ClearColumnSearchConditions(ColumnSearchConditions& c) {
    auto version = c.BRegexpVersion;
    // The reset covers the whole structure, so the entry point is saved around it; losing it would
    // make regular expressions look unavailable.
    c = ColumnSearchConditions{};
    c.BRegexpVersion = version;
}

FindEngine& ConstructFindEngine(FindEngine& engine) {
    engine.findMutex = platform::NamedMutex::Open(kFindMutexName);
    platform::LoadRegexLibrary(&engine.library);
    engine.block.BRegexpVersion = engine.library.bRegexpVersion;
    engine.columns.BRegexpVersion = engine.library.bRegexpVersion;
    engine.findDialog = platform::kNoWindow;
    ClearColumnSearchConditions(engine.columns);
    return engine;
}

std::unique_ptr<FindEngine> ConstructFindEngine() {
    auto engine = std::make_unique<FindEngine>();
    ConstructFindEngine(*engine);
    return engine;
}

namespace {

// The base separates the operations: each failure code is this number plus the step that failed,
// so the three ranges must not overlap.
HistoryFileCall Call(const settings::AppSettings& app, int16_t base) {
    return {settings::Text(app.findHistoryPath), base, kFindProgramName};
}

intptr_t BlockParam(const FindEngine& engine) {
    return reinterpret_cast<intptr_t>(&engine.block);
}

} // namespace

int16_t LoadFindHistory(FindEngine& engine, const settings::AppSettings& app) {
    const int16_t code = LoadHistoryFile(engine.block.history, Call(app, 1001));
    if (code == 0 && engine.findDialog)
        platform::ui::SendMessage(engine.findDialog, kHistoryLoadedMessage, 0, BlockParam(engine));
    return code;
}

int16_t SaveFindHistory(const FindEngine& engine, const settings::AppSettings& app) {
    return SaveHistoryFile(engine.block.history, Call(app, 1007));
}

int16_t ClearFindHistory(const FindEngine& engine, const settings::AppSettings& app) {
    return ClearHistoryFile(Call(app, 1013));
}

int16_t SendFindOptionsToDialog(FindEngine& engine, const settings::AppSettings& app) {
    // New options would differ from the last-option bytes, and SearchButton would answer the next
    // press with a new search instead of a step to the next hit.
    if (engine.block.LastSearchValid == 1) return 1;
    const settings::WindowSettings& ws = app.windowSettings;
    engine.block.WordUnit = ws.WordUnit;
    engine.block.Uppercase = ws.Uppercase;
    engine.block.RegularExpression = ws.RegularExpression;
    engine.block.AutoClose = ws.AutoClose;
    // The dialog handles this before the call returns. Without the library it sets the block's
    // RegularExpression back to 0, whatever the settings held.
    if (engine.findDialog)
        platform::ui::SendMessage(engine.findDialog, kFindOptionsChangedMessage, 0, BlockParam(engine));
    return 0;
}

void StoreFindOptions(const FindEngine& engine, settings::AppSettings& app) {
    settings::WindowSettings& ws = app.windowSettings;
    ws.WordUnit = engine.block.WordUnit;
    ws.Uppercase = engine.block.Uppercase;
    ws.RegularExpression = engine.block.RegularExpression;
    ws.AutoClose = engine.block.AutoClose;
}

namespace {

// Copies a terminated text of at most capacity - 1 units, whatever the source holds.
template <size_t N> void CopyBounded(std::array<char16_t, N>& to, const char16_t* from, size_t fromCapacity) {
    to.fill(0);
    // N - 1 keeps the final unit zero, and fromCapacity ends the read if the source has no
    // terminator. With N 5 and 8 unterminated source units, 4 are copied.
    const size_t limit = std::min(N - 1, fromCapacity);
    for (size_t i = 0; i < limit && from[i]; ++i)
        to[i] = from[i];
}

bool ValidOperator(int16_t op) {
    return op >= 0 && op <= 5;
}

} // namespace

void TakeFindRequest(FindEngine& engine, const settings::FindRequest& r) {
    FindDialogBlock& b = engine.block;
    CopyBounded(b.SearchText, r.searchText, settings::kFindRequestTextCapacity);
    // Any non-zero flag becomes exactly 1, since SearchButton compares these bytes with the
    // last-option bytes for equality.
    b.WordUnit = r.WordUnit ? 1 : 0;
    b.Uppercase = r.Uppercase ? 1 : 0;
    b.RegularExpression = r.RegularExpression && engine.library.boMatch ? 1 : 0;
}

void TakeColumnRequest(FindEngine& engine, const settings::ColumnFindRequest& r) {
    ColumnSearchConditions& c = engine.columns;
    for (size_t i = 0; i < c.regex.size(); ++i) {
        RegexCondition& d = c.regex[i];
        d.Column = r.regexColumn[i];
        d.ColumnInvalid = 0;
        CopyBounded(d.RegexPattern, r.regexPattern[i], settings::kColumnPatternCapacity);
        // The column and pattern stay in the row even when it is disabled.
        d.Enabled = r.regexEnabled[i] && d.Column > 0 ? 1 : 0;
    }
    for (size_t i = 0; i < c.number.size(); ++i) {
        NumberCondition& d = c.number[i];
        d.Column = r.numberColumn[i];
        d.Length = r.numberLength[i];
        d.Operator = r.numberOperator[i];
        d.ColumnInvalid = d.LengthInvalid = d.ValueInvalid = 0;
        CopyBounded(d.Value, r.numberValue[i], settings::kColumnNumberValueCapacity);
        // The view is built up to the terminator, which CopyBounded has guaranteed. A length of 32
        // passes; 33 disables the row, as does an operator of 6.
        const bool sound = d.Column > 0 && d.Length >= 1 && d.Length <= 32 && ValidOperator(d.Operator) &&
                           IsDecimalText(std::u16string_view(d.Value.data()));
        d.Enabled = r.numberEnabled[i] && sound ? 1 : 0;
    }
    for (size_t i = 0; i < c.text.size(); ++i) {
        TextCondition& d = c.text[i];
        d.Column = r.textColumn[i];
        d.Length = r.textLength[i];
        d.Operator = r.textOperator[i];
        d.ColumnInvalid = d.LengthInvalid = 0;
        CopyBounded(d.Value, r.textValue[i], settings::kColumnTextValueCapacity);
        const bool sound = d.Column > 0 && d.Length >= 1 && d.Length <= 1024 && ValidOperator(d.Operator);
        d.Enabled = r.textEnabled[i] && sound ? 1 : 0;
    }
}

} // namespace pageview
