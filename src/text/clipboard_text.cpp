/*
 * Moves plain text between the clipboard and the program. Opening reads the clipboard's text,
 * passes it to the reader's store through EmitUnits and then builds the title; both copying
 * functions share PutText and differ in their error codes and in how they treat empty text. Once
 * the clipboard is open, each return closes it first.
 */
#include "text/clipboard_text.h"

#include <new>
#include <string>

#include "platform/base/last_error.h"
#include "platform/ui/clipboard.h"

namespace text {

namespace {

constexpr std::u16string_view kClipboardSuffix = u"(クリップボード)";
constexpr size_t kTitleKeptBeforeSuffix = 55;

int32_t Failed(int32_t code, int32_t* lastError) {
    if (lastError) *lastError = static_cast<int32_t>(platform::GetLastError());
    return code;
}

// Empties the clipboard and puts text and a terminator on it.
int32_t PutText(platform::WindowHandle owner, std::u16string_view text, int32_t openError,
                int32_t memoryError, int32_t* lastError) {
    if (!platform::OpenClipboard(owner)) return Failed(openError, lastError);
    platform::EmptyClipboard();
    if (text.empty()) {
        platform::CloseClipboard();
        return 0;
    }
    // Copying the text may run out of memory; catching that here lets the clipboard be closed and
    // the caller's own code be returned.
    try {
        std::u16string block(text);
        block.push_back(0);
        platform::SetClipboardText(block);
    } catch (const std::bad_alloc&) {
        platform::SetLastError(platform::kErrorNotEnoughMemory);
        platform::CloseClipboard();
        return Failed(memoryError, lastError);
    }
    platform::CloseClipboard();
    return 0;
}

} // namespace

int32_t OpenClipboardText(DocumentFile& doc, platform::WindowHandle owner, int32_t* lastError) {
    // Cleared first, so a failed read does not leave an old title.
    doc.paths[kPathTitle][0] = 0;
    if (!platform::OpenClipboard(owner)) return Failed(kReadOpenFailed, lastError);
    std::optional<std::u16string> block = platform::GetClipboardText();
    if (!block) {
        platform::SetLastError(platform::kErrorInvalidData);
        platform::CloseClipboard();
        return Failed(1, lastError);
    }
    TextReader& r = doc.reader;
    r.firstLineStartsBlock = true;
    std::u16string_view units(*block);
    // The text ends at its first null unit: ab, null, cd gives just ab.
    size_t end = units.find(u'\0');
    if (end != std::u16string_view::npos) units = units.substr(0, end);
    if (!units.empty()) {
        // Must run before currentUnit is overwritten: for a single unit, the old currentUnit
        // becomes the previous one.
        r.previousUnit = units.size() > 1 ? units[units.size() - 2] : r.currentUnit;
        r.currentUnit = units.back();
    }
    EmitUnits(r, units.data(), units.size());
    platform::CloseClipboard();
    BuildDocumentTitle(doc);
    std::u16string title(PathText(doc.paths[kPathTitle]));
    // A title of 60 units is cut to 55 and, with the 9 of the suffix, ends at 64.
    if (title.size() > kTitleKeptBeforeSuffix - 1) {
        size_t keep = kTitleKeptBeforeSuffix;
        // A high surrogate in the last kept place would lose its partner, so 54 units stay
        // instead.
        if (title[keep - 1] >= 0xD800 && title[keep - 1] <= 0xDBFF) --keep;
        title.resize(keep);
    }
    title += kClipboardSuffix;
    SetPathText(doc.paths[kPathTitle], title);
    return 0;
}

int32_t CopyTextToClipboard(DocumentFile&, platform::WindowHandle owner, const char16_t* text, int32_t n,
                            int32_t* lastError) {
    // Null text or n of zero or less becomes an empty view, so a negative n is not cast to a huge
    // size; PutText then just empties the clipboard.
    std::u16string_view view =
        n > 0 && text ? std::u16string_view(text, static_cast<size_t>(n)) : std::u16string_view();
    return PutText(owner, view, 3703, 3704, lastError);
}

int32_t CopyCollectedTextToClipboard(platform::WindowHandle owner, std::u16string_view collected,
                                     int32_t* lastError) {
    // Returns before PutText, which would otherwise wipe what the clipboard holds.
    if (collected.empty()) return 0;
    return PutText(owner, collected, 3701, 3702, lastError);
}

} // namespace text
