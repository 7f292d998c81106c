// Switching the shown document: the question whether a new viewer takes it, the recent files, links,
// drops and the clipboard chain, the document commands of the File menu, back and forward, the menu
// state around long operations, the navigation bar and the starting of other programs. Each handler
// returns the message's result, or -1 when the message or command is not one of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/main_window.h"

namespace viewer {

// A clipboard document ("*Clipboard1" and the like): never stored, never read again.
inline bool IsClipboardPath(std::u16string_view path) {
    return path.substr(0, 2) == u"*C";
}

// Messages (document_switch.cpp, menu_state.cpp).
intptr_t OnDocumentSwitchMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t OnMenuStateMessage(MainWindowState& s, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Commands (document_commands.cpp, program_commands.cpp).
intptr_t OnDocumentCommand(MainWindowState& s, uint32_t id);
intptr_t OnProgramCommand(MainWindowState& s, uint32_t id);
// Hands a selection to external program 4 or 5 (its command and parameters expanded with the selection
// and the clipboard); a clipboard failure is shown as "クリップボードエラー".
void HandSelectionToProgram(MainWindowState& s, int program, const std::u16string& selection);

// WM_DROPFILES, WM_DRAWCLIPBOARD and WM_CHANGECBCHAIN.
intptr_t OnDropFiles(MainWindowState& s, uintptr_t drop);
intptr_t OnDrawClipboard(MainWindowState& s, uintptr_t wParam, intptr_t lParam);
intptr_t OnChangeClipboardChain(MainWindowState& s, uintptr_t wParam, intptr_t lParam);

// Joins what the window creation makes for document switching: the history, the navigation bar (made
// with the tool windows that start hidden, placed and shown at the first size) and the clipboard chain;
// LeaveDocumentSwitching undoes it.
void JoinDocumentSwitching(MainWindowState& s);
// Makes the navigation bar that JoinDocumentSwitching left for later (see CreateToolWindows).
void CreateNavigationBar(MainWindowState& s);
void PlaceNavigationBar(MainWindowState& s);
// Once placed, a bar on its default place keeps to the window's client area as the window manager moves,
// sizes, maximises or fills the screen with the window.
void FollowWindowWithNavigationBar(MainWindowState& s);
void LeaveDocumentSwitching(MainWindowState& s);

// Records the place shown now in the navigation history (path empty: the opened document).
void RecordVisit(MainWindowState& s, std::u16string_view path = {});
// The path a visit of the shown document is recorded with: the address or page for web and EPUB
// documents, empty (the opened document) for files.
std::u16string VisitPath(const MainWindowState& s);
// The encoding choice of the command line, or of the settings when it gives none.
int16_t CommandLineEncodingChoice(const settings::AppSettings& app);
// A fresh, empty text store for every holder; the pages of the old one go first.
void ReplaceWindowTextStore(MainWindowState& s);
// Unpacks an archive with the registry's "folder in use" check; -1 when the archive is damaged (the
// user was told), else the number of texts.
int UnpackArchive(MainWindowState& s, std::u16string_view archive, std::vector<std::u16string>& files);
// "テキストファイルが含まれていません": the reading position of a shown document is kept, then the window
// closes with code 2.
void CloseForArchiveWithoutText(MainWindowState& s);
// The bookkeeping every opening ends with: the recent files, the file step items, the import hosts.
void FinishOpening(MainWindowState& s);
// Opens a link target outside the document: web addresses through the shell or the window's own web
// import (LinkProgram), anything else only after the user agreed; programs are never run.
void OpenLinkTarget(MainWindowState& s, std::u16string_view target, bool viaWindow);

} // namespace viewer
