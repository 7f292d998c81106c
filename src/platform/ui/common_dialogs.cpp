// Common dialogs: the parts both backends share (extra controls, defaults, headless answers).
#include "platform/ui/common_dialogs.h"

#include <deque>

#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

std::deque<CommonDialogAnswer>& Answers() {
    static std::deque<CommonDialogAnswer> a;
    return a;
}

// Looks for a dot in the last path component only: with defExt "txt", "/a.b/c" has its dot at 2
// before the slash at 4 and becomes "/a.b/c.txt", while "/a/c.zip" stays as it is.
void AddDefaultExtension(OpenFileName& ofn) {
    if (ofn.defExt.empty() || ofn.file.empty()) return;
    size_t slash = ofn.file.rfind(u'/');
    size_t dot = ofn.file.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        ofn.file += u"." + ofn.defExt;
}

} // namespace

namespace detail {

// Returns 0 when neither a template nor a hook is asked for; with a hook alone, or a template id
// that is not found, an empty template carries the dialog.
WindowHandle CreateFileDialogHook(OpenFileName& ofn, WindowHandle host) {
    DialogTemplate t;
    if (ofn.flags & OFN_ENABLETEMPLATE) {
        const DialogTemplate* found = FindDialogTemplate(ofn.templateId);
        if (found) t = *found;
    } else if (!(ofn.flags & OFN_ENABLEHOOK)) {
        return 0;
    }
    // The caption, popup and visible bits go so that the dialog can sit inside host; without a
    // host it gets no WS_CHILD and ofn.owner takes host's place below.
    t.style =
        (t.style & ~(WS_VISIBLE | WS_POPUP | WS_CAPTION | DS_CENTER)) | DS_CONTROL | (host ? WS_CHILD : 0);
    t.x = t.y = 0;
    DialogProc proc = (ofn.flags & OFN_ENABLEHOOK) ? ofn.hook : nullptr;
    // The hook gets ofn's own address as lParam, so the record must stay put while the dialog
    // lives.
    return CreateDialogIndirectParam(t, host ? host : ofn.owner, proc, reinterpret_cast<intptr_t>(&ofn));
}

bool ConfirmFileOk(WindowHandle hookDialog, OpenFileName& ofn) {
    // Without a live hook dialog nothing can object, so the file is accepted.
    if (!hookDialog || !IsWindow(hookDialog)) return true;
    OfNotify n;
    n.hdr.from = GetParent(hookDialog);
    n.hdr.code = CDN_FILEOK;
    n.ofn = &ofn;
    n.file = ofn.file.c_str();
    return SendMessage(hookDialog, WM_NOTIFY, 0, reinterpret_cast<intptr_t>(&n)) == 0;
}

bool TakeCommonDialogAnswer(CommonDialogAnswer* out) {
    if (Answers().empty()) return false;
    *out = Answers().front();
    Answers().pop_front();
    return true;
}

} // namespace detail

bool GetOpenFileName(OpenFileName& ofn) {
    return detail::CurrentBackend().FileDialog(ofn, false);
}

bool GetSaveFileName(OpenFileName& ofn) {
    if (!detail::CurrentBackend().FileDialog(ofn, true)) return false;
    AddDefaultExtension(ofn);
    return true;
}

bool ChooseColor(ChooseColorInfo& info) {
    return detail::CurrentBackend().ColorDialog(info);
}
bool BrowseForFolder(BrowseFolderInfo& info) {
    return detail::CurrentBackend().FolderDialog(info);
}

bool PrintDialog(PrintDialogInfo& info) {
    // A cancel also returns true; only info.result tells it from a print.
    info.result = detail::CurrentBackend().PrintDialog(info);
    return true;
}

void QueueCommonDialogAnswer(CommonDialogAnswer answer) {
    Answers().push_back(std::move(answer));
}
void ClearCommonDialogAnswers() {
    Answers().clear();
}

} // namespace platform::ui
