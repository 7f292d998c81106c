// The hand-over mailbox in InstanceMap: a program that wants a document (and, from the search program,
// a search) shown in a running viewer window leaves it here under the registry mutex and sends the
// window 32837. One slot: the last writer wins. The fields are the mailbox* members of InstanceMap.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "settings/app_settings.h"

namespace settings {

// What a window with a dialog open answers a hand-over; the mailbox stays for the next reader.
inline constexpr std::u16string_view kHandOverRefusedText = u"作品の切替前にダイアログを閉じてください";

// The first listed window other than this one that shows a document; -1 when there is none.
int FindHandOverTarget(const AppSettings& app);
// Writes path, style name and the window's pending flag into the mailbox, activates the listed window
// `index` and sends it 32837. False (nothing written or sent) when the index names no other living
// window or the registry fails.
bool HandOverDocument(AppSettings& app, int index, std::u16string_view path, std::u16string_view style);
// Reads path (512 units) and style name (65), picks up a pending search, clears the flag.
bool ReadHandOverMailbox(AppSettings& app, std::span<char16_t> path, std::span<char16_t> style);
// Copies kind, line and the request block of that kind into the window, whatever the flag.
bool ReadHandOverFindRequest(AppSettings& app);
// Activate the listed window registered just before / after this one (by sequence number).
void ActivatePreviousWindow(AppSettings& app);
void ActivateNextWindow(AppSettings& app);

} // namespace settings
