// rekta-bench folder-register DIR [COUNT]: registers the folder DIR headless as "登録(&R)" of the folders
// window does, every file's title read from its head, into a fresh Folder.db beside the texts. A DIR
// without texts is first filled with COUNT (default 1000) Shift_JIS texts of about 2 KB, 第0001話.txt on.
// Prints the files registered, the serial column and the time of the registration, then of a second one
// (which carries every file's position over).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench.h"
#include "databases/folder_registration.h"
#include "databases/folder_store.h"
#include "databases/folders_window.h"
#include "databases/serial_order.h"
#include "databases/tool_window_support.h"
#include "platform/base/strings.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
#include "settings/ini_settings.h"

namespace {

namespace fs = std::filesystem;

void WriteTexts(const fs::path& dir, int count) {
    fs::create_directories(dir);
    // 第 n 話, an author line, then lines of 雪 in Shift_JIS up to about 2 KB.
    std::string body;
    for (int line = 0; line < 20; ++line) {
        for (int i = 0; i < 48; ++i)
            body += "\x90\xe1";
        body += "\x81\x42\r\n";
    }
    for (int n = 1; n <= count; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", n);
        std::ofstream out(dir / (std::string("\xe7\xac\xac") + number + "\xe8\xa9\xb1.txt"),
                          std::ios::binary);
        out << "\x91\xe6" << number << "\x98\x62\r\n\x90\x85\x96\xd8\x97\x79\r\n\r\n" << body;
    }
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: rekta-bench folder-register DIR [COUNT]\n");
        return 2;
    }
    const fs::path dir = fs::absolute(args[0]);
    int column = 0;
    if (databases::ListSerialFiles(platform::Utf8ToUtf16(dir.string())).empty())
        WriteTexts(dir, args.size() > 1 ? std::stoi(args[1]) : 1000);
    const size_t files = databases::ListSerialFiles(platform::Utf8ToUtf16(dir.string()), &column).size();
    const fs::path db = dir / "Folder.db";
    fs::remove(db);
    platform::SetMessageBoxReply(platform::kIdOk);

    auto app = std::make_unique<settings::AppSettings>();
    settings::LoadBlocks([](std::u16string_view, std::u16string_view) { return std::nullopt; }, false,
                         app->windowSettings, app->sharedSettings);
    settings::SetText(app->folderDbPath, platform::Utf8ToUtf16(db.string()));
    app->folderGroups[0] = 1;
    databases::FolderManager m;
    databases::CreateFolderManager(m);
    m.appSettings = app.get();
    m.geometry.fill(0);
    m.geometry[0] = m.geometry[1] = -9999;
    databases::ShowSerialFoldersWindow(m, 0, nullptr);
    m.folder = platform::Utf8ToUtf16(dir.string());
    double times[2] = {};
    bool done = true;
    for (double& t : times) {
        const double start = bench::NowMs();
        done = databases::RegisterFolder(m, m.dialog, u"雪の連載", u"水木遥") && done;
        t = bench::NowMs() - start;
    }
    std::printf("files=%zu serial_column=%d ms=%.1f ms_again=%.1f rows=%d%s\n", files, column, times[0],
                times[1], databases::ListRowCount(m.fileList), done ? "" : " failed=1");
    databases::DestroyFolderManager(m);
    return done ? 0 : 1;
}

bench::BenchCommand command("folder-register", "DIR [COUNT]", Run);

} // namespace
