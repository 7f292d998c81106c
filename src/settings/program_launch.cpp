/*
 * Turns templates and paths into argument arrays, starts them as child processes and counts those
 * still running. User templates go through SplitTemplate, then ExpandPlaceholders, and end in
 * StartUserProgram, which does not wait for the child. The viewer, search and catalogue programs
 * go through StartProgram, which blocks until the child is ready, has ended or the time is up.
 * Both ways finish in KeepUntilEnded, which hands the process to a waiter and keeps the shared
 * Running counter. Selection templates may instead end at the desktop's opener.
 */
#include "settings/program_launch.h"

#include <sys/stat.h>

#include <atomic>

#include "platform/base/last_error.h"
#include "platform/base/strings.h"
#include "platform/fs/files.h"
#include "platform/fs/user_folders.h"
#include "platform/ipc/process.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "settings/error_box.h"

namespace settings {

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// A user's template as arguments: blanks outside double quotes separate them, the quotes only group.
std::vector<std::u16string> SplitTemplate(std::u16string_view text) {
    std::vector<std::u16string> out;
    std::u16string current;
    // any records that an argument has begun even if it holds no characters, so "" in the template
    // yields an empty argument. The template -g "a b"c "" gives three arguments: -g, a bc and an
    // empty one.
    bool quoted = false, any = false;
    for (char16_t c : text) {
        if (c == u'"') {
            // A quote toggles grouping wherever it stands, also inside a word; one that is never
            // closed groups everything up to the end of the text.
            quoted = !quoted;
            any = true;
        } else if (IsBlank(c) && !quoted) {
            if (any) out.push_back(std::move(current));
            // The string was possibly moved from just above, so it is cleared to have a known
            // state before the next argument.
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    // The last argument has no blank after it and would be lost without this.
    if (any) out.push_back(std::move(current));
    return out;
}

// The line number as text, cut to its last nine digits: 1234567890 gives "234567890". A negative
// number may take ten units, so that -123456789 keeps its sign.
std::u16string LineText(int32_t line) {
    std::u16string text = platform::ToU16(line);
    const size_t keep = line < 0 ? 10 : 9;
    return text.size() > keep ? text.substr(text.size() - keep) : text;
}

// The template walk: each "%x" the lookup knows is replaced (quoted: what the text the template stands
// for writes around it), any other percent sign stays and the next character counts on its own.
template <class Lookup> std::u16string ExpandPlaceholders(std::u16string_view text, Lookup lookup) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A percent sign at the very end has no character to look up and is copied as ordinary
        // text.
        if (text[i] == u'%' && i + 1 < text.size()) {
            if (std::optional<std::u16string> value = lookup(text[i + 1])) {
                // Only the template is walked, never the inserted value, so a document name that
                // contains "%L" goes in unchanged.
                out += *value;
            } else {
                // The character after the sign counts as an ordinary one.
                out += text[i];
                out += text[i + 1];
            }
            // Passes over the character after the sign in both cases. In "%%F" the second sign is
            // therefore used up by the first, and the text stays "%%F" with no document inserted.
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Only the text is folded, and only A to Z, so the prefix must be given in lower case.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Works on the UTF-8 bytes and leaves only letters, digits and - . _ ~ as they are. A blank
// becomes "%20", "é" becomes "%C3%A9", and "&" becomes "%26", so it cannot begin a new query field
// in the address.
std::u16string PercentEncode(std::u16string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string out;
    // The byte must be unsigned: as a negative char, c >> 4 would index in front of kHex.
    for (unsigned char c : platform::Utf16ToUtf8(text)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char16_t>(c);
        } else {
            out += u'%';
            out += static_cast<char16_t>(kHex[c >> 4]);
            out += static_cast<char16_t>(kHex[c & 15]);
        }
    }
    return out;
}

std::atomic<int>& Running() {
    static std::atomic<int> running{0};
    return running;
}

// Every child is collected by its own waiter when it ends, which also counts it off.
void KeepUntilEnded(platform::Process process) {
    // Counted before the hand-over, since a child that has already ended could otherwise be
    // counted off first and take the counter below zero.
    ++Running();
    platform::ReapWhenEnded(std::move(process), [] { --Running(); });
}

int32_t StartArguments(const std::vector<std::u16string>& argv, std::u16string_view folder) {
    if (argv.empty() || argv[0].empty()) return -1;
    if (StartUserProgram(argv, folder)) return 0;
    const uint32_t error = platform::GetLastError();
    // 0 means started to the callers, so a failure that left no error code is reported as -1.
    return error == 0 ? -1 : static_cast<int32_t>(error);
}

} // namespace

bool IsWebAddress(std::u16string_view text) {
    return StartsWithNoCase(text, u"http://") || StartsWithNoCase(text, u"https://");
}

bool IsExecutableFile(std::u16string_view path) {
    struct stat st;
    const std::string p = platform::NativePath(path);
    // Directories carry execute bits as well, hence the test for a regular file. A bare command
    // name is refused because the native path must begin with '/'.
    return !p.empty() && p[0] == '/' && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           (st.st_mode & 0111) != 0;
}

bool StartUserProgram(const std::vector<std::u16string>& argv, std::u16string_view folder) {
    platform::ProcessStdio stdio;
    stdio.folder = std::u16string(folder);
    auto process = platform::StartProcess(argv, stdio);
    if (!process) return false;
    KeepUntilEnded(std::move(*process));
    return true;
}

bool StartProgram(const std::vector<std::u16string>& argv) {
    auto process = platform::StartProcess(argv);
    if (!process) return false;
    // Until it answers, at most 10 s; a program that ends before is not waited for.
    for (uint32_t waited = 0; waited < kProgramReadyTimeoutMs; waited += 100) {
        if (platform::WaitForProcessReady(process->Id(), 100)) break;
        // Wait(0) only polls; any result but a timeout means there is nothing left to wait for.
        if (process->Wait(0) != platform::WaitResult::kTimeout) break;
    }
    // Reached on a timeout too, so true means the program was started, not that it is ready.
    KeepUntilEnded(std::move(*process));
    return true;
}

bool StartViewerWithDocument(std::u16string_view viewerPath, std::u16string_view path,
                             std::u16string_view extra, int16_t charSelect, std::u16string_view style) {
    return StartProgram(ViewerArguments(viewerPath, path, extra, 999, charSelect, style));
}

bool StartScrapbookViewer(std::u16string_view viewerPath) {
    return StartProgram({std::u16string(viewerPath), u"", u"-0-888"});
}

bool StartGrepProgram(std::u16string_view grepPath) {
    return StartProgram({std::u16string(grepPath)});
}

int ReapStartedPrograms() {
    // Collects nothing itself: the waiters do that, and this only reads their counter.
    return Running().load();
}

std::vector<std::u16string> ViewerArguments(std::u16string_view executable, std::u16string_view document,
                                            std::u16string_view extraPath, int16_t windowNumber,
                                            int16_t charSelect, std::u16string_view style) {
    // With charSelect 2, window 999 and style "A" this is "-2-999-A"; without a style the last
    // dash stays, "-2-999-".
    std::u16string options = u"-" + platform::ToU16(charSelect) + u"-" + platform::ToU16(windowNumber) + u"-";
    options += style;
    // An empty document or extra path is still passed as an empty argument, which keeps the
    // options in fourth place.
    return {std::u16string(executable), std::u16string(document), std::u16string(extraPath), options};
}

void StartViewerProcess(std::u16string_view executable, std::u16string_view document,
                        std::u16string_view extraPath, int16_t windowNumber, int16_t charSelect) {
    StartProgram(ViewerArguments(executable, document, extraPath, windowNumber, charSelect));
}

void StartViewerForDocument(const AppSettings& app, std::u16string_view document,
                            std::u16string_view extraPath, int16_t charSelect) {
    const int16_t number = IsScrapbookWindow(app) ? kDefaultWindowNumber : app.windowNumber;
    StartViewerProcess(Text(app.programPath), document, extraPath, number, charSelect);
}

bool StartCatalogueProgram(std::u16string_view programPath, int16_t mode) {
    return StartProgram({std::u16string(programPath), u"-" + platform::ToU16(mode)});
}

std::optional<std::vector<std::u16string>> ExpandParameterTemplate(std::u16string_view parameters,
                                                                   std::u16string_view document, int32_t line,
                                                                   const std::u16string* voiceFile) {
    const std::u16string lineText = LineText(line);
    auto lookup = [&](bool quoted) {
        return [&, quoted](char16_t c) -> std::optional<std::u16string> {
            auto wrap = [quoted](std::u16string_view v) {
                return quoted ? u"\"" + std::u16string(v) + u"\"" : std::u16string(v);
            };
            switch (c) {
            case u'F':
            case u'f':
                return wrap(document);
            case u'L':
            case u'l':
                return lineText;
            case u'V':
            case u'v':
                if (voiceFile) return wrap(*voiceFile);
                // Without a voice file the placeholder is unknown, so "%V" stays in the argument
                // as written.
                return std::nullopt;
            default:
                return std::nullopt;
            }
        };
    };
    // The limit is that of the one command-line text the template stands for.
    if (ExpandPlaceholders(parameters, lookup(true)).size() > static_cast<size_t>(kExpandedParameterLimit))
        return std::nullopt;
    std::vector<std::u16string> out;
    for (const std::u16string& argument : SplitTemplate(parameters))
        out.push_back(ExpandPlaceholders(argument, lookup(false)));
    // An empty template gives an empty array, which callers must keep apart from the nothing
    // returned for an overlong one.
    return out;
}

std::optional<std::vector<std::u16string>> ExternalProgramArguments(std::u16string_view program,
                                                                    std::u16string_view document,
                                                                    std::u16string_view parameters,
                                                                    std::u16string_view zipParameters,
                                                                    bool zipFlag, int32_t line) {
    auto expanded = ExpandParameterTemplate(parameters, document, line);
    if (!expanded) return std::nullopt;
    std::vector<std::u16string> argv{std::u16string(program)};
    // The ZIP parameters are split but not expanded, so a "%F" among them reaches the program
    // literally, and they do not count towards the length limit.
    if (zipFlag)
        for (std::u16string& a : SplitTemplate(zipParameters))
            argv.push_back(std::move(a));
    for (std::u16string& a : *expanded)
        argv.push_back(std::move(a));
    return argv;
}

std::u16string SpeechProgramFolder(std::u16string_view program) {
    const size_t slash = program.rfind(u'/');
    // Keeping the '/' makes a program directly under the root give "/", so an empty result means
    // only that the path has no folder.
    return slash == std::u16string_view::npos ? std::u16string()
                                              : std::u16string(program.substr(0, slash + 1));
}

std::u16string DocumentProgramFolder(std::u16string_view document) {
    const size_t slash = document.rfind(u'/');
    if (!document.empty() && document[0] == u'/' && slash != std::u16string_view::npos) {
        // For "/a.txt" the folder is "/" itself; cutting before the slash would leave an empty
        // text.
        const std::u16string folder(document.substr(0, slash == 0 ? 1 : slash));
        struct stat st;
        if (::stat(platform::Utf16ToUtf8(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return folder;
    }
    // Also reached by addresses and relative paths, which do not begin with '/'.
    return platform::HomeFolder();
}

int32_t StartExternalProgram(std::u16string_view program, std::u16string_view document,
                             std::u16string_view parameters, std::u16string_view zipParameters, bool zipFlag,
                             int32_t line, std::u16string_view folder) {
    auto argv = ExternalProgramArguments(program, document, parameters, zipParameters, zipFlag, line);
    return argv ? StartArguments(*argv, folder) : -1;
}

int32_t StartSpeechProgram(std::u16string_view program, std::u16string_view voiceFile,
                           std::u16string_view document, std::u16string_view parameters, int32_t line,
                           std::u16string_view folder) {
    const std::u16string voice(voiceFile);
    auto expanded = ExpandParameterTemplate(parameters, document, line, &voice);
    if (!expanded) return -1;
    std::vector<std::u16string> argv{std::u16string(program)};
    argv.insert(argv.end(), expanded->begin(), expanded->end());
    // Held in a variable because the call below receives a view of it.
    const std::u16string own = SpeechProgramFolder(program);
    return StartArguments(argv, own.empty() ? folder : std::u16string_view(own));
}

std::optional<std::u16string> ExpandSelectionTemplate(std::u16string_view text, std::u16string_view selection,
                                                      std::u16string_view clipboard, int16_t maxExtract,
                                                      bool address) {
    const size_t limit = maxExtract > 0 ? static_cast<size_t>(maxExtract) : 0;
    auto insert = [&](std::u16string_view value) {
        // The cut comes before the encoding, so maxExtract counts characters of the source: with
        // 2, "a b" becomes "a " and then "a%20" in an address. The total limit below applies to
        // the encoded text.
        std::u16string_view cut = value.substr(0, std::min(limit, value.size()));
        return address ? PercentEncode(cut) : std::u16string(cut);
    };
    std::u16string out = ExpandPlaceholders(text, [&](char16_t c) -> std::optional<std::u16string> {
        if (c == u'S' || c == u's') return insert(selection);
        if (c == u'C' || c == u'c') return insert(clipboard);
        return std::nullopt;
    });
    if (out.size() > static_cast<size_t>(kExpandedShellLimit)) return std::nullopt;
    return out;
}

std::optional<ShellRequest> SelectionShellRequest(std::u16string_view command, std::u16string_view parameters,
                                                  std::u16string_view selection,
                                                  std::u16string_view clipboard, int16_t maxExtract) {
    ShellRequest request;
    auto target = ExpandSelectionTemplate(command, selection, clipboard, maxExtract, IsWebAddress(command));
    if (!target) return std::nullopt;
    request.target = std::move(*target);
    size_t total = 0;
    // Split before expansion, so a selection with blanks or quotes stays within its argument; each
    // argument decides for itself whether it is an address.
    for (const std::u16string& a : SplitTemplate(parameters)) {
        auto expanded = ExpandSelectionTemplate(a, selection, clipboard, maxExtract, IsWebAddress(a));
        if (!expanded) return std::nullopt;
        // The extra 1 stands for the separating blank: arguments of 3 and 5 characters count as 4
        // + 6 = 10. The target is not in this sum; it has the same limit on its own.
        total += expanded->size() + 1;
        request.arguments.push_back(std::move(*expanded));
    }
    if (total > static_cast<size_t>(kExpandedShellLimit)) return std::nullopt;
    return request;
}

void OpenHelpPage(platform::WindowHandle owner, std::u16string_view page, int32_t place) {
    const std::u16string path(page);
    // The callback can run after this function has returned, so it captures its own copy of the
    // path instead of the page view. The owner may be closed by then and is checked again; without
    // an owner the box is shown anyway.
    const bool started = platform::ui::ShellOpen(path, [owner, path, place](int32_t status) {
        if (!owner || platform::ui::IsWindow(owner)) ShowErrorBox(owner, path, place, status);
    });
    if (!started) ShowErrorBox(owner, u"ファイル オープンエラー", place, platform::GetLastError());
}

// A return of 0 says only that the clipboard could be opened. An overlong expansion, an empty
// target and a failed start also return 0, with error left at 0.
int32_t ShellOpenWithSelection(platform::WindowHandle owner, std::u16string_view selection,
                               std::u16string_view command, std::u16string_view parameters,
                               int16_t maxExtract, uint32_t& error, std::u16string_view folder) {
    error = 0;
    if (!platform::OpenClipboard(owner)) {
        // Read at once, before another call can replace the last error.
        error = platform::GetLastError();
        return kClipboardOpenFailed;
    }
    std::u16string clipboard = platform::GetClipboardText().value_or(u"");
    // Closed before anything is expanded or started, because other programs cannot open the
    // clipboard while it is held here.
    platform::CloseClipboard();
    // Text after the first NUL is dropped, so it cannot get into an argument or address.
    if (size_t nul = clipboard.find(u'\0'); nul != std::u16string::npos) clipboard.resize(nul);
    auto request = SelectionShellRequest(command, parameters, selection, clipboard, maxExtract);
    if (!request || request->target.empty()) return 0;
    // Tested on the expanded target, since a placeholder may have supplied the path. The arguments
    // are used only for an executable file; the opener gets the target alone.
    if (!IsWebAddress(request->target) && IsExecutableFile(request->target)) {
        std::vector<std::u16string> argv{request->target};
        argv.insert(argv.end(), request->arguments.begin(), request->arguments.end());
        StartUserProgram(argv, folder);
    } else {
        platform::ui::ShellOpen(request->target);
    }
    return 0;
}

} // namespace settings
