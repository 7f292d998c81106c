// Face lookup through fonts.conf and fontconfig, and the face enumeration of the font dialogs.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "../support/file_bytes.h"
#include "../support/test_folder.h"
#include "platform/base/strings.h"
#include "platform/gfx/font_face.h"
#include "platform/gfx/font_lookup.h"

namespace {

using namespace platform;
using namespace platform::gfx;

// Opens the file at the face index the lookup returned, since one font collection can hold several
// faces. A file that does not open gives a null face and so false. One hiragana, one katakana and
// one kanji are asked for, so a Latin face or one with kana alone does not pass.
bool HasKanaAndKanji(const ResolvedFace& r) {
    FacePtr face = FaceData::Open(r.file, r.index);
    return face && face->HasChar(U'あ') && face->HasChar(U'ア') && face->HasChar(U'漢');
}

TEST(FaceLookup, AliasFileIsFound) {
    EXPECT_NE(FontsConfPath().find("fonts.conf"), std::string::npos);
}

// A build's program copied to a folder of its own and started from another working folder (the
// viewer itself moves into an archive's unpack folder) still gets the alias file, or the one beside it.
TEST(FaceLookup, AliasFileOfACopiedProgramDoesNotDependOnTheWorkingFolder) {
    namespace fs = std::filesystem;
    const fs::path root = rekta_test::FreshTestFolder("fonts_conf");
    const fs::path bare = root / "bare", own = root / "own", elsewhere = root / "elsewhere";
    for (const fs::path& p : {bare, own, elsewhere})
        fs::create_directories(p);
    // Only this folder gets a file of its own; bare stays without one, so its lookup has to find
    // the file elsewhere.
    std::ofstream(own / "fonts.conf") << "<fontconfig/>\n";
    const fs::path before = fs::current_path();
    // The working folder belongs to the whole process. It is put back right after the two lookups
    // and before the first ASSERT, which would leave the test early and let later tests run in a
    // folder that is about to be deleted.
    fs::current_path(elsewhere);
    const std::string forBare = FindFontsConf(bare.string()), forOwn = FindFontsConf(own.string());
    fs::current_path(before);
    ASSERT_FALSE(forBare.empty());
    EXPECT_TRUE(fs::path(forBare).is_absolute()) << forBare;
    EXPECT_TRUE(fs::exists(forBare)) << forBare;
    EXPECT_EQ(fs::path(forBare).filename(), "fonts.conf");
    EXPECT_EQ(test_support::ReadAll(forBare), test_support::ReadAll(FontsConfPath()))
        << "the tests' own aliases";
    EXPECT_EQ(forOwn, (own / "fonts.conf").string());
    fs::remove_all(root);
}

// Names reach the lookup as Windows programs write them, with full-width letters and with the @
// that marks the vertical form. The @ must not change the family: both spellings of ＭＳ 明朝 have to
// end at a Mincho.
TEST(FaceLookup, WindowsFacesResolveToTheirKind) {
    struct Case {
        const char16_t* name;
        const char* familyPart; // the resolved family contains this
    } cases[] = {
        {u"ＭＳ 明朝", "Mincho"},          {u"@ＭＳ 明朝", "Mincho"},
        {u"ＭＳ Ｐ明朝", "Mincho"},        {u"游明朝", "Mincho"},
        {u"ＭＳ ゴシック", "Gothic"},      {u"ＭＳ Ｐゴシック", "Gothic"},
        {u"メイリオ", "Sans CJK JP"},      {u"Yu Gothic UI", "Sans CJK"},
        {u"SimSun", "Serif CJK SC"},       {u"MingLiU-ExtB", "Serif CJK TC"},
        {u"Malgun Gothic", "Sans CJK KR"}, {u"Segoe UI Emoji", "Color Emoji"},
    };
    for (const Case& c : cases) {
        ResolvedFace r = ResolveFace(c.name, 400, false);
        SCOPED_TRACE(Utf16ToUtf8(c.name));
        // An alias counts as an exact hit even though the resolved family has another name; only
        // the built-in fallback clears this flag.
        EXPECT_TRUE(r.exactFamily);
        EXPECT_NE(Utf16ToUtf8(r.family).find(c.familyPart), std::string::npos) << Utf16ToUtf8(r.family);
    }
    EXPECT_TRUE(HasKanaAndKanji(ResolveFace(u"メイリオ", 400, false)));
}

// The toolkit's text is looked up in fontconfig's current configuration: it is the one the faces resolve
// in (the system's files are read once), so it knows our aliases.
TEST(FaceLookup, TheCurrentConfigurationIsTheLookupsOwn) {
    // This lookup has to come first: the calls below pass a null configuration, which means
    // fontconfig's current one, and that is to be the one the lookup uses.
    ASSERT_TRUE(ResolveFace(u"ＭＳ 明朝", 400, false).exactFamily);
    for (auto [alias, family] :
         {std::pair{"ＭＳ 明朝", "IPAMincho"}, std::pair{"Segoe UI Emoji", "Noto Color Emoji"}}) {
        FcPattern* p = FcPatternCreate();
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(alias));
        // FcFontMatch expects both substitutions to be done beforehand. The first applies the
        // aliases of the configuration, the second fills in what the pattern still lacks.
        FcConfigSubstitute(nullptr, p, FcMatchPattern);
        FcDefaultSubstitute(p);
        FcResult result;
        FcPattern* m = FcFontMatch(nullptr, p, &result);
        FcChar8* s = nullptr;
        ASSERT_TRUE(m && FcPatternGetString(m, FC_FAMILY, 0, &s) == FcResultMatch) << alias;
        // The string belongs to the matched pattern, so it is compared before that pattern is
        // destroyed.
        EXPECT_STREQ(reinterpret_cast<const char*>(s), family) << alias;
        FcPatternDestroy(m);
        FcPatternDestroy(p);
    }
}

TEST(FaceLookup, BuiltInFallbackFacesAllResolve) {
    for (const char16_t* name :
         {u"SimSun-ExtB", u"SimSun", u"Yu Gothic UI", u"Microsoft JhengHei UI", u"Microsoft YaHei UI",
          u"Malgun Gothic", u"Segoe UI Emoji", u"Segoe UI Symbol", u"Segoe UI", u"MingLiU-ExtB",
          u"Microsoft JhengHei", u"Microsoft YaHei"}) {
        ResolvedFace r = ResolveFace(name, 400, false);
        EXPECT_TRUE(r.exactFamily) << Utf16ToUtf8(name);
        EXPECT_FALSE(r.file.empty());
    }
}

// A name without a match still yields a usable face, with exactFamily false to tell the caller. A
// lone @ leaves no name once the vertical mark is taken off and ends the same way as the empty
// name.
TEST(FaceLookup, UnknownOrEmptyNameFallsBackToAJapaneseFace) {
    for (const char16_t* name : {u"No Such Face 12345", u"", u"@", u"Arial Unicode XYZ"}) {
        ResolvedFace r = ResolveFace(name, 400, false);
        EXPECT_FALSE(r.exactFamily) << Utf16ToUtf8(name);
        EXPECT_TRUE(HasKanaAndKanji(r)) << Utf16ToUtf8(name) << " -> " << Utf16ToUtf8(r.family);
    }
}

TEST(FaceLookup, FallbackFaceCoversTheCharacter) {
    for (char32_t cp : {U'😀', U'あ', U'A', U'한'}) {
        ResolvedFace r = ResolveFallbackFace(cp, 400, false);
        FacePtr face = FaceData::Open(r.file, r.index);
        // The face is used right below, so a null one has to end the test here. The cast prints
        // the character as a number.
        ASSERT_TRUE(face) << uint32_t(cp);
        EXPECT_TRUE(face->HasChar(cp));
    }
}

TEST(FaceEnumeration, ListsEachFaceOncePerScriptWithVerticalFacesApart) {
    const auto& faces = EnumerateFaces();
    std::set<std::pair<std::u16string, std::u16string>> seen;
    bool minchoJa = false, minchoLatin = false, verticalMincho = false, aliasListed = false;
    for (const FaceEntry& e : faces) {
        // The key is name and script together: IPAMincho may appear once under 日本語 and once under
        // 欧文, but a second entry with the same pair makes insert report false.
        EXPECT_TRUE(seen.insert({e.faceName, e.script}).second) << Utf16ToUtf8(e.faceName);
        EXPECT_EQ(e.vertical, e.faceName[0] == u'@');
        EXPECT_EQ(e.script, ScriptNameOfCharset(e.charSet));
        // The flags gather over the whole list, so the checks after the loop do not depend on the
        // order of the entries.
        minchoJa |= e.faceName == u"IPAMincho" && e.script == u"日本語";
        minchoLatin |= e.faceName == u"IPAMincho" && e.script == u"欧文";
        verticalMincho |= e.faceName == u"@IPAMincho" && e.script == u"日本語";
        aliasListed |= e.faceName == u"@ＭＳ 明朝";
        EXPECT_FALSE(e.faceName == u"@DejaVu Serif") << "a face without CJK scripts has no vertical form";
    }
    EXPECT_TRUE(minchoJa);
    EXPECT_TRUE(minchoLatin);
    EXPECT_TRUE(verticalMincho);
    EXPECT_TRUE(aliasListed);
}

} // namespace
