/*
 * Fills a style box from the files in the Style folder and settles which style is selected.
 * GrepBuildStyleFileMask joins folder and pattern in one string, which FillStyleComboBox splits
 * again for the listing. The styleName argument is both wish and result: it may come back changed.
 */
#include "frame/style_list.h"

#include <vector>

#include "platform/base/last_error.h"
#include "platform/fs/files.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "settings/error_box.h"
#include "settings/paths.h"

namespace frame {
namespace ui = platform::ui;

namespace {

constexpr size_t kPathCapacity = 512;

} // namespace

bool GrepBuildStyleFileMask(std::u16string_view viewerIniPath, std::u16string& mask) {
    constexpr std::u16string_view kMask = u"Style/*.syl";
    size_t slash = viewerIniPath.rfind(u'/');
    // The folder keeps its slash; a path without one gives a mask relative to the current folder.
    std::u16string_view folder =
        slash == std::u16string_view::npos ? std::u16string_view() : viewerIniPath.substr(0, slash + 1);
    // The mask has 11 units, so a folder of 500 passes (511) and one of 501 is refused.
    if (folder.size() + kMask.size() >= kPathCapacity) {
        mask.clear();
        return false;
    }
    mask.assign(folder);
    mask += kMask;
    return true;
}

void FillStyleComboBox(ui::WindowHandle box, ui::WindowHandle owner, std::u16string_view viewerIniPath,
                       std::u16string& styleName) {
    ui::SendMessage(box, ui::CB_RESETCONTENT, 0, 0);
    std::u16string mask;
    std::vector<std::u16string> names;
    if (GrepBuildStyleFileMask(viewerIniPath, mask)) {
        const size_t slash = mask.rfind(u'/');
        const std::u16string folder = mask.substr(0, slash);
        if (auto entries = platform::ListDirectory(folder, mask.substr(slash + 1))) {
            for (const platform::DirEntry& e : *entries)
                if (!e.isDirectory) names.push_back(settings::StripExtension(e.name));
        } else if (platform::IsDirectory(folder)) {
            // Reached when the folder exists but cannot be listed; a missing folder just leaves
            // the box empty.
            settings::ShowErrorBox(owner, u"スタイルファイル列挙エラー", 1001, platform::GetLastError());
        }
    }
    for (const std::u16string& n : names)
        ui::SendMessage(box, ui::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(n.c_str()));
    // The list index serves as the box index, which needs a box that does not sort its entries.
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == styleName) {
            ui::SendMessage(box, ui::CB_SETCURSEL, i, 0);
            return;
        }
    }
    if (names.empty()) {
        styleName.clear();
        return;
    }
    ui::SendMessage(box, ui::CB_SETCURSEL, 0, 0);
    styleName = names[0];
}

} // namespace frame
