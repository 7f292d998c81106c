// The export of the result list: a save dialog with four extra controls (matched pieces only, the
// encoding, the line end, a byte-order mark) picks the file, then every row is written tab-separated in
// list order through the shared export encoders: number, path in the path display mode, title, author,
// line number, and the line text or its matched pieces, then the line end.
#pragma once

#include <cstdint>
#include <string>

#include "frame/export_strip.h"
#include "grep/result_list.h"
#include "platform/ui/ui_types.h"
#include "resources/export_dialogs.h"
#include "text/progress_holder.h"

namespace grep {

inline constexpr uint32_t kResultExportTemplate = 1062;
inline constexpr int32_t kExportMatchedOnly = 1121, kExportEncoding = resources::kExportEncodingList,
                         kExportLineEnd = resources::kExportLineEndList,
                         kExportByteOrderMark = resources::kExportMarkBox;
inline constexpr std::u16string_view kProposedExportName = u"include_grep_result.txt";

// The choices, kept for the life of the program: encoding (UTF-8 at first) and mark are chosen afresh at
// every export.
struct ResultExportChoices : frame::ExportChoice {
    ResultExportChoices() { encoding = 3; }
    std::u16string path;
    uint8_t matchedOnly = 1;
};

// Registers the search program's template 1062 with the extra controls (the viewer's has the same number).
void RegisterResultExportTemplate();
// Shows the save dialog; true with the choices stored, false (nothing changed) when cancelled.
bool ChooseResultExportFile(ResultExportChoices& choices, platform::WindowHandle owner);
intptr_t ResultExportDialogHook(platform::WindowHandle dialog, uint32_t msg, uintptr_t wParam,
                                intptr_t lParam);

// One row: its text (with its line end when the choice keeps the line's own, which a line without one
// gets as CR LF, so that the next row never joins it) and where its line end begins.
std::u16string ResultExportRow(const ResultList& list, const HitRecord& row, int16_t pathMode,
                               bool matchedOnly, size_t* bodyEnd);
using frame::ExportCountText;
// Writes the list; 0, or 3801 (open) to 3818. The file holds exactly what was written, also after a
// failure. *rows counts the rows written.
int32_t ExportResultList(const ResultExportChoices& choices, ResultList& list, int16_t pathMode,
                         text::ProgressHolder* progress, int32_t* rows, int32_t* lastError,
                         platform::WindowHandle owner);

} // namespace grep
