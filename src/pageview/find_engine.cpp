#include "pageview/find_engine.h"

#include "platform/ui/window.h"
#include "settings/app_settings.h"

namespace pageview {

void ClearColumnSearchConditions(ColumnSearchConditions& c) {
    auto version = c.BRegexpVersion;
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
    if (engine.block.LastSearchValid == 1) return 1;
    const settings::WindowSettings& ws = app.windowSettings;
    engine.block.WordUnit = ws.WordUnit;
    engine.block.Uppercase = ws.Uppercase;
    engine.block.RegularExpression = ws.RegularExpression;
    engine.block.AutoClose = ws.AutoClose;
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

} // namespace pageview
