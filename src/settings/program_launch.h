// Starting other programs: further viewer windows, the sibling programs (search, catalogue) and the
// programs the user configures (editors, speech programs, addresses opened through the shell). Every
// start uses an argument array; a template of the user is split into arguments by its own blanks and
// double quotes before its placeholders are expanded, so no inserted text can become another argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/app_settings.h"

namespace settings {

inline constexpr int kExpandedParameterLimit = 1023; // editor and speech templates
inline constexpr int kExpandedShellLimit = 8191;     // address and selection templates
inline constexpr uint32_t kProgramReadyTimeoutMs = 10000;
inline constexpr int32_t kClipboardOpenFailed = 10001;
inline constexpr int16_t kStyledWindowNumber = 998;
inline constexpr char16_t kVoiceInterfaceFile[] = u"RektaViewerVoiceIF.txt";

// An http or https address (any case).
bool IsWebAddress(std::u16string_view text);
// A regular file that may be run (an absolute path with an execute bit).
bool IsExecutableFile(std::u16string_view path);

// Starts a program of the user (argv, in folder; empty: ours) and lets it run on its own, collected when
// it ends. It is not waited for: it has no way to tell it is ready. False with the last error set when it
// could not be started.
bool StartUserProgram(const std::vector<std::u16string>& argv, std::u16string_view folder = {});

// Starts one of the programs of the system (the viewer, the catalogue or the search program) and waits
// until it answers messages (at most 10 s; one that ends before is not waited for). Like every start it
// is collected when it ends, so no child is left as a zombie. False when it could not be started.
bool StartProgram(const std::vector<std::u16string>& argv);
// argv [viewer, path, extra, "-charSelect-999-style"].
bool StartViewerWithDocument(std::u16string_view viewerPath, std::u16string_view path,
                             std::u16string_view extra, int16_t charSelect, std::u16string_view style);
bool StartScrapbookViewer(std::u16string_view viewerPath);
bool StartGrepProgram(std::u16string_view grepPath);
// How many of the programs started here are still running.
int ReapStartedPrograms();

// The viewer's argument array: [program, document, extra path, "-<charSelect>-<window>-<style>"].
std::vector<std::u16string> ViewerArguments(std::u16string_view executable, std::u16string_view document,
                                            std::u16string_view extraPath, int16_t windowNumber,
                                            int16_t charSelect, std::u16string_view style = {});
void StartViewerProcess(std::u16string_view executable, std::u16string_view document,
                        std::u16string_view extraPath, int16_t windowNumber, int16_t charSelect);
// A viewer for the document with this window's number (999 from the scrapbook window).
// Mode 895 opens the index window, 896 the bookshelf.
bool StartCatalogueProgram(std::u16string_view programPath, int16_t mode);
void StartViewerForDocument(const AppSettings& app, std::u16string_view document,
                            std::u16string_view extraPath, int16_t charSelect);

// The arguments of a parameter template: %F %f the document, %L %l the line, %V %v (with a voice file)
// the speech hand-over file; any other "%x" stays as written. Nothing when the text the template stands
// for (paths in double quotes) would exceed 1023 characters.
std::optional<std::vector<std::u16string>> ExpandParameterTemplate(std::u16string_view parameters,
                                                                   std::u16string_view document, int32_t line,
                                                                   const std::u16string* voiceFile = nullptr);
// The argument array of an editor: [program, ZIP parameters (when the document came from an archive)…,
// parameters…]; nothing when an expansion is too long.
std::optional<std::vector<std::u16string>> ExternalProgramArguments(std::u16string_view program,
                                                                    std::u16string_view document,
                                                                    std::u16string_view parameters,
                                                                    std::u16string_view zipParameters,
                                                                    bool zipFlag, int32_t line);
// The folder a speech program starts in: its path up to the last '/' (kept); empty without one.
std::u16string SpeechProgramFolder(std::u16string_view program);
// The folder a program started for a document works in: the document's own folder (of a local file
// whose folder exists), else the home folder. Never the viewer's current folder, which after an archive
// is its unpack folder.
std::u16string DocumentProgramFolder(std::u16string_view document);
// 0 started, -1 nothing to start (too long or no program), else the system error of the start. The
// editor starts in `folder`; the speech program in its own folder, or in `folder` when its path has none.
int32_t StartExternalProgram(std::u16string_view program, std::u16string_view document,
                             std::u16string_view parameters, std::u16string_view zipParameters, bool zipFlag,
                             int32_t line, std::u16string_view folder);
int32_t StartSpeechProgram(std::u16string_view program, std::u16string_view voiceFile,
                           std::u16string_view document, std::u16string_view parameters, int32_t line,
                           std::u16string_view folder);

// A command or parameter template with %S %s (the selection) and %C %c (the clipboard text), each cut
// to maxExtract characters (nothing when maxExtract ≤ 0). Inserted into an http or https address the
// text is percent-encoded (UTF-8). Nothing when the result would exceed 8191 characters.
std::optional<std::u16string> ExpandSelectionTemplate(std::u16string_view text, std::u16string_view selection,
                                                      std::u16string_view clipboard, int16_t maxExtract,
                                                      bool address);
// What the shell is asked: an address (http, https) or file to open, or a program with its arguments.
struct ShellRequest {
    std::u16string target;
    std::vector<std::u16string> arguments;
};
std::optional<ShellRequest> SelectionShellRequest(std::u16string_view command, std::u16string_view parameters,
                                                  std::u16string_view selection,
                                                  std::u16string_view clipboard, int16_t maxExtract);
// Reads the clipboard (owner opens it), expands both templates and hands the result to the shell: an
// address or file opens, an executable program starts. 0, or 10001 with the system error when the
// clipboard cannot be opened. A program started so works in `folder`.
// Opens a program's help page with the desktop's opener. A page that is not there is told at once
// ("ファイル オープンエラー"); an opener that cannot show it is told when it ends, with the page's path,
// the place and its exit status, as a program that cannot be started is told.
void OpenHelpPage(platform::WindowHandle owner, std::u16string_view page, int32_t place);

int32_t ShellOpenWithSelection(platform::WindowHandle owner, std::u16string_view selection,
                               std::u16string_view command, std::u16string_view parameters,
                               int16_t maxExtract, uint32_t& error, std::u16string_view folder = {});

} // namespace settings
