// Writes the three programs' help pages (Help/RektaViewer.html, Help/kibGrep.html,
// Help/青空ヴェンダロア.html) from their own menu templates and built-in key tables, so that the pages
// list exactly the commands and keys the programs have.
//
// usage: rekta-help-pages OUTPUT_FOLDER
//
// Each menu is a table with the id "menu-<menu id>", each command a row with data-command="<id>": the
// menu path, the command's label (without its access key) and its keys, joined by "、". Commands that
// have keys but no menu item are listed in the table "keys".
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_key_bindings.h"
#include "grep/grep_key_bindings.h"
#include "platform/base/strings.h"
#include "resources/catalogue_resources.h"
#include "resources/grep_resources.h"
#include "resources/viewer_resources.h"
#include "viewer/key_binding_file.h"
#include "frame/key_table.h"

namespace {

namespace ui = platform::ui;
using frame::CommandKeyRow;

// The id ends up in the HTML id of the menu's table, and the template is the tree that WriteItems
// walks.
struct Menu {
    uint32_t id;
    const char* heading;
    ui::MenuTemplate menu;
};

// Page puts name, purpose and the menu headings into the HTML as they are, without Escape, so
// these texts must already be valid HTML.
struct Program {
    const char* file;
    const char* name;
    const char* purpose;
    std::vector<Menu> menus;
    // A view, not a copy: the table behind it must outlive the Program.
    std::span<const CommandKeyRow> keys;
};

std::string Utf8(std::u16string_view s) {
    return platform::Utf16ToUtf8(s);
}

// Each input byte is looked at once, so the "&" of an entity just written is not escaped again.
// UTF-8 text passes through whole, since the bytes of its multibyte characters never equal these
// ASCII characters.
std::string Escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The label as a reader sees it: up to its tab, without the access key "(&X)" or a bare "&", trimmed.
std::u16string PlainLabel(std::u16string_view label) {
    label = label.substr(0, std::min(label.find(u'\t'), label.size()));
    std::u16string out;
    for (size_t i = 0; i < label.size(); ++i) {
        // The bound check keeps the four-character look inside the label. For "編集(&E)" the bracket
        // is at 2 and the size is 6, so 2 + 3 < 6 holds; i moves to 5, the loop steps past the end
        // and "編集" is left.
        if (label[i] == u'(' && i + 3 < label.size() && label[i + 1] == u'&' && label[i + 3] == u')') {
            i += 3;
            continue;
        }
        if (label[i] == u'&') {
            // A doubled "&&" stands for one literal ampersand, so "A&&B" gives "A&B", while the
            // single one in "&File" is dropped.
            if (i + 1 < label.size() && label[i + 1] == u'&') out += u'&', ++i;
            continue;
        }
        out += label[i];
    }
    // Taking out the access key can leave a space at the end: "Open (&O)" has become "Open " here.
    while (!out.empty() && out.back() == u' ')
        out.pop_back();
    return out;
}

// The first row with the command wins. The pointer leads into the caller's table; null means the
// command has no row.
const CommandKeyRow* RowOf(std::span<const CommandKeyRow> rows, uint32_t command) {
    for (const CommandKeyRow& r : rows)
        if (r.commandId == command) return &r;
    return nullptr;
}

// Unused slots format to an empty text and are skipped before the separator is added, so a gap
// between slots leaves no stray "、". A row without keys gives an empty string.
std::u16string KeysOf(const CommandKeyRow& row) {
    std::u16string out;
    for (int slot = 0; slot < frame::kKeySlots; ++slot) {
        const std::u16string key = frame::FormatKeyText(row.fVirt[slot], row.key[slot]);
        if (key.empty()) continue;
        if (!out.empty()) out += u"、";
        out += key;
    }
    return out;
}

// The row's keys; a command without a row shows the key its label carries.
std::u16string KeysOf(std::span<const CommandKeyRow> rows, const ui::MenuTemplateItem& item) {
    // A row decides even when all its slots are empty: the command then shows no key, whatever its
    // label says.
    if (const CommandKeyRow* row = RowOf(rows, item.id)) return KeysOf(*row);
    const size_t tab = item.text.find(u'\t');
    // Without this return, npos + 1 would wrap to 0 and the whole label would be taken for a key.
    if (tab == std::u16string::npos) return {};
    std::u16string key = item.text.substr(tab + 1);
    while (!key.empty() && key.back() == u' ')
        key.pop_back();
    return key;
}

// Walks the menu tree depth first, appending a table row to html for each command. path carries
// the labels of the enclosing submenus, and listed collects the command ids for Page.
void WriteItems(std::string& html, const std::vector<ui::MenuTemplateItem>& items, const std::string& path,
                std::span<const CommandKeyRow> rows, std::set<uint32_t>& listed) {
    for (const ui::MenuTemplateItem& item : items) {
        if (item.flags & ui::MF_SEPARATOR) continue;
        const std::string label = Utf8(PlainLabel(item.text));
        // A submenu gets no row of its own, only its items do. Its label extends their path: ""
        // becomes "編集", then "編集 ＞ 移動". A submenu without a label passes its parent's path on
        // unchanged.
        if ((item.flags & ui::MF_POPUP) || !item.items.empty()) {
            const std::string inner = path.empty() ? label : (label.empty() ? path : path + " ＞ " + label);
            WriteItems(html, item.items, inner, rows, listed);
            continue;
        }
        if (item.id == 0) continue;
        // Recorded even if the command has no keys. The set does not hold back rows, so a command
        // found in two menus is listed in both.
        listed.insert(item.id);
        html += "<tr data-command=\"" + std::to_string(item.id) + "\"><td>" + Escape(path) + "</td><td>" +
                Escape(label) + "</td><td>" + Escape(Utf8(KeysOf(rows, item))) + "</td></tr>\n";
    }
}

std::string Page(const Program& p) {
    std::string html = "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    html += std::string(p.name) + " ヘルプ</title>\n";
    html += "<style>body{font-family:sans-serif;margin:2em;line-height:1.6}"
            "table{border-collapse:collapse;margin-bottom:1.5em}"
            "th,td{border:1px solid #999;padding:0.2em 0.6em;text-align:left}th{background:#eee}</style>\n";
    html += "</head>\n<body>\n<h1>" + std::string(p.name) + " ヘルプ</h1>\n<p>" + p.purpose + "</p>\n";
    html +=
        "<p>"
        "下の表は各メニューのコマンドと、初期設定で割り当てられているキーです。キーは「キー割り当て設定」で"
        "変えられます。メニューの項目は、Alt キーを押したあと各項目のかっこ内の文字でも選べます。</p>\n";
    // Shared by all menus of the program, and complete only after the loop below; the table of
    // remaining keys depends on that order.
    std::set<uint32_t> listed;
    for (const Menu& m : p.menus) {
        html += "<h2>" + std::string(m.heading) + "</h2>\n<table id=\"menu-" + std::to_string(m.id) +
                "\">\n<tr><th>メニュー</th><th>コマンド</th><th>キー</th></tr>\n";
        WriteItems(html, m.menu.items, "", p.keys, listed);
        html += "</table>\n";
    }
    // Gathered apart from the page so that the heading and table are left out when no row
    // qualifies.
    std::string others;
    for (const CommandKeyRow& r : p.keys) {
        const std::u16string keys = KeysOf(r);
        if (keys.empty() || listed.count(r.commandId)) continue;
        // A row without a display name is still written, with an empty first cell.
        others += "<tr data-command=\"" + std::to_string(r.commandId) + "\"><td>" +
                  Escape(Utf8(r.displayName ? r.displayName : u"")) + "</td><td>" + Escape(Utf8(keys)) +
                  "</td></tr>\n";
    }
    if (!others.empty()) {
        html +=
            "<h2>メニューにないキー操作</h2>\n<table id=\"keys\">\n<tr><th>操作</th><th>キー</th></tr>\n" +
            others + "</table>\n";
    }
    html += "</body>\n</html>\n";
    return html;
}

} // namespace

// Returns 2 for wrong usage, 1 at the first page that cannot be written, and 0 when all are in
// place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    // The pages present these as the initial keys, so the table is reset before its rows are
    // taken.
    viewer::ResetCommandKeyTable();
    const auto& viewerRows = viewer::CommandKeyTable();
    const std::vector<Program> programs = {
        {"RektaViewer.html",
         "RektaViewer",
         "RektaViewer は、青空文庫の書式で書かれたテキストを、縦書きまたは横書きの本のページとして読むための"
         "ビューアです。ルビ、傍点、字下げ、外字などの注記を解釈して組版し、ページをめくって読み進めます。"
         "しおりと見出しの一覧、文字列の検索、気に入った箇所を集めるスクラップブック、印刷も使えます。",
         {{resources::kMainMenu, "メインウィンドウのメニュー",
           resources::ViewerMenuTemplate(resources::kMainMenu)},
          {resources::kContextMenu, "右クリックメニュー",
           resources::ViewerMenuTemplate(resources::kContextMenu)},
          {resources::kScrapbookMainMenu, "スクラップブックウィンドウのメニュー",
           resources::ViewerMenuTemplate(resources::kScrapbookMainMenu)}},
         std::span<const CommandKeyRow>(viewerRows.data(), viewerRows.size())},
        {"kibGrep.html",
         "kibGrep",
         "kibGrep "
         "は、フォルダの中のテキストファイルから文字列を探し、見つかった行を一覧にするプログラムです。"
         "ZIP 書庫の中のテキストも探せ、青空文庫の注記を解釈したうえで探すこともできます。"
         "一覧の行から RektaViewer でその作品を開けます。",
         {{resources::kGrepMainMenu, "メニュー", resources::GrepMainMenuTemplate()}},
         std::span<const CommandKeyRow>(grep::BuiltInGrepCommandTable())},
        {"青空ヴェンダロア.html",
         "青空ヴェンダロア",
         "青空ヴェンダロアは、青空文庫の作品の目録から読みたい作品を探すためのプログラムです。"
         "作品名や作家名による絞り込み、分野別の検索、新しく公開された作品やアクセスランキングから作品を選び"
         "、"
         "RektaViewer で読めます。",
         {{resources::kCatalogueMainMenu, "メニュー", resources::CatalogueMainMenuTemplate()}},
         std::span<const CommandKeyRow>(catalogue::BuiltInCatalogueCommandTable())},
    };
    const std::filesystem::path folder = std::filesystem::u8path(argv[1]);
    std::error_code error;
    // A failure is not reported here; it shows below, when the page's file cannot be opened.
    std::filesystem::create_directories(folder, error);
    for (const Program& p : programs) {
        const std::filesystem::path file = folder / std::filesystem::u8path(p.file);
        // Written beside the target and renamed over it, so an existing page is replaced only by a
        // complete one.
        const std::filesystem::path temporary = file.string() + ".new";
        {
            // The inner block closes the stream before the rename.
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << Page(p);
            // Flushing brings out errors of buffered writes, and of a failed open, while the old
            // page is still untouched.
            if (!out.flush()) {
                std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
                return 1;
            }
        }
        std::filesystem::rename(temporary, file, error);
        if (error) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
