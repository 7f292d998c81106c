// The shell's "open" and the thread keyboard hook.
//
// Contract:
// - ShellOpen opens an http(s) URL or an existing local file with the desktop's opener (xdg-open),
//   through an argument array (never a shell); any other target is refused (false). The opener runs on
//   its own: when it ends with a status other than 0 (it could not show the target), `failed` is called
//   later on this thread, from the message loop, with that status (-1: ended by a signal). Headless:
//   recorded only.
// - A keyboard hook sees every key message the UI thread retrieves, before it is dispatched (HC_ACTION,
//   wParam = virtual key, lParam = the message's key flags with bit 31 set for a release); a nonzero
//   answer swallows the message. Hooks run newest first; CallNextHookEx passes on.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui_types.h"

namespace platform::ui {

bool ShellOpen(std::u16string_view target, std::function<void(int32_t status)> failed = {});
// Headless record of what ShellOpen was asked to open (UTF-8).
std::vector<std::string> ShellOpenRequests();

using HookProc = intptr_t (*)(int32_t code, uintptr_t wParam, intptr_t lParam);
HookHandle SetWindowsHookEx(int32_t kind, HookProc proc);
bool UnhookWindowsHookEx(HookHandle hook);
intptr_t CallNextHookEx(HookHandle hook, int32_t code, uintptr_t wParam, intptr_t lParam);
// Tests: the next SetWindowsHookEx fails (0, last error set), as an exhausted system would answer.
void FailNextHookForTest();

} // namespace platform::ui
