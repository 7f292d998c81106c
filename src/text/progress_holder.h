// The holder through which long operations drive the window's one progress dialog. Until the dialog
// exists it records what it was sent: the captions (ProgressCaptionMessage) and the percentages
// (ProgressPercentMessage), and whether it is shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {

inline constexpr uint32_t kProgressPercentMessage = 32796;
inline constexpr uint32_t kProgressCaptionMessage = 32797;

struct ProgressHolder {
    uint64_t dialogWindow = 0; // the dialog's window handle
    bool shown = false;
    std::vector<std::u16string> captions;
    std::vector<int> percents;
};

// Each accepts a null holder (no dialog).
inline void SendProgressCaption(ProgressHolder* p, std::u16string_view caption) {
    if (p) p->captions.emplace_back(caption);
}
inline void SendProgressPercent(ProgressHolder* p, int percent) {
    if (p) p->percents.push_back(percent);
}
inline void ShowProgress(ProgressHolder* p, bool show) {
    if (p) p->shown = show;
}

} // namespace text
