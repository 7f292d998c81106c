// The catalogue program's process: registers the window class, reads the key bindings, creates the
// index or bookshelf window at the place its INI section keeps, shows it and runs the message loop with
// the four modeless dialogs and the accelerators.
#pragma once

#include "catalogue/catalogue_window.h"

namespace catalogue {

// The main window, created and shown (0 when none was made: another window of the kind runs).
platform::WindowHandle StartCatalogueWindow(CatalogueDialogSlots& slots);
int RunCatalogueMessageLoop(const CatalogueDialogSlots& slots);
// One message of the loop: to the modeless dialog it is for, else through the accelerators, else
// dispatched. A key of the window's table pressed in a modeless dialog reaches the window as its command.
void DispatchCatalogueMessage(const CatalogueDialogSlots& slots, platform::ui::Message& message);
// The exit code: the quit code, or -1 when the class or the window could not be made.
int CatalogueWinMain();

} // namespace catalogue
