#include "pageview/document_export.h"
#include "settings/error_box.h"
#include "viewer/copy_commands.h"
#include "viewer/main_window.h"
#include "viewer/scrapbook_window.h"

namespace viewer {

void CopyPageToScrapbook(MainWindowState& s) {
    // The page joins the scrapbook first; only a stored page goes onto the clipboard.
    if (!WritePageScrap(s)) return;
    int32_t lastError = 0;
    const int32_t r = pageview::CopyLaidOutTextToClipboard(*s.pageView, s.window, &lastError);
    if (r != 0) settings::ShowErrorBox(s.window, u"クリップボード更新エラー", r, lastError);
}

} // namespace viewer
