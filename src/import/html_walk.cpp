/*
 * Writes the notes, line breaks and ruby marks for a parsed HTML tree and decides which blanks and
 * empty lines survive. Children drives the walk: for each child it runs ReadIdAndStyle, Opening,
 * the recursion and Closing, then BlockEnd if Closing returns true. What a closing needs from its
 * own opening is kept in Child or ListState, because the fields of ConverterState are shared by
 * the whole walk and overwritten by nested elements. There, lastEmitted, paragraphState and
 * blockBreak tell the next element what was just written, so that neighbouring blocks do not both
 * add a line break. Author capture for some site codes runs alongside through flags in the
 * DocumentFile.
 */
#include "import/html_walk.h"

#include <array>
#include <vector>

#include "import/class_notes.h"
#include "import/indent_size_notes.h"
#include "import/link_notes.h"
#include "import/tag_codes.h"

namespace import {

using platform::html::HtmlNode;

namespace {

constexpr std::u16string_view kAuthorWord = u"作者：";

// Only these four ASCII characters collapse. An ideographic space (U+3000) or a no-break space
// counts as text and is kept.
bool IsWhite(char16_t c) {
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

// Relies on the codes from kTagH1 to kTagH9 being contiguous, with no other tag's code between
// them.
bool IsHeading(int16_t code) {
    return code >= kTagH1 && code <= kTagH9;
}

// Compares the style text as it stands, so an empty margin is not one of these. Inside a PRE,
// where ReadIdAndStyle clears the margins, a closing TD therefore still writes its two blanks.
bool NoBlankMargin(std::u16string_view m) {
    return m == u"0px" || m == u"0em" || m == u"auto";
}

// The block pair is for a heading with a BR somewhere below it, the other pair for a heading that
// stays on one line. Opening and Closing must pick from the same pair, which Child::hasBreak
// ensures.
struct HeadingNotes {
    std::u16string_view blockOpening, opening, blockClosing, closing;
};

// Callers test IsHeading first, since every code other than H1 to H4 gets the small heading of the
// default case. Both closings of H1 and H2 end with a line break; from H3 on only the block
// closing does, and Closing's return value depends on this difference.
HeadingNotes HeadingNotesOf(int16_t code) {
    constexpr std::u16string_view kBigClosingBlock =
        u"\r\n［＃ここで太字終わり］\r\n［＃ここで大きな文字終わり］\r\n";
    constexpr std::u16string_view kBigClosing = u"［＃太字終わり］［＃大きな文字終わり］\r\n";
    switch (code) {
    case kTagH1:
        return {u"［＃ここから２段階大きな文字］\r\n［＃ここから太字］\r\n",
                u"［＃２段階大きな文字］［＃太字］", kBigClosingBlock, kBigClosing};
    case kTagH2:
        return {u"［＃ここから１段階大きな文字］\r\n［＃ここから太字］\r\n",
                u"［＃１段階大きな文字］［＃太字］", kBigClosingBlock, kBigClosing};
    case kTagH3:
        return {u"［＃ここから大見出し］\r\n［＃ここから太字］\r\n", u"［＃大見出し］［＃太字］",
                u"\r\n［＃ここで太字終わり］\r\n［＃ここで大見出し終わり］\r\n",
                u"［＃太字終わり］［＃大見出し終わり］"};
    case kTagH4:
        return {u"［＃ここから中見出し］\r\n［＃ここから太字］\r\n", u"［＃中見出し］［＃太字］",
                u"\r\n［＃ここで太字終わり］\r\n［＃ここで中見出し終わり］\r\n",
                u"［＃太字終わり］［＃中見出し終わり］"};
    default:
        return {u"［＃ここから小見出し］\r\n［＃ここから太字］\r\n", u"［＃小見出し］［＃太字］",
                u"\r\n［＃ここで太字終わり］\r\n［＃ここで小見出し終わり］\r\n",
                u"［＃太字終わり］［＃小見出し終わり］"};
    }
}

// What one child's opening leaves for its closing.
struct Child {
    int16_t code = 0;
    // Stays false for texts, ruby parts and BR, and for anything inside a PRE, because
    // ReadIdAndStyle returns before setting it. BlockEnd then adds no line break for them.
    bool isBlock = false;
    std::u16string displayText;
    // Set for a text that wrote nothing. Children then leaves paragraphState alone, so white space
    // between two paragraphs does not hide how the first one ended.
    bool emptyText = false;
    // Decided once at the opening, so that the closing note has the same form, block or inline, as
    // the opening note.
    bool hasBreak = false;
    bool blankParagraph = false;
    int anchorKind = kAnchorNone;
};

// What the openings of one child list leave for the closings of the same list.
struct ListState {
    // One set per child list is enough: siblings are handled one after the other, and each nested
    // list has a ListState of its own, so an opening's value is still there when its element
    // closes.
    int divKind = -1, spanKind = -1, indentNoteKind = -1, emphasisKind = -1;
    int16_t previousTag = -1;
    // While set, the siblings after a HEADER are passed over until the HEADER end tag turns up in
    // the same list.
    bool insideHeader = false;
};

class Walk {
public:
    // known_ has one byte for each node, indexed by the node's serial; 0 means the subtree has not
    // been examined yet.
    explicit Walk(WalkContext& w) : w_(w), s_(w.state), f_(w.file), known_(w.document.NodeCount(), 0) {}

    void Children(const HtmlNode& parent, const std::u16string* parentDisplay, int32_t& textCount, int depth);

private:
    // kKnown is separate from the findings so that a subtree with no BR, DIV or text is also
    // remembered and not searched again.
    enum : uint8_t { kKnown = 1, kBreakBelow = 2, kDivBelow = 4, kTextOrBreakBelow = 8 };
    uint8_t Below(const HtmlNode& n);
    bool HasBreak(const HtmlNode& n) { return Below(n) & kBreakBelow; }
    bool HasDiv(const HtmlNode& n) { return Below(n) & kDivBelow; }
    bool HasTextOrBreak(const HtmlNode& n) { return Below(n) & kTextOrBreakBelow; }

    void ReadIdAndStyle(const HtmlNode& e, Child& c);
    bool Opening(const HtmlNode& e, Child& c, ListState& list, const std::u16string* parentDisplay,
                 int32_t& textCount, size_t index, size_t count);
    bool Closing(const HtmlNode& e, Child& c, ListState& list, int32_t& textCount);
    void BlockEnd(const Child& c);
    void Text(const HtmlNode& e, Child& c, const ListState& list, const std::u16string* parentDisplay,
              int32_t& textCount, size_t index, size_t count);
    bool DivOpening(const HtmlNode& e, Child& c, ListState& list);
    bool DivClosing(Child& c, ListState& list, int32_t& textCount);
    bool ParagraphOpening(const HtmlNode& e, Child& c);
    bool ParagraphClosing(const HtmlNode& e, Child& c, int32_t& textCount);
    void TextOnly(const HtmlNode& e, int32_t& textCount);

    WalkContext& w_;
    ConverterState& s_;
    text::DocumentFile& f_;
    std::vector<uint8_t> known_;
};

// Tells what lies below n, not counting n itself. It goes depth first over a stack of its own
// instead of recursing, so the depth of the document does not matter here. Each finished node's
// flags are stored, so later questions about inner nodes cost one lookup; this holds only as long
// as the tree does not change during the walk. Example: for DIV > P > BR, the P gets kBreakBelow
// and passes it up to the DIV.
uint8_t Walk::Below(const HtmlNode& n) {
    if (n.children.empty()) return 0;
    if (n.serial < known_.size() && (known_[n.serial] & kKnown)) return known_[n.serial];
    struct Item {
        const HtmlNode* node;
        size_t next;
        uint8_t flags;
    };
    std::vector<Item> stack{{&n, 0, 0}};
    uint8_t result = 0;
    while (!stack.empty()) {
        Item& top = stack.back();
        if (top.next < top.node->children.size()) {
            // next is advanced before the child is pushed, so that the parent resumes with the
            // following child. The push may move the stack's storage, so top must not be used
            // after it.
            const HtmlNode* c = top.node->children[top.next++];
            const int16_t code = w_.TagCode(c->name);
            if (code == kTagBr) top.flags |= kBreakBelow | kTextOrBreakBelow;
            if (code == kTagDiv) top.flags |= kDivBelow;
            // White space counts as text here; only an empty text node does not.
            if (c->IsText() && !c->data.empty()) top.flags |= kTextOrBreakBelow;
            if (c->children.empty()) continue;
            if (c->serial < known_.size() && (known_[c->serial] & kKnown)) {
                top.flags |= known_[c->serial] & ~kKnown;
                continue;
            }
            stack.push_back({c, 0, 0});
            continue;
        }
        // All children are done, so the flags are final. They are stored for this node and merged
        // into its parent without kKnown, which the parent gets only when its own children are
        // finished.
        const uint8_t flags = top.flags | kKnown;
        const HtmlNode* done = top.node;
        if (done->serial < known_.size()) known_[done->serial] = flags;
        stack.pop_back();
        if (stack.empty())
            result = flags;
        else
            stack.back().flags |= flags & ~kKnown;
    }
    return result;
}

// Must run before Opening, which reads the style values set here. They stay in the shared state
// until the next element whose style is read, so after the children have been walked they may be
// those of a nested element. Only isBlock and displayText are kept for each child.
void Walk::ReadIdAndStyle(const HtmlNode& e, Child& c) {
    // Inside a PRE no style is looked up and no label is written here. The PRE element itself
    // still gets its own style, because Opening raises preDepth only after this method has run.
    if (s_.preDepth > 0) {
        s_.marginLeft.clear();
        s_.marginRight.clear();
        s_.textIndent.clear();
        s_.width.clear();
        s_.fontSize.clear();
        s_.textAlign = u"left";
        return;
    }
    // These tags return early and leave the style values of the element before them in place.
    switch (c.code) {
    case kTagRuby:
    case kTagRb:
    case kTagRt:
    case kTagBr:
    case kTagText:
    case kTagScript:
    case kTagLowerP:
        return;
    default:
        break;
    }
    if (!e.IsElement()) return;
    const std::u16string id = w_.document.Id(e);
    // A DIV writes its label in DivOpening, after its id has been tested, so that a DIV skipped
    // for its id leaves no label.
    if (c.code != kTagDiv && c.code != kTagA && !id.empty()) w_.WriteLabel(id);
    // The pending flag stays up until the next SPAN or DIV closes; authorFound keeps a second
    // match from starting over.
    if (!f_.authorFound && c.code == kTagSpan && s_.siteCode == 3 && id == u"workAuthor-activityName") {
        f_.authorFound = 1;
        f_.authorPending = 1;
        f_.captureA.length = 0;
    }
    const platform::html::StyleValues v = w_.document.CurrentStyle(e);
    using namespace platform::html;
    c.isBlock = v[kDisplay] == u"block" || v[kDisplay] == u"list-item";
    c.displayText = StyleBuffer(v[kDisplay]);
    // A value of 100 or more characters is replaced by the fallback; one of 99 is kept.
    auto bounded = [](std::u16string_view value, std::u16string_view fallback) {
        return value.size() >= 100 ? std::u16string(fallback) : std::u16string(value);
    };
    s_.marginLeft = bounded(v[kMarginLeft], u"1em");
    s_.marginRight = bounded(v[kMarginRight], u"1em");
    s_.textIndent = bounded(v[kTextIndent], u"");
    s_.textAlign = bounded(v[kTextAlign], u"left");
    s_.width = bounded(v[kWidth], u"");
    s_.fontSize = bounded(v[kFontSize], u"");
}

// Ends the line of a block element only if text was the last thing emitted and the line is still
// open. An empty block, or one whose closing already broke the line, gets no second break.
void Walk::BlockEnd(const Child& c) {
    if (!w_.AtLineBreak() && c.isBlock && s_.lastEmitted == kLastEmittedText) {
        w_.Write(u"\r\n");
        s_.blockBreak = 1;
        s_.paragraphState = 1;
    }
}

void Walk::Text(const HtmlNode& e, Child& c, const ListState& list, const std::u16string* parentDisplay,
                int32_t& textCount, size_t index, size_t count) {
    if (!e.IsText()) return;
    // Preformatted text goes out unchanged, line breaks included, and does not advance textCount.
    if (s_.preDepth > 0) {
        w_.Write(e.data);
        s_.lastEmitted = kLastEmittedText;
        return;
    }
    std::u16string result;
    // parentDisplay is null for the top list, so its texts follow the block rule.
    if (parentDisplay && *parentDisplay == u"inline") {
        result = CollapseInlineWhitespace(e.data, textCount == 0);
    } else {
        // After B, I, RUBY or another text the leading blank separates words and must stay. In a P
        // holding "a ", a B and " c", the first text keeps its trailing blank because it is not
        // the last child, and " c" keeps its leading one because a B comes before it.
        const bool joins = index > 0 && (list.previousTag == kTagB || list.previousTag == kTagI ||
                                         list.previousTag == kTagRuby || list.previousTag == kTagText);
        result = CollapseBlockWhitespace(e.data, joins ? false : textCount == 0, index + 1 == count);
    }
    // A line starts here: a blank in front of its text shows in no browser, so none is written.
    if (!result.empty() && result.front() == u' ' && w_.AtLineBreak()) result.erase(0, 1);
    if (result.empty())
        c.emptyText = true;
    else
        s_.lastEmitted = kLastEmittedText;
    // A text directly under a hidden element is not written, and it counts as empty so that
    // paragraphState is kept.
    if (parentDisplay && *parentDisplay == u"none") {
        c.emptyText = true;
    } else {
        w_.Write(result);
        if (!result.empty()) ++textCount;
    }
    if (!result.starts_with(kAuthorWord)) return;
    if (s_.siteCode == 4 && !f_.authorFound) {
        // The word is 3 characters long. A text of exactly 3 sets the pending flag, as no name
        // follows in it; from a text of 5 the last 2 are appended as the author.
        if (result.size() == kAuthorWord.size()) {
            f_.authorPending = 1;
        } else {
            AppendToAuthor(f_, std::u16string_view(result).substr(kAuthorWord.size()));
        }
        f_.authorFound = 1;
    } else if (s_.siteCode == 2 && f_.authorPending && result.size() > kAuthorWord.size()) {
        AppendToAuthor(f_, std::u16string_view(result).substr(kAuthorWord.size()));
        f_.authorPending = 0;
    }
}

// Returns false only for two ids of site 3. A hidden paragraph is still walked, but gets no line
// break here. Only paragraphs with a class other than "blank" are spaced by their margins.
bool Walk::ParagraphOpening(const HtmlNode& e, Child& c) {
    c.blankParagraph = false;
    if (c.displayText == u"none" || !e.IsElement()) return true;
    const std::u16string id = w_.document.Id(e);
    if (s_.siteCode == 3 && (id == u"workColor" || id == u"worksEpisodesEpisodeHeader-logo")) return false;
    const platform::html::StyleValues v = w_.document.CurrentStyle(e);
    s_.marginTop = StyleBuffer(v[platform::html::kMarginTop]);
    s_.marginBottom = StyleBuffer(v[platform::html::kMarginBottom]);
    const std::u16string cls = w_.document.ClassName(e);
    if (cls.empty()) return true;
    if (cls == u"blank") {
        c.blankParagraph = true;
        return true;
    }
    // A DIV has just written the empty line in front of this paragraph; another would double the
    // gap.
    if (s_.blockBreak == 2) return true;
    if (w_.ContentLength() > 0 && !w_.AtLineBreak()) {
        w_.Write(u"\r\n");
        return true;
    }
    // At a line start, how the element before ended decides on an empty line. State 2 means that a
    // paragraph already wrote one below itself, so none is added. State 3 means a paragraph ended
    // without one, so this paragraph's top margin decides: "1em" writes the line, "0px" does not.
    // State 4 stands for a bottom margin of "auto" and needs "auto" here as well.
    const uint16_t p = s_.paragraphState;
    if (p == 0 || p == 1 || (p == 3 && s_.marginTop != u"0px" && s_.marginTop != u"auto") ||
        (p == 4 && s_.marginTop == u"auto"))
        w_.Write(u"\r\n");
    return true;
}

// True when the block-end rule follows.
bool Walk::ParagraphClosing(const HtmlNode& e, Child& c, int32_t& textCount) {
    textCount = 0;
    if (c.displayText == u"none" || c.blankParagraph) {
        s_.paragraphState = 3;
        return true;
    }
    s_.blockBreak = 0;
    const std::u16string cls = w_.document.ClassName(e);
    // Without a class no margin is applied; BlockEnd ends the line if it is still open.
    if (cls.empty()) return true;
    if (s_.lastEmitted == kLastEmittedBreak) s_.paragraphState = 3;
    if (cls != u"blank" && !w_.AtLineBreak()) {
        w_.Write(u"\r\n");
        s_.lastEmitted = kLastEmittedBreak;
        s_.paragraphState = 3;
    }
    // With a zero margin the next paragraph follows directly. Otherwise a second line break makes
    // an empty line: after "abc" with a bottom margin of "1em", one break ends the line, one
    // leaves the gap, and state 2 keeps the next paragraph from adding its own.
    if (s_.marginBottom == u"0px" || s_.marginBottom == u"0em") {
    } else if (s_.marginBottom == u"auto") {
        s_.paragraphState = 4;
    } else {
        w_.Write(u"\r\n");
        s_.lastEmitted = kLastEmittedBreak;
        s_.paragraphState = 2;
    }
    return false;
}

// For site 2 the web walk and the book walk skip different ids, apart from the one tested first.
bool SkippedDivId(std::u16string_view id, int32_t site, bool web) {
    switch (site) {
    case 2:
        if (id == u"novel_hyouka") return true;
        return web ? id == u"toaster_success" || id == u"toaster_error" : id == u"novel_header";
    case 3:
        return id == u"displaySetting-modalContainer";
    case 4:
        return id == u"header";
    case 5:
        return id == u"navbar" || id == u"header" || id == u"broadcrubs";
    default:
        return false;
    }
}

// Most tests compare the whole class attribute, so the same names in another order, or with one
// more added, do not match. Only the two prefix tests of site 2 allow for endings.
bool SkippedDivClass(std::u16string_view cls, int32_t site, bool web) {
    static constexpr std::array<std::u16string_view, 8> kWebSiteA{u"c-menu__item c-menu__item--bookmark",
                                                                  u"c-menu__item c-menu__item--xpost",
                                                                  u"p-adjust-layout js-adjust-layout",
                                                                  u"c-modal c-modal--bookmark",
                                                                  u"c-modal c-modal--small",
                                                                  u"c-announce c-announce--note",
                                                                  u"p-reaction",
                                                                  u"l-foot-contents"};
    switch (site) {
    case 2:
        if (web)
            for (std::u16string_view c : kWebSiteA)
                if (c == cls) return true;
        return cls == u"contents2" || cls.starts_with(u"narou_modal") || cls.starts_with(u"toaster");
    case 3:
        return cls == u"float-parent";
    case 5:
        return cls == u"novel-header section";
    default:
        return false;
    }
}

bool Walk::DivOpening(const HtmlNode& e, Child& c, ListState& list) {
    list.divKind = -1;
    list.spanKind = -1;
    if (!e.IsElement()) return true;
    const std::u16string id = w_.document.Id(e);
    if (SkippedDivId(id, s_.siteCode, w_.options.web)) return false;
    if (!id.empty() && !(id == u"contents" && s_.siteCode == 1)) w_.WriteLabel(id);
    const std::u16string cls = w_.document.ClassName(e);
    // A DIV without a class gets at most its label: no box, indent or size note.
    if (cls.empty()) return true;
    if (SkippedDivClass(cls, s_.siteCode, w_.options.web)) return false;
    list.divKind = DivKindOf(cls);
    if (!f_.authorFound &&
        ((cls == u"novel_writername" && s_.siteCode == 2) || (cls == u"author" && s_.siteCode == 5))) {
        f_.authorFound = 1;
        f_.authorPending = 1;
        f_.captureA.length = 0;
    }
    // Puts an empty line before a block that has content. The value 2, unlike 1, survives the
    // reset in Children, so the first paragraph inside finds it and adds no line of its own.
    if (s_.paragraphState == 0 && s_.blockBreak == 0 && text::WasLineBreakAppended(f_) && HasTextOrBreak(e) &&
        c.displayText == u"block") {
        w_.Write(u"\r\n");
        s_.blockBreak = 2;
    }
    // The indent opens before the box or size note and DivClosing closes it after them, so that
    // the notes nest.
    list.indentNoteKind = OpenDivIndent(w_, HasBreak(e), HasDiv(e));
    if (list.divKind >= 1) {
        // Without the qualifier the name would find this class's own method instead of the
        // function in the namespace.
        w_.Write(import::DivOpening(list.divKind));
    } else if (FindText(s_.fontSize, u"large") >= 0 || FindText(s_.fontSize, u"small") >= 0) {
        list.spanKind = FormatSizeNote(cls, s_.fontSize, HasBreak(e), s_.noteBuffer);
        if (list.spanKind > 0) w_.Write(s_.noteBuffer);
    }
    return true;
}

bool Walk::DivClosing(Child& c, ListState& list, int32_t& textCount) {
    textCount = 0;
    f_.authorPending = 0;
    if (!w_.AtLineBreak()) s_.blockBreak = 0;
    const bool box = list.divKind >= 1 && list.divKind <= 4;
    // An inline size note must close on the line of its text, so it comes before the line break
    // below; the block forms close after it.
    if (!box && (list.spanKind == kSizeLarger || list.spanKind == kSizeSmaller))
        w_.Write(SizeClosing(list.spanKind));
    bool blockEnd = true;
    // Unlike BlockEnd, a DIV also ends its line after an image. Having done so, it tells the
    // caller to leave out the block-end rule.
    if (!w_.AtLineBreak() && c.isBlock &&
        (s_.lastEmitted == kLastEmittedImage || s_.lastEmitted == kLastEmittedText)) {
        w_.Write(u"\r\n");
        s_.paragraphState = 1;
        blockEnd = false;
    }
    if (box) {
        w_.Write(import::DivClosing(list.divKind));
    } else if (list.spanKind == kSizeLargerBlock || list.spanKind == kSizeSmallerBlock) {
        w_.Write(SizeClosing(list.spanKind));
    }
    if (CloseDivIndent(w_, list.indentNoteKind)) blockEnd = false;
    return blockEnd;
}

// Returns false when the element is skipped: no children, no closing.
bool Walk::Opening(const HtmlNode& e, Child& c, ListState& list, const std::u16string* parentDisplay,
                   int32_t& textCount, size_t index, size_t count) {
    switch (c.code) {
    case kTagDiv:
        return DivOpening(e, c, list);
    case kTagP:
        return ParagraphOpening(e, c);
    case kTagA:
        return OpenLink(w_, e, c.anchorKind);
    case kTagB:
        c.hasBreak = HasBreak(e);
        w_.Write(c.hasBreak ? u"［＃ここから太字］\r\n" : u"［＃太字］");
        return true;
    case kTagI:
        c.hasBreak = HasBreak(e);
        w_.Write(c.hasBreak ? u"［＃ここから斜体］\r\n" : u"［＃斜体］");
        return true;
    case kTagImg:
        // Only recorded here; the image itself is written by Closing.
        s_.lastEmitted = kLastEmittedImage;
        return true;
    case kTagEm:
        list.emphasisKind = EmphasisKindOf(e.IsElement() ? w_.document.ClassName(e) : u"");
        w_.Write(EmphasisOpening(list.emphasisKind));
        return true;
    case kTagStrike:
        w_.Write(u"［＃取消線］");
        return true;
    case kTagSub:
        w_.Write(u"［＃行左小書き］");
        return true;
    case kTagSup:
        w_.Write(u"［＃行右小書き］");
        return true;
    case kTagSpan:
        c.hasBreak = HasBreak(e);
        list.spanKind = -1;
        list.spanKind = OpenSpanNote(w_, e, c.hasBreak);
        return true;
    case kTagRuby:
        // The bar marks where the base text starts, and RT adds the reading in brackets: a RUBY of
        // 漢 with an RT of かん gives ｜漢《かん》. The text held so far is flushed and the mark counters
        // are zeroed, so that the base starts fresh.
        w_.Write(u"｜");
        text::FlushHeldText(f_);
        f_.noteMarkFlag = 1;
        f_.holding = 0;
        f_.noteInsertionFlag = 0;
        f_.markCount = f_.nextMark = f_.heldLength = 0;
        return true;
    case kTagRb:
        return true;
    // RP holds the brackets for browsers without ruby. It is skipped, since RT writes its own.
    case kTagRp:
        (void)w_.document.InnerText(e);
        f_.noteMarkFlag = 0;
        return false;
    case kTagRt:
        f_.noteMarkFlag = 0;
        w_.WriteUnescaped(u"《");
        return true;
    case kTagBr:
        // A break before any content is dropped, so that the text does not start with an empty
        // line.
        if (w_.ContentLength() == 0 || s_.headingDepth > 0) return true;
        s_.lastEmitted = kLastEmittedBreak;
        w_.Write(u"\r\n");
        return true;
    case kTagText:
        Text(e, c, list, parentDisplay, textCount, index, count);
        return true;
    case kTagScript:
        return false;
    case kTagPre:
        // Returning true guarantees that Closing runs and lowers the depth again.
        ++s_.preDepth;
        return true;
    case kTagLi:
    case kTagTd:
        if (s_.marginLeft != u"0px") w_.Write(u"  ");
        return true;
    case kTagDt:
        if (c.displayText != u"none" && c.displayText != u"block") w_.Write(u"［＃地付き］");
        return true;
    case kTagHr:
    case kTagSection:
        w_.Write(u"\r\n");
        return true;
    case kTagTime:
        if (s_.textAlign == u"right") w_.Write(u"［＃地付き］");
        return true;
    case kTagHeader:
    case kTagHeaderEnd:
        // Both tags return false. The region between them is left out by Children, which passes
        // over siblings while insideHeader is set.
        if (w_.options.web && s_.siteCode == 2) {
            list.insideHeader = c.code == kTagHeader;
            return false;
        }
        return true;
    default:
        if (IsHeading(c.code)) {
            c.hasBreak = HasBreak(e);
            const HeadingNotes notes = HeadingNotesOf(c.code);
            if (c.hasBreak) {
                w_.Write(notes.blockOpening);
            } else {
                w_.Write(notes.opening);
                // Counted for the one-line form only; Closing lowers it under the same hasBreak
                // test, so the two must change together.
                ++s_.headingDepth;
            }
            if (c.code == kTagH2 && e.IsElement() && w_.document.ClassName(e) == u"author") {
                f_.captureA.on = true;
                f_.captureA.length = 0;
            }
        }
        return true;
    }
}

// True when the block-end rule follows.
bool Walk::Closing(const HtmlNode& e, Child& c, ListState& list, int32_t& textCount) {
    switch (c.code) {
    case kTagDiv:
        return DivClosing(c, list, textCount);
    case kTagP:
        return ParagraphClosing(e, c, textCount);
    case kTagA:
        CloseLink(w_, c.anchorKind);
        return true;
    case kTagB:
        w_.Write(c.hasBreak ? u"［＃ここで太字終わり］\r\n" : u"［＃太字終わり］");
        return true;
    case kTagI:
        w_.Write(c.hasBreak ? u"［＃ここで斜体終わり］\r\n" : u"［＃斜体終わり］");
        return true;
    case kTagImg:
        WriteImage(w_, e);
        return true;
    case kTagEm:
        w_.Write(EmphasisClosing(list.emphasisKind));
        return true;
    case kTagStrike:
        w_.Write(u"［＃取消線終わり］");
        return true;
    case kTagSub:
        w_.Write(u"［＃行左小書き終わり］");
        return true;
    case kTagSup:
        w_.Write(u"［＃行右小書き終わり］");
        return true;
    case kTagSpan:
        // Ends the author capture that ReadIdAndStyle may have started at this SPAN.
        f_.authorPending = 0;
        CloseSpanNote(w_, list.spanKind, c.hasBreak);
        return true;
    case kTagRuby:
    case kTagRb:
        return false;
    case kTagRt:
        w_.WriteUnescaped(u"》");
        f_.noteInsertionFlag = 1;
        return false;
    case kTagBr:
        // Children has just set the state to 0; this marks the line as ended, for the next
        // paragraph's spacing.
        s_.paragraphState = 1;
        return false;
    case kTagPre:
        textCount = 0;
        --s_.preDepth;
        return true;
    case kTagLi:
        // A block item ends its line itself; any other item stays on the line and is set off by
        // two blanks, unless its margin rules them out.
        if (!w_.AtLineBreak() && c.isBlock) {
            w_.Write(u"\r\n");
            s_.blockBreak = 1;
            s_.paragraphState = 1;
        } else if (!NoBlankMargin(s_.marginRight)) {
            w_.Write(u"  ");
        }
        return false;
    case kTagTr:
        w_.Write(u"\r\n");
        s_.lastEmitted = kLastEmittedBreak;
        return true;
    case kTagTd:
        if (!NoBlankMargin(s_.marginRight)) w_.Write(u"  ");
        return false;
    case kTagUl:
        textCount = 0;
        return true;
    case kTagDd:
    case kTagDt:
        if (c.displayText != u"none") w_.Write(u"\r\n");
        return true;
    case kTagArticleEnd:
    case kTagSectionEnd:
        w_.Write(u"\r\n");
        return true;
    default:
        if (IsHeading(c.code)) {
            // The author is the heading's text, not its closing notes.
            if (c.code == kTagH1 || c.code == kTagH2) f_.captureA.on = false;
            const HeadingNotes notes = HeadingNotesOf(c.code);
            if (c.hasBreak) {
                w_.Write(notes.blockClosing);
            } else {
                w_.Write(notes.closing);
                --s_.headingDepth;
            }
            textCount = 0;
            // The closing notes of H1 and H2 already end with a line break. From H3 on the inline
            // note does not, so the block-end rule has to add it.
            return c.code != kTagH1 && c.code != kTagH2;
        }
        return true;
    }
}

// Stands in for the recursion at the depth limit: everything below becomes one inline text,
// without notes or labels for the elements inside.
void Walk::TextOnly(const HtmlNode& e, int32_t& textCount) {
    std::u16string text = CollapseInlineWhitespace(w_.document.InnerText(e), textCount == 0);
    if (text.empty()) return;
    w_.Write(text);
    s_.lastEmitted = kLastEmittedText;
    ++textCount;
}

void Walk::Children(const HtmlNode& parent, const std::u16string* parentDisplay, int32_t& textCount,
                    int depth) {
    // A block starts counting texts anew, while an inline element goes on with its parent's count.
    // In "a" followed by a SPAN with " b", the count is already 1, so the blank stays and the
    // result is "a b".
    if (parentDisplay && *parentDisplay == u"block") textCount = 0;
    const size_t count = parent.children.size();
    if (count < 1) return;
    ListState list;
    for (size_t i = 0; i < count; ++i) {
        const HtmlNode& e = *parent.children[i];
        // A node that names another parent is passed over, so that it is not written under this
        // one as well.
        if (e.parent != &parent) continue;
        Child c;
        c.code = w_.TagCode(e.name);
        if (list.insideHeader && c.code != kTagHeaderEnd) continue;
        // Forgets what was emitted before this element, so that its closing sees only what came
        // from inside it. The tags left out here do not disturb what their neighbours emitted.
        if (c.code != kTagOther && c.code != kTagImg && c.code != kTagSpan && c.code != kTagRp &&
            c.code != kTagText)
            s_.lastEmitted = -1;
        ReadIdAndStyle(e, c);
        if (!Opening(e, c, list, parentDisplay, textCount, i, count)) {
            list.previousTag = c.code;
            continue;
        }
        // A value of 1 lasts only until the next element has opened; 2 stays until a closing
        // changes it.
        if (s_.blockBreak != 2) s_.blockBreak = 0;
        if (!e.children.empty()) {
            if (depth + 1 > kMaxWalkDepth)
                TextOnly(e, textCount);
            else
                Children(e, &c.displayText, textCount, depth + 1);
        }
        // Has to come before Closing, which sets the state that the next sibling will read.
        if (c.code != kTagOther && !c.emptyText) s_.paragraphState = 0;
        if (Closing(e, c, list, textCount)) BlockEnd(c);
        list.previousTag = c.code;
    }
}

} // namespace

// A run of white space becomes a blank only once a character follows it: " a  b " gives "a b" with
// dropLeading and " a b" without. White space alone gives an empty string.
std::u16string CollapseInlineWhitespace(std::u16string_view text, bool dropLeading) {
    std::u16string out;
    out.reserve(text.size());
    bool white = false;
    for (char16_t c : text) {
        if (IsWhite(c)) {
            white = true;
            continue;
        }
        if (white && !(dropLeading && out.empty())) out += u' ';
        white = false;
        out += c;
    }
    return out; // a blank at the end is always dropped
}

// Differs from the inline form in that a blank at the end can stay: "a " remains "a " unless
// dropTrailing is set. White space alone gives one blank when both flags are false, and nothing
// when either is true.
std::u16string CollapseBlockWhitespace(std::u16string_view text, bool dropLeading, bool dropTrailing) {
    std::u16string out;
    out.reserve(text.size());
    bool white = false, any = false;
    for (char16_t c : text) {
        if (IsWhite(c)) {
            white = true;
            continue;
        }
        if (white && !(dropLeading && !any)) out += u' ';
        white = false;
        any = true;
        out += c;
    }
    if (white && !(dropLeading && !any) && !dropTrailing) out += u' ';
    return out;
}

void ConvertHtmlToAozora(WalkContext& w, const HtmlNode& parent) {
    Walk walk(w);
    int32_t textCount = 0;
    walk.Children(parent, nullptr, textCount, 0);
    // Runs after the last closing note, so that text still held, as after a ruby, is not left
    // behind.
    text::FlushHeldText(w.file);
}

} // namespace import
