// The floating navigation bar's shared dialog procedure (see the header); the viewer's and the
// catalogue's bars each describe their buttons and owner.
#include "frame/navigation_bar.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "settings/dialog_window.h"

namespace frame {
namespace ui = platform::ui;

namespace {
// Carries the bar's left edge in wParam and its top in lParam, in screen coordinates. It lies just
// above the button-state range, so the range test below does not catch it.
constexpr uint32_t kNavigationBarMovedMessage = 32836;
} // namespace

// Keeps no state of its own: each message is answered from the spec passed with it, so the caller
// has to supply the same description every time.
intptr_t NavigationBarDialogProc(const NavigationBarSpec& spec, platform::WindowHandle d, uint32_t msg,
                                 uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case ui::WM_INITDIALOG:
        // These three start disabled and wait for a "possible" message to switch them on.
        for (int32_t id : {spec.backButton, spec.forwardButton, spec.updateButton})
            ui::EnableWindow(ui::GetDlgItem(d, id), false);
        for (const NavigationBarButton& b : spec.buttons) {
            const platform::WindowHandle button = ui::GetDlgItem(d, b.id);
            const platform::WindowHandle tip =
                ui::CreateWindowEx(0, ui::kTooltipClass, u"", ui::WS_POPUP, 0, 0, 0, 0, d, 0, nullptr);
            // A missing button or tooltip window costs only that one tip; the other buttons still
            // get theirs.
            if (!tip || !button) continue;
            ui::ToolInfo info;
            // The tooltip subclasses the button and sees its mouse messages itself, so nobody has
            // to relay them.
            info.flags = ui::TTF_SUBCLASS;
            info.window = button;
            info.id = static_cast<uintptr_t>(b.id);
            ui::GetClientRect(button, &info.rect);
            info.text = b.tip;
            ui::SendMessage(tip, ui::TTM_ADDTOOL, 0, reinterpret_cast<intptr_t>(&info));
        }
        return 1;
    case ui::WM_COMMAND: {
        const int32_t id = static_cast<int32_t>(ui::LoWord(wParam));
        // Without an owner the command is swallowed as handled.
        if (!spec.owner) return 1;
        // Enter arrives as either id and leads to the default command, with no change of the
        // default button style.
        if (id == spec.defaultButton || id == ui::IDOK) {
            ui::SendMessage(spec.owner, ui::WM_COMMAND, spec.defaultCommand, 0);
            return 1;
        }
        for (const NavigationBarButton& b : spec.buttons)
            if (b.id == id) {
                // The style moves first, because SendMessage returns only after the owner has
                // carried out the command.
                settings::MoveDefaultButton(ui::GetDlgItem(d, id), ui::GetDlgItem(d, spec.defaultButton));
                ui::SendMessage(spec.owner, ui::WM_COMMAND, b.command, 0);
                return 1;
            }
        return 0;
    }
    case ui::WM_LBUTTONDOWN: {
        // The body drags the bar as a caption would (the caption's point is on the screen).
        platform::Point p{static_cast<int16_t>(ui::LoWord(static_cast<uintptr_t>(lParam))),
                          static_cast<int16_t>(ui::HiWord(static_cast<uintptr_t>(lParam)))};
        ui::ClientToScreen(d, &p);
        // Masking keeps negative coordinates intact in their 16 bits: x = -10, y = 20 packs to
        // 0x0014FFF6. Posting lets this handler return before the move begins.
        ui::PostMessage(d, ui::WM_NCLBUTTONDOWN, ui::HTCAPTION,
                        static_cast<intptr_t>((static_cast<uint32_t>(p.y & 0xFFFF) << 16) | (p.x & 0xFFFF)));
        return 1;
    }
    case ui::WM_EXITSIZEMOVE:
        // Each end of a move reports the place (a drag may pause and go on: the last one counts).
        if (spec.owner) {
            platform::Rect r{};
            ui::GetWindowRect(d, &r);
            ui::SendMessage(spec.owner, kNavigationBarMovedMessage,
                            static_cast<uintptr_t>(static_cast<intptr_t>(r.left)), r.top);
        }
        return 1;
    case ui::WM_CLOSE:
        // Only hidden, so the button states last until the bar is shown again.
        ui::ShowWindow(d, ui::SW_HIDE);
        return 1;
    default:
        // Relies on the six messages being consecutive and in the order reload, back, forward.
        if (msg >= kReloadPossibleMessage && msg <= kForwardImpossibleMessage) {
            const int32_t id = msg <= kReloadImpossibleMessage ? spec.updateButton
                               : msg <= kBackImpossibleMessage ? spec.backButton
                                                               : spec.forwardButton;
            // Even distances mean possible, odd ones impossible: 32833 - 32830 = 3 disables the
            // back button.
            ui::EnableWindow(ui::GetDlgItem(d, id), (msg - kReloadPossibleMessage) % 2 == 0);
            if (spec.owner) ui::SendMessage(spec.owner, msg, 0, 0);
            return 1;
        }
        return 0;
    }
}

} // namespace frame
