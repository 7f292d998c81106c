// The holder through which long operations drive the window's one progress dialog: the caption
// (ProgressCaptionMessage, which also resets the bar), the percentage (ProgressPercentMessage) and
// whether it is shown. Everything sent is also recorded, so a holder without a dialog (tests, tools)
// still tells what an operation reported. The callers dispatch pending window messages before each new
// percentage, so the dialog repaints while the window thread works.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

inline constexpr uint32_t kProgressPercentMessage = 32796;
inline constexpr uint32_t kProgressCaptionMessage = 32797;
// The dialog's bar control.
inline constexpr int32_t kProgressBarControl = 40287;

struct ProgressHolder {
    uint64_t dialogWindow = 0; // the dialog's window handle (0: none yet)
    bool shown = false;
    // While set, a shown dialog comes on screen only after this long (the display's side: the dialog counts
    // as shown at once), so that work ending sooner never flashes it up over what is being drawn.
    uint32_t showDelayMs = 0;
    std::vector<std::u16string> captions;
    std::vector<int> percents;
    // For each percentage: the dialog's bar position read back after it was sent while the dialog was
    // visible, or -1 when there was no visible dialog.
    std::vector<int> shownPositions;
    // Called after each caption, percentage and show or hide has reached the dialog (developer and test
    // hook).
    std::function<void(const ProgressHolder&)> afterChange;
};

// Each accepts a null holder (no dialog).
void SendProgressCaption(ProgressHolder* p, std::u16string_view caption);
void SendProgressPercent(ProgressHolder* p, int percent);
void ShowProgress(ProgressHolder* p, bool show);

} // namespace text
