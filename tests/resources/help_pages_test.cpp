// The help pages installed beside the programs list every command of every menu with the keys the
// built-in key tables give it, and the commands that have keys but no menu item.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue_key_bindings.h"
#include "grep/grep_key_bindings.h"
#include "platform/base/strings.h"
#include "resources/catalogue_resources.h"
#include "resources/grep_resources.h"
#include "resources/viewer_resources.h"
#include "viewer/key_binding_file.h"

namespace {

namespace ui = platform::ui;
namespace fs = std::filesystem;
using frame::CommandKeyRow;

// A page that can't be opened comes back as an empty string, since nothing is streamed from the
// failed file. The emptiness check in the test relies on that to report a missing page.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text of the table with this id, empty when the page has none.
std::string TableOf(const std::string& page, const std::string& id) {
    // The opening tag is matched as a whole, so the id must be its sole attribute, spelled with
    // double quotes.
    const size_t start = page.find("<table id=\"" + id + "\">");
    if (start == std::string::npos) return {};
    return page.substr(start, page.find("</table>", start) - start);
}

// The cells of the command's row in the table.
std::vector<std::string> CellsOf(const std::string& table, uint32_t command) {
    std::vector<std::string> cells;
    // The closing quote and bracket are part of the search, so command 4000 can't match the row of
    // 40001.
    const size_t row = table.find("<tr data-command=\"" + std::to_string(command) + "\">");
    if (row == std::string::npos) return cells;
    const std::string line = table.substr(row, table.find("</tr>", row) - row);
    // An empty cell matches and yields an empty string, which is how a command without keys
    // appears. A cell holding a nested tag doesn't match, so the cell count drops and the callers'
    // size checks fail.
    static const std::regex cell("<td>([^<]*)</td>");
    // The matches point into line, so line has to be a named string that outlives the loop.
    for (std::sregex_iterator it(line.begin(), line.end(), cell), end; it != end; ++it)
        cells.push_back((*it)[1]);
    return cells;
}

// The ampersand is replaced last. Text shown as "&lt;" is written "&amp;lt;" in the page;
// replacing the ampersand first would turn it into "<" instead of "&lt;".
std::string Unescaped(std::string s) {
    for (auto [from, to] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
        s = std::regex_replace(s, std::regex(from), to);
    return s;
}

// Slots whose text is empty are skipped and leave no separator behind, so texts "Ctrl+O", "" and
// "F3" would give "Ctrl+O、F3". The pages must use the same separator and slot order.
std::string Keys(const CommandKeyRow& row) {
    std::string keys;
    for (int slot = 0; slot < frame::kKeySlots; ++slot) {
        const std::string key = platform::Utf16ToUtf8(frame::FormatKeyText(row.fVirt[slot], row.key[slot]));
        if (!key.empty()) keys += (keys.empty() ? "" : "、") + key;
    }
    return keys;
}

// rows views a key table without copying it, so the table must stay alive and unchanged while the
// programs are checked.
struct Program {
    const char* file;
    std::vector<std::pair<uint32_t, ui::MenuTemplate>> menus;
    std::span<const CommandKeyRow> rows;
    std::vector<std::pair<uint32_t, std::string>> known; // commands and the keys a user knows them by
};

// Walks a menu depth first and appends the command ids it meets to seen. A failed ASSERT leaves
// just the current level; the calling level goes on with its next item.
void CheckItems(const std::string& table, const std::vector<ui::MenuTemplateItem>& items,
                std::span<const CommandKeyRow> rows, std::vector<uint32_t>& seen) {
    for (const ui::MenuTemplateItem& item : items) {
        if ((item.flags & ui::MF_POPUP) || !item.items.empty()) {
            CheckItems(table, item.items, rows, seen);
            continue;
        }
        if (item.id == 0 || (item.flags & ui::MF_SEPARATOR)) continue;
        // Recorded before the row is checked, so a command with a bad row still counts as a menu
        // command and isn't also demanded from the keys table.
        seen.push_back(item.id);
        const std::string text = platform::Utf16ToUtf8(item.text);
        SCOPED_TRACE(text);
        const std::vector<std::string> cells = CellsOf(table, item.id);
        ASSERT_EQ(cells.size(), 3u) << "no row for command " << item.id;
        const std::string label = text.substr(0, text.find('\t'));
        // The bracketed mnemonic goes first, then any other ampersand and trailing blanks:
        // "開く(&O)" becomes "開く". In the other order "(O)" would be left behind.
        std::string expected = std::regex_replace(std::regex_replace(label, std::regex("\\(&[A-Z]\\)"), ""),
                                                  std::regex("&|\\s+$"), "");
        EXPECT_EQ(Unescaped(cells[1]), expected);
        std::string keys;
        const CommandKeyRow* row = nullptr;
        for (const CommandKeyRow& r : rows)
            if (r.commandId == item.id) row = &r;
        // A row in the key table wins over the key text after the item's tab, even when all its
        // slots are empty. With neither a row nor a tab, the page's key cell must be empty.
        if (row)
            keys = Keys(*row);
        else if (text.find('\t') != std::string::npos)
            keys = std::regex_replace(text.substr(text.find('\t') + 1), std::regex("\\s+$"), "");
        EXPECT_EQ(Unescaped(cells[2]), keys);
    }
}

TEST(HelpPages, EveryMenuCommandIsListedWithItsKeys) {
    viewer::ResetCommandKeyTable();
    const auto& viewerRows = viewer::CommandKeyTable();
    const std::vector<Program> programs = {
        {"RektaViewer.html",
         {{resources::kMainMenu, resources::ViewerMenuTemplate(resources::kMainMenu)},
          {resources::kContextMenu, resources::ViewerMenuTemplate(resources::kContextMenu)},
          {resources::kScrapbookMainMenu, resources::ViewerMenuTemplate(resources::kScrapbookMainMenu)}},
         std::span<const CommandKeyRow>(viewerRows.data(), viewerRows.size()),
         {{40128, "F1"}, {40075, "Ctrl+O"}, {40383, "Ctrl+P"}, {40001, "Ctrl+F"}}},
        {"kibGrep.html",
         {{resources::kGrepMainMenu, resources::GrepMainMenuTemplate()}},
         std::span<const CommandKeyRow>(grep::BuiltInGrepCommandTable()),
         {{40128, "F1"}, {40001, "Ctrl+F"}, {40087, "Ctrl+Q"}}},
        {"青空ヴェンダロア.html",
         {{resources::kCatalogueMainMenu, resources::CatalogueMainMenuTemplate()}},
         std::span<const CommandKeyRow>(catalogue::BuiltInCatalogueCommandTable()),
         {{40003, "F1"}}},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.file);
        // u8path reads the name as UTF-8, which the Japanese page name needs.
        const std::string page = Read(fs::path(REKTA_BIN_DIR) / "Help" / fs::u8path(p.file));
        ASSERT_FALSE(page.empty()) << "the page is not beside the programs";
        EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
        // Shared by all menus of one program and fresh for the next, since the programs reuse
        // command ids such as 40128.
        std::vector<uint32_t> seen;
        for (const auto& [id, menu] : p.menus) {
            const std::string table = TableOf(page, "menu-" + std::to_string(id));
            ASSERT_FALSE(table.empty()) << "menu " << id;
            CheckItems(table, menu.items, p.rows, seen);
            // The known keys are looked up in the first menu listed, the main one. They are
            // literals rather than values from the key table, so a table and a page that are wrong
            // in the same way still fail.
            if (id == p.menus.front().first) {
                for (const auto& [command, key] : p.known) {
                    const std::vector<std::string> cells = CellsOf(table, command);
                    ASSERT_EQ(cells.size(), 3u) << command;
                    EXPECT_EQ(cells[2], key) << command;
                }
            }
        }
        // A command with keys but in no menu is in the keys table, with its name.
        const std::string keys = TableOf(page, "keys");
        for (const CommandKeyRow& r : p.rows) {
            if (Keys(r).empty() || std::find(seen.begin(), seen.end(), r.commandId) != seen.end()) continue;
            const std::vector<std::string> cells = CellsOf(keys, r.commandId);
            ASSERT_EQ(cells.size(), 2u) << r.commandId;
            EXPECT_EQ(Unescaped(cells[0]), platform::Utf16ToUtf8(r.displayName));
            EXPECT_EQ(Unescaped(cells[1]), Keys(r));
        }
    }
}

} // namespace
