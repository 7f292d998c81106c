// The export of the result list: a save dialog with four extra controls (matched pieces only, the
// encoding, the line end, a byte-order mark) picks the file, then every row is written tab-separated in
// list order through the shared export encoders: number, path in the path display mode, title, author,
// line number, and the line text or its matched pieces, then the line end.
#pragma once

#include <cstdint>
#include <string>

#include "grep/result_list.h"
#include "platform/ui/ui_types.h"
#include "text/progress_holder.h"

namespace grep {

inline constexpr uint32_t kResultExportTemplate = 1062;
inline constexpr int32_t kExportMatchedOnly = 1121, kExportEncoding = 1122, kExportLineEnd = 1123,
                         kExportByteOrderMark = 1124;
inline constexpr std::u16string_view kProposedExportName = u"include_grep_result.txt";

// The choices, kept for the life of the program: encoding and mark are chosen afresh at every export.
struct ResultExportChoices {
    std::u16string path;
    int16_t encoding = 3; // the export list's index (UTF-8)
    int16_t lineEnd = 0;  // 0 keep, 1 CR LF, 2 LF, 3 CR
    uint8_t byteOrderMark = 0;
    uint8_t matchedOnly = 1;
};

// Registers template 1062 with the extra controls (idempotent).
void RegisterResultExportTemplate();
// Shows the save dialog; true with the choices stored, false (nothing changed) when cancelled.
bool ChooseResultExportFile(ResultExportChoices& choices, platform::WindowHandle owner);
intptr_t ResultExportDialogHook(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// One row: its text (with its line end when the choice keeps the line's own, which a line without one
// gets as CR LF, so that the next row never joins it) and where its line end begins.
std::u16string ResultExportRow(const ResultList& list, const HitRecord& row, int16_t pathMode, bool matchedOnly,
                               size_t* bodyEnd);
// "%s 件出力しました。" with the count's thousands commas.
std::u16string ExportCountText(int32_t rows);
// Writes the list; 0, or 3801 (open) to 3818. The file holds exactly what was written, also after a
// failure. *rows counts the rows written.
int32_t ExportResultList(const ResultExportChoices& choices, ResultList& list, int16_t pathMode,
                         text::ProgressHolder* progress, int32_t* rows, int32_t* lastError,
                         platform::WindowHandle owner);

} // namespace grep
