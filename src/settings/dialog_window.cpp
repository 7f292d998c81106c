#include "settings/dialog_window.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"

namespace settings {
namespace ui = platform::ui;

namespace {

platform::WindowHandle g_current = 0;
std::function<void()> g_whenClosed;

// Every dialog is closed: the one who waits for that is told, once.
void Change(platform::WindowHandle dialog) {
    const bool closed = g_current != 0 && dialog == 0;
    g_current = dialog;
    if (closed && g_whenClosed) std::exchange(g_whenClosed, {})();
}

// The procedures of the dialogs and pages opened through the wrappers, by window. A dialog's window is
// the first window its wrapper call meets (creation is synchronous); a property page is known on its
// WM_INITDIALOG by its template, since pages are made when first shown.
struct Waiting {
    bool sheet = false;
    std::vector<std::pair<uint32_t, ui::DialogProc>> procs; // template, procedure
};

struct Routing {
    std::map<platform::WindowHandle, ui::DialogProc> procs;
    std::vector<Waiting> waiting;
};

Routing& Routes() {
    static Routing r;
    return r;
}

ui::DialogProc Claim(platform::WindowHandle dialog, uint32_t msg, intptr_t lParam) {
    Routing& r = Routes();
    if (r.waiting.empty()) return nullptr;
    Waiting& w = r.waiting.back();
    if (!w.sheet) {
        if (w.procs.empty()) return nullptr;
        const ui::DialogProc proc = w.procs.front().second;
        w.procs.clear();
        return r.procs[dialog] = proc;
    }
    if (msg != ui::WM_INITDIALOG || !lParam) return nullptr;
    const uint32_t id = reinterpret_cast<const ui::PropSheetPage*>(lParam)->templateId;
    for (const auto& [templateId, proc] : w.procs)
        if (templateId == id) return r.procs[dialog] = proc;
    return nullptr;
}

intptr_t RecordingProc(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    Routing& r = Routes();
    auto it = r.procs.find(dialog);
    const ui::DialogProc proc = it != r.procs.end() ? it->second : Claim(dialog, msg, lParam);
    if (msg == ui::WM_INITDIALOG) g_current = ui::GetAncestorRoot(dialog);
    const intptr_t result = proc ? proc(dialog, msg, wParam, lParam) : 0;
    if (msg == ui::WM_NCDESTROY) Routes().procs.erase(dialog);
    return result;
}

// One wrapper call: its procedures wait for their windows; the previous dialog is restored at the end.
class Opening {
public:
    explicit Opening(Waiting waiting) : previous_(g_current) {
        Routes().waiting.push_back(std::move(waiting));
    }
    ~Opening() {
        Routes().waiting.pop_back();
        Change(previous_);
    }
    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;

private:
    platform::WindowHandle previous_;
};

} // namespace

platform::WindowHandle CurrentDialogWindow() {
    return g_current;
}

void SetCurrentDialogWindow(platform::WindowHandle dialog) {
    Change(dialog);
}

void WhenDialogsClosed(std::function<void()> then) {
    g_whenClosed = std::move(then);
}

intptr_t ModalDialogBox(uint32_t templateId, platform::WindowHandle owner, ui::DialogProc proc,
                        intptr_t param) {
    Opening opening({false, {{templateId, proc}}});
    return ui::DialogBoxParam(templateId, owner, RecordingProc, param);
}

intptr_t ModalPropertySheet(const ui::PropSheetHeader& header) {
    ui::PropSheetHeader routed = header;
    Waiting waiting{true, {}};
    for (ui::PropSheetPage& page : routed.pages) {
        waiting.procs.emplace_back(page.templateId, page.proc);
        page.proc = RecordingProc;
    }
    Opening opening(std::move(waiting));
    return ui::PropertySheet(routed);
}

void SetDefaultButtonStyle(platform::WindowHandle button, bool on) {
    if (!button) return;
    intptr_t style = ui::GetWindowLongPtr(button, ui::GWL_STYLE);
    style = on ? (style | ui::BS_DEFPUSHBUTTON) : (style & ~static_cast<intptr_t>(ui::BS_DEFPUSHBUTTON));
    ui::SendMessage(button, ui::BM_SETSTYLE, static_cast<uintptr_t>(style & 0xFFFF), 1);
    ui::SetWindowLongPtr(button, ui::GWL_STYLE, style);
    ui::InvalidateRect(button, nullptr, true);
    ui::UpdateWindow(button);
}

void MoveDefaultButton(platform::WindowHandle oldButton, platform::WindowHandle newButton) {
    SetDefaultButtonStyle(oldButton, false);
    SetDefaultButtonStyle(newButton, true);
    if (newButton) ui::SetFocus(newButton);
}

} // namespace settings
