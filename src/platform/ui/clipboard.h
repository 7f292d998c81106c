// The clipboard's text (CF_UNICODETEXT): a block of UTF-16 units, normally ending in a 0 unit. This is
// the process-local clipboard of the headless backend; it must be opened before use and closed after.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/handles.h"

namespace platform {

// False when the clipboard is already open (or a test made opening fail).
bool OpenClipboard(WindowHandle owner);
void CloseClipboard();
// Both need the clipboard open; false otherwise.
bool EmptyClipboard();
bool SetClipboardText(std::u16string_view block);
// The text block, or nothing when the clipboard holds no text (or is not open).
std::optional<std::u16string> GetClipboardText();

// Whether the clipboard holds text (no need to open it).
bool ClipboardHasText();

// A display's clipboard, installed by the UI layer's display backend: the text then lives there, and the
// backend reports changes made by any program.
struct ClipboardBackend {
    std::function<void(std::u16string_view)> set;
    std::function<std::optional<std::u16string>()> get;
    // Whether text is offered, as last learnt (without waiting on the clipboard's owner); empty: get().
    std::function<bool()> has;
};
void SetClipboardBackend(ClipboardBackend backend);
// Called (without the clipboard open) after its text changed: by CloseClipboard after a change when no
// backend is installed, by the backend otherwise.
void SetClipboardChangedHandler(std::function<void()> handler);
void NotifyClipboardChanged();

// For tests: the next OpenClipboard calls fail while set.
void SetClipboardOpenFails(bool fails);

} // namespace platform
