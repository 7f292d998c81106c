/*
 * Thin helpers through which note builders reach the document's file: they choose the tag table by
 * the walk's options and append text. Two of them raise a flag on the file around a single write
 * and set it to 0 afterwards.
 */
#include "import/walk_context.h"

#include "import/tag_codes.h"

namespace import {

int16_t WalkContext::TagCode(std::u16string_view name) const {
    if (options.web) return options.upperCaseNames ? UpperWebTagCode(name) : LowerWebTagCode(name);
    return options.upperCaseNames ? UpperTagCode(name) : LowerTagCode(name);
}

void WalkContext::Write(std::u16string_view text) const {
    text::AppendAnnotatedText(file, text);
}

void WalkContext::WriteUnescaped(std::u16string_view text) const {
    // The flag ends at 0 whatever it was before, so it does not nest.
    file.escapingOff = 1;
    text::AppendAnnotatedText(file, text);
    file.escapingOff = 0;
}

bool WalkContext::AtLineBreak() const {
    return text::IsAtLineBreak(file);
}

uint64_t WalkContext::ContentLength() const {
    return text::GetAppendedUnitCount(file);
}

void WalkContext::WriteLabel(std::u16string_view id) const {
    // In a book, "note3" in chap01.xhtml becomes "chap01.xhtml$note3", the form that links to it
    // use; a bracket in the file name also suppresses the label.
    std::u16string label = options.web ? std::u16string(id) : fileName + u"$" + std::u16string(id);
    if (!FitsInNote(label)) return;
    file.asideFlag = 1;
    Write(u"［＃label id=" + label + u"］");
    file.asideFlag = 0;
}

bool FitsInNote(std::u16string_view text) {
    return text.find(u'［') == std::u16string_view::npos && text.find(u'］') == std::u16string_view::npos;
}

std::u16string StyleBuffer(std::u16string_view value) {
    return std::u16string(value.substr(0, 99));
}

void AppendToAuthor(text::DocumentFile& file, std::u16string_view text) {
    text::AppendToCapture(file.captureA, text);
}

} // namespace import
