// Copying (40124 "コピー") and the export of the selected records to a text file (40010).
#pragma once

#include <string>

namespace viewer {

struct MainWindowState;

// 40124: in selection mode the selection goes to the clipboard (unless [OtherSetting] CopyinSelectmode
// is 2, or it is 1 in an ordinary window); otherwise an ordinary window puts the page into the scrapbook.
void RunCopyCommand(MainWindowState& s);
// The scrapbook branch of 40124: the page shown as a scrap, then its text onto the clipboard, with the
// reports of both (scrapbook_copy.cpp).
void CopyPageToScrapbook(MainWindowState& s);

// 40010: "選択レコードがありません" without marked records; otherwise the export dialog, then the records
// written and their count reported.
void RunExportRecordsCommand(MainWindowState& s);

// The selection's text as the window's settings give it (empty when nothing is selected).
std::u16string SelectionText(MainWindowState& s);
// Puts text on the clipboard; a failure is shown as "クリップボード更新エラー".
void CopyTextReportingErrors(MainWindowState& s, const std::u16string& text);

// A text export that failed (3801 the file could not be opened, else a write failed), in an error box.
void ReportExportFailure(MainWindowState& s, int32_t result, int32_t lastError);

} // namespace viewer
