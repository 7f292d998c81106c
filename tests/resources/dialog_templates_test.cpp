// Every dialog template of the three programs: each control is reachable by its own identifier, and no two
// controls a user works with lie on one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "grep/grep_settings_dialogs.h"
#include "grep/search_dialogs.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "resources/aozora_sheet.h"
#include "resources/catalogue_resources.h"
#include "resources/color_dialog.h"
#include "resources/display_sheet.h"
#include "resources/dpi_dialog.h"
#include "resources/encoding_dialog.h"
#include "resources/export_dialogs.h"
#include "resources/favorite_dialogs.h"
#include "resources/find_dialogs.h"
#include "resources/folder_dialogs.h"
#include "resources/font_sheet.h"
#include "resources/go_to_page_dialog.h"
#include "resources/grep_resources.h"
#include "resources/headings_dialog.h"
#include "resources/key_dialog.h"
#include "resources/other_settings_sheet.h"
#include "resources/page_setup_dialogs.h"
#include "resources/paragraph_dialog.h"
#include "resources/scrapbook_sheet.h"
#include "resources/style_dialog.h"
#include "resources/url_dialog.h"

namespace {

namespace ui = platform::ui;

// Gathers the templates the general checks below run over. A dialog is covered by them only if it
// is listed here, so a new template function has to be added to the list that fits its return
// type.
std::vector<ui::DialogTemplate> AllTemplates() {
    std::vector<ui::DialogTemplate> all;
    // These functions return several pages at once. The returned vector lives until the inner loop
    // ends, so its elements can be moved out.
    for (auto* many : {resources::AozoraSheetTemplates, resources::ColorDialogTemplates,
                       resources::DisplaySheetTemplates, resources::FontSheetTemplates,
                       resources::OtherSettingsSheetTemplates, resources::PageSetupDialogTemplates,
                       resources::ScrapbookSheetTemplates})
        for (ui::DialogTemplate& t : many())
            all.push_back(std::move(t));
    // These return a single template. The list deduces one pointer type, so a function with
    // another signature cannot join it and needs its own call, as below.
    for (auto* one : {resources::CatalogueProgressDialogTemplate, resources::NarrowingDialogTemplate,
                      resources::CatalogueKeysDialogTemplate, resources::CatalogueSettingsDialogTemplate,
                      resources::CategoryDialogTemplate, resources::CatalogueNavBarTemplate,
                      resources::DpiDialogTemplate, resources::EncodingDialogTemplate,
                      resources::ExportDialogTemplate, resources::ScrapbookExportDialogTemplate,
                      resources::ScrapbookBusyDialogTemplate, resources::FavoritesWindowTemplate,
                      resources::FavoriteGroupEditTemplate, resources::FavoriteGroupDeleteTemplate,
                      resources::AccessHistoryDialogTemplate, resources::FindDialogTemplate,
                      resources::ColumnSearchDialogTemplate, resources::FoldersWindowTemplate,
                      resources::FolderGroupEditTemplate, resources::FolderGroupDeleteTemplate,
                      resources::GoToPageDialogTemplate, resources::FileSearchDialogTemplate,
                      resources::SearchStatusDialogTemplate, resources::HeadingsDialogTemplate,
                      resources::ParagraphDialogTemplate, resources::StyleDialogTemplate,
                      resources::UrlDialogTemplate, grep::GrepSettingsDialogTemplate,
                      grep::GrepColorDialogTemplate, grep::ColumnFileSearchDialogTemplate})
        all.push_back(one());
    // This template depends on a flag, so both forms are taken in and checked as separate dialogs.
    all.push_back(resources::KeyBindingDialogTemplate(false));
    all.push_back(resources::KeyBindingDialogTemplate(true));
    return all;
}

// Labels a dialog in failure messages by identifier and caption, in UTF-8 because the test output
// is made of narrow strings.
std::string Name(const ui::DialogTemplate& t) {
    return std::to_string(t.id) + " " + platform::Utf16ToUtf8(t.caption);
}

// Gives class and text next to the identifier, since controls that share the identifier -1 could
// not be told apart by number.
std::string Name(const ui::ControlTemplate& c) {
    return std::to_string(c.id) + " " + platform::Utf16ToUtf8(c.className) + " \"" +
           platform::Utf16ToUtf8(c.text) + "\"";
}

// The height a control takes on the page: a combo box's template height includes its dropped list.
int Height(const ui::ControlTemplate& c) {
    // Caps a combo box at 12: one with a template height of 80 counts as 12, while one of 10 keeps
    // its 10.
    return c.className == ui::kComboBoxClass ? std::min<int>(c.cy, 12) : c.cy;
}

bool IsGroupBox(const ui::ControlTemplate& c) {
    // The button type is a number in the low bits of the style, not a set of flags, so it must be
    // masked out and compared whole. Testing single bits would also match other button types.
    return c.className == ui::kButtonClass && (c.style & ui::BS_TYPEMASK) == ui::BS_GROUPBOX;
}

TEST(DialogTemplates, EachControlHasItsOwnIdentifier) {
    for (const ui::DialogTemplate& t : AllTemplates()) {
        std::map<int32_t, int> uses;
        // The identifier -1 marks controls that are not addressed by number, such as plain labels,
        // and may be repeated. The count starts afresh for each dialog, so two dialogs may use the
        // same number.
        for (const ui::ControlTemplate& c : t.controls)
            if (c.id != -1) ++uses[c.id];
        for (const auto& [id, n] : uses)
            EXPECT_EQ(n, 1) << Name(t) << ": identifier " << id;
    }
}

// Group boxes frame other controls; everything else has a place of its own inside the dialog.
TEST(DialogTemplates, NoControlLiesOnAnotherOrOutsideItsDialog) {
    for (const ui::DialogTemplate& t : AllTemplates()) {
        for (size_t i = 0; i < t.controls.size(); ++i) {
            const ui::ControlTemplate& a = t.controls[i];
            // Stands before the group box test below, so a frame must lie inside the dialog too,
            // although it may overlap what it surrounds. Ending exactly on the dialog's edge is
            // allowed.
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.cx <= t.cx && a.y + Height(a) <= t.cy)
                << Name(t) << ": " << Name(a) << " at " << a.x << "," << a.y;
            if (IsGroupBox(a)) continue;
            // Starting after i looks at each pair once and keeps a control from being compared
            // with itself.
            for (size_t j = i + 1; j < t.controls.size(); ++j) {
                const ui::ControlTemplate& b = t.controls[j];
                if (IsGroupBox(b)) continue;
                // Two rectangles overlap when they do so in both directions. The comparisons are
                // strict, so touching edges pass: a control at x 10 with width 20 ends at 30, and
                // a neighbour starting at 30 is not on it.
                const bool overlap =
                    a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + Height(b) && b.y < a.y + Height(a);
                EXPECT_FALSE(overlap) << Name(t) << ": " << Name(a) << " and " << Name(b);
            }
        }
    }
}

// The kana keys of the narrowing dialog stand in the table of sounds, one column a row of it: や ゆ よ
// level with あ う お, わ を ん in the first three rows.
TEST(DialogTemplates, TheNarrowingKanaKeysStandInTheTableOfSounds) {
    const ui::DialogTemplate t = resources::NarrowingDialogTemplate();
    // Finds the kana's index in the list that ends with a null character, then the control whose
    // identifier is that index above the first kana key. The result is null when either is
    // missing. It points into `t`, which therefore has to stay alive while the keys are examined.
    auto keyOf = [&](char16_t kana) -> const ui::ControlTemplate* {
        for (int i = 0; resources::NarrowingKana(i) != u'\0'; ++i)
            if (resources::NarrowingKana(i) == kana)
                for (const ui::ControlTemplate& c : t.controls)
                    if (c.id == resources::kNarrowFirstKana + i) return &c;
        return nullptr;
    };
    struct Case {
        char16_t kana;
        int column, row;
    };
    // Column and row count from zero. The cases take in corners of the table and the columns with
    // gaps, where a key placed by simple counting would land in the wrong row.
    const Case cases[] = {{u'あ', 0, 0}, {u'お', 0, 4}, {u'こ', 1, 4}, {u'も', 6, 4},
                          {u'や', 7, 0}, {u'ゆ', 7, 2}, {u'よ', 7, 4}, {u'ら', 8, 0},
                          {u'ろ', 8, 4}, {u'わ', 9, 0}, {u'を', 9, 1}, {u'ん', 9, 2}};
    for (const Case& c : cases) {
        const ui::ControlTemplate* key = keyOf(c.kana);
        ASSERT_NE(key, nullptr) << platform::Utf16ToUtf8(std::u16string(1, c.kana));
        EXPECT_EQ(key->text, std::u16string(1, c.kana));
        // Columns are 22 apart from x = 10 and rows 18 apart from y = 40. For ゆ in column 7, row
        // 2, that is x = 10 + 154 = 164 and y = 40 + 36 = 76.
        EXPECT_EQ(key->x, 10 + 22 * c.column) << platform::Utf16ToUtf8(key->text);
        EXPECT_EQ(key->y, 40 + 18 * c.row) << platform::Utf16ToUtf8(key->text);
    }
}

// Each program of the settings sheet is one row: its number, identifier, program and parameter (and the
// archive parameter of the first three) level with one another, left to right, and the rows of a page in
// the order of their numbers.
TEST(DialogTemplates, EachExternalProgramKeepsItsFieldsOnItsOwnRow) {
    struct Program {
        const char16_t* number;
        int32_t id, path, param, zparam;
    };
    // The rows stand in the order they must have from top to bottom, which on the first page is 1,
    // 2, 3, 6, 7. A zparam of 0 means the program has no archive parameter.
    const std::vector<std::vector<Program>> pages = {
        {{u"1", resources::kProgram1Id, resources::kProgram1Path, resources::kProgram1Param,
          resources::kProgram1Zparam},
         {u"2", resources::kProgram2Id, resources::kProgram2Path, resources::kProgram2Param,
          resources::kProgram2Zparam},
         {u"3", resources::kProgram3Id, resources::kProgram3Path, resources::kProgram3Param,
          resources::kProgram3Zparam},
         {u"6", resources::kProgram6Id, resources::kProgram6Path, resources::kProgram6Param, 0},
         {u"7", resources::kProgram7Id, resources::kProgram7Path, resources::kProgram7Param, 0}},
        {{u"4", resources::kProgram4Id, resources::kProgram4Path, resources::kProgram4Param, 0},
         {u"5", resources::kProgram5Id, resources::kProgram5Path, resources::kProgram5Param, 0}},
    };
    const std::vector<ui::DialogTemplate> sheet = resources::OtherSettingsSheetTemplates();
    // Searches the pages of the sheet in order and returns the first control with the identifier,
    // setting `page` to the template that holds it. If nothing is found, `page` is left as it was.
    // Both pointers lead into `sheet`, which must outlive them.
    auto find = [&](int32_t id, const ui::DialogTemplate*& page) -> const ui::ControlTemplate* {
        for (const ui::DialogTemplate& t : sheet)
            for (const ui::ControlTemplate& c : t.controls)
                if (c.id == id) {
                    page = &t;
                    return &c;
                }
        return nullptr;
    };
    for (const std::vector<Program>& rows : pages) {
        // Starts again for each group, as positions on different pages are not comparable. With -1
        // a first row at y = 0 still passes.
        int previousY = -1;
        for (const Program& p : rows) {
            const std::string what = "program " + platform::Utf16ToUtf8(p.number);
            const ui::DialogTemplate* page = nullptr;
            const ui::ControlTemplate* id = find(p.id, page);
            ASSERT_NE(id, nullptr) << what;
            const ui::DialogTemplate* samePage = nullptr;
            // Each field must start strictly to the right of the one before, beginning from the
            // identifier, so the order in the list below is the expected order on screen.
            int previousX = id->x;
            for (int32_t field : {p.path, p.param, p.zparam}) {
                if (!field) continue;
                const ui::ControlTemplate* c = find(field, samePage);
                ASSERT_NE(c, nullptr) << what << " field " << field;
                // Compares the templates by address: equal coordinates would prove nothing if the
                // field lay on another page.
                EXPECT_EQ(samePage, page) << what << " field " << field;
                EXPECT_EQ(c->y, id->y) << what << " field " << field;
                EXPECT_GT(c->x, previousX) << what << " field " << field;
                previousX = c->x;
            }
            bool numbered = false;
            // Looks for a label with the program's number to the left of its identifier. The two
            // need not share a top edge, only overlap in height: a label at y 22 with height 8
            // matches a field at y 20 with height 12, since 22 < 32 and 20 < 30. One such label is
            // enough.
            for (const ui::ControlTemplate& c : page->controls)
                numbered |= c.id == -1 && c.text == p.number && c.x < id->x && c.y < id->y + id->cy &&
                            id->y < c.y + c.cy;
            EXPECT_TRUE(numbered) << what;
            EXPECT_GT(id->y, previousY) << what;
            previousY = id->y;
        }
    }
}

} // namespace
