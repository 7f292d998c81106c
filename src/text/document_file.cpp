/*
 * Fills a document's text store, either by reading a file or by taking importer text piece by
 * piece, and makes the title from the first store line of a file. Importer text goes through
 * AppendAnnotatedText, which may hold it while marks wait for their notes, then copies it to the
 * open captures and writes it to the store unit by unit. An importer has to call ResetDocumentText
 * before a new text and FlushHeldText at its end, because text still held is not in the store.
 */
#include "text/document_file.h"

#include <algorithm>

#include "platform/base/strings.h"
#include "text/note_helpers.h"
#include "text/read_file.h"

namespace text {

namespace {

constexpr uint64_t kProgressThreshold = 500000;
constexpr std::u16string_view kOpenRubyNote = u"※［＃始め二重山括弧］";
constexpr std::u16string_view kCloseRubyNote = u"※［＃終わり二重山括弧］";

// Cuts text at limit units without leaving a high surrogate at its end.
std::u16string_view CutUnits(std::u16string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t n = limit;
    // With limit 64 and a high surrogate at index 63, only 63 units are kept.
    if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return text.substr(0, n);
}

} // namespace

std::u16string_view PathText(const PathBuffer& buffer) {
    return platform::FixedView(std::span<const char16_t>(buffer.data(), buffer.size()));
}

void SetPathText(PathBuffer& buffer, std::u16string_view text) {
    platform::CopyToFixed(std::span<char16_t>(buffer.data(), buffer.size()), text);
}

void ConstructDocumentFile(DocumentFile& doc) {
    for (PathBuffer& p : doc.paths)
        p[0] = 0;
    doc.captureA.text[0] = 0;
    doc.scrapbookExportEncoding = kEncodingShiftJis;
    doc.styleKind = 2;
    doc.reader.encoding = kEncodingNone;
    doc.reader.bytesProcessed = 0;
    doc.reader.scores = DetectionScores{};
    doc.reader.mlangMode = 0;
    doc.exportMlangMode = 0;
    doc.conversionMutex = platform::NamedMutex::Open(kConversionMutexName);
}

// The document's own members go with it, but reader.store is a plain pointer and is not freed
// here.
void DestroyDocumentFile(std::unique_ptr<DocumentFile>& doc) {
    doc.reset();
}

int32_t LoadDocumentText(DocumentFile& doc, std::u16string_view path, int32_t* lastError, int16_t sampleKb,
                         const uint8_t* closeRequested) {
    doc.importerPosition = -1;
    doc.importerFlag1 = doc.importerFlag2 = 0;
    doc.importerText1[0] = doc.importerText2[0] = 0;
    ReadFileHooks hooks;
    hooks.progress = doc.progress;
    // An empty std::function throws when called, so an unset one is passed as null.
    hooks.pumpMessages = doc.pumpMessages ? &doc.pumpMessages : nullptr;
    hooks.closeRequested = closeRequested;
    // A sample size of 0 or less would leave nothing to detect from.
    size_t sampleBytes = static_cast<size_t>(sampleKb > 0 ? sampleKb : 64) * 1024;
    int32_t result = ReadTextFile(doc.reader, path, lastError, sampleBytes, kMaxFileSize, ReadMode::Whole,
                                  DetectionVariant::Document, hooks, &doc.fileSize);
    // A failed or cancelled read leaves here with the earlier title and display name intact; an
    // empty file or one without text goes on and loses them.
    if (result != kReadOk && result != kReadEmptyFile && result != kReadNoText) return result;
    doc.paths[kPathTitle][0] = 0;
    doc.paths[kPathDisplayName][0] = 0;
    doc.captureA.text[0] = 0;
    if (result == kReadOk) BuildDocumentTitle(doc);
    return result;
}

// scratch is kept from pass to pass, so a segment that stripped to nothing is stripped again
// together with the next one. CR and LF each end a pass: two blank CR LF lines use four of the
// five, and the title must then be in the fifth.
std::u16string FirstTitleSegment(std::u16string_view line, size_t* next) {
    std::u16string scratch, title;
    size_t pos = 0;
    for (int segment = 0; segment < 5; ++segment) {
        while (pos < line.size() && scratch.size() < static_cast<size_t>(kPathUnits)) {
            char16_t c = line[pos++];
            if (c == u'\r' || c == u'\n') break;
            scratch += c;
        }
        title = StripAnnotations(scratch);
        if (!title.empty() || pos >= line.size()) break;
    }
    if (next) *next = pos;
    return std::u16string(CutUnits(title, kTitleUnits));
}

void BuildDocumentTitle(DocumentFile& doc) {
    TextStore* store = doc.reader.store;
    if (!store || !store->firstBlock || store->firstBlock->lineCount == 0) return;
    std::u16string_view line = LineText(*store->firstBlock, 0);
    size_t pos = 0;
    std::u16string title = FirstTitleSegment(line, &pos);
    if (title.size() <= static_cast<size_t>(kTitleUnits))
        while (pos < line.size() && (line[pos] == u'\r' || line[pos] == u'\n'))
            ++pos;
    // For "A", CR, LF, "B" the first call stops at index 2, the loop above steps over the LF to 3,
    // and the result is "A（B）". A title already 64 units long leaves no room, so the cut below
    // removes the author entirely.
    std::u16string author = FirstTitleSegment(line.substr(pos));
    std::u16string full = title;
    if (!author.empty()) full += u"（" + author + u"）";
    SetPathText(doc.paths[kPathTitle], CutUnits(full, kTitleUnits));
}

bool SetDocumentPath(DocumentFile& doc, std::u16string_view path) {
    // 511 units is the longest path taken, leaving a place for the terminating zero. A longer one
    // is refused, not cut, and the old path stays.
    if (path.size() >= static_cast<size_t>(kPathUnits)) return false;
    SetPathText(doc.paths[kPathTextFile], path);
    return true;
}

std::u16string_view GetUnpackedTextPath(const DocumentFile& doc) {
    return PathText(doc.paths[kPathTextFile]);
}

std::u16string_view GetDisplayFileName(const DocumentFile& doc) {
    std::u16string_view chosen = PathText(doc.paths[kPathChosen]);
    // A chosen path beginning with "*C" shows the title even when an importer has set a display
    // name.
    if (chosen.size() >= 2 && chosen[0] == u'*' && chosen[1] == u'C') return PathText(doc.paths[kPathTitle]);
    std::u16string_view display = PathText(doc.paths[kPathDisplayName]);
    return display.empty() ? PathText(doc.paths[kPathTitle]) : display;
}

int16_t GetCharSelect(const DocumentFile& doc) {
    return EncodingToCharSelect(doc.reader.encoding);
}

// Clears the decoding and importer state but not the store itself, the detection settings or the
// title in kPathTitle.
void ResetDocumentText(DocumentFile& doc) {
    TextReader& r = doc.reader;
    r.currentUnit = r.previousUnit = 0;
    r.currentValue = r.previousValue = 0;
    r.decoderState = 0;
    r.collectedBytes = r.unitCount = 0;
    r.bytesProcessed = r.totalUnits = 0;
    r.scores = DetectionScores{};
    r.charSelect = 0;
    r.skipMark = r.firstLineStartsBlock = true;
    doc.asideCount = doc.unitsSinceBreak = 0;
    doc.lineBreakAppended = 0;
    doc.asideFlag = doc.noteMarkFlag = doc.holding = 0;
    doc.markCount = doc.nextMark = doc.heldLength = 0;
    doc.heldText.clear();
    doc.noteInsertionFlag = doc.reappendFlag = doc.markRecordingOff = 0;
    doc.escapingOff = doc.escapingSuppressed = 0;
    for (Capture* c : {&doc.captureA, &doc.captureB, &doc.captureC}) {
        c->on = false;
        c->length = 0;
        c->text[0] = 0;
    }
    doc.importerByte = 0;
    doc.authorPending = doc.authorFound = 0;
    doc.importerFlag1 = doc.importerFlag2 = 0;
    doc.paths[kPathChosen][0] = doc.paths[kPathDisplayName][0] = 0;
    doc.importerText1[0] = doc.importerText2[0] = 0;
    // The pointer leads into a line of the store, so it must not outlive the text it was opened
    // for.
    doc.appendLine = nullptr;
}

namespace {

// Writes one unit into the importer's open line, starting a new line of 1024 units when it is full
// (or when a high surrogate would take its last place, so that the pair stays together).
void WriteAppendUnit(DocumentFile& doc, char16_t c) {
    TextReader& r = doc.reader;
    char16_t*& line = doc.appendLine;
    bool high = c >= 0xD800 && c <= 0xDBFF;
    // The null test has to come before LineCount reads the line. A high surrogate arriving at 1023
    // units opens a new line and leaves the old one a unit short.
    if (r.firstLineStartsBlock || !line || LineCount(line) >= kLineUnits ||
        (high && LineCount(line) == kLineUnits - 1)) {
        if (!r.store) return;
        line = AddStoreLine(*r.store, r.firstLineStartsBlock, kLineUnits);
        if (!line) {
            r.allocationFailed = true;
            return;
        }
    }
    int n = LineCount(line);
    // Text starts at index 1 of a line, so the unit numbered n goes to 1 + n.
    line[1 + n] = c;
    SetLineCount(line, n + 1);
}

void WriteAppendText(DocumentFile& doc, std::u16string_view s) {
    TextReader& r = doc.reader;
    bool escape = !doc.escapingOff && !doc.escapingSuppressed;
    for (char16_t c : s) {
        // The last two units live in the reader, so a CR ending one call and an LF starting the
        // next still count as a line break. They record the unit as given, even where a longer
        // note is written for it.
        r.previousUnit = r.currentUnit;
        r.currentUnit = c;
        if (r.previousUnit == u'\r' && c == u'\n') {
            doc.lineBreakAppended = 1;
            doc.asideCount = 0;
            doc.unitsSinceBreak = 0;
        } else if (!doc.asideFlag) {
            ++doc.unitsSinceBreak;
        }
        if (escape && (c == u'《' || c == u'》')) {
            for (char16_t e : c == u'《' ? kOpenRubyNote : kCloseRubyNote)
                WriteAppendUnit(doc, e);
        } else {
            WriteAppendUnit(doc, c);
        }
    }
}

// Appends the held text with its notes inserted and ends the holding.
void ReappendHeld(DocumentFile& doc) {
    // The text is moved out first because AppendAnnotatedText is entered again with it;
    // reappendFlag makes that call skip the holding branch. escapingSuppressed is cleared only
    // afterwards, since it has to apply to this very write.
    std::u16string held = std::move(doc.heldText);
    doc.heldText.clear();
    doc.reappendFlag = 1;
    AppendAnnotatedText(doc, held);
    doc.reappendFlag = 0;
    doc.holding = 0;
    doc.escapingSuppressed = 0;
    doc.markCount = doc.nextMark = doc.heldLength = 0;
}

} // namespace

void AppendToCapture(Capture& c, std::u16string_view s) {
    // The subtraction is unsigned, so length must stay within 0 to 511; the min below keeps it
    // there, and a full capture drops further text.
    size_t room = kCaptureUnits - 1 - static_cast<size_t>(c.length);
    size_t n = std::min(room, s.size());
    s.copy(c.text.data() + c.length, n);
    c.length += static_cast<int32_t>(n);
    c.text[static_cast<size_t>(c.length)] = 0;
}

void FlushHeldText(DocumentFile& doc) {
    if (doc.holding) ReappendHeld(doc);
}

// Text either joins the held text, is inserted into it as a note, or is written at once. Holding
// starts with the first text containing "※" while noteMarkFlag is on, and ends when each mark has
// its note, when something other than a note arrives, or at a limit.
int32_t AppendAnnotatedText(DocumentFile& doc, std::u16string_view s) {
    size_t n = s.size();
    if (n == 0) return 0;
    if (!doc.reappendFlag) {
        size_t marks = static_cast<size_t>(std::count(s.begin(), s.end(), u'※'));
        bool recording = doc.noteMarkFlag && !doc.markRecordingOff && marks > 0;
        // The marks and the hold buffer are bounded: at the limit the held text goes out as it is.
        if (doc.holding && (doc.heldText.size() + n > static_cast<size_t>(kHoldUnits) ||
                            (recording && doc.markCount + marks > static_cast<size_t>(kMaxMarks))))
            ReappendHeld(doc);
        // A single text over either limit is not recorded. Anything held before it was written out
        // just above, so the order is kept.
        if (recording && n <= static_cast<size_t>(kHoldUnits) && marks <= static_cast<size_t>(kMaxMarks)) {
            // Positions count from the start of the held text: with 10 units held, a mark at index
            // 3 of s is stored as 13.
            for (size_t i = 0; i < n; ++i)
                if (s[i] == u'※')
                    doc.markPositions[static_cast<size_t>(doc.markCount++)] = doc.heldLength + int32_t(i);
            doc.holding = 1;
        }
        if (doc.holding && doc.noteInsertionFlag) {
            bool note = n >= 4 && s[0] == u'［' && s[1] == u'＃';
            if (note && doc.nextMark < doc.markCount) {
                // The note goes directly behind its mark, and later marks move by its length. In
                // "漢※字※" the marks are at 1 and 3; a note of 5 units goes in at 2, the second mark
                // becomes 8, and its note goes in at 9.
                size_t at = static_cast<size_t>(doc.markPositions[static_cast<size_t>(doc.nextMark)]) + 1;
                at = std::min(at, doc.heldText.size());
                // A "《" behind the mark means the held text carries its own ruby brackets, so the
                // whole of it will be written without escaping.
                if (doc.heldText.find(u'《', at) != std::u16string::npos) doc.escapingSuppressed = 1;
                doc.heldText.insert(at, s);
                doc.heldLength += static_cast<int32_t>(n);
                for (int32_t k = doc.nextMark + 1; k < doc.markCount; ++k)
                    doc.markPositions[static_cast<size_t>(k)] += static_cast<int32_t>(n);
                if (++doc.nextMark >= doc.markCount) ReappendHeld(doc);
                return 0;
            }
            // Not a note: the held text goes out, and this text after it.
            ReappendHeld(doc);
        } else if (doc.holding) {
            doc.heldText += s;
            doc.heldLength += static_cast<int32_t>(n);
            return 0;
        }
    }
    // Captures are filled here and not while text is held, so they receive it once, with its notes
    // in place.
    for (Capture* c : {&doc.captureA, &doc.captureB}) {
        if (c->on) AppendToCapture(*c, s);
    }
    if (doc.captureC.on && !doc.asideFlag) AppendToCapture(doc.captureC, s);
    TextReader& r = doc.reader;
    // Only aside text stands since the last break, so one extra CR LF is written to end its line
    // before the requested one. The extra pair enters neither the captures nor totalUnits.
    if (r.totalUnits > 0 && s == u"\r\n" && doc.asideCount > 0 && doc.unitsSinceBreak == 0) {
        doc.asideCount = 0;
        WriteAppendText(doc, u"\r\n");
    }
    WriteAppendText(doc, s);
    if (doc.asideFlag) {
        doc.asideCount += static_cast<int32_t>(n);
    } else {
        // Counts the units given, not those stored: an escaped "《" adds 1 here although its note
        // takes 11 units in the store.
        r.totalUnits += n;
    }
    return 0;
}

// True also when nothing but aside text followed the last break, the same condition under which
// AppendAnnotatedText adds its extra CR LF. Held text is not considered until it is written.
bool IsAtLineBreak(const DocumentFile& doc) {
    const TextReader& r = doc.reader;
    return (r.totalUnits > 0 && doc.asideCount > 0 && doc.unitsSinceBreak == 0) ||
           (r.previousUnit == u'\r' && r.currentUnit == u'\n');
}

// Stays 1 after the first CR LF written; in this code only ResetDocumentText sets it back.
uint8_t WasLineBreakAppended(const DocumentFile& doc) {
    return doc.lineBreakAppended;
}

uint64_t GetAppendedUnitCount(const DocumentFile& doc) {
    return doc.reader.totalUnits;
}

} // namespace text
