// The viewer's command line: "program" ["%L=n"] document ["%L=n"] ["extra"] -charSelect-window-style,
// as the programs build it with "%s" "%s" "%s" -%d-%d-%s. The numbers follow only a quoted document;
// their fields are split at hyphens, so none can carry a sign of its own ("--1-999-x" gives 0, 1 and the
// style "999-x"). Items longer than their fields are cut.
#pragma once

#include <string>
#include <string_view>

#include "settings/app_settings.h"

namespace settings {

// Fills the path and command-line fields of the context (every derived path too) and creates the
// Scrapbook, Image and Style folders beside the program. False when nothing follows the program path
// or the line ends right after a line option; no caller relies on it.
bool ParseCommandLine(std::u16string_view commandLine, AppSettings& app);

// A document path as the programs keep it: absolute (one relative to the current folder is joined to it:
// its pictures are found beside it, and the current folder changes later) and without "." or ".." parts
// (one file is one history entry and one registry path), when the result fits a path field; a clipboard
// name ("*Clipboard1") or a web address stays as it is.
std::u16string AbsoluteDocumentPath(std::u16string_view path);

// The path with a final ".exe" stripped and "." + extension appended ("/app/RektaViewer" + "ini").
std::u16string ReplaceProgramExtension(std::u16string_view programPath, std::u16string_view extension);

} // namespace settings
