// The sheet "その他設定" driven headless: the checks of the program pages, the history count and the
// expansion limit with their arrows, the background list, what the opener reports and writes, and the
// font-fallback page on a database of its own per test.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "../platform/ipc_test_util.h"
#include "../support/property_sheet_driver.h"
#include "databases/font_fallback_store.h"
#include "dialogs/dialog_numbers.h"
#include "dialogs/other_settings_sheet.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/other_settings_sheet.h"
#include "resources/viewer_resources.h"
#include "settings/app_settings.h"
#include "settings/dialog_window.h"
#include "settings/font_fallback.h"
#include "settings/ini_settings.h"

namespace dialogs {
namespace {

namespace ui = platform::ui;
namespace fs = std::filesystem;
using namespace resources;
using settings::SharedSettings;
using test_support::Sheet;

// Tests the plain number, name and entry checks behind the settings sheet by direct calls, then
// the sheet itself through simulated user steps. In the sheet tests the fixture fills an
// AppSettings and a folder, Run installs the steps as the modal driver, and showing the sheet
// calls them back while it is open. Typed and picked values are then looked for in the settings,
// the ini text, the fallback database and the recorded message boxes. Boxes empties that shared
// record with each call, so the order of steps and calls decides which message belongs to which
// step.
TEST(OtherSettingsNumbers, HexTextsOfCodePoints) {
    struct Case {
        const char16_t* text;
        uint32_t value;
        bool bad;
    } cases[] = {
        {u"", 0, false},
        {u"0", 0, false},
        {u"1f600", 0x1F600, false},
        {u"0000041", 0x41, false},
        {u"10FFFF", 0x10FFFF, false},
        {u"110000", 0x11000, true},   // one above the highest: the digits before it
        {u"100000041", 0x100000, true}, // would wrap round to 41 in 32 bits
        {u"FFFFFFFFFFFFFF", 0xFFFFF, true},
        {u"12G4", 0x12, true},
        {u" 12", 0, true},
    };
    // On bad input the value is what the accepted digits gave before the parse stopped. For
    // "110000" the first five digits give 0x11000; the sixth would make 0x110000, above 0x10FFFF,
    // so it is dropped and the text is bad. Leading zeros do not count against the length:
    // "0000041" is 0x41.
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
        // Starts as the opposite of the expected flag, so a ParseHex that left it untouched would
        // fail in the good cases as well as in the bad ones.
        bool bad = !c.bad;
        EXPECT_EQ(ParseHex(c.text, bad), c.value);
        EXPECT_EQ(bad, c.bad);
    }
    // The output has no leading zeros and no upper limit at 10FFFF, while zero still gives one
    // digit.
    EXPECT_EQ(FormatHexUpper(0), u"0");
    EXPECT_EQ(FormatHexUpper(0x1f600), u"1F600");
    EXPECT_EQ(FormatHexUpper(0x10FFFF), u"10FFFF");
    EXPECT_EQ(FormatHexUpper(0xFFFFFFFF), u"FFFFFFFF");
}

// The extension is matched without regard to case, and the length limit counts the whole name with
// its extension: 27 + 4 = 31 passes, 28 + 4 = 32 does not.
TEST(OtherSettingsNumbers, BackgroundImageNames) {
    struct Case {
        std::u16string name;
        bool listed;
    } cases[] = {
        {u"photo.JPEG", true},  {u"a.Png", true},      {u"b.gif", true}, {u"c.BMP", true},
        {u"d.jpg", true},       {u"picture.tiff", false}, {u"e.webp", false},
        {std::u16string(27, u'x') + u".png", true}, // 31 characters
        {std::u16string(28, u'x') + u".png", false}, // 32 characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsListedBackgroundImage(c.name), c.listed) << platform::Utf16ToUtf8(c.name);
}

// Callers set MaxExtract afterwards to 160, inside the 1 to 4096 the selection page takes, so that
// the limit cannot be what CheckSelectionMode refuses.
SharedSettings EmptyPrograms() {
    SharedSettings s{};
    return s;
}

// Feeds the same settings to both page checks. Programs 1, 2, 3, 6 and 7 are entered on one page,
// 4 and 5 on the other, and an incomplete entry is refused only by the page that shows it: a path
// without identifier for program 5 passes CheckExternalPrograms and fails CheckSelectionMode.
TEST(OtherSettingsChecks, ProgramEntriesAndIdentifiers) {
    using Change = std::function<void(SharedSettings&)>;
    // The parameter is a reference to an array of exactly 32 units, so a field of another length
    // does not compile here; the 512-unit paths need the second lambda for that reason.
    auto set = [](char16_t(&field)[32], const char16_t* t) { settings::SetText(field, t); };
    auto path = [](char16_t(&field)[512], const char16_t* t) { settings::SetText(field, t); };
    struct Case {
        const char* what;
        Change change;
        const char16_t* programsMessage; // page 1078; null: accepted
        int32_t programsFocus;
        const char16_t* selectionMessage; // page 1086
        int32_t selectionFocus;
    };
    // The rows about equal identifiers also fill both paths, because an identifier without a path
    // is refused with a different message. With 4 equal to 2 both pages refuse, each with the
    // focus on its own field: program 2 on one, program 4 on the other. Identifiers are compared
    // with regard to case, so "Ed" and "ed" may stand side by side.
    const Case cases[] = {
        {"all empty", [](SharedSettings&) {}, nullptr, 0, nullptr, 0},
        {"identifier without path", [&](SharedSettings& s) { set(s.Id3, u"x"); }, u"プログラムパスは必須です",
         kProgram3Path, nullptr, 0},
        {"path without identifier", [&](SharedSettings& s) { path(s.ProgramPath6, u"/bin/x"); },
         u"識別子が未指定の場合、プログラムパスは指定できません", kProgram6Path, nullptr, 0},
        {"parameters without identifier", [&](SharedSettings& s) { set(s.Param2, u"%f"); },
         u"識別子が未指定の場合、パラメータは指定できません", kProgram2Param, nullptr, 0},
        {"ZIP parameters without identifier", [&](SharedSettings& s) { set(s.Zparam1, u"-R"); },
         u"識別子が未指定の場合、追加パラメータは指定できません", kProgram1Zparam, nullptr, 0},
        {"program 5 path without identifier", [&](SharedSettings& s) { path(s.ProgramPath5, u"u"); }, nullptr, 0,
         u"識別子が未指定の場合、プログラムパスは指定できません", kProgram5Path},
        {"4 equal to 2",
         [&](SharedSettings& s) {
             set(s.Id2, u"ed"), path(s.ProgramPath2, u"/a");
             set(s.Id4, u"ed"), path(s.ProgramPath4, u"/b");
         },
         u"識別子が重複しています", kProgram2Id, u"識別子が重複しています", kProgram4Id},
        {"7 equal to 1",
         [&](SharedSettings& s) {
             set(s.Id1, u"ed"), path(s.ProgramPath1, u"/a");
             set(s.Id7, u"ed"), path(s.ProgramPath7, u"/b");
         },
         u"識別子が重複しています", kProgram7Id, u"", 0},
        {"5 equal to 4",
         [&](SharedSettings& s) {
             set(s.Id4, u"ed"), path(s.ProgramPath4, u"/a");
             set(s.Id5, u"ed"), path(s.ProgramPath5, u"/b");
         },
         nullptr, 0, u"識別子が重複しています", kProgram4Id},
        {"case differs",
         [&](SharedSettings& s) {
             set(s.Id1, u"Ed"), path(s.ProgramPath1, u"/a");
             set(s.Id4, u"ed"), path(s.ProgramPath4, u"/b");
         },
         nullptr, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OtherSettingsSheetData d;
        d.shared = EmptyPrograms();
        d.shared.MaxExtract = 160;
        c.change(d.shared);
        const auto programs = CheckExternalPrograms(d.shared);
        const auto selection = CheckSelectionMode(d);
        // Three outcomes can be asked for: a null message demands acceptance, a message with
        // characters demands a refusal with that text and focus, and one without characters leaves
        // this page's outcome unchecked.
        if (!c.programsMessage) {
            EXPECT_FALSE(programs);
        } else if (c.programsMessage[0]) {
            // ASSERT rather than EXPECT, because the next lines read through the optional, which
            // must not be done when it is empty.
            ASSERT_TRUE(programs);
            EXPECT_EQ(programs->message, c.programsMessage);
            EXPECT_EQ(programs->focus, c.programsFocus);
        }
        if (!c.selectionMessage) {
            EXPECT_FALSE(selection);
        } else if (c.selectionMessage[0]) {
            ASSERT_TRUE(selection);
            EXPECT_EQ(selection->message, c.selectionMessage);
            EXPECT_EQ(selection->focus, c.selectionFocus);
        }
    }
}

// Every pair of equal identifiers is refused on the page that compares it, with the focus the page gives
// that pair; a pair no page compares passes.
TEST(OtherSettingsChecks, EachPairOfEqualIdentifiers) {
    // Returns pointers into the settings passed in, so they are good only as long as that object
    // lives. Any number outside 1 to 6 ends up at program 7; the table below uses 1 to 7 only.
    auto program = [](SharedSettings& s, int n) -> std::pair<char16_t*, char16_t*> {
        switch (n) {
        case 1: return {s.Id1, s.ProgramPath1};
        case 2: return {s.Id2, s.ProgramPath2};
        case 3: return {s.Id3, s.ProgramPath3};
        case 4: return {s.Id4, s.ProgramPath4};
        case 5: return {s.Id5, s.ProgramPath5};
        case 6: return {s.Id6, s.ProgramPath6};
        default: return {s.Id7, s.ProgramPath7};
        }
    };
    // The 21 rows are every pair of seven programs. On the programs page the focus goes to the
    // higher number when both are its own (2 and 6 give 6), and to its own field when the other is
    // 4 or 5 (1 and 4 give 1). The selection page compares only pairs holding 4 or 5 and focuses
    // that one; for 4 and 5 together it takes 4.
    struct Case {
        int a, b;
        int32_t programsFocus, selectionFocus; // 0: accepted
    } cases[] = {
        {1, 2, kProgram2Id, 0},           {1, 3, kProgram3Id, 0},           {2, 3, kProgram3Id, 0},
        {1, 4, kProgram1Id, kProgram4Id}, {2, 4, kProgram2Id, kProgram4Id}, {3, 4, kProgram3Id, kProgram4Id},
        {1, 5, kProgram1Id, kProgram5Id}, {2, 5, kProgram2Id, kProgram5Id}, {3, 5, kProgram3Id, kProgram5Id},
        {4, 5, 0, kProgram4Id},           {1, 6, kProgram6Id, 0},           {2, 6, kProgram6Id, 0},
        {3, 6, kProgram6Id, 0},           {4, 6, kProgram6Id, kProgram4Id}, {5, 6, kProgram6Id, kProgram5Id},
        {1, 7, kProgram7Id, 0},           {2, 7, kProgram7Id, 0},           {3, 7, kProgram7Id, 0},
        {4, 7, kProgram7Id, kProgram4Id}, {5, 7, kProgram7Id, kProgram5Id}, {6, 7, kProgram7Id, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b);
        OtherSettingsSheetData d;
        d.shared = EmptyPrograms();
        d.shared.MaxExtract = 160;
        // Both programs get an identifier and a path, so equality is the only thing left to
        // refuse. The count of 3 includes the terminator after the two characters.
        for (int n : {c.a, c.b}) {
            auto [id, path] = program(d.shared, n);
            std::copy_n(u"ed", 3, id);
            std::copy_n(u"/a", 3, path);
        }
        const auto programs = CheckExternalPrograms(d.shared);
        const auto selection = CheckSelectionMode(d);
        // An accepted page is turned into 0 so that one comparison covers both outcomes. This
        // needs every control id in the table to be other than 0.
        EXPECT_EQ(programs ? programs->focus : 0, c.programsFocus);
        EXPECT_EQ(selection ? selection->focus : 0, c.selectionFocus);
        if (programs) {
            EXPECT_EQ(programs->message, u"識別子が重複しています");
        }
        if (selection) {
            EXPECT_EQ(selection->message, u"識別子が重複しています");
        }
    }
}

// The result grades the change: 0 for nothing the sheet owns, 1 for an ordinary field, 2 when a
// search option differs. The higher grade wins, as the row with accents and an identifier shows.
// The comparison goes by chosen fields, so a difference in ColorPicker or NavigationBar still
// gives 0.
TEST(OtherSettingsResults, WhatTheOpenerCompares) {
    struct Case {
        const char* what;
        std::function<void(SharedSettings&)> change;
        int result;
    } cases[] = {
        {"nothing", [](SharedSettings&) {}, 0},
        {"program path 7", [](SharedSettings& s) { s.ProgramPath7[0] = u'x'; }, 1},
        {"single window", [](SharedSettings& s) { s.SingleWindow = 1; }, 1},
        {"history count", [](SharedSettings& s) { s.AutoRemoveCount = 150; }, 1},
        {"gaiji in the search buffer", [](SharedSettings& s) { s.FindOptionGaiji = 1; }, 2},
        {"accents and a path", [](SharedSettings& s) { s.FindOptionAccent = 1, s.Id1[0] = u'x'; }, 2},
        {"colour picker (another dialog's)", [](SharedSettings& s) { s.ColorPicker = 1; }, 0},
        {"navigation bar (not on the sheet)", [](SharedSettings& s) { s.NavigationBar = 1; }, 0},
    };
    for (const Case& c : cases) {
        // Both start out equal, so the single change made to the second is the only difference the
        // comparison can see.
        SharedSettings before{}, after{};
        c.change(after);
        EXPECT_EQ(OtherSettingsResult(before, after), c.result) << c.what;
    }
}

// Which fallback faces the loaders asked the database for.
std::vector<std::u16string>& LoadedKeys() {
    // The entry loader installed in SetUp captures nothing and so cannot reach the fixture; it
    // records here instead. The list outlives each test, which is why SetUp clears it.
    static std::vector<std::u16string> keys;
    return keys;
}

// Keeps the settings, the picture folder, the ini path and the fallback database of one test under
// base_. The settings hold a plain pointer to the store member, so the store has to stay in place
// for as long as the sheet can be opened.
class OtherSettingsSheet : public ipc_test::RuntimeFolderTest {
protected:
    void SetUp() override {
        RuntimeFolderTest::SetUp();
        RegisterViewerResources();
        app = std::make_unique<settings::AppSettings>();
        // Makes the Image folder itself and, inside it, a folder whose name ends like a picture.
        // It passes a check of the name alone, so the list must also tell folders from files.
        fs::create_directories(base_ / "Image" / "dir.png");
        for (const char* name : {"photo.JPEG", "a.Png", "picture.tiff", "background.png"})
            std::ofstream(base_ / "Image" / name) << "x";
        // 28 + 4 = 32 characters, one more than a listed name may have; this file must stay out of
        // the list although its extension fits.
        std::ofstream(base_ / "Image" / (std::string(28, 'x') + ".png")) << "x";
        settings::SetText(app->imageFolder, platform::Utf8ToUtf16((base_ / "Image").string() + "/"));
        settings::SetText(app->iniPath, platform::Utf8ToUtf16((base_ / "RektaViewer.ini").string()));
        db = platform::Utf8ToUtf16((base_ / "FontFallback.db").string());
        settings::SetText(app->fontFallbackDbPath, db);
        databases::CreateFontFallbackStore(store);
        app->fontFallbackStore = &store;
        SharedSettings& s = app->sharedSettings;
        s.MaxExtract = 160;
        s.AutoRemoveCount = 300;
        s.EnableBackground = 1;
        // Differs from the file photo.JPEG in case only, so the list can select it only by
        // comparing without case, and a test can tell whether OK rewrote the stored name.
        settings::SetText(s.BackgroundImage, u"PHOTO.jpeg");
        settings::SetText(app->emojiFace, u"Segoe UI Emoji");
        platform::ClearRecordedMessageBoxes();
        LoadedKeys().clear();
        // Replaces the loader for the whole process: it notes the face asked for and reports
        // success with no rows. A test can then count the reloads that follow an OK. TearDown has
        // to put the real loader back for the tests that run later.
        settings::SetFontFallbackEntryLoader([](void*, platform::WindowHandle, std::u16string_view,
                                                std::u16string_view key, settings::FontFallbackEntry&, int& rows) {
            LoadedKeys().emplace_back(key);
            rows = 0;
            return 0;
        });
    }
    void TearDown() override {
        // The driver holds references to the arguments of a Run call that has already returned, so
        // it is removed before anything else could open a sheet and call it.
        ui::SetModalDriver(nullptr);
        settings::SetFontFallbackEntryLoader(databases::LoadFontFallbackEntryForSettings);
        databases::DestroyFontFallbackStore(store);
        RuntimeFolderTest::TearDown();
    }
    // Opens the sheet and returns the opener's result. The steps run inside
    // ShowOtherSettingsSheet, while the sheet is the current dialog window; after the return there
    // must be none. Control texts, focus and window handles therefore have to be read inside the
    // steps and kept in variables of the test. The steps written out in this file end with Ok or
    // Cancel.
    int Run(const std::function<void(Sheet&)>& drive) {
        ui::SetModalDriver([&](platform::WindowHandle sheet) {
            Sheet s{sheet};
            EXPECT_EQ(settings::CurrentDialogWindow(), sheet);
            EXPECT_EQ(ui::GetWindowText(sheet), u"その他設定");
            drive(s);
        });
        const int r = ShowOtherSettingsSheet(*app, 0, fallbackChanged);
        EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
        return r;
    }
    // Hands out the texts of the boxes shown since the last call and forgets them. Comparing the
    // whole vector thus also proves that no further box appeared, provided the boxes of earlier
    // steps were fetched.
    std::vector<std::u16string> Boxes() {
        std::vector<std::u16string> out;
        for (const auto& b : platform::RecordedMessageBoxes())
            out.push_back(b.text);
        platform::ClearRecordedMessageBoxes();
        return out;
    }
    static std::vector<std::u16string> Entries(platform::WindowHandle page, int32_t id) {
        std::vector<std::u16string> out;
        for (intptr_t i = 0; i < ui::SendDlgItemMessage(page, id, ui::CB_GETCOUNT, 0, 0); ++i) {
            // CB_GETLBTEXT is given no buffer length, so an entry must fit into 63 units and its
            // terminator.
            char16_t b[64] = {};
            ui::SendDlgItemMessage(page, id, ui::CB_GETLBTEXT, i, reinterpret_cast<intptr_t>(b));
            out.push_back(b);
        }
        return out;
    }
    // Reads the ini file as UTF-16 with the low byte first and returns it as UTF-8 for searching.
    // The first two bytes, the place of the byte order mark, are skipped. A missing file gives an
    // empty text, which makes the searches fail instead of the reading.
    std::string Ini() {
        std::ifstream in(base_ / "RektaViewer.ini", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string text;
        // The bytes go through uint8_t because a signed char above 0x7F would spread its sign into
        // the upper half of the unit. The bytes 41 00 give 0x0041; a single byte left over at the
        // end is ignored.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
        return platform::Utf16ToUtf8(text);
    }
    // Runs one statement on a connection of its own and returns the first column of the first row,
    // "NULL" for an SQL null. Failure to open or prepare, and a statement without rows, all give
    // an empty text, so errors are not told apart. Stepping executes the statement, which lets a
    // test create a trigger through it too.
    std::string Query(const char* sql) {
        sqlite3* handle = nullptr;
        std::string result;
        if (sqlite3_open((base_ / "FontFallback.db").c_str(), &handle) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(handle, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(st, 0);
                // Copied before the statement is finalized, since SQLite's text pointer ends with
                // it. The finalize in turn has to come before the close, which would otherwise
                // refuse while a statement is open.
                result = text ? reinterpret_cast<const char*>(text) : "NULL";
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(handle);
        return result;
    }

    std::unique_ptr<settings::AppSettings> app;
    databases::FontFallbackStore store;
    std::u16string db;
    // 9 is neither of the answers 0 and 1, so a first run that never wrote the flag would be
    // noticed.
    uint8_t fallbackChanged = 9;
};

// The options page lists the pictures of the folder and selects the stored one without regard to case;
// the count arrows go by fifty, never below 0, and a negative count is refused like a malformed one.
TEST_F(OtherSettingsSheet, OptionsPageListAndHistoryCount) {
    std::vector<std::u16string> images;
    std::u16string selected, up, down, fromNegative, zeroDown;
    std::vector<std::u16string> negative;
    platform::WindowHandle focus = 0, countEdit = 0;
    const int r = Run([&](Sheet& s) {
        const auto p = s.Page(0);
        images = Entries(p, kBackgroundImageList);
        selected = s.Text(p, kBackgroundImageList);
        s.Click(p, kAutoRemoveCheck);
        s.Type(p, kAutoRemoveCountEdit, u"120");
        // The arrows go to the next multiple of fifty instead of adding fifty: from 120 up gives
        // 150, not 170, and down gives 100, not 70.
        s.Spin(p, kAutoRemoveCountSpin, true);
        up = s.Text(p, kAutoRemoveCountEdit);
        s.Type(p, kAutoRemoveCountEdit, u"120");
        s.Spin(p, kAutoRemoveCountSpin, false);
        down = s.Text(p, kAutoRemoveCountEdit);
        s.Type(p, kAutoRemoveCountEdit, u"0");
        s.Spin(p, kAutoRemoveCountSpin, false);
        zeroDown = s.Text(p, kAutoRemoveCountEdit);
        s.Type(p, kAutoRemoveCountEdit, u"-30");
        // The refusal leaves the sheet open, so the same steps go on: the box and the focus are
        // read, the arrow is tried from the refused -30, where the next multiple upwards is 0, and
        // a valid 150 lets the second Ok close it.
        s.Ok();
        negative = Boxes();
        focus = ui::GetFocus();
        countEdit = ui::GetDlgItem(p, kAutoRemoveCountEdit);
        s.Spin(p, kAutoRemoveCountSpin, true);
        fromNegative = s.Text(p, kAutoRemoveCountEdit);
        s.Type(p, kAutoRemoveCountEdit, u"150");
        s.Ok();
    });
    // The list is sorted without regard to case and not in the order the files were made. The
    // tiff, the 32-character name and the folder dir.png are missing from it.
    EXPECT_EQ(images, (std::vector<std::u16string>{u"a.Png", u"background.png", u"photo.JPEG"}));
    EXPECT_EQ(selected, u"photo.JPEG");
    EXPECT_EQ(up, u"150");
    EXPECT_EQ(down, u"100");
    EXPECT_EQ(zeroDown, u"0");
    EXPECT_EQ(negative, std::vector<std::u16string>{u"数値が正しく入力されていません。 "});
    EXPECT_EQ(focus, countEdit);
    EXPECT_EQ(fromNegative, u"0");
    EXPECT_EQ(r, 1);
    EXPECT_EQ(app->sharedSettings.AutoRemoveF, 1);
    EXPECT_EQ(app->sharedSettings.AutoRemoveCount, 150);
    // The stored name stays as typed: the user picked no other picture.
    EXPECT_EQ(settings::Text(app->sharedSettings.BackgroundImage), u"PHOTO.jpeg");
    const std::string ini = Ini();
    EXPECT_NE(ini.find("AutoRemoveF=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("AutoRemoveCount=150"), std::string::npos) << ini;

    // A stored picture the folder lacks: no selection, and the name stays unless another is picked.
    settings::SetText(app->sharedSettings.BackgroundImage, u"gone.png");
    intptr_t selection = 0;
    // With nothing selected the list answers -1. OK must then leave the name alone and not look up
    // an entry at that index; the result 0 shows that nothing counted as changed.
    EXPECT_EQ(Run([&](Sheet& s) {
                  selection = ui::SendDlgItemMessage(s.Page(0), kBackgroundImageList, ui::CB_GETCURSEL, 0, 0);
                  s.Ok();
              }),
              0);
    EXPECT_EQ(selection, -1);
    EXPECT_EQ(settings::Text(app->sharedSettings.BackgroundImage), u"gone.png");
}

// The expansion limit: typed 0 is refused with its range, the arrows keep 1 to 4096; the same identifier
// for programs 4 and 2 is refused on each page that shows one of them.
TEST_F(OtherSettingsSheet, SelectionModeAndProgramPages) {
    std::vector<std::u16string> zero, duplicateHere, duplicateThere;
    std::u16string fromZero, fromTop, fromOne;
    platform::WindowHandle focusHere = 0, focusThere = 0, id4 = 0, id2 = 0;
    settings::SetText(app->sharedSettings.Id2, u"Mery");
    settings::SetText(app->sharedSettings.ProgramPath2, u"/usr/bin/mery");
    Run([&](Sheet& s) {
        const auto sel = s.Page(2);
        s.Type(sel, kMaxExtractEdit, u"0");
        // Asking for another page makes the current one check its fields. The 0 is refused, so
        // page 2 stays in front with the 0 still in its edit, and the arrow can then be tried from
        // there.
        s.Page(0);
        zero = Boxes();
        s.Spin(sel, kMaxExtractSpin, true);
        fromZero = s.Text(sel, kMaxExtractEdit);
        // A typed number may lie outside the range until it is checked, but the arrow brings it
        // back inside: up from 5000 gives 4096, not 5001.
        s.Type(sel, kMaxExtractEdit, u"5000");
        s.Spin(sel, kMaxExtractSpin, true);
        fromTop = s.Text(sel, kMaxExtractEdit);
        s.Type(sel, kMaxExtractEdit, u"1");
        s.Spin(sel, kMaxExtractSpin, false);
        fromOne = s.Text(sel, kMaxExtractEdit);
        s.Type(sel, kProgram4Id, u"Mery");
        s.Type(sel, kProgram4Path, u"/usr/bin/mery");
        s.Ok();
        duplicateHere = Boxes();
        focusHere = ui::GetFocus();
        id4 = ui::GetDlgItem(sel, kProgram4Id);
        s.Type(sel, kProgram4Id, u"mery"); // differs in case only: no duplicate
        const auto programs = s.Page(1);
        // Program 4 became "mery" on the other page, and only there. The refusal here therefore
        // proves that leaving that page handed its texts on to the data this page is checked
        // against. The stored identifier of program 2 was "Mery", which would have passed.
        s.Type(programs, kProgram2Id, u"mery");
        s.Ok();
        duplicateThere = Boxes();
        focusThere = ui::GetFocus();
        id2 = ui::GetDlgItem(programs, kProgram2Id);
        s.Cancel();
    });
    EXPECT_EQ(zero, std::vector<std::u16string>{u"1から4096の範囲で入力して下さい。"});
    EXPECT_EQ(fromZero, u"1");
    EXPECT_EQ(fromTop, u"4096");
    EXPECT_EQ(fromOne, u"1");
    EXPECT_EQ(duplicateHere, std::vector<std::u16string>{u"識別子が重複しています"});
    EXPECT_EQ(focusHere, id4);
    EXPECT_EQ(duplicateThere, std::vector<std::u16string>{u"識別子が重複しています"});
    EXPECT_EQ(focusThere, id2);
}

// Cancel and an unchanged OK leave the shared settings byte for byte and write nothing; a page never
// opened is not checked (a stored limit of 0 passes); the emoji face with a path gives 11 and reloads the
// three fallback tables.
TEST_F(OtherSettingsSheet, OpenerResults) {
    settings::SetText(app->sharedSettings.Id1, u"ed");
    settings::SetText(app->sharedSettings.ProgramPath1, u"/bin/ed");
    app->sharedSettings.MaxExtract = 0;
    // A full copy for a comparison by memcmp, which also covers the units behind each text's
    // terminator. Even rewriting a field with the same text could show up if it disturbed those
    // units.
    const SharedSettings before = app->sharedSettings;
    EXPECT_EQ(Run([](Sheet& s) {
                  s.Type(s.Page(1), kProgram1Path, u"/bin/vi");
                  s.Cancel();
              }),
              0);
    EXPECT_EQ(std::memcmp(&before, &app->sharedSettings, sizeof before), 0);
    EXPECT_EQ(Run([](Sheet& s) { s.Ok(); }), 0);
    EXPECT_EQ(std::memcmp(&before, &app->sharedSettings, sizeof before), 0);
    // SetUp only sets the path and makes no file, so a file found here could come only from one of
    // the two runs above.
    EXPECT_FALSE(fs::exists(base_ / "RektaViewer.ini"));
    EXPECT_EQ(fallbackChanged, 0);

    std::u16string otherFace;
    const int r = Run([&](Sheet& s) {
        s.Type(s.Page(1), kProgram1Path, u"/bin/vi");
        const auto colour = s.Page(5);
        const auto faces = Entries(colour, kColorFontList);
        // Inside the steps a failed ASSERT leaves only the lambda; the test itself carries on
        // after Run, with otherFace still empty.
        ASSERT_FALSE(faces.empty());
        ui::UserSelect(ui::GetDlgItem(colour, kColorFontList), 0);
        otherFace = s.Text(colour, kColorFontList);
        s.Ok();
    });
    // The first entry of the list depends on the installed fonts. If it were the face already
    // stored, nothing about it would have changed and the 11 below could not be expected.
    ASSERT_NE(otherFace, u"Segoe UI Emoji");
    EXPECT_EQ(r, 11);
    EXPECT_EQ(settings::Text(app->emojiFace), otherFace);
    EXPECT_EQ(settings::Text(app->sharedSettings.ProgramPath1), u"/bin/vi");
    // Nothing clears the list between the runs of this test, so exactly three also means that the
    // cancelled run and the unchanged OK loaded no table.
    EXPECT_EQ(LoadedKeys().size(), 3u);
    const std::string ini = Ini();
    EXPECT_NE(ini.find("ProgramPath1=/bin/vi"), std::string::npos) << ini;
    EXPECT_NE(ini.find("EmojiFont=" + platform::Utf16ToUtf8(otherFace)), std::string::npos) << ini;
    // The write covers fields nobody touched: the limit of 0 goes out as it was stored, since its
    // page was never opened.
    EXPECT_NE(ini.find("MaxExtract=0"), std::string::npos) << ini;
}

// The fallback page: a face without an entry, registering twice, the range checks, a deletion that stays
// when the sheet is cancelled, and a save the database refuses.
class FallbackPage : public OtherSettingsSheet {
protected:
    // Row 0 is the range of the key face itself, rows 1 and up are the fallback faces. Each
    // fallback row has three controls, so its ids lie 3 apart: row 3 uses kFallbackFromEdit1 + 6.
    static void Range(Sheet& s, platform::WindowHandle p, int row, const char16_t* from, const char16_t* to) {
        s.Type(p, row == 0 ? kKeyFromEdit : kFallbackFromEdit1 + 3 * (row - 1), from);
        s.Type(p, row == 0 ? kKeyToEdit : kFallbackToEdit1 + 3 * (row - 1), to);
    }
    std::u16string key;
};

// Registering writes to the database at once, so the entry survives the Cancel that follows and
// the flag reports a change. The first click makes the entry and the second, with nothing altered,
// updates it; the two messages tell these apart.
TEST_F(FallbackPage, NoEntryThenRegisterTwice) {
    std::u16string state, shownAgain, stateAgain, rowFace;
    std::vector<std::u16string> rows, registered;
    Run([&](Sheet& s) {
        const auto p = s.Page(4);
        key = s.Text(p, kKeyFaceList);
        state = s.Text(p, kFallbackState);
        for (int k = 0; k < kFallbackRows; ++k) {
            rows.push_back(s.Text(p, kFallbackFaceList1 + 3 * k));
            rows.push_back(s.Text(p, kFallbackFromEdit1 + 3 * k) + u"-" + s.Text(p, kFallbackToEdit1 + 3 * k));
        }
        Range(s, p, 0, u"1f600", u"1F64F");
        Range(s, p, 3, u"0000041", u"41");
        // Counted from 0 here, so 3 * 2 is the third row, the one Range calls row 3. Both lines
        // must mean the same row for the reopened page to show range and face together.
        ui::UserSelect(ui::GetDlgItem(p, kFallbackFaceList1 + 3 * 2), 1);
        rowFace = s.Text(p, kFallbackFaceList1 + 3 * 2);
        s.Click(p, kFallbackRegister);
        s.Click(p, kFallbackRegister);
        registered = Boxes();
        s.Cancel();
    });
    EXPECT_EQ(state, u"未設定");
    for (int k = 0; k < kFallbackRows; ++k) {
        EXPECT_EQ(rows[2 * k], u"指定なし");
        EXPECT_EQ(rows[2 * k + 1], u"0-10FFFF");
    }
    EXPECT_EQ(registered, (std::vector<std::u16string>{u"登録しました", u"変更しました"}));
    EXPECT_EQ(fallbackChanged, 1);
    // The hexadecimal texts are stored as numbers: 1F600 is 128512, 1F64F is 128591, and both
    // 0000041 and 41 are 65. Column 00 holds the range of the key face, column 03 that of the
    // third row.
    EXPECT_EQ(Query("SELECT validFrom00 || ',' || validTo00 || ',' || validFrom03 || ',' || validTo03 FROM "
                    "fontFallbackTable"),
              "128512,128591,65,65");

    // The window's vertical main face opens the page on the entry of its horizontal name.
    settings::SetText(app->windowSettings.FaceNameMain, u"@" + key);
    Run([&](Sheet& s) {
        const auto p = s.Page(4);
        EXPECT_EQ(s.Text(p, kKeyFaceList), key);
        shownAgain = s.Text(p, kKeyFromEdit);
        stateAgain = s.Text(p, kFallbackState);
        EXPECT_EQ(s.Text(p, kFallbackFaceList1 + 3 * 2), rowFace);
        s.Cancel();
    });
    EXPECT_EQ(shownAgain, u"1F600");
    EXPECT_EQ(stateAgain, u"設定済");
    // Showing an existing entry is no change, so the flag goes back from the 1 of the first run to
    // 0.
    EXPECT_EQ(fallbackChanged, 0);
}

TEST_F(FallbackPage, RangesAreChecked) {
    struct Case {
        int row;
        const char16_t *from, *to;
        const char16_t* message;
        bool focusFrom;
    } cases[] = {
        {0, u"110000", u"10FFFF", u"0から10FFFFまでの16進数で入力してください。", true},
        {2, u"0", u"100000041", u"0から10FFFFまでの16進数で入力してください。", false},
        {5, u"", u"10", u"0から10FFFFまでの16進数で入力してください。", true},
        {9, u"12x", u"20", u"0から10FFFFまでの16進数で入力してください。", true},
        {1, u"300", u"2FF", u"FROM ≦ TOで入力してください。", true},
    };
    Run([&](Sheet& s) {
        const auto p = s.Page(4);
        // One row at a time is made wrong and put back to 0 to 10FFFF afterwards, so each box and
        // each focus belongs to the row under test.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.row);
            Range(s, p, c.row, c.from, c.to);
            s.Click(p, kFallbackRegister);
            EXPECT_EQ(Boxes(), std::vector<std::u16string>{c.message});
            const int32_t from = c.row == 0 ? kKeyFromEdit : kFallbackFromEdit1 + 3 * (c.row - 1);
            // The TO edit has the id directly after its FROM edit. When both numbers are valid but
            // in the wrong order, as with 300 and 2FF, the focus goes to FROM.
            EXPECT_EQ(ui::GetFocus(), ui::GetDlgItem(p, c.focusFrom ? from : from + 1));
            Range(s, p, c.row, u"0", u"10FFFF");
        }
        s.Click(p, kFallbackRegister); // all valid again, FROM equal to TO nowhere needed
        // The message for a new entry, not for a changed one, proves that none of the five refused
        // clicks had saved anything.
        EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"登録しました"});
        // A range of a single code point is valid: FROM may equal TO.
        Range(s, p, 4, u"3000", u"3000");
        s.Click(p, kFallbackRegister);
        EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"変更しました"});
        s.Cancel();
    });
}

TEST_F(FallbackPage, DeletionStaysAndAFailedSaveSaysNothing) {
    Run([&](Sheet& s) {
        const auto p = s.Page(4);
        s.Click(p, kFallbackRegister);
        // The deletion takes effect at once like the registration. The flag says changed after the
        // Cancel although the table is as empty as before, because it reports that the database
        // was written and does not compare contents.
        s.Click(p, kFallbackDelete);
        EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"登録しました", u"解除しました"}));
        EXPECT_EQ(s.Text(p, kFallbackState), u"未設定");
        s.Cancel();
    });
    EXPECT_EQ(fallbackChanged, 1);
    EXPECT_EQ(Query("SELECT count(*) FROM fontFallbackTable"), "0");

    // The trigger makes SQLite abort each insert, so the following registration fails inside the
    // database and not in the page's own checks. It stays in the database file and so also acts on
    // the connection the sheet uses.
    Query("CREATE TRIGGER refuse BEFORE INSERT ON fontFallbackTable BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    std::vector<std::u16string> boxes;
    std::u16string state;
    Run([&](Sheet& s) {
        const auto p = s.Page(4);
        s.Click(p, kFallbackRegister);
        boxes = Boxes();
        state = s.Text(p, kFallbackState);
        // Closed with OK and not with Cancel, so the 0 checked below shows that a failed save does
        // not count as a change even then.
        s.Ok();
    });
    ASSERT_EQ(boxes.size(), 1u); // the database's own error box only
    EXPECT_EQ(boxes[0].find(u"しました"), std::u16string::npos);
    EXPECT_EQ(state, u"未設定");
    EXPECT_EQ(fallbackChanged, 0);
}

// Every switch of the options, selection and search pages shows and stores its own field: with all the
// others set, only the row's box is shown cleared, and ticking it sets its field and no other.
TEST_F(OtherSettingsSheet, EachSwitchShowsAndStoresItsOwnField) {
    using Row = test_support::SheetBox<SharedSettings>;
    // Each row names the page, the check box and the field it belongs to. A switch added to one of
    // these pages needs a row here to be covered.
    const Row rows[] = {
        {0, kStartupFileCheck, &SharedSettings::StartupFile},
        {0, kVendaloreCheck, &SharedSettings::Vendalore},
        {0, kSingleWindowCheck, &SharedSettings::SingleWindow},
        {0, kEnableBackgroundCheck, &SharedSettings::EnableBackground},
        {0, kLinkProgramCheck, &SharedSettings::LinkProgram},
        {0, kMouseButtonFunctionCheck, &SharedSettings::MouseButtonFunction},
        {0, kNextPrevFunctionCheck, &SharedSettings::NextPrevFunction},
        {0, kAutoRemoveCheck, &SharedSettings::AutoRemoveF},
        {0, kAutoRemoveFavoriteCheck, &SharedSettings::AutoRemoveFavoriteF},
        {0, kHideMouseCursorCheck, &SharedSettings::HideMouseCursor},
        {0, kActivateWindowCheck, &SharedSettings::ActivateWindow},
        {2, kLeftMouseUpCopyCheck, &SharedSettings::LeftMouseupClipboardCopy},
        {3, kFindGaijiCheck, &SharedSettings::FindOptionGaiji},
        {3, kFindAccentCheck, &SharedSettings::FindOptionAccent},
    };
    // Only a result other than 0 is asked for, because the rows differ: a search option gives 2
    // and the other switches give 1.
    test_support::ExpectEachBoxShowsAndStoresItsOwnSwitch(
        app->sharedSettings, rows, [&](const std::function<void(Sheet&)>& steps) { EXPECT_NE(Run(steps), 0); });
}

// Each edit of the seven programs shows its own field and a text typed there is stored there alone.
TEST_F(OtherSettingsSheet, EachProgramEditShowsAndStoresItsOwnField) {
    using Field = std::span<char16_t> (*)(SharedSettings&);
    // The field is reached through a function returning a span, because identifiers and paths are
    // arrays of different lengths and no single member pointer type fits both.
    struct Row {
        int page;
        int32_t id;
        Field field;
        const char16_t *shown, *typed;
    };
#define ROW(page, id, f, shown, typed) {page, id, [](SharedSettings& s) { return std::span<char16_t>(s.f); }, shown, typed}
    // Every text occurs once in the table, so a value that lands in a neighbouring field is
    // caught. Every identifier has its path and the typed identifiers stay distinct at each step,
    // so no page is refused while the steps move between pages.
    const Row rows[] = {
        ROW(1, kProgram1Id, Id1, u"one", u"ONE"),
        ROW(1, kProgram1Path, ProgramPath1, u"/bin/one", u"/usr/bin/one"),
        ROW(1, kProgram1Param, Param1, u"-a1", u"-A1"),
        ROW(1, kProgram1Zparam, Zparam1, u"-z1", u"-Z1"),
        ROW(1, kProgram2Id, Id2, u"two", u"TWO"),
        ROW(1, kProgram2Path, ProgramPath2, u"/bin/two", u"/usr/bin/two"),
        ROW(1, kProgram2Param, Param2, u"-a2", u"-A2"),
        ROW(1, kProgram2Zparam, Zparam2, u"-z2", u"-Z2"),
        ROW(1, kProgram3Id, Id3, u"three", u"THREE"),
        ROW(1, kProgram3Path, ProgramPath3, u"/bin/three", u"/usr/bin/three"),
        ROW(1, kProgram3Param, Param3, u"-a3", u"-A3"),
        ROW(1, kProgram3Zparam, Zparam3, u"-z3", u"-Z3"),
        ROW(1, kProgram6Id, Id6, u"six", u"SIX"),
        ROW(1, kProgram6Path, ProgramPath6, u"/bin/six", u"/usr/bin/six"),
        ROW(1, kProgram6Param, Param6, u"-a6", u"-A6"),
        ROW(1, kProgram7Id, Id7, u"seven", u"SEVEN"),
        ROW(1, kProgram7Path, ProgramPath7, u"/bin/seven", u"/usr/bin/seven"),
        ROW(1, kProgram7Param, Param7, u"-a7", u"-A7"),
        ROW(2, kProgram4Id, Id4, u"four", u"FOUR"),
        ROW(2, kProgram4Path, ProgramPath4, u"/bin/four", u"/usr/bin/four"),
        ROW(2, kProgram4Param, Param4, u"-a4", u"-A4"),
        ROW(2, kProgram5Id, Id5, u"five", u"FIVE"),
        ROW(2, kProgram5Path, ProgramPath5, u"/bin/five", u"/usr/bin/five"),
        ROW(2, kProgram5Param, Param5, u"-a5", u"-A5"),
    };
#undef ROW
    for (const Row& r : rows)
        platform::CopyToFixed(r.field(app->sharedSettings), r.shown);
    std::vector<std::u16string> shown;
    EXPECT_EQ(Run([&](Sheet& s) {
                  // All edits are read before the first one is typed into; otherwise an edit
                  // wrongly tied to another field could show a text typed a moment ago.
                  for (const Row& r : rows)
                      shown.push_back(s.Text(s.Page(r.page), r.id));
                  for (const Row& r : rows)
                      s.Type(s.Page(r.page), r.id, r.typed);
                  s.Ok();
              }),
              1);
    EXPECT_TRUE(Boxes().empty());
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].id);
        // Stops the test if the steps ended early, before shown is read beyond its end.
        ASSERT_LT(i, shown.size());
        EXPECT_EQ(shown[i], rows[i].shown);
        EXPECT_EQ(platform::FixedView(rows[i].field(app->sharedSettings)), rows[i].typed);
    }
}

// The copy-mode list, the three release actions, the expansion limit and the background picture, each
// shown from its own field and stored there, at the first and the last of their choices and range.
TEST_F(OtherSettingsSheet, ListsActionsAndLimitAtBothEnds) {
    // The order is that of the stored action: 0 for program 4, 1 for program 5, 2 for none. The
    // position in this array is compared with LeftMouseupAction directly.
    const int32_t radios[] = {kLeftMouseUpProgram4Radio, kLeftMouseUpProgram5Radio, kLeftMouseUpNoneRadio};
    struct Row {
        int16_t copyMode, action, limit;
        const char16_t* picture;
        intptr_t shownPicture, pickMode, pickAction;
        const char16_t* typedLimit;
        intptr_t pickPicture;
        int16_t takenLimit;
        const char16_t* takenPicture;
    };
    // Picture positions follow the sorted list: a.Png 0, background.png 1, photo.JPEG 2. The first
    // two rows go from one end to the other in opposite directions, the limit from 1 to 4096 and
    // back; the third starts from the middle choices and stores 4095, just inside the top.
    const Row rows[] = {
        {0, 2, 1, u"a.Png", 0, 2, 0, u"4096", 2, 4096, u"photo.JPEG"},
        {2, 0, 4096, u"photo.JPEG", 2, 0, 2, u"1", 0, 1, u"a.Png"},
        {1, 1, 2, u"background.png", 1, 0, 2, u"4095", 0, 4095, u"a.Png"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.copyMode << " action " << r.action);
        // A reference to the live settings, not a copy: the values set here are what the sheet
        // opens with, and after OK the same fields hold what it stored.
        SharedSettings& sh = app->sharedSettings;
        sh.CopyinSelectmode = r.copyMode;
        sh.LeftMouseupAction = r.action;
        sh.MaxExtract = r.limit;
        settings::SetText(sh.BackgroundImage, r.picture);
        intptr_t mode = -1, picture = -1;
        std::vector<int> ticked;
        std::u16string limit;
        EXPECT_EQ(Run([&](Sheet& s) {
                      const auto options = s.Page(0);
                      picture = ui::SendDlgItemMessage(options, kBackgroundImageList, ui::CB_GETCURSEL, 0, 0);
                      ui::UserSelect(ui::GetDlgItem(options, kBackgroundImageList), r.pickPicture);
                      const auto p = s.Page(2);
                      mode = ui::SendDlgItemMessage(p, kCopyInSelectModeList, ui::CB_GETCURSEL, 0, 0);
                      for (int i = 0; i < 3; ++i)
                          if (ui::IsDlgButtonChecked(p, radios[i]) == ui::BST_CHECKED) ticked.push_back(i);
                      limit = s.Text(p, kMaxExtractEdit);
                      ui::UserSelect(ui::GetDlgItem(p, kCopyInSelectModeList), r.pickMode);
                      s.Click(p, radios[r.pickAction]);
                      s.Type(p, kMaxExtractEdit, r.typedLimit);
                      s.Ok();
                  }),
                  1);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(mode, r.copyMode);
        // Compares the whole list of ticked buttons, so a second ticked button fails the test as
        // surely as a wrong one.
        EXPECT_EQ(ticked, std::vector<int>{r.action});
        EXPECT_EQ(limit, platform::Utf8ToUtf16(std::to_string(r.limit)));
        EXPECT_EQ(picture, r.shownPicture);
        EXPECT_EQ(sh.CopyinSelectmode, r.pickMode);
        EXPECT_EQ(sh.LeftMouseupAction, r.pickAction);
        EXPECT_EQ(sh.MaxExtract, r.takenLimit);
        EXPECT_EQ(settings::Text(sh.BackgroundImage), r.takenPicture);
    }
}

// The colour-font list opens on the stored face and stores its last entry as well as its first.
TEST_F(OtherSettingsSheet, ColourFontListShowsTheStoredFaceAndStoresEitherEnd) {
    std::vector<std::u16string> faces;
    Run([&](Sheet& s) {
        faces = Entries(s.Page(5), kColorFontList);
        s.Cancel();
    });
    // With only two faces the first row below would store and pick the same entry, 1, and no
    // change would be reported. From three on, stored and picked differ in both rows.
    ASSERT_GE(faces.size(), 3u);
    struct Row {
        size_t stored, picked;
    };
    for (const Row& r : {Row{1, faces.size() - 1}, Row{faces.size() - 1, 0}}) {
        SCOPED_TRACE(r.picked);
        settings::SetText(app->emojiFace, faces[r.stored]);
        intptr_t shown = -1;
        // The face alone is enough for 11; no shared field is changed in these runs. The picked
        // entry is stored by its name, so the position shown at opening has to be found again from
        // that name.
        EXPECT_EQ(Run([&](Sheet& s) {
                      const auto p = s.Page(5);
                      shown = ui::SendDlgItemMessage(p, kColorFontList, ui::CB_GETCURSEL, 0, 0);
                      ui::UserSelect(ui::GetDlgItem(p, kColorFontList), static_cast<intptr_t>(r.picked));
                      s.Ok();
                  }),
                  11);
        EXPECT_EQ(shown, static_cast<intptr_t>(r.stored));
        EXPECT_EQ(settings::Text(app->emojiFace), faces[r.picked]);
    }
}

} // namespace
} // namespace dialogs
