// The headless backend: no display. State lives in the layer; popup menus and common dialogs take the
// answers the test queued; the shell's "open" is recorded.
#include <algorithm>

#include <mutex>

#include "platform/ui/backend.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/headless.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

// Replaces user interaction with recorded requests and preset answers. The backend methods append
// shown menus and opened targets to one shared record, which the free functions at the end read
// back or give a popup answer. The file, color, folder and print dialogs take a CommonDialogAnswer
// instead, and a missing or not-ok one counts as cancel. Nothing here clears the lists, so entries
// add up across calls.
struct HeadlessRecord {
    uint32_t popupAnswer = 0;
    std::vector<MenuHandle> popups;
    std::vector<std::string> opened;
};

HeadlessRecord& Record() {
    static HeadlessRecord r;
    return r;
}

class HeadlessBackend : public detail::Backend {
public:
    const char* Name() const override { return "headless"; }
    bool Headless() const override { return true; }

    uint32_t TrackPopupMenu(MenuHandle menu, Point, detail::Window&) override {
        Record().popups.push_back(menu);
        // The answer is not used up: after SetPopupMenuAnswer(7) every popup returns 7 until
        // another value is set.
        return Record().popupAnswer;
    }

    bool FileDialog(OpenFileName& ofn, bool) override {
        // The hook window exists before the answer is taken, so the modal driver can work on it
        // first. It may be null, which skips both the driver and the destroy.
        WindowHandle hook = detail::CreateFileDialogHook(ofn, 0);
        if (hook && GetModalDriver()) GetModalDriver()(hook);
        CommonDialogAnswer a;
        bool ok = detail::TakeCommonDialogAnswer(&a) && a.ok;
        if (ok) {
            ofn.file = a.path;
            ofn.filterIndex = a.filterIndex;
            // Runs after ofn is filled and before the hook is destroyed, since it is given both. A
            // refusal returns false but leaves the new path in ofn.
            ok = detail::ConfirmFileOk(hook, ofn);
        }
        if (hook) DestroyWindow(hook);
        return ok;
    }

    bool ColorDialog(ChooseColorInfo& info) override {
        CommonDialogAnswer a;
        if (!detail::TakeCommonDialogAnswer(&a) || !a.ok) return false;
        info.rgb = a.color;
        // The palette is copied only when exactly 16 colors were given; otherwise the caller's
        // stays as it was.
        if (info.custColors && a.customColors.size() == 16)
            std::copy(a.customColors.begin(), a.customColors.end(), info.custColors);
        return true;
    }

    bool FolderDialog(BrowseFolderInfo& info) override {
        CommonDialogAnswer a;
        if (!detail::TakeCommonDialogAnswer(&a) || !a.ok) return false;
        info.folder = a.path;
        return true;
    }

    int32_t PrintDialog(PrintDialogInfo& info) override {
        CommonDialogAnswer a;
        if (!detail::TakeCommonDialogAnswer(&a) || !a.ok) return PD_RESULT_CANCEL;
        info.flags = (info.flags & ~(PD_PAGENUMS | PD_CURRENTPAGE | PD_SELECTION)) |
                     (a.print.flags & (PD_PAGENUMS | PD_CURRENTPAGE | PD_SELECTION | PD_COLLATE));
        info.fromPage = a.print.fromPage;
        info.toPage = a.print.toPage;
        info.ranges = a.print.ranges;
        // A page selection without ranges becomes one range: fromPage 2 and toPage 5 give {{2,
        // 5}}.
        if (info.ranges.empty() && (info.flags & PD_PAGENUMS)) info.ranges = {{info.fromPage, info.toPage}};
        // Zero or an empty printer name keeps the caller's setting, while copies and outputFile
        // are overwritten regardless.
        if (a.print.paperSize != 0) info.paperSize = a.print.paperSize;
        if (a.print.duplex != 0) info.duplex = a.print.duplex;
        info.copies = a.print.copies;
        if (!a.print.printerName.empty()) info.printerName = a.print.printerName;
        info.outputFile = a.print.outputFile;
        if (a.print.orientation != 0) info.orientation = a.print.orientation;
        return PD_RESULT_PRINT;
    }

    bool ShellOpen(const std::string& target, std::function<void(int32_t)>) override {
        Record().opened.push_back(target);
        return true;
    }
};

} // namespace

namespace detail {
std::unique_ptr<Backend> MakeHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}
} // namespace detail

void SetPopupMenuAnswer(uint32_t command) {
    Record().popupAnswer = command;
}
// Returns a copy, so later popups do not change a list already fetched.
std::vector<MenuHandle> PopupMenusShown() {
    return Record().popups;
}
std::vector<std::string> ShellOpenRequests() {
    return Record().opened;
}

} // namespace platform::ui
