// The commands that start or bring up other programs: the search program, the scrapbook window, the
// catalogue's two windows and the seven configured programs.
#include "pageview/document_export.h"
#include "pageview/page_view.h"
#include "pageview/view_position.h"
#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "settings/error_box.h"
#include "settings/instance_map.h"
#include "settings/paths.h"
#include "settings/program_launch.h"
#include "text/document_file.h"
#include "text/text_store.h"
#include "viewer/copy_commands.h"
#include "viewer/document_switch.h"
#include "viewer/key_binding_file.h"

namespace viewer {

namespace {

// Borrowed pointers into the shared settings, valid only as long as those are. zipParameters is
// null for programs 4 to 7, so it may be read only for 1 to 3.
struct Program {
    const char16_t* path;
    const char16_t* parameters;
    const char16_t* zipParameters;
};

// Numbers run from 1 to 7. Any other number falls into the default and yields the seventh program,
// so callers must check the range themselves.
Program ConfiguredProgram(const settings::SharedSettings& sh, int n) {
    switch (n) {
    case 1:
        return {sh.ProgramPath1, sh.Param1, sh.Zparam1};
    case 2:
        return {sh.ProgramPath2, sh.Param2, sh.Zparam2};
    case 3:
        return {sh.ProgramPath3, sh.Param3, sh.Zparam3};
    case 4:
        return {sh.ProgramPath4, sh.Param4, nullptr};
    case 5:
        return {sh.ProgramPath5, sh.Param5, nullptr};
    case 6:
        return {sh.ProgramPath6, sh.Param6, nullptr};
    default:
        return {sh.ProgramPath7, sh.Param7, nullptr};
    }
}

void ReportStartFailure(MainWindowState& s, std::u16string_view program, uint32_t id, int32_t error) {
    // Only a positive error opens the box, with the command id as its code. Zero and negative
    // results pass silently.
    if (error > 0)
        settings::ShowErrorBox(s.window, program, static_cast<int32_t>(id), static_cast<uint32_t>(error));
}

// The folder the configured programs work in: the document's as the user opened it (an archive's own
// folder, not the one it was unpacked into).
std::u16string ProgramFolder(const MainWindowState& s) {
    const settings::AppSettings& app = *s.app;
    std::u16string_view document = settings::Text(app.documentPath);
    if (app.archiveFlag) {
        // The two candidates are tried in order and the first zip path wins: with extraPath
        // "books\a.zip" the folder comes from that archive and the unpacked path is not used. If
        // neither is a zip path, the document's own path stays.
        for (std::u16string_view archive :
             {settings::Text(app.extraPath), text::GetUnpackedTextPath(*s.documentFile)})
            if (settings::IsZipPath(archive)) {
                document = archive;
                break;
            }
    }
    return settings::DocumentProgramFolder(document);
}

// The seven programs fall into three groups that receive different things: 1 to 3 the document and
// its line, 4 and 5 the selected text, 6 and 7 a hand-over file written for speech.
void RunConfiguredProgram(MainWindowState& s, uint32_t id) {
    settings::AppSettings& app = *s.app;
    // 46001 gives 1 and 46007 gives 7. OnProgramCommand lets no id outside that range through.
    const int n = static_cast<int>(id - 46000);
    const Program p = ConfiguredProgram(app.sharedSettings, n);
    // The settings hold fixed arrays, so 512 and 32 bound how far a text may be read. They must
    // not exceed the lengths of those arrays.
    const std::u16string program(platform::FixedView(std::span<const char16_t>(p.path, 512)));
    const std::u16string parameters(platform::FixedView(std::span<const char16_t>(p.parameters, 32)));
    const std::u16string_view document = settings::Text(app.documentPath);
    const int32_t line = pageview::GetTopLineNumber(*s.pageView);
    // The zip parameters are read inside this branch because the pointer is null for the later
    // programs.
    if (n <= 3) {
        const std::u16string zip(platform::FixedView(std::span<const char16_t>(p.zipParameters, 32)));
        ReportStartFailure(s, program, id,
                           settings::StartExternalProgram(program, document, parameters, zip,
                                                          app.archiveFlag != 0, line, ProgramFolder(s)));
    } else if (n <= 5) {
        // The program is looked up again by its number there, and a failure is reported there too,
        // so nothing is left to report here.
        HandSelectionToProgram(s, n, SelectionText(s));
    } else {
        const std::u16string voice = settings::GetProgramFolder(app) + settings::kVoiceInterfaceFile;
        int32_t lines = 0, error = 0;
        // A program started on a file that could not be written would read an old text or none.
        if (const int32_t r =
                pageview::WriteSpeechHandOverFile(*s.pageView, *s.documentFile, &lines, &error)) {
            ReportExportFailure(s, r, error);
            return;
        }
        ReportStartFailure(
            s, program, id,
            settings::StartSpeechProgram(program, voice, document, parameters, line, ProgramFolder(s)));
    }
}

} // namespace

// The program number follows the same 1 to 7 as ConfiguredProgram, and the caller supplies the
// selection text. The result r is the code shown in the box and error the detail beside it; 0
// means success and shows nothing.
void HandSelectionToProgram(MainWindowState& s, int program, const std::u16string& selection) {
    const settings::SharedSettings& sh = s.app->sharedSettings;
    const Program p = ConfiguredProgram(sh, program);
    const std::u16string command(platform::FixedView(std::span<const char16_t>(p.path, 512)));
    const std::u16string parameters(platform::FixedView(std::span<const char16_t>(p.parameters, 32)));
    uint32_t error = 0;
    const int32_t r = settings::ShellOpenWithSelection(s.window, selection, command, parameters,
                                                       sh.MaxExtract, error, ProgramFolder(s));
    if (r != 0) settings::ShowErrorBox(s.window, u"クリップボードエラー", r, error);
}

// Returns 0 for every id it owns, even when the command is disabled or the start failed, and -1
// only for ids that are not its own. A caller can therefore tell a handled command from a foreign
// one.
intptr_t OnProgramCommand(MainWindowState& s, uint32_t id) {
    settings::AppSettings& app = *s.app;
    switch (id) {
    case 40538:
        if (!CommandRowEnabled(40538)) return 0;
        // A known window is brought forward instead of starting the program a second time. The
        // scrapbook and the catalogue below follow the same rule.
        if (app.searchProgramWindow)
            settings::ActivateWindow(app.searchProgramWindow);
        else
            settings::StartGrepProgram(settings::Text(app.searchProgramPath));
        return 0;
    case 41000:
        // The scrapbook window ignores the command, since it would only open itself.
        if (settings::IsScrapbookWindow(app)) return 0;
        if (app.scrapbookWindow)
            settings::ActivateWindow(app.scrapbookWindow);
        else
            settings::StartScrapbookViewer(settings::Text(app.programPath));
        return 0;
    case 41201:
    case 41202: {
        if (!CommandRowEnabled(static_cast<uint16_t>(id))) return 0;
        // The id selects a matching pair: 41201 the index window and start number 895, 41202 the
        // bookshelf window and 896. Both must change together.
        const platform::WindowHandle w =
            id == 41201 ? app.catalogueIndexWindow : app.catalogueBookshelfWindow;
        if (w)
            settings::ActivateWindow(w);
        else
            settings::StartCatalogueProgram(settings::Text(app.catalogueProgramPath),
                                            id == 41201 ? 895 : 896);
        return 0;
    }
    default:
        // This range check is what keeps the program number within 1 to 7. A disabled command
        // still returns 0, as it has been dealt with.
        if (id >= 46001 && id <= 46007) {
            if (CommandRowEnabled(static_cast<uint16_t>(id))) RunConfiguredProgram(s, id);
            return 0;
        }
        return -1;
    }
}

} // namespace viewer
