// The save dialogs that write text, with their strip of encoding, line end and byte-order mark: the
// export of the document's selected records (1062) and of the scrapbook (1073), and the question what
// to do with a scrapbook that exists already (1067). The strip itself is frame/export_strip.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/export_strip.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/ui_types.h"
#include "settings/app_settings.h"
#include "text/document_file.h"

namespace viewer {

// The scrapbook export's EncodingCode for a list index and mark.
text::EncodingCode ScrapbookExportEncoding(int16_t encoding, bool byteOrderMark);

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

// The strip of the export dialog (1062 or 1073) while it is shown, 0 otherwise.
platform::WindowHandle ExportDialogStrip();

// What to do with the scrapbook that exists: 2 "追加", 1 "上書き", 3 "キャンセル" (also closing the box).
// inUse 1 adds "スクラップは現在使用中です。".
int32_t ShowScrapbookBusyDialog(text::DocumentFile& doc, platform::WindowHandle owner, int32_t inUse);

} // namespace viewer
