#include "settings/app_settings.h"

#include <atomic>

#include "platform/base/command_line.h"
#include "platform/ipc/named_mutex.h"
#include "settings/command_line.h"

namespace settings {
namespace {
std::atomic<AppSettings*> g_current{nullptr};
} // namespace

std::unique_ptr<AppSettings> CreateAppSettings(std::u16string_view commandLine) {
    auto app = std::make_unique<AppSettings>();
    ParseCommandLine(commandLine, *app);
    // A mutex that cannot be opened stays null; the registry reports it when it first needs it.
    app->registryMutex = OpaqueHandle::Own(platform::NamedMutex::Open(u"REKTAVIEWER_INIT_MUTEX"));
    app->keptCloseCode = 0;
    app->shutdownFlag = app->archiveFlag = app->sizeChangeSkip = app->printingFlag = 0;
    app->fullScreenFlag = app->fullScreenSwitchFlag = app->selectMode = app->pointerOperationFlag = 0;
    app->closingFlag = app->sizeMoveFlag = app->busyFlag = app->closeRequested = app->relayoutFlag = 0;
    return app;
}

std::unique_ptr<AppSettings> CreateAppSettings() {
    auto app = CreateAppSettings(platform::CommandLine());
    // The program's own start: a document named relative to the current folder is kept by its absolute
    // path, so its pictures are found beside it wherever the current folder goes later.
    SetText(app->documentPath, AbsoluteDocumentPath(Text(app->documentPath)));
    return app;
}

void DestroyAppSettings(std::unique_ptr<AppSettings> app) {
    if (!app) return;
    if (g_current.load() == app.get()) g_current.store(nullptr);
    app->registryMutex.Reset();
    app->registryMapping.Reset();
}

AppSettings* CurrentAppSettings() {
    return g_current.load();
}
void SetCurrentAppSettings(AppSettings* app) {
    g_current.store(app);
}

bool IsScrapbookWindow(const AppSettings& app) {
    return app.windowNumber == kScrapbookWindowNumber;
}

std::u16string_view GetOpenedFileName(const AppSettings& app) {
    return Text(app.documentFileName);
}

} // namespace settings
