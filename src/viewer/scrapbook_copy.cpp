#include "pageview/document_export.h"
#include "settings/error_box.h"
#include "viewer/copy_commands.h"
#include "viewer/main_window.h"

namespace viewer {

void CopyPageToScrapbook(MainWindowState& s) {
    // Until the page is stored as a scrap here, only its text goes onto the clipboard.
    int32_t lastError = 0;
    const int32_t r = pageview::CopyLaidOutTextToClipboard(*s.pageView, s.window, &lastError);
    if (r != 0) settings::ShowErrorBox(s.window, u"クリップボード更新エラー", r, lastError);
}

} // namespace viewer
