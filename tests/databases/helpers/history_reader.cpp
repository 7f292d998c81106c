// A second viewer process reading the access history: prints "waiting", then loads the entry of one key
// through the mutex bracket and prints what it read on one line.
//
// Usage: history_reader DATABASE KEY
#include <cstdio>
#include <string>
#include <unistd.h>

#include "databases/access_history.h"
#include "platform/base/strings.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::u16string database = platform::Utf8ToUtf16(argv[1]);
    std::u16string key = platform::Utf8ToUtf16(argv[2]);
    databases::HistoryStore store;
    databases::CreateHistoryStore(store);
    std::string line = "waiting\n";
    (void)!write(1, line.data(), line.size());
    settings::WindowSettings ws{};
    databases::HistoryLoad loaded;
    int rc = databases::LoadHistoryDocument(store, 0, database, key, ws, loaded);
    line = "loaded rc=" + std::to_string(rc) + " rows=" + std::to_string(loaded.rowCount) +
           " position=" + std::to_string(loaded.buffPosition) +
           " mark1=" + std::to_string(loaded.bookmarks[0]) +
           " desc1=" + platform::Utf16ToUtf8(platform::FixedView(loaded.descriptions[0])) + "\n";
    (void)!write(1, line.data(), line.size());
    databases::DestroyHistoryStore(store);
    return 0;
}
