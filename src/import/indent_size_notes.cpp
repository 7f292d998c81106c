/*
 * Turns a DIV's computed margins, first-line indent, alignment and width, and an element's font
 * size, into bracketed notes. OpenDivIndent parses the style strings, compares them with the
 * values kept in ConverterState, lets FormatIndentNote pick a single note and then stores the new
 * values. The kind it returns has to be handed to CloseDivIndent, which writes the end note of a
 * block kind and zeroes the fields that kind covers. FormatSizeNote stands apart from this state
 * and only fills its output string.
 */
#include "import/indent_size_notes.h"

#include "import/walk_context.h"

namespace import {
namespace {

constexpr std::u16string_view kIndentEnd = u"［＃ここで字下げ終わり］\r\n";
constexpr std::u16string_view kWidthEnd = u"［＃ここで字詰め終わり］\r\n";
constexpr std::u16string_view kRaiseEnd = u"［＃ここで字上げ終わり］\r\n";
constexpr std::u16string_view kGroundEnd = u"［＃ここで地付き終わり］\r\n";

// Keeps a number within the two digits FullWidthNumber can show; a negative one, such as the -1 of
// "-1em", is refused too.
bool InRange(int32_t n) {
    return n >= 0 && n <= 99;
}

// Ends an unfinished line so that a block end note starts its own, without adding an empty line
// when one has just ended.
void LineBreakIfNeeded(WalkContext& w) {
    if (!w.AtLineBreak()) w.Write(u"\r\n");
}

} // namespace

int32_t ParseEmCount(std::u16string_view text) {
    // Values this long do not come from a style; the number is read from the first 49 characters.
    text = text.substr(0, 49);
    const size_t em = text.find(u"em");
    if (em == std::u16string_view::npos || em == 0) return 0;
    std::u16string_view number = text.substr(0, em);
    size_t i = 0;
    while (i < number.size() && (number[i] == u' ' || number[i] == u'\t' || number[i] == u'\n' ||
                                 number[i] == u'\r' || number[i] == u'\v' || number[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < number.size() && (number[i] == u'+' || number[i] == u'-')) negative = number[i++] == u'-';
    const size_t digits = i;
    int64_t value = 0;
    while (i < number.size() && number[i] >= u'0' && number[i] <= u'9') {
        // Digits are dropped once the value has nine of them, so it reaches 999999999 at most and
        // fits int32_t.
        if (value < 100000000) value = value * 10 + (number[i] - u'0');
        ++i;
    }
    // The sign and digits must fill everything before "em": "1.5em" stops at the point and "2 em"
    // at the blank, so both give 0.
    if (i == digits || i != number.size()) return 0;
    return static_cast<int32_t>(negative ? -value : value);
}

std::u16string FullWidthNumber(int32_t n) {
    std::u16string out;
    // Only tens and units are written: 12 gives "１２", 5 gives "５", but 123 would give "２３", so
    // callers check the range first.
    if (n >= 10) out += static_cast<char16_t>(u'０' + n / 10 % 10);
    out += static_cast<char16_t>(u'０' + n % 10);
    return out;
}

int FindText(std::u16string_view text, std::u16string_view word) {
    size_t at = text.find(word);
    return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
}

// Yields one note at most: right alignment goes before indents, and indents before width. A 0
// stands for a value with nothing to say, and out stays as it was when the result is kIndentNone.
int FormatIndentNote(int32_t left, int32_t right, int32_t first, int32_t alignRight, int32_t width,
                     bool hasBreak, std::u16string& out, bool hasDiv) {
    const bool block = hasBreak || hasDiv;
    if (alignRight == 1) {
        if (right == 0) {
            out = block ? u"［＃ここから地付き］\r\n" : u"［＃地付き］";
            return block ? 6 : 5;
        }
        if (!InRange(right)) return kIndentNone;
        out = block ? u"［＃ここから地から" + FullWidthNumber(right) + u"字上げ］\r\n"
                    : u"［＃地から" + FullWidthNumber(right) + u"字上げ］";
        return block ? 8 : 7;
    }
    if (alignRight != 0) return kIndentNone;
    const int32_t start = left + first;
    // The first line and the wrapped lines differ: left 2 and first 1 give start 3, so the note
    // says 3 for the first line and 2 for the rest.
    if (start != 0 && first != 0) {
        if (!InRange(start) || !InRange(left)) return kIndentNone;
        out = u"［＃ここから" + FullWidthNumber(start) + u"字下げ、折り返して" + FullWidthNumber(left) +
              u"字下げ］\r\n";
        return 3;
    }
    // first is 0 from here on, so start equals left and checking left alone is enough.
    if (start != 0) {
        if (!InRange(left)) return kIndentNone;
        out = block ? u"［＃ここから" + FullWidthNumber(left) + u"字下げ］\r\n"
                    : u"［＃" + FullWidthNumber(left) + u"字下げ］";
        return block ? 2 : 1;
    }
    // start is 0 while left is not, so the first line is pulled back to the edge: left 2 with
    // first -2.
    if (left != 0) {
        if (!InRange(left)) return kIndentNone;
        out = u"［＃ここから改行天付き、折り返して" + FullWidthNumber(left) + u"字下げ］\r\n";
        return 4;
    }
    if (width == 0 || !InRange(width)) return kIndentNone;
    out = u"［＃ここから" + FullWidthNumber(width) + u"字詰め］\r\n";
    return 9;
}

int FormatSizeNote(std::u16string_view className, std::u16string_view fontSize, bool hasBreak,
                   std::u16string& out) {
    // The class name must match whole: with the prefix "dai", "dai7" gives 7 and "dai10" gives 10,
    // while any other name falls back to 3.
    auto stepOf = [&](std::u16string_view prefix) {
        for (int n = 3; n <= 10; ++n)
            if (className ==
                std::u16string(prefix) + (n == 10 ? u"10" : std::u16string(1, char16_t(u'0' + n))))
                return n;
        return 3;
    };
    int step = 0;
    bool larger = true;
    if (fontSize == u"large") {
        step = 1;
    } else if (fontSize == u"x-large") {
        step = 2;
    } else if (fontSize == u"xx-large") {
        step = stepOf(u"dai");
    } else if (fontSize == u"small") {
        step = 1, larger = false;
    } else if (fontSize == u"x-small") {
        step = 2, larger = false;
    } else if (fontSize == u"xx-small") {
        step = stepOf(u"sho"), larger = false;
    } else {
        return -1;
    }
    const std::u16string n = FullWidthNumber(step);
    const std::u16string_view word = larger ? u"段階大きな文字］" : u"段階小さな文字］";
    out =
        hasBreak ? u"［＃ここから" + n + std::u16string(word) + u"\r\n" : u"［＃" + n + std::u16string(word);
    if (larger) return hasBreak ? kSizeLargerBlock : kSizeLarger;
    return hasBreak ? kSizeSmallerBlock : kSizeSmaller;
}

int OpenDivIndent(WalkContext& w, bool hasBreak, bool hasDiv) {
    ConverterState& s = w.state;
    // "auto" keeps the value in force; ParseEmCount would read it as 0 and make it look like a
    // change.
    const int32_t left = s.marginLeft == u"auto" ? s.indentLeft : ParseEmCount(s.marginLeft);
    const int32_t right = s.marginRight == u"auto" ? s.indentRight : ParseEmCount(s.marginRight);
    const int32_t first = ParseEmCount(s.textIndent);
    const int32_t align = s.textAlign == u"right" ? 1 : 0;
    const int32_t width = s.width == u"auto" ? s.lineWidth : ParseEmCount(s.width);
    if (left == s.indentLeft && right == s.indentRight && first == s.indentFirst && align == s.alignRight &&
        width == s.lineWidth)
        return kIndentUnchanged;
    // Unchanged values go in as 0 so they cannot claim the note: if left stays 2 while the width
    // goes from 0 to 30, the width note is chosen.
    const int kind = FormatIndentNote(left == s.indentLeft ? 0 : left, right == s.indentRight ? 0 : right,
                                      first == s.indentFirst ? 0 : first, align == s.alignRight ? 0 : align,
                                      width == s.lineWidth ? 0 : width, hasBreak, s.noteBuffer, hasDiv);
    if (kind > 0) {
        w.Write(s.noteBuffer);
    } else {
        // Without an opening note, only values that fall back to zero need an end note. These
        // tests read the old state, so they must run before the assignments below.
        if (s.indentLeft > 0 && left == 0 && first == 0) w.Write(kIndentEnd);
        if (s.lineWidth > 0 && width == 0) w.Write(kWidthEnd);
        if (s.alignRight == 1 && align == 0 && right == 0)
            w.Write(s.indentRight > 0 ? kRaiseEnd : kGroundEnd);
    }
    s.indentLeft = left;
    s.indentRight = right;
    s.indentFirst = first;
    s.alignRight = align;
    s.lineWidth = width;
    return kind;
}

// Inline kinds only reset the state, since their notes have no end note. Block kinds finish the
// line, write the end note and return true; 0 and -1 change nothing.
bool CloseDivIndent(WalkContext& w, int kind) {
    ConverterState& s = w.state;
    switch (kind) {
    case 1:
        s.indentLeft = s.indentFirst = 0;
        return false;
    case 2:
    case 3:
    case 4:
        LineBreakIfNeeded(w);
        w.Write(kIndentEnd);
        s.paragraphState = 1;
        s.indentLeft = s.indentFirst = 0;
        return true;
    case 5:
    case 7:
        s.alignRight = s.indentRight = 0;
        return false;
    case 6:
    case 8:
        LineBreakIfNeeded(w);
        w.Write(kind == 6 ? kGroundEnd : kRaiseEnd);
        s.paragraphState = 1;
        s.alignRight = s.indentRight = 0;
        return true;
    case 9:
        LineBreakIfNeeded(w);
        w.Write(kWidthEnd);
        s.paragraphState = 1;
        s.lineWidth = 0;
        return true;
    default:
        return false;
    }
}

} // namespace import
