#include "pageview/find_engine.h"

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

} // namespace pageview
