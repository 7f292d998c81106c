// The catalogue program's run until its windows exist: the context and settings as the window builds
// them, then the first WM_SIZE's work headless (the update at the first start, the opening), and a line
// on standard output with what the list holds.
#pragma once

namespace catalogue {

int RunCatalogueProgram();

} // namespace catalogue
