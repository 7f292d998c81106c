// The hosted HTML document: mode and names, the older shape of HTML5 elements, each charset source, the
// cascade of the style values the converter reads, addresses, and hostile input (deep, unreadable).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "../support/local_http_server.h"
#include "../support/picture_files.h"
#include "platform/base/strings.h"
#include "platform/html/html_document.h"
#include "platform/html/html_nesting.h"
#include "platform/html/url.h"
#include "platform/html/url_cache.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::html;

std::u16string U(const std::string& s) {
    return platform::Utf8ToUtf16(s);
}

struct Doc {
    HtmlDocument doc;
    explicit Doc(const std::string& bytes, DocumentMode mode = DocumentMode::Html,
                 std::string contentType = "", CharsetDetector detect = {})
        : doc(mode) {
        LoadOptions o;
        o.detectCharset = std::move(detect);
        doc.LoadBytes(bytes, u"file:///book/doc.html", contentType, o);
    }
    // Names of the body's children, joined by blanks.
    std::string BodyNames() const {
        std::string out;
        // Walks the children of the body, so the document must have one; text nodes appear as
        // "#text".
        for (const HtmlNode* c : doc.Body()->children)
            out += (out.empty() ? "" : " ") + platform::Utf16ToUtf8(c->name);
        return out;
    }
    const HtmlNode* ById(const std::u16string& id) const {
        // An explicit stack instead of recursion, so a deep tree does not use up the call stack.
        // The last child is visited first, so if two siblings shared an id the later one would be
        // found.
        std::vector<const HtmlNode*> stack{doc.Root()};
        while (!stack.empty()) {
            const HtmlNode* n = stack.back();
            stack.pop_back();
            if (const std::u16string* v = n->Attribute(u"id"); v && *v == id) return n;
            for (const HtmlNode* c : n->children)
                stack.push_back(c);
        }
        return nullptr;
    }
    std::u16string Style(const std::u16string& id, StyleProperty p) {
        const HtmlNode* n = ById(id);
        // A missing id yields "(none)", which matches no expected value, so the test reports a
        // plain mismatch instead of reading through a null pointer.
        return n ? std::u16string(doc.CurrentStyle(*n)[p]) : u"(none)";
    }
};

// Only the ending counts, without regard to case: /b/p.xhtml.html is HTML, and so is an address
// with no file name.
TEST(HtmlDocument, ModeComesFromThePathsEnding) {
    struct Case {
        const char16_t* path;
        DocumentMode mode;
    } cases[] = {{u"/b/ch1.xhtml", DocumentMode::Xhtml},
                 {u"/b/page.XHTML", DocumentMode::Xhtml},
                 {u"http://h/page.Xhtm", DocumentMode::Xhtml},
                 {u"/b/page.html", DocumentMode::Html},
                 {u"/b/page.htm", DocumentMode::Html},
                 {u"/b/p.xhtml.html", DocumentMode::Html},
                 {u"http://h/", DocumentMode::Html}};
    for (const Case& c : cases)
        EXPECT_EQ(DocumentModeForPath(c.path), c.mode) << platform::Utf16ToUtf8(c.path);
}

TEST(HtmlDocument, NamesAndTreeByMode) {
    Doc html("<html><body><P id=x>a<BR>b</P><a id=n1/>c</body></html>");
    // Element names come in upper case in HTML mode. The slash in <a id=n1/> does not close the
    // element there, so "c" ends up inside the A and no #text follows in the list.
    EXPECT_EQ(html.BodyNames(), "P A");
    EXPECT_EQ(platform::Utf16ToUtf8(html.ById(u"x")->children[0]->name), "#text");

    const std::string xhtml = R"(<?xml version="1.0"?><html xmlns="http://www.w3.org/1999/xhtml"
 xmlns:epub="http://www.idpf.org/2007/ops"><head><title> 草
 枕 </title></head><body><p id="x">a<br/>b</p><a id="n1"/>c<epub:switch/></body></html>)";
    Doc x(xhtml, DocumentMode::Xhtml);
    // In XHTML names keep their case and prefix, and the self-closed a really ends, so "c" is its
    // sibling.
    EXPECT_EQ(x.BodyNames(), "p a #text epub:switch");
    EXPECT_TRUE(x.ById(u"n1")->children.empty()); // stays empty: the real tree
    // The line break and blanks inside the title collapse into one blank, and those at its ends
    // go.
    EXPECT_EQ(x.doc.Title(), u"草 枕");

    // Not well-formed XHTML is read as HTML would be, names in lower case; an HTML entity is known there.
    Doc broken(R"(<html><body><p id="x">a&nbsp;b<br></p></body></html>)", DocumentMode::Xhtml);
    // The unclosed br and the undeclared entity make this ill-formed as XML, so it takes the HTML
    // path, yet its names do not become upper case.
    EXPECT_EQ(broken.BodyNames(), "p");
    EXPECT_EQ(broken.ById(u"x")->children[0]->data, u"a\u00A0b");

    Doc nobody(R"(<?xml version="1.0"?><html xmlns="http://www.w3.org/1999/xhtml"><head/></html>)",
               DocumentMode::Xhtml);
    // No body is made up for a page without one, and the load still completes. Callers of Body()
    // in XHTML mode have to expect null.
    EXPECT_EQ(nobody.doc.Body(), nullptr);
    EXPECT_EQ(nobody.doc.ReadyState(), u"complete");
}

TEST(HtmlDocument, HtmlFiveElementsTakeTheOlderShapeInHtmlOnly) {
    const std::string page = "<html><body><section id=s><p>x</p><nav>n</nav></section><header>h</header>"
                             "<div>d</div></body></html>";
    Doc html(page);
    // A newer element becomes an empty node, its content follows as siblings, and its end tag
    // becomes a node of its own with a slash: <nav>n</nav> gives NAV, #text, /NAV. The P is an old
    // element and keeps its text inside.
    EXPECT_EQ(html.BodyNames(), "SECTION P NAV #text /NAV /SECTION HEADER #text /HEADER DIV");
    EXPECT_TRUE(html.ById(u"s")->children.empty());
    // Content moved up next to its former element must have its parent link moved as well, or
    // walking upwards would disagree with walking downwards.
    for (const HtmlNode* c : html.doc.Body()->children)
        EXPECT_EQ(c->parent, html.doc.Body());

    Doc x(
        "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><body><section id=\"s\"><p>x</p>"
        "</section></body></html>",
        DocumentMode::Xhtml);
    EXPECT_EQ(x.BodyNames(), "section");
    EXPECT_EQ(x.ById(u"s")->children.size(), 1u);
}

TEST(HtmlDocument, CharsetFromEachSource) {
    const std::string sjisBody = "\x82\xA0\x87\x40\xFA\x40"; // あ, ① (NEC row 13), ⅰ (IBM extension)
    struct Case {
        const char* what;
        std::string bytes;
        std::string contentType;
        DocumentMode mode;
        // The expected name is the normalised one in lower case, so "SJIS" and "Windows-31J" both
        // give shift_jis. The first rows carry competing declarations: a byte-order mark beats the
        // HTTP header, and the header beats the meta element.
        const char* charset;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF<html><meta charset=shift_jis><body>x", "text/html; charset=euc-jp",
         DocumentMode::Html, "utf-8"},
        {"HTTP header", "<html><meta charset=utf-8><body>x", "text/html; Charset=\"Shift_JIS\"",
         DocumentMode::Html, "shift_jis"},
        {"XML declaration", "<?xml version='1.0' encoding='EUC-JP'?><html><body>x", "", DocumentMode::Html,
         "euc-jp"},
        {"meta charset", "<html><head><meta charset=\"SJIS\"></head><body>x", "", DocumentMode::Html,
         "shift_jis"},
        {"meta http-equiv",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html;charset=Windows-31J\">", "",
         DocumentMode::Html, "shift_jis"},
        {"unknown name ignored", "<html><meta charset=no-such-set><body>x", "text/html; charset=nonsense",
         DocumentMode::Xhtml, "utf-8"},
        {"none: XHTML is UTF-8", "<html><body>x", "", DocumentMode::Xhtml, "utf-8"},
        {"none: HTML asks the detector", "<html><body>x", "", DocumentMode::Html, "euc-jp"},
        {"ISO-2022-JP", "<meta charset=ISO-2022-JP>", "", DocumentMode::Html, "iso-2022-jp"},
        {"Latin-1", "<meta charset=latin1>", "", DocumentMode::Html, "iso-8859-1"},
        {"another ICU name", "<meta charset=KOI8-R>", "", DocumentMode::Html, "koi8-r"},
        {"declared UTF-16 in ASCII bytes", "<meta charset=utf-16>", "", DocumentMode::Html, "utf-8"},
        {"a repeated attribute: the first counts", "<meta charset=shift_jis charset=euc-jp>", "",
         DocumentMode::Html, "shift_jis"},
    };
    for (const Case& c : cases) {
        // The detector gives the same answer for whatever bytes it gets, so a row that expects
        // another charset also shows that the detector did not decide it.
        Doc d(c.bytes, c.mode, c.contentType, [](std::string_view) { return std::string("EUC-JP"); });
        EXPECT_EQ(platform::Utf16ToUtf8(d.doc.Charset()), c.charset) << c.what;
    }
    // A meta declaration is read when it starts within the first 1024 bytes, not after.
    for (const size_t at : {size_t{1022}, size_t{1023}, size_t{1024}, size_t{1100}}) {
        const std::string head = "<html><head><!--", tail = "-->";
        // The filler sits in a comment and is sized so that "<meta" starts exactly at offset at:
        // for 1022 it is 1022 − 16 − 3 = 1003 characters.
        const std::string filler(at - head.size() - tail.size(), 'x');
        // XHTML mode makes the fallback utf-8 without a detector, so the two outcomes are easy to
        // tell apart. Offset 1023 is the last start that still counts, although the element itself
        // runs past 1024.
        Doc d(head + filler + tail + "<meta charset=shift_jis></head><body>x", DocumentMode::Xhtml);
        EXPECT_EQ(d.doc.Charset(), at < 1024 ? u"shift_jis" : u"utf-8") << at;
    }

    Doc sjis("<html><head><meta charset=shift_jis></head><body><p id=t>" + sjisBody + "</p></body></html>");
    EXPECT_EQ(sjis.ById(u"t")->children[0]->data, u"あ①ⅰ");
    Doc latin("<html><head><meta charset=iso-8859-1></head><body><p id=t>\x80\xE9</p></body></html>");
    // In ISO-8859-1 proper the byte 0x80 is a control character; in Windows-1252 it is the euro
    // sign. Web pages so labelled are decoded as the latter.
    EXPECT_EQ(latin.ById(u"t")->children[0]->data, u"€é"); // read as 1252
}

TEST(HtmlDocument, CascadeOfTheStyleValuesTheConverterReads) {
    const std::string long120(117, 'x');
    // Several rules compete for the same element. For #i the type rule says 9em, the class 3em and
    // the id 5em, and the id wins. The two-value margin on p.two gives 1em to top and bottom and
    // 2em to the sides; the four values on p.four run top, right, bottom, left, so the bottom is
    // 3px and the left 4px.
    Doc d("<html><head><style>"
          ".jisage_3{margin-left:3em} div{margin-left:9em;text-align:RIGHT} #i{margin-left:5em}"
          " .imp{margin-left:7em !important} p{margin:0} p.two{margin:1em 2em} p.four{margin:1px 2px 3px 4px}"
          " .big{font-size:X-Large} .long{width:" +
          long120 +
          "em}"
          " div > span.c{font-size:small} section span.d{font-size:large}"
          " a:hover, .listed{width:4em} a[href]{width:6em} @media print{.jisage_3{margin-left:1em}}"
          "</style></head><body>"
          "<div id=a class=jisage_3>x</div><div id=b>x<span id=inner>y</span></div>"
          "<div id=c class=jisage_3 style='margin-left:2em'>x</div><div id=i class=jisage_3>x</div>"
          "<div id=e class=imp style='margin-left:2em'>x</div><div id=f style='margin-left:2em !important' "
          "class=imp>x</div>"
          "<p id=p0>x</p><p id=p2 class=two>x</p><p id=p4 class=four>x</p>"
          "<span id=big class=big>a<span id=small>b</span></span><div id=long class=long>x</div>"
          "<div><span id=c1 class=c>x</span><b><span id=c2 class=c>x</span></b></div>"
          "<span id=l class=listed>x</span><script id=s>x</script><div id=h style='display:none'>x</div>"
          "<li id=li>x</li><td id=td>x</td><table><tr><td id=cell>x</td></tr></table>"
          "</body></html>");
    struct Case {
        const char16_t* id;
        StyleProperty p;
        // The value as text after the cascade: keywords in lower case, a bare 0 as "0px", and an
        // unset property as its initial value, such as "auto" or "medium".
        const char16_t* value;
    } cases[] = {
        {u"a", kMarginLeft, u"3em"},      // class over type
        {u"b", kMarginLeft, u"9em"},      // type
        {u"inner", kMarginLeft, u"auto"}, // not inherited
        {u"inner", kTextAlign, u"right"}, // inherited, keyword in lower case
        {u"c", kMarginLeft, u"2em"},      // style attribute over class
        {u"i", kMarginLeft, u"5em"},      // id over class
        {u"e", kMarginLeft, u"7em"},      // !important over the style attribute
        {u"f", kMarginLeft, u"2em"},      // an important style attribute over all
        {u"p0", kMarginTop, u"0px"},      {u"p0", kMarginLeft, u"0px"},
        {u"p2", kMarginTop, u"1em"},      {u"p2", kMarginRight, u"2em"},
        {u"p2", kMarginLeft, u"2em"},     {u"p4", kMarginBottom, u"3px"},
        {u"p4", kMarginLeft, u"4px"},     {u"big", kFontSize, u"x-large"},
        {u"small", kFontSize, u"medium"},                                // the element's own size
        {u"c1", kFontSize, u"small"},     {u"c2", kFontSize, u"medium"}, // child, not descendant
        {u"l", kWidth, u"4em"}, // the other selector of a list with a pseudo-class
        {u"b", kWidth, u"auto"},          {u"b", kTextIndent, u"0px"},
        {u"b", kFontSize, u"medium"},     {u"b", kDisplay, u"block"},
        {u"s", kDisplay, u"none"},        {u"h", kDisplay, u"none"},
        {u"li", kDisplay, u"list-item"},  {u"cell", kDisplay, u"table-cell"},
        {u"inner", kDisplay, u"inline"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.Style(c.id, c.p), c.value) << platform::Utf16ToUtf8(c.id) << " " << int(c.p);
    // The value is 117 letters plus "em", 119 characters, and must come back uncut though it is no
    // valid length.
    EXPECT_EQ(d.Style(u"long", kWidth), U(long120) + u"em"); // long values pass whole
    // The print rule stands later in the sheet with equal weight, so if its block were read, it
    // would win with 1em.
    EXPECT_EQ(d.Style(u"a", kMarginLeft), u"3em");           // @media skipped whole
}

TEST(HtmlDocument, LinkedStyleSheetsOfALocalFile) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folders.
    const fs::path dir = fs::temp_directory_path() / ("rekta-html-" + std::to_string(::getpid()));
    fs::create_directories(dir / "css");
    std::ofstream(dir / "css" / "main.css") << ".x{margin-left:3em}";
    // The alternate sheet is linked after the main one and sets the same property, so applying it
    // by mistake would show as 8em.
    std::ofstream(dir / "css" / "alt.css") << ".x{margin-left:8em}";
    // The page also links a sheet that does not exist, which must not fail the load. There is no
    // white space between the body's elements, so the div and the img are children 0 and 1.
    std::ofstream(dir / "page.html")
        << "<html><head><link rel=stylesheet href=css/main.css>"
           "<link rel='alternate stylesheet' href=css/alt.css>"
           "<link rel=stylesheet href=css/missing.css></head>"
           "<body><div id=d class=x>x</div><img id=i src='p 1.png'></body></html>";
    const std::vector<uint8_t> png = rekta_test::MakePng(2, 2);
    std::ofstream(dir / "p 1.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), png.size());
    const std::u16string cache = U((dir / "Web").string());
    // The cache folder is global to the process. It is set before the load, which fills it, and
    // reset before the directory goes.
    SetUrlCacheFolder(cache);
    HtmlDocument doc(DocumentMode::Html);
    LoadOptions o;
    o.cachePictures = true;
    uint32_t error = 0;
    ASSERT_EQ(doc.LoadFile(U((dir / "page.html").string()), o, &error), kLoadOk);
    EXPECT_EQ(doc.ReadyState(), u"complete");
    const HtmlNode* div = doc.Body()->children[0];
    EXPECT_EQ(doc.CurrentStyle(*div)[kMarginLeft], u"3em");
    const HtmlNode* img = doc.Body()->children[1];
    const std::u16string href = doc.ImageHref(*img);
    // The blank in the file name is escaped the same way in both, so the resolved address can
    // serve as the cache key.
    EXPECT_EQ(href, FileUrlFromPath(U((dir / "p 1.png").string())));
    std::optional<std::u16string> cached = FindInUrlCache(href);
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->starts_with(cache + u"/"));
    // The copy keeps the picture's extension, though its name in the cache may otherwise differ.
    EXPECT_TRUE(cached->ends_with(u".png"));
    SetUrlCacheFolder(u"");
    fs::remove_all(dir);
}

// The files the cache folder dir/Web holds; the cache and dir are then forgotten.
size_t CachedFilesAndForget(const fs::path& dir) {
    size_t files = 0;
    // Counts the files directly in the folder. The iterator throws if the folder does not exist,
    // so call this only after a load that created it.
    for (const auto& e : fs::directory_iterator(dir / "Web"))
        files += e.is_regular_file();
    // The global folder and the remembered entries are cleared along with the files; otherwise a
    // later test could find an address whose copy is gone.
    SetUrlCacheFolder(u"");
    ForgetUrlCache();
    fs::remove_all(dir);
    return files;
}

TEST(HtmlDocument, ALocalPageNamingSystemFilesCopiesNoneOfThem) {
    // Only what decodes as a picture goes into the cache, and the kernel's and devices' files are never
    // read, whatever link leads there.
    const fs::path dir = fs::temp_directory_path() / ("rekta-html-system-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<uint8_t> png = rekta_test::MakePng(3, 2);
    std::ofstream(dir / "ok.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), png.size());
    // The name promises a picture but the content is text, so going by the extension alone would
    // copy it.
    std::ofstream(dir / "text.png") << "not a picture";
    // The links sit beside the page under harmless names, so a check of the written path alone
    // would not notice where they lead.
    fs::create_symlink("/proc/self/environ", dir / "environ.png");
    fs::create_symlink("/proc/self/cmdline", dir / "cmdline.png");
    const char* const sources[] = {"/etc/passwd",
                                   "/etc/shadow",
                                   "/proc/self/environ",
                                   "/proc/self/maps",
                                   "/sys/kernel/mm/transparent_hugepage/enabled",
                                   "/dev/zero",
                                   "text.png",
                                   "environ.png",
                                   "cmdline.png",
                                   "ok.png"};
    std::string page = "<html><body>";
    for (const char* src : sources)
        page += std::string("<img src='") + (src[0] == '/' ? "file://" : "") + src + "'>";
    std::ofstream(dir / "page.html") << page << "</body></html>";
    const std::u16string cache = U((dir / "Web").string());
    SetUrlCacheFolder(cache);
    HtmlDocument doc(DocumentMode::Html);
    LoadOptions o;
    o.cachePictures = true;
    uint32_t error = 0;
    ASSERT_EQ(doc.LoadFile(U((dir / "page.html").string()), o, &error), kLoadOk);
    std::vector<std::string> cached;
    for (const HtmlNode* img : doc.Body()->children)
        if (FindInUrlCache(doc.ImageHref(*img))) cached.push_back(platform::Utf16ToUtf8(doc.ImageHref(*img)));
    // An assertion rather than an expectation, because the next line reads element 0.
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_TRUE(cached[0].ends_with("/ok.png")) << cached[0];
    // The lookups above cover the addresses on the page. Counting the files on disk also catches a
    // copy stored without a matching entry.
    EXPECT_EQ(CachedFilesAndForget(dir), 1u);
}

TEST(HtmlDocument, APageHasOneCacheBudgetForAllItsPictures) {
    // Many names of one picture each pass the per-picture cap; together they stop at the page's total.
    const fs::path dir = fs::temp_directory_path() / ("rekta-html-budget-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<uint8_t> png = rekta_test::MakePng(40, 40);
    std::ofstream(dir / "big.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), png.size());
    std::string page = "<html><body>";
    for (int i = 0; i < 6; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        // Six links to one file give six different addresses, so each counts as a picture of its
        // own and none is served by the copy made for another.
        fs::create_symlink(dir / "big.png", dir / name);
        page += "<img src='" + name + "'>";
    }
    std::ofstream(dir / "page.html") << page << "</body></html>";
    SetUrlCacheFolder(U((dir / "Web").string()));
    HtmlDocument doc(DocumentMode::Html);
    LoadOptions o;
    o.cachePictures = true;
    // Two and a half times the file's size. With a file of 100 bytes the budget is 250: two copies
    // make 200, and a third would need 300, so two files are expected.
    o.cacheBytes = png.size() * 5 / 2;
    uint32_t error = 0;
    ASSERT_EQ(doc.LoadFile(U((dir / "page.html").string()), o, &error), kLoadOk);
    EXPECT_EQ(CachedFilesAndForget(dir), 2u);
}

TEST(HtmlDocument, AWebPageHasOneDeadlineForAllItsPictures) {
    // Pictures that drip a byte now and then share the page's deadline: once it has passed, the rest
    // are not asked for at all.
    test_support::LocalHttpServer server;
    ASSERT_TRUE(server.Running());
    const std::vector<uint8_t> png = rekta_test::MakePng(8, 8);
    std::string page = "<html><body>";
    for (int i = 0; i < 4; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        server.Put(name, std::string(png.begin(), png.end()));
        // The leading slash makes the address relative to the server's root, so it is requested
        // from the same local server as the page.
        page += "<img src='/drip/400/files/" + name + "'>";
    }
    server.Put("page.html", page + "</body></html>");
    const fs::path dir = fs::temp_directory_path() / ("rekta-html-drip-" + std::to_string(::getpid()));
    SetUrlCacheFolder(U((dir / "Web").string()));
    HtmlDocument doc(DocumentMode::Html);
    LoadOptions o;
    o.cachePictures = true;
    // One second for the page's resources together, which a single dripping picture uses up.
    o.resourceSeconds = 1;
    uint32_t error = 0;
    ASSERT_EQ(doc.LoadUrl(server.Url16("/files/page.html"), o, &error), kLoadOk);
    // LoadUrl can return before the pictures are settled, so this polls for the final state: at
    // most 600 waits of 0.1 s, about a minute.
    for (int i = 0; i < 600 && doc.ReadyState() != u"complete"; ++i)
        ::usleep(100000);
    EXPECT_EQ(doc.ReadyState(), u"complete");
    // Counts the picture requests that reached the server, telling pictures that were never asked
    // for from those that were begun and given up.
    size_t drips = 0;
    for (const std::string& r : server.Requests())
        drips += r.find("/drip/") != std::string::npos;
    // The first picture outlasts the deadline, and the other three are then skipped without a
    // request.
    EXPECT_EQ(drips, 1u);
    SetUrlCacheFolder(u"");
    ForgetUrlCache();
    fs::remove_all(dir);
}

TEST(HtmlDocument, AddressesResolveLikeTheEngine) {
    struct Case {
        // The rows show what resolving changes: a blank becomes %20 while kanji stay as they are,
        // the scheme goes to lower case, blanks around the reference are dropped, and surplus
        // "../" steps stop at the root, so ../../../d from /a/b/c gives /d.
        const char16_t *base, *ref, *want;
    } cases[] = {
        {u"file:///book/OEBPS/text/ch1.xhtml", u"../img/p 1.png", u"file:///book/OEBPS/img/p%201.png"},
        {u"file:///book/OEBPS/text/ch1.xhtml", u"章 2.xhtml#s1", u"file:///book/OEBPS/text/章%202.xhtml#s1"},
        {u"file:///book/a.html", u"JavaScript:go();", u"javascript:go();"},
        {u"http://h/a/b.html?q", u"c.html", u"http://h/a/c.html"},
        {u"http://h/a/b.html", u"#x", u"http://h/a/b.html#x"},
        {u"http://h/a/b.html", u"//other/x", u"http://other/x"},
        {u"http://h/a/b/c", u"../../../d", u"http://h/d"},
        {u"HTTPS://h/a", u"  ./e?x=1 ", u"https://h/e?x=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveUrl(c.base, c.ref), c.want) << platform::Utf16ToUtf8(c.ref);
    EXPECT_EQ(FileUrlFromPath(u"/tmp/a b/章.html"), u"file:///tmp/a%20b/章.html");
    // The way back undoes the escapes, reading the bytes E7 AB A0 as UTF-8 for 章, and drops the
    // fragment, which is no part of a file name.
    EXPECT_EQ(PathFromFileUrl(u"file:///tmp/a%20b/%E7%AB%A0.html#x"), u"/tmp/a b/章.html");
    EXPECT_EQ(PathFromFileUrl(u"file:///tmp/%E7%AB%A0"), u"/tmp/章"); // an escape that ends the address
    EXPECT_EQ(PathFromFileUrl(u"file:///tmp/a%2"), u"/tmp/a%2");      // one cut short stays as it is
    // The form sent over the network is plain ASCII: here the kanji are escaped as well, and the
    // fragment is left out.
    EXPECT_EQ(UrlForTransfer(u"http://h/章 x#f"), "http://h/%E7%AB%A0%20x");
}

TEST(HtmlDocument, HostileInputEndsCleanly) {
    // Far deeper than any stack would hold if building, shaping or styling recursed per level.
    std::string deep = "<html><head><style>div div{margin-left:1em}</style></head><body>";
    for (int i = 0; i < 20000; ++i)
        deep += "<div>";
    deep += "x";
    Doc d(deep);
    const HtmlNode* n = d.doc.Body();
    // Follows the last child down in a loop. A recursive walk here could exhaust the stack before
    // the code under test did.
    while (!n->children.empty())
        n = n->children.back();
    ASSERT_TRUE(n->IsText());
    // The text's parent is a div with another div above it, so the descendant selector still
    // matches at the bottom of the nest.
    EXPECT_EQ(d.doc.CurrentStyle(*n->parent)[kMarginLeft], u"1em");

    HtmlDocument missing(DocumentMode::Html);
    uint32_t error = 0;
    EXPECT_EQ(missing.LoadFile(u"/nonexistent/page.html", {}, &error), kLoadFileFailed);
    // 2 is the code for a file that was not found, both in errno and in Win32 errors.
    EXPECT_EQ(error, 2u);
    EXPECT_EQ(missing.LoadUrl(u"ftp://example.com/x.html", {}, &error), kLoadBadScheme);

    // The explicit length keeps the zero bytes at the start; built from a plain literal the string
    // would end at the first of them and be empty.
    for (std::string junk : {std::string("\0\0\xFF<<>>&#xFFFFFFFF;", 12), std::string("<?xml encoding='"),
                             std::string("<meta charset='"), std::string("<html><body><rt><rp></ruby>")}) {
        Doc j(junk);
        // Loaded just to see that the XML path returns on the same input; its result is not
        // examined.
        Doc x(junk, DocumentMode::Xhtml);
        EXPECT_EQ(j.doc.ReadyState(), u"complete");
    }
}

int Depth(const HtmlNode* n) {
    int deepest = 0;
    // Each entry pairs a node with its distance from n, which itself counts as 0. The stack is
    // explicit because this function exists to measure trees that may be very deep.
    std::vector<std::pair<const HtmlNode*, int>> stack{{n, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        for (const HtmlNode* c : node->children)
            stack.push_back({c, depth + 1});
    }
    return deepest;
}

TEST(HtmlDocument, NestingIsBoundedBeforeParsing) {
    // A hundred thousand nested elements: the parser's cost per element grows with the depth, so
    // unbounded this takes minutes (the alarm ends the test); bounded, the text stays whole.
    const struct {
        DocumentMode mode;
        std::string open, close;
    } pages[] = {
        {DocumentMode::Html, "<html><body>", "</body></html>"},
        {DocumentMode::Xhtml, "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><body>",
         "</body></html>"},
    };
    for (const auto& p : pages) {
        std::string page = p.open;
        // Even steps open a div and odd ones a span, so the nest cannot be bounded by looking at
        // one element name.
        for (int i = 0; i < 100000; ++i)
            page += i % 2 ? "<span>" : "<div>";
        page += "底";
        // Runs from 99999 down to 0, so the end tags mirror the start tags and the markup is
        // well-formed, as the XHTML case needs.
        for (int i = 100000; i-- > 0;)
            page += i % 2 ? "</span>" : "</div>";
        page += "<p>後</p>" + p.close;
        ::alarm(60);
        Doc d(page, p.mode);
        ::alarm(0);
        // The depth measured here includes text nodes as well as elements, so the limit is a
        // little above the bound itself.
        EXPECT_LE(Depth(d.doc.Root()), kMaxElementNesting + 4);
        std::u16string text;
        std::vector<const HtmlNode*> stack{d.doc.Root()};
        while (!stack.empty()) {
            const HtmlNode* n = stack.back();
            stack.pop_back();
            if (n->IsText()) text += n->data;
            // Children are pushed last to first, so they are popped in document order and the
            // collected text reads as on the page.
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
                stack.push_back(*it);
        }
        // One character stands at the very bottom of the nest and one after it: the first shows
        // that flattening keeps content, the second that parsing goes on correctly behind it.
        EXPECT_EQ(text, u"底後");
    }
}

TEST(HtmlDocument, NestingBoundKeepsShallowMarkupAndCountsOnlyRealNests) {
    // Wraps an x in n copies of a tag: nest(2, "<i>", "</i>") gives <i><i>x</i></i>. An empty
    // close leaves the tags open, as the rows for void and self-closed elements want.
    const auto nest = [](int n, const std::string& open, const std::string& close) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += open;
        s += "x";
        for (int i = 0; i < n; ++i)
            s += close;
        return s;
    };
    const struct {
        const char* what;
        std::string markup;
        bool xml;
        // Five nested divs under a bound of 3 lose two. In the row with </a>, that tag ends a, b
        // and c together, so d, e and f start again from depth one and nothing is dropped. The XML
        // row counts a and A as different names, four levels deep, so one goes.
        size_t flattened; // start tags dropped with a bound of 3
    } cases[] = {
        {"within the bound", nest(3, "<div>", "</div>"), false, 0},
        {"beyond it", nest(5, "<div>", "</div>"), false, 2},
        {"names without case", nest(5, "<DIV>", "</div>"), false, 2},
        {"void and optional-end elements never nest", nest(9, "<p><li><br><img src=a>", ""), false, 0},
        {"a '>' in a quoted value", nest(5, "<b title='a>b'>", "</b>"), false, 2},
        {"tags in a comment", "<!--" + nest(9, "<i>", "") + "-->", false, 0},
        {"tags in a script", "<script>" + nest(9, "<i>", "") + "</SCRIPT>", false, 0},
        {"an end tag closes what was opened after it", "<a><b><c></a><d><e><f>", false, 0},
        {"self-closed in XML", nest(9, "<x/>", ""), true, 0},
        {"self-closed inside svg", "<svg>" + nest(9, "<path/>", "") + "</svg>", false, 0},
        {"not self-closed in HTML", nest(5, "<div/>", ""), false, 2},
        {"XML names keep their case", "<a><A><a><A></A></a></A></a>", true, 1},
    };
    for (const auto& c : cases) {
        std::string markup = c.markup;
        // A value no row expects, so a call that does not write the count is noticed even where
        // nothing is flattened.
        size_t flattened = 99;
        // The markup is edited in place, and the return value says whether it was, which must
        // agree with the count.
        const bool changed = BoundElementNesting(markup, c.xml, 3, &flattened);
        EXPECT_EQ(flattened, c.flattened) << c.what;
        EXPECT_EQ(changed, c.flattened > 0) << c.what;
        if (!changed) {
            // When nothing is over the bound the text must stay byte for byte the same, not merely
            // equivalent.
            EXPECT_EQ(markup, c.markup) << c.what;
        }
    }
    // What is flattened loses its tags and keeps its content, in order.
    std::string markup = "<i>1<b>2<u>3<s>4</s>5</u>6</b>7</i>";
    EXPECT_TRUE(BoundElementNesting(markup, false, 2));
    // With a bound of 2 the i and b stay. The u and s lose both start and end tag, so
    // "2<u>3<s>4</s>5</u>6" shrinks to "23456", and the end tags of b and i still match their own
    // start tags.
    EXPECT_EQ(markup, "<i>1<b>23456</b>7</i>");
}

} // namespace
