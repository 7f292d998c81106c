/*
 * Builds the control strips added to save dialogs and the question asked when a scrapbook already
 * exists. Both strips start from the same empty frame and take the same encoding and line-end
 * controls, so a change to either helper shows in each of them. The scrapbook strip then adds a
 * row of its own below the shared ones. The question is a separate popup with its own frame and
 * font.
 */
#include "resources/export_dialogs.h"

#include "platform/ui/controls.h"

namespace resources {
namespace ui = platform::ui;

ui::DialogTemplate ExportStripTemplate(uint32_t id, int16_t height) {
    ui::DialogTemplate t;
    t.id = id;
    t.cx = 280;
    t.cy = height;
    // DS_CONTROL lets the strip work as part of another dialog, with Tab moving between its
    // controls and those of the parent. It has no caption or border of its own.
    t.style = ui::WS_CLIPSIBLINGS | ui::DS_CONTROL;
    t.pointSize = 9;
    t.face = u"メイリオ";
    return t;
}

std::vector<ui::ControlTemplate> ExportEncodingControls(int16_t left, int16_t top) {
    // left + dx is computed as int, so the cast brings it back to the 16 bits of dialog
    // coordinates. With left 6, x(60) gives 66; with top 3, y(16) gives 19.
    const auto x = [left](int dx) { return static_cast<int16_t>(left + dx); };
    const auto y = [top](int dy) { return static_cast<int16_t>(top + dy); };
    return {
        ui::Label(-1, u"文字コード(&E):", x(0), y(2), 58, 8),
        ui::ComboBox(kExportEncodingList, x(60), y(0), 90, 120,
                     ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP | ui::WS_VSCROLL),
        ui::CheckBox(kExportMarkBox, u"BOM", x(156), y(1), 40, 10, ui::WS_TABSTOP),
        ui::Label(-1, u"改行コード(&R)", x(0), y(18), 58, 8),
        ui::ComboBox(kExportLineEndList, x(60), y(16), 90, 60,
                     ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP | ui::WS_VSCROLL),
    };
}

ui::DialogTemplate ExportDialogTemplate() {
    ui::DialogTemplate t = ExportStripTemplate(kExportDialog, 36);
    t.controls = ExportEncodingControls(6, 3);
    return t;
}

ui::DialogTemplate ScrapbookExportDialogTemplate() {
    ui::DialogTemplate t = ExportStripTemplate(kScrapbookExportDialog, 52);
    // This assignment replaces the whole list, so the extra row has to be pushed after it. The row
    // sits at y 35, below the line-end list at 19, and starts at x 66 to line up with the lists
    // above; the strip is 52 high instead of 36 to hold it.
    t.controls = ExportEncodingControls(6, 3);
    t.controls.push_back(ui::Label(-1, u"ファイル選択(&F):", 6, 37, 58, 8));
    t.controls.push_back(ui::ComboBox(kScrapbookEntryList, 66, 35, 180, 150,
                                      ui::CBS_DROPDOWNLIST | ui::WS_TABSTOP | ui::WS_VSCROLL));
    return t;
}

// Append and overwrite have ids of their own, while cancel uses IDCANCEL, so Esc and the close box
// give the same answer as the cancel button. Append is the default and answers Enter.
ui::DialogTemplate ScrapbookBusyDialogTemplate() {
    ui::DialogTemplate t;
    t.id = kScrapbookBusyDialog;
    t.caption = u"スクラップブックチェック";
    t.cx = 220;
    t.cy = 86;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME | ui::DS_CENTER;
    t.pointSize = 9;
    t.face = u"ＭＳ Ｐゴシック";
    t.controls = {
        ui::Label(-1, u"スクラップブックは既に存在しています。", 12, 10, 196, 10),
        ui::Label(-1, u"追加、上書き、キャンセルのいずれかを選択して下さい。", 12, 24, 196, 10),
        // Filled only while another program has the scrapbook open.
        ui::Label(kScrapbookInUseLine, u"", 12, 40, 196, 10),
        ui::DefPushButton(kScrapbookAppend, u"追加", 16, 62, 56, 16, ui::WS_TABSTOP),
        ui::PushButton(kScrapbookOverwrite, u"上書き", 82, 62, 56, 16, ui::WS_TABSTOP),
        ui::PushButton(ui::IDCANCEL, u"キャンセル", 148, 62, 56, 16, ui::WS_TABSTOP),
    };
    return t;
}

} // namespace resources
