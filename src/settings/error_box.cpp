/*
 * Formats failure and version texts and shows them in message boxes. ShowErrorBox gets its text
 * from FormatErrorBoxText and its caption from ProgramName, so a title set through SetProgramName
 * appears on each error box opened afterwards. The title is shared by the whole process, and a
 * mutex guards it against being read while another thread replaces it.
 */
#include "settings/error_box.h"

#include <mutex>

#include "platform/base/strings.h"
#include "platform/ui/message_box.h"

namespace settings {
namespace {

constexpr size_t kErrorTextMax = 499;

std::mutex g_nameMutex;
std::u16string g_programName = u"RektaViewer";

} // namespace

std::u16string ProgramName() {
    // The returned copy is made before the lock is released, so a later SetProgramName cannot
    // change it.
    std::lock_guard lock(g_nameMutex);
    return g_programName;
}

void SetProgramName(std::u16string_view name) {
    std::lock_guard lock(g_nameMutex);
    g_programName = name;
}

std::u16string FormatErrorBoxText(std::u16string_view text, int place, int64_t code) {
    // The code is shown as the signed 32-bit value the caller's last-error word holds.
    std::u16string out = std::u16string(text) + u" Place=" + platform::ToU16(place) + u" LastCode=" +
                         platform::ToU16(static_cast<int32_t>(code));
    // Place and code stand at the end, so they are what a long message loses first.
    if (out.size() > kErrorTextMax) {
        out.resize(kErrorTextMax);
        if (out.back() >= 0xD800 && out.back() <= 0xDBFF) out.pop_back(); // never half a pair
    }
    return out;
}

void ShowErrorBox(platform::WindowHandle owner, std::u16string_view text, int place, int64_t code) {
    platform::MessageBox(owner, FormatErrorBoxText(text, place, code), ProgramName(),
                         platform::kMbIconWarning);
}

void ShowVersionBox(platform::WindowHandle owner, std::u16string_view program, std::u16string_view about) {
    std::u16string text = std::u16string(program) + u" Version 2.6.19.0 x64";
    if (!about.empty()) text += u"\n\n" + std::u16string(about);
    platform::MessageBox(owner, text, u"バージョン情報", platform::kMbOk);
}

} // namespace settings
