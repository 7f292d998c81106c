// The viewer's entry point. Until the main window exists it builds the window's context the way the
// window will: command line, program paths, INI settings, the style and archive named on the command
// line; then it exits.
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/ui/message_box.h"
#include "settings/app_settings.h"
#include "settings/error_box.h"
#include "settings/ini_settings.h"
#include "settings/paths.h"
#include "settings/style_settings.h"
#include "settings/work_folder.h"

namespace {

// The close code the window ends its creation with when a start-up step fails.
constexpr int kCloseOnStartupFailure = 5;

int Run() {
    auto app = settings::CreateAppSettings();
    settings::SetCurrentAppSettings(app.get());
    settings::LoadSettingsFromIni(*app);

    std::u16string_view style = settings::Text(app->styleName);
    if (!style.empty()) {
        uint32_t code = 0;
        int r = settings::ReadStyleFile(*app, style, code);
        if (r == settings::kStyleFileOpenError || r == settings::kStyleFileReadError) {
            settings::ShowErrorBox(0,
                                   r == settings::kStyleFileOpenError ? u"スタイルファイル オープンエラー"
                                                                      : u"スタイルファイル リードエラー",
                                   r, code);
            return kCloseOnStartupFailure;
        }
    }
    std::u16string document(settings::Text(app->documentPath));
    if (!settings::IsScrapbookWindow(*app) && !document.empty() && settings::IsZipPath(document)) {
        std::vector<std::u16string> files;
        if (settings::UnpackZipToTemp(document, files) == 0) {
            platform::MessageBox(0, u"テキストファイルが含まれていません", settings::ProgramName(),
                                 platform::kMbIconWarning);
            return kCloseOnStartupFailure;
        }
        settings::SetText(app->documentPath, files.front());
        std::u16string folder, name;
        settings::SplitFolderAndName(files.front(), folder, name);
        settings::SetText(app->documentFileName, name);
        app->archiveFlag = 1;
    }
    if (settings::IsZipPath(settings::Text(app->extraPath))) app->archiveFlag = 1;
    settings::SetCurrentAppSettings(nullptr);
    settings::DestroyAppSettings(std::move(app));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    // Started through PATH, argv[0] has no folder: the program's own path locates its INI file.
    if (!args.empty() && args[0].find('/') == std::string::npos) {
        std::u16string self = platform::ModuleFileName();
        if (!self.empty()) args[0] = platform::Utf16ToUtf8(self);
    }
    platform::SetCommandLineArgs(args);
    return Run() == 0 ? 0 : 1;
}
