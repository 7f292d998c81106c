// The XML reader of the book files: names as written (prefix included), attributes, trimmed text, the
// navigation selections, and files that must not load (not well-formed, entities, network references).
#include <gtest/gtest.h>

#include "platform/xml/xml_document.h"

namespace {

using platform::xml::XmlDocument;

TEST(XmlDocument, NamesMatchAsWrittenWithTheirPrefix) {
    XmlDocument d;
    ASSERT_TRUE(d.LoadBytes(R"(<?xml version="1.0"?>
<package xmlns="http://www.idpf.org/2007/opf" version="3.0"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:x="http://purl.org/dc/elements/1.1/"><dc:title>  草枕
 </dc:title><x:title>other</x:title><title>plain</title></metadata></package>)"));
    auto titles = d.ElementsByTagName(u"dc:title");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].Text(), u"草枕");
    EXPECT_EQ(d.ElementsByTagName(u"title").size(), 1u);
    EXPECT_EQ(d.ElementsByTagName(u"title")[0].Text(), u"plain");
    auto pkg = d.ElementsByTagName(u"package");
    ASSERT_EQ(pkg.size(), 1u);
    EXPECT_EQ(pkg[0].Attribute(u"version").value_or(u""), u"3.0");
    EXPECT_FALSE(pkg[0].Attribute(u"unique-identifier").has_value());
}

TEST(XmlDocument, NavigationSelectionsUnderADefaultNamespace) {
    XmlDocument d;
    ASSERT_TRUE(d.LoadBytes(R"(<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/"><navMap>
<navPoint id="a"><navLabel><text>第一章</text></navLabel><content src="text/ch1.xhtml#p3"/>
  <navPoint id="b"><navLabel><text>一</text></navLabel><content src="text/ch1.xhtml#s1"/></navPoint>
</navPoint><navPoint id="c"><content src="x.xhtml"/></navPoint></navMap>
<pageList><navPoint id="d"/></pageList></ncx>)"));
    auto top = d.Descendants(u"navMap/navPoint");
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].Child(u"navLabel/text").Text(), u"第一章");
    EXPECT_EQ(top[0].Child(u"content").Attribute(u"src").value_or(u""), u"text/ch1.xhtml#p3");
    ASSERT_EQ(top[0].Children(u"navPoint").size(), 1u);
    EXPECT_EQ(top[0].Children(u"navPoint")[0].Attribute(u"id").value_or(u""), u"b");
    EXPECT_FALSE(top[1].Child(u"navLabel/text"));
    EXPECT_EQ(top[1].Child(u"navLabel/text").Text(), u"");
}

TEST(XmlDocument, RefusesWhatIsNotPlainWellFormedXml) {
    const char* const cases[] = {
        "",
        "<a><b></a>",
        "not xml at all",
        // Entity expansion is off: a recursive entity never grows, the document is refused.
        R"(<!DOCTYPE a [<!ENTITY x "&y;&y;"><!ENTITY y "&x;&x;">]><a>&x;</a>)",
    };
    for (const char* c : cases) {
        XmlDocument d;
        EXPECT_FALSE(d.LoadBytes(c)) << c;
    }
    // An external DTD is never fetched and its entities never read.
    XmlDocument d;
    ASSERT_TRUE(d.LoadBytes(R"(<!DOCTYPE a SYSTEM "http://127.0.0.1:9/never.dtd"><a>x</a>)"));
    EXPECT_EQ(d.ElementsByTagName(u"a")[0].Text(), u"x");
    XmlDocument file;
    EXPECT_FALSE(file.Load(u"/nonexistent/container.xml"));
}

// A step of a path takes the first child of its name: of two labels of a navigation point (one for each
// language) the first names the entry.
TEST(XmlDocument, APathStepTakesTheFirstChildOfItsName) {
    XmlDocument d;
    ASSERT_TRUE(d.LoadBytes(R"(<ncx><navMap><navPoint id="a">
<navLabel xml:lang="ja"><text>第一章</text></navLabel><navLabel xml:lang="en"><text>Chapter 1</text></navLabel>
<content src="ch1.xhtml"/><content src="other.xhtml"/></navPoint></navMap></ncx>)"));
    auto points = d.Descendants(u"navMap/navPoint");
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].Child(u"navLabel/text").Text(), u"第一章");
    EXPECT_EQ(points[0].Child(u"content").Attribute(u"src").value_or(u""), u"ch1.xhtml");
    EXPECT_EQ(points[0].Children(u"navLabel").size(), 2u);
}

} // namespace
