// The strip of the text save dialogs (encoding, line end and byte-order mark), the save dialog record
// that holds it and the count report: shared by the viewer's exports and the search program's export of
// its result list.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/common_dialogs.h"
#include "platform/ui/ui_types.h"
#include "text/encoding.h"

namespace frame {

// The twelve names of the strip's encoding list.
inline constexpr int kExportEncodingCount = 12;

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
// The strip's part of a hook: fills the lists and the box on WM_INITDIALOG; on WM_COMMAND from one of
// the three controls stores the new value (true), false for any other control.
void InitExportEncodingControls(platform::WindowHandle dialog, ExportChoice& choice);
bool OnExportEncodingCommand(platform::WindowHandle dialog, int32_t id, ExportChoice& choice);

// A save dialog for a text file (filters *.txt and *.*, extension txt, overwrite prompt) whose strip the
// hook runs with custData.
platform::ui::OpenFileName TextSaveDialogRecord(platform::WindowHandle owner, std::u16string title,
                                                uint32_t templateId, platform::ui::DialogProc hook,
                                                intptr_t custData);

// "%s 件出力しました。" with the count's thousands commas, the report of every export.
std::u16string ExportCountText(int32_t count);

} // namespace frame
