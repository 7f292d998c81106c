// The process's command line as one text, rebuilt from argv: the program path in double quotes; then
// each argument in double quotes (an empty one as ""), except a line option (starting with "%L=" or
// "%l="), which stays bare, until the first argument that starts with '-'; from there on the arguments
// are joined as they are. Single blanks separate everything. The argv our programs pass to each other,
// [program, document, extra, "-5-3-Style name"], rebuilds to "program" "document" "extra" -5-3-Style name.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Stores the process's argv; call once at start.
void SetCommandLineArgs(int argc, const char* const* argv);
void SetCommandLineArgs(const std::vector<std::string>& argv);
// The rebuilt command line of the stored argv (empty before SetCommandLineArgs).
std::u16string CommandLine();
// The rebuild itself.
std::u16string BuildCommandLine(const std::vector<std::string>& argv);

} // namespace platform
