// Links, anchors, labels and pictures on trees built here, and the conversion start: charset, site and
// title recorded, and its failure codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "import/document_conversion.h"
#include "import/document_host.h"
#include "import/link_notes.h"
#include "platform/base/strings.h"
#include "platform/html/url_cache.h"
#include "support/walk_harness.h"
#include "text/encoding.h"

namespace {

using platform::html::HtmlNode;
using testimport::Attributes;
using testimport::WalkHarness;

// Turns results into UTF-8, so that they compare with the plain string literals here and print
// readably when a check fails.
std::string S(const std::u16string& s) {
    return platform::Utf16ToUtf8(s);
}

const std::vector<std::u16string> kBook{u"/book/OEBPS/chap01.xhtml", u"/book/OEBPS/chap02.xhtml",
                                        u"/book/OEBPS/p 3.xhtml"};

std::string Link(Attributes a, const std::u16string& docPath = u"/book/OEBPS/chap01.xhtml") {
    // A fresh harness for each call keeps one case's notes out of the next. The result is the
    // whole output for a body that holds a single a element around 字.
    WalkHarness h;
    h.T(h.E(h.body(), u"a", std::move(a)), u"字");
    return S(h.RunBook(docPath, kBook));
}

// Targets inside the book are written with 0#, others with 2 and the full address. A fragment
// alone stays as it is, while one in another document gets that document's name and a $ in front.
// From /book/OEBPS, ../../elsewhere climbs out to /elsewhere, so it counts as outside.
TEST(LinkNotes, LinksAndAnchorsOfABook) {
    // Notes are delimited by ［＃ and ］, so a target, name or id holding such a bracket would break
    // the note it is written into; those cases keep only the text.
    struct Case {
        const char* what;
        Attributes a;
        const char* want;
    } cases[] = {
        {"fragment",
         {{u"href", u"#fn1"}, {u"style", u"margin-left:0px"}},
         "［＃a href=0#fn1］字［＃a href終わり］"},
        {"other document and fragment",
         {{u"href", u"chap02.xhtml#sec1"}},
         "［＃a href=0#chap02.xhtml$sec1］字［＃a href終わり］"},
        {"other document",
         {{u"href", u"chap02.xhtml"}},
         "［＃a href=0#rektaviewer_file_label1］字［＃a href終わり］"},
        {"document named with escapes",
         {{u"href", u"p%203.xhtml#n"}},
         "［＃a href=0#p 3.xhtml$n］字［＃a href終わり］"},
        {"a file outside the book",
         {{u"href", u"../../elsewhere/x.xhtml"}},
         "［＃a href=2file:///elsewhere/x.xhtml］字［＃a href終わり］"},
        {"script", {{u"href", u"JavaScript:go();"}}, "字"},
        {"web page",
         {{u"href", u"http://example.com/a"}},
         "［＃a href=2http://example.com/a］字［＃a href終わり］"},
        {"name", {{u"name", u"p12"}}, "［＃a name=p12］字［＃a name終わり］"},
        {"id only", {{u"id", u"n3"}}, "［＃label id=chap01.xhtml$n3］［＃a name=n3］字［＃a name終わり］"},
        {"margin gives a blank",
         {{u"href", u"#fn1"}, {u"style", u"margin-left:1em"}},
         " ［＃a href=0#fn1］字［＃a href終わり］"},
        {"margin 0em gives none",
         {{u"href", u"#fn1"}, {u"style", u"margin-left:0em"}},
         "［＃a href=0#fn1］字［＃a href終わり］"},
        {"brackets in an id", {{u"id", u"a］b"}}, "字"},
        {"brackets in a target", {{u"href", u"#x［"}}, "字"},
        {"brackets in a name", {{u"name", u"［n"}}, "字"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Link(c.a), c.want) << c.what;
    // A local path has no "//": every web link is another site's.
    EXPECT_EQ(Link({{u"href", u"http://ncode.syosetu.com/n1/2/"}}, u"/book/ncode.syosetu.com/n1/1.xhtml"),
              "［＃a href=2http://ncode.syosetu.com/n1/2/］字［＃a href終わり］");
}

TEST(LinkNotes, SameWorkLinksAndTheNextPage) {
    struct Case {
        // a is the page being read and b the link on it; the order matters, since the two are not
        // treated alike when one address ends before the other.
        const char16_t *a, *b;
        // The site number changes which part of the address decides. Site 2 accepts 123/1/ to
        // 123/2/ but not to 456/1/, and site 4 accepts 2.html to 3.html but not /2/ to /3/. A link
        // to the page itself is not counted.
        int32_t site;
        bool same;
    } cases[] = {
        {u"https://h/novel/123/1/", u"https://h/novel/123/2/", 2, true},
        {u"https://h/novel/123/1/", u"https://h/novel/456/1/", 2, false},
        {u"https://h/novel/123/1/", u"https://h/novel/123/1/", 2, false},
        {u"https://h/novel/123/", u"https://h/novel/123/1/", 2, true},
        {u"https://h/novel/", u"https://h/novel/123/1", 2, true}, // a document that ends first: any depth
        {u"https://h/novel/123/1/", u"https://h/novel/123/", 2, true},
        {u"https://h/novel/123/1/2", u"https://h/novel/", 2, false}, // a link that ends first: one level
        {u"https://h/works/1/episodes/2", u"https://h/works/1/episodes/3", 3, true},
        {u"https://h/works/1", u"https://h/works/2", 3, false},
        {u"https://h/novel/1/2.html", u"https://h/novel/1/3.html", 4, true},
        {u"https://h/novel/1/2/", u"https://h/novel/1/3/", 4, false},
        {u"/local/path", u"https://h/a", 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(import::IsSameWorkLink(c.a, c.b, c.site), c.same) << S(c.a) << " " << S(c.b);

    // The same decision seen through a whole walk: a link within the work is written with 1
    // instead of 2, and as its text is one for the next page, its address is also kept in the
    // file's first importer field.
    WalkHarness h;
    h.T(h.E(h.body(), u"a", {{u"href", u"https://ncode.syosetu.com/n1/2/"}}), u"次へ >>");
    const std::string out = S(h.RunWeb(u"https://ncode.syosetu.com/n1/1/", 2));
    EXPECT_EQ(out, "［＃a href=1https://ncode.syosetu.com/n1/2/］次へ >>［＃a href終わり］");
    EXPECT_EQ(h.file().importerFlag1, 1);
    EXPECT_EQ(S(std::u16string(platform::FixedView(h.file().importerText1))),
              "https://ncode.syosetu.com/n1/2/");
    EXPECT_EQ(h.file().importerFlag2, 0);
}

TEST(LinkNotes, EachSitesNextAndPreviousPagesAreKept) {
    // The site's default link texts: a same-work link whose text begins with one keeps its address.
    struct Case {
        int32_t site;
        const char16_t *page, *link, *text;
        int kept; // 1 next, 2 previous, 0 neither
    } cases[] = {
        {2, u"https://h/n1/2/", u"https://h/n1/3/", u"次へ >>", 1},
        {2, u"https://h/n1/2/", u"https://h/n1/1/", u"前へ", 2},
        {2, u"https://h/n1/2/", u"https://h/n1/1/", u"<< 前へ", 0},
        {2, u"https://h/n1/2/", u"https://h/n1/3/", u"目次", 0},
        {3, u"https://h/works/1/episodes/2", u"https://h/works/1/episodes/3", u"次のエピソード", 1},
        {3, u"https://h/works/1/episodes/2", u"https://h/works/1/episodes/1", u"前のエピソード", 2},
        {4, u"https://h/novel/1/2.html", u"https://h/novel/1/3.html", u"次の話 >>", 1},
        {4, u"https://h/novel/1/2.html", u"https://h/novel/1/1.html", u"<< 前の話", 2},
        {5, u"https://h/novels/1/2/episode/3", u"https://h/novels/1/2/episode/4", u"次の話", 1},
        {5, u"https://h/novels/1/2/episode/3", u"https://h/novels/1/2/episode/2", u"前の話", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.text));
        WalkHarness h;
        h.T(h.E(h.body(), u"a", {{u"href", c.link}}), c.text);
        // The note is the same for each row, kept or not, because all these links stay within the
        // work; only the importer fields tell the rows apart.
        EXPECT_EQ(S(h.RunWeb(c.page, c.site)),
                  "［＃a href=1" + S(c.link) + "］" + S(c.text) + "［＃a href終わり］");
        const text::DocumentFile& f = h.file();
        // At most one of the two flags is set, and the address field of a flag that is not set
        // must stay empty. Each row has its own harness, so nothing is left over from the row
        // before.
        EXPECT_EQ(f.importerFlag1, c.kept == 1 ? 1 : 0);
        EXPECT_EQ(f.importerFlag2, c.kept == 2 ? 1 : 0);
        EXPECT_EQ(S(std::u16string(platform::FixedView(f.importerText1))), c.kept == 1 ? S(c.link) : "");
        EXPECT_EQ(S(std::u16string(platform::FixedView(f.importerText2))), c.kept == 2 ? S(c.link) : "");
    }
}

TEST(LinkNotes, PicturesAndGaiji) {
    // Pictures: a relative source is resolved against the document's folder and its %20 decoded,
    // while a web address gives nothing unless it is cached. Gaiji: an alt text naming a known
    // letter or sign gives that character, with full-width or ASCII brackets alike; another
    // description becomes a note after ※, and a bare ※ gives nothing.
    struct Case {
        const char* what;
        Attributes a;
        bool web;
        const char* want;
    } cases[] = {
        {"a book's own picture",
         {{u"src", u"img/p%201.png"}},
         false,
         "［＃（/book/OEBPS/img/p 1.png）入る］"},
        {"a book's picture on the web, not cached", {{u"src", u"http://example.com/a.png"}}, false, ""},
        {"a web picture, not cached", {{u"src", u"http://example.com/a.png"}}, true, ""},
        {"accented letter", {{u"class", u"gaiji"}, {u"alt", u"※（グレーブアクセント付きA）"}}, false, "À"},
        {"accented small letter",
         {{u"class", u"gaiji"}, {u"alt", u"※(アキュートアクセント付きE小文字)"}},
         false,
         "é"},
        {"inverted exclamation", {{u"class", u"gaiji"}, {u"alt", u"※（逆感嘆符）"}}, true, "¡"},
        {"gaiji note",
         {{u"class", u"gaiji"}, {u"alt", u"※（「口＋亞」、第3水準1-15-8）"}},
         false,
         "※［＃「口＋亞」、第3水準1-15-8］"},
        {"too short", {{u"class", u"gaiji"}, {u"alt", u"※"}}, false, ""},
    };
    for (const Case& c : cases) {
        WalkHarness h;
        h.E(h.body(), u"img", c.a);
        const std::u16string out = c.web ? h.RunWeb() : h.RunBook();
        EXPECT_EQ(S(out), c.want) << c.what;
    }
    // A cached picture is named by its file in the cache, as it is found.
    const auto dir = std::filesystem::temp_directory_path() / ("rekta-cache-" + std::to_string(::getpid()));
    // The cache folder is not part of a harness but a setting for the whole process, so it is set
    // before the store and the lookups that depend on it.
    platform::html::SetUrlCacheFolder(platform::Utf8ToUtf16(dir.string()));
    auto file = platform::html::StoreInUrlCache(u"http://example.com/a%20b.png", "PNG");
    // The result is dereferenced below for the expected note, so the test can't go on without it.
    ASSERT_TRUE(file);
    WalkHarness h;
    h.E(h.body(), u"img", {{u"src", u"http://example.com/a%20b.png"}});
    EXPECT_EQ(h.RunWeb(), u"［＃（" + *file + u"）入る］");
    std::u16string path;
    uint32_t error = 0;
    // The picture was stored without a fragment, so finding it here shows that #x is ignored in
    // the lookup.
    EXPECT_TRUE(import::GetCachedUrlFile(u"http://example.com/a%20b.png#x", path, error));
    EXPECT_FALSE(import::GetCachedUrlFile(u"http://example.com/other.png", path, error));
    // The setting is moved off the directory before it is deleted, so that no later lookup is sent
    // to a folder that has gone.
    platform::html::SetUrlCacheFolder(u"");
    std::filesystem::remove_all(dir);
}

TEST(DocumentConversion, CharsetSiteTitleAndFailures) {
    // The same name can give different codes for a book page and a web page: iso-8859-1 gives 10
    // and 20, and windows-1252 is taken only on the web. Case counts as well, since UTF-8 changes
    // nothing and utf-8 gives 7.
    struct Charset {
        const char16_t* name;
        bool web;
        text::EncodingCode want; // 99: unchanged
    } charsets[] = {{u"iso-8859-1", false, 10},   {u"iso-8859-1", true, 20}, {u"windows-1252", true, 10},
                    {u"windows-1252", false, 99}, {u"UTF-8", true, 99},      {u"utf-8", true, 7},
                    {u"shift_jis", false, 5},     {u"euc-jp", true, 8},      {u"iso-2022-jp", false, 9}};
    for (const Charset& c : charsets) {
        WalkHarness h;
        h.T(h.body(), u"x");
        h.Finish(u"file:///b/p.html", c.name);
        // Set after the document is finished and just before the conversion, so that a 99 found
        // afterwards means the conversion left the field alone.
        h.file().reader.encoding = 99;
        const int32_t r = c.web ? import::ConvertWebDocumentOn(h.host(), u"/b/p.html", false)
                                : import::ConvertHtmlDocument(h.host(), u"/b/p.html", {}, false);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(h.file().reader.encoding, c.want) << S(c.name) << c.web;
    }

    WalkHarness any;
    // This harness only lends its settings, which FindSiteKind reads for the marker; nothing is
    // converted with it.
    settings::AppSettings& app = any.app();
    // The address names two sites, and the one in its host decides over the one in its query.
    EXPECT_EQ(import::FindSiteKind(u"https://www.aozora.gr.jp/x?from=ncode.syosetu.com", &app, true), 1);
    EXPECT_EQ(import::FindSiteKind(u"https://ncode.syosetu.com/n1/1/", &app, true), -1); // no marker
    // With false the text is a local path: the site's name anywhere in it is enough, and the
    // missing marker does not matter.
    EXPECT_EQ(import::FindSiteKind(u"/tmp/ncode.syosetu.com.epub/a.xhtml", &app, false), 2);
    EXPECT_EQ(import::FindSiteKind(u"https://kakuyomu.jp/works/1", &app, true), 3);
    EXPECT_EQ(import::FindSiteKind(u"https://example.com/", &app, true), 0);
    // The only change before the same address is asked again: what gave -1 above now gives 2.
    app.windowSettings.KinsokuB[0] = import::kSiteAMarker;
    EXPECT_EQ(import::FindSiteKind(u"https://ncode.syosetu.com/n1/1/", &app, true), 2);

    // No body: the failure comes after encoding, title and site are recorded.
    WalkHarness nobody;
    // The tree is built by hand with a HEAD and no BODY, so that the title can be read but the
    // walk has nothing to start from.
    auto doc = std::make_unique<platform::html::HtmlDocument>(platform::html::DocumentMode::Html);
    HtmlNode* html = doc->AppendElement(nullptr, u"HTML");
    HtmlNode* head = doc->AppendElement(html, u"HEAD");
    doc->AppendText(doc->AppendElement(head, u"TITLE"), std::u16string(600, u'題'));
    doc->Finish(u"https://kakuyomu.jp/works/1", u"euc-jp");
    // The host takes ownership here, so doc is empty from now on and the document has to be
    // finished before this.
    nobody.host().document = std::move(doc);
    EXPECT_EQ(import::ConvertWebDocumentOn(nobody.host(), u"https://kakuyomu.jp/works/1", false),
              import::kNoBody);
    EXPECT_EQ(nobody.file().reader.encoding, text::kEncodingEucJp);
    // The same kind that FindSiteKind gives for this address above.
    EXPECT_EQ(nobody.file().importerPosition, 3);
    // The title of 600 characters is cut to the 511 that the display name holds, instead of
    // running past its field.
    EXPECT_EQ(text::PathText(nobody.file().paths[text::kPathDisplayName]).size(), 511u);
    // With no document at all the failure code is a different one from that for a document without
    // a body.
    nobody.host().document.reset();
    EXPECT_EQ(import::ConvertHtmlDocument(nobody.host(), u"/b/p.xhtml", {}, false), import::kNoDocument);
}

} // namespace
