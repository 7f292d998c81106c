// The save dialogs that write text, with their strip of encoding, line end and byte-order mark: the
// export of the document's selected records (1062) and of the scrapbook (1073), and the question what
// to do with a scrapbook that exists already (1067). The strip's code also serves the search program's
// export of its result list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/common_dialogs.h"
#include "platform/ui/ui_types.h"
#include "settings/app_settings.h"
#include "text/document_file.h"

namespace viewer {

// An export's choices: the index of the twelve-name encoding list, the line end (0 keep, 1 CR LF, 2 LF,
// 3 CR) and the byte-order mark.
struct ExportChoice {
    int16_t encoding = 0;
    int16_t lineEnd = 0;
    uint8_t byteOrderMark = 0;
};

// Shift_JIS, EUC-JP, JIS, Windows-1252 and UHC have no mark: the box is cleared and disabled for them.
bool ExportEncodingTakesNoMark(int16_t encoding);
// The choice a dialog starts with for text decoded as code: its encoding and mark; an unknown code
// keeps the previous choice.
ExportChoice ExportChoiceForEncoding(text::EncodingCode code, ExportChoice previous);
// The scrapbook export's EncodingCode for a list index and mark.
text::EncodingCode ScrapbookExportEncoding(int16_t encoding, bool byteOrderMark);

// The strip's part of a hook: fills the lists and the box on WM_INITDIALOG; on WM_COMMAND from one of
// the three controls stores the new value (true), false for any other control.
void InitExportEncodingControls(platform::WindowHandle dialog, ExportChoice& choice);
bool OnExportEncodingCommand(platform::WindowHandle dialog, int32_t id, ExportChoice& choice);

// A save dialog for a text file (filters *.txt and *.*, extension txt, overwrite prompt) whose strip the
// hook runs with custData.
platform::ui::OpenFileName TextSaveDialogRecord(platform::WindowHandle owner, std::u16string title,
                                                uint32_t templateId, platform::ui::DialogProc hook,
                                                intptr_t custData);

// Fills path buffers 2 and 3 when buffer 2 is empty: a web address gives "incl_webpage.txt" in the
// program's folder, any other document its own name with "incl_" in front, in its folder.
void ProposeExportFile(text::DocumentFile& doc, const settings::AppSettings& app);
// The save dialog for the selected records: on OK the path is in buffer 3 and the encoding, line end
// and mark in the document file. False when cancelled.
bool ChooseExportFile(text::DocumentFile& doc, platform::WindowHandle owner,
                      const settings::AppSettings& app);
// The save dialog for the scrapbook: "スクラップブック.txt" beside the scrapbook file at first (buffers 4
// and 5); entries are the lists the scrapbook offers ("全て" and its running heads). On OK the document
// file holds the path, the entry chosen, the line end and the scrapbook export's EncodingCode.
bool ChooseScrapbookExportFile(text::DocumentFile& doc, platform::WindowHandle owner,
                               const settings::AppSettings& app, const std::vector<std::u16string>& entries);

// "%s 件出力しました。" with the count's thousands commas, the report of every export.
std::u16string ExportCountText(int32_t count);

// The strip of the export dialog (1062 or 1073) while it is shown, 0 otherwise.
platform::WindowHandle ExportDialogStrip();

// What to do with the scrapbook that exists: 2 "追加", 1 "上書き", 3 "キャンセル" (also closing the box).
// inUse 1 adds "スクラップは現在使用中です。".
int32_t ShowScrapbookBusyDialog(text::DocumentFile& doc, platform::WindowHandle owner, int32_t inUse);

} // namespace viewer
