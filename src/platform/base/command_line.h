// The process's command line as one text, rebuilt from argv: the program path in double quotes; then
// the document (the first argument that is not a line option, "%L=" or "%l=") in double quotes, whatever
// it starts with; line options bare; further arguments in double quotes (an empty one as "") until the
// first that starts with '-'; from there on the arguments are joined as they are. Single blanks separate
// everything. The argv our programs pass to each other, [program, document, extra, "-5-3-Style name"],
// rebuilds to "program" "document" "extra" -5-3-Style name.
//
// Arguments are file names: their bytes are kept as NameFromNative keeps them, and a double quote inside
// a quoted one is written as kQuoteInArgument, so that the quotes around it stay the only ones and no part
// of a name is read as an option. CommandLineArgument turns a quoted item back into the argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// U+DC22, the byte-keeping escape of '"' (which NameFromNative never makes: it keeps ASCII as it is).
inline constexpr char16_t kQuoteInArgument = 0xDC22;

// Stores the process's argv; call once at start.
void SetCommandLineArgs(int argc, const char* const* argv);
void SetCommandLineArgs(const std::vector<std::string>& argv);
// The rebuilt command line of the stored argv (empty before SetCommandLineArgs).
std::u16string CommandLine();
// The rebuild itself.
std::u16string BuildCommandLine(const std::vector<std::string>& argv);
// A quoted item of a rebuilt command line as the argument it came from.
std::u16string CommandLineArgument(std::u16string_view quoted);

} // namespace platform
