// Message boxes. Every box is recorded (owner, title, text, flags) and printed on standard error, so
// that tests and headless runs see what the user would see. Without a display backend (REKTA_UI=headless,
// or none installed) the box answers at once with the reply a test set, or with its first button.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/handles.h"

namespace platform {

// Buttons (low nibble) and icons, with the values the callers store and compare.
inline constexpr uint32_t kMbOk = 0x0;
inline constexpr uint32_t kMbOkCancel = 0x1;
inline constexpr uint32_t kMbAbortRetryIgnore = 0x2;
inline constexpr uint32_t kMbYesNoCancel = 0x3;
inline constexpr uint32_t kMbYesNo = 0x4;
inline constexpr uint32_t kMbRetryCancel = 0x5;
inline constexpr uint32_t kMbIconError = 0x10;
inline constexpr uint32_t kMbIconQuestion = 0x20;
inline constexpr uint32_t kMbIconWarning = 0x30;
inline constexpr uint32_t kMbIconInformation = 0x40;
inline constexpr uint32_t kMbDefButton2 = 0x100;
inline constexpr uint32_t kMbTopmost = 0x40000;

// Replies.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

struct MessageBoxRecord {
    WindowHandle owner = kNoWindow;
    std::u16string title;
    std::u16string text;
    uint32_t flags = 0;
    int reply = 0;
};

// Shows a box and returns the button chosen.
int MessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view title, uint32_t flags);

// A display backend that shows the box and returns the reply. The UI layer installs the display's own
// as the default; a test may put another in its place, and an empty one brings the default back.
using MessageBoxBackend = std::function<int(const MessageBoxRecord&)>;
void SetMessageBoxBackend(MessageBoxBackend backend);
void SetDefaultMessageBoxBackend(MessageBoxBackend backend);

// For tests: the boxes shown so far in this process, and the reply of the next boxes (0 = first button).
std::vector<MessageBoxRecord> RecordedMessageBoxes();
void ClearRecordedMessageBoxes();
void SetMessageBoxReply(int reply);

} // namespace platform
