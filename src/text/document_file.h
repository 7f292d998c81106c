// DocumentFile: the viewer window's document as a file. It reads a text file into the window's
// TextStore (detection, then the chunk decoders), makes the document's title, keeps the export
// choices, and offers the importers the calls with which they fill the store with annotated text.
// The EUC-JP and JIS converters are part of platform/codepage and always present.
//
// The importers' names of the fields: `noteMode` asideFlag, `rubyOpen` noteMarkFlag, `rubyMarksHeld`
// holding, `rubyReadingDone` noteInsertionFlag, `gaijiNoteMode` markRecordingOff, `quoteEscapeOff`
// escapingOff, `rubyMarkCount`, `rubyMarkIndex`, `rubyHeldLength` markCount, nextMark, heldLength;
// `author`, `authorCapture`, `authorLength` captureA; `linkTarget` … captureB; `linkText` … captureC;
// `siteCode` importerPosition; `nextLinkFound`, `nextLinkUrl` importerFlag1, importerText1;
// `prevLinkFound`, `prevLinkUrl` importerFlag2, importerText2; `lineCompleted` lineBreakAppended;
// `contentLength` the reader's totalUnits; `title` path buffer 7 (kPathDisplayName).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ipc/named_mutex.h"
#include "text/decoders.h"
#include "text/progress_holder.h"
#include "text/text_store.h"

namespace text {

inline constexpr int kPathUnits = 512;
inline constexpr int kCaptureUnits = 512;
inline constexpr int kMaxMarks = 256;
inline constexpr int kHoldUnits = 8192; // held text of the note marks, flushed at the limit
inline constexpr int kTitleUnits = 64;

using PathBuffer = std::array<char16_t, kPathUnits>;

// Path buffer indexes.
enum : int {
    kPathTextFile = 0,     // the text file last read (for a ZIP document the unpacked text file)
    kPathChosen = 1,       // the document as chosen in the open dialog
    kPathExportFolder = 2, // export dialog folder and file
    kPathExportFile = 3,
    kPathScrapFolder = 4, // scrapbook-export dialog folder and file
    kPathScrapFile = 5,
    kPathTitle = 6,       // the document title
    kPathDisplayName = 7, // a display name set by the importers
};

struct Capture {
    std::array<char16_t, kCaptureUnits> text{};
    bool on = false;
    int32_t length = 0;
};

// Result codes of LoadDocumentText and ReadTextFileHead.
enum : int32_t {
    kReadOk = 0,
    kReadEmptyFile = 1,
    kReadNoText = 2,
    kReadOpenFailed = 3002,
    kReadSizeFailed = 3003,
    kReadFailed = 3004,
    kReadCancelled = 9999,
};

struct DocumentFile {
    // "REKTAVIEWER_CONV_MUTEX", which guards the scrapbook file; only held open here.
    std::unique_ptr<platform::NamedMutex> conversionMutex;

    // Importer state of AppendAnnotatedText.
    uint8_t asideFlag = 0;
    uint8_t noteMarkFlag = 0;
    uint8_t holding = 0;
    int32_t markCount = 0, nextMark = 0, heldLength = 0;
    std::array<int32_t, kMaxMarks> markPositions{};
    uint8_t noteInsertionFlag = 0;
    uint8_t reappendFlag = 0;
    uint8_t markRecordingOff = 0;
    uint8_t escapingOff = 0;
    uint8_t escapingSuppressed = 0;
    Capture captureA, captureB, captureC;
    uint8_t importerByte = 0;
    int32_t importerPosition = -1;
    uint8_t authorPending = 0; // the next text or link of the document is its author
    uint8_t authorFound = 0;   // an author rule has matched: no other applies
    uint8_t importerFlag1 = 0, importerFlag2 = 0;
    std::array<char16_t, kPathUnits> importerText1{}, importerText2{};
    uint8_t lineBreakAppended = 0;
    int32_t asideCount = 0, unitsSinceBreak = 0;
    std::u16string heldText;        // the hold buffer
    char16_t* appendLine = nullptr; // the line AppendAnnotatedText writes into (room for 1024 units)

    // Reading.
    TextReader reader; // detection settings and scores, forced charSelect, decoding state, store
    std::array<PathBuffer, 8> paths{};
    int16_t styleKind = 2;
    std::array<char16_t, 65> styleName{};
    uint64_t fileSize = 0;

    // Export choices.
    int16_t exportEncoding = 0, exportLineEnd = 0;
    uint8_t exportByteOrderMark = 0;
    int16_t scrapbookExportChoice = 0;
    EncodingCode scrapbookExportEncoding = kEncodingShiftJis;
    uint32_t exportMlangMode = 0; // the JIS shift state of one export
    int fileHandle = -1;          // the export file while it is written
    int64_t substitutedCount = 0; // characters the export encoding could not hold
    // The text holds file names: their bytes that are not UTF-8 are written as they are where the
    // encoding writes ASCII as bytes (EncodeExportName).
    bool exportNameBytes = false;

    ProgressHolder* progress = nullptr;
    void* pageView = nullptr;
    // Dispatches the pending window messages during long operations (none until the window sets it).
    std::function<void()> pumpMessages;
};

inline constexpr std::u16string_view kConversionMutexName = u"REKTAVIEWER_CONV_MUTEX";

void ConstructDocumentFile(DocumentFile& doc);
// Closes the mutex and frees the object.
void DestroyDocumentFile(std::unique_ptr<DocumentFile>& doc);

// Reads the file at path into doc.reader.store. sampleKb is [Encode] CheckSize (0 or less samples 64 KB);
// *closeRequested (may be null) ends the read with 9999. Returns a result code above; *lastError holds
// the system's error for 3002-3004.
int32_t LoadDocumentText(DocumentFile& doc, std::u16string_view path, int32_t* lastError, int16_t sampleKb,
                         const uint8_t* closeRequested);

// The title from the first store line: the first text line stripped of annotations, then the author
// line in full-width brackets, cut at 64 units, into path buffer 6.
void BuildDocumentTitle(DocumentFile& doc);
// The first non-empty stripped segment of a line (at most five tried), cut at 64 units; segments end
// at CR or LF. *next receives the index after the segments read.
std::u16string FirstTitleSegment(std::u16string_view line, size_t* next = nullptr);

bool SetDocumentPath(DocumentFile& doc, std::u16string_view path);
std::u16string_view GetUnpackedTextPath(const DocumentFile& doc);
std::u16string_view GetDisplayFileName(const DocumentFile& doc);
std::u16string_view PathText(const PathBuffer& buffer);
void SetPathText(PathBuffer& buffer, std::u16string_view text);
int16_t GetCharSelect(const DocumentFile& doc);

void ResetDocumentText(DocumentFile& doc);
// Appends importer text: "《" and "》" escaped as notes, note marks held for their notes, lines of at
// most 1024 units. Returns 0.
int32_t AppendAnnotatedText(DocumentFile& doc, std::u16string_view s);
// Writes out text held for note marks that no note followed (at the end of an importer's document).
void FlushHeldText(DocumentFile& doc);
// Appends to a capture's text, at most 511 units in all.
void AppendToCapture(Capture& c, std::u16string_view s);
bool IsAtLineBreak(const DocumentFile& doc);
uint8_t WasLineBreakAppended(const DocumentFile& doc);
uint64_t GetAppendedUnitCount(const DocumentFile& doc);

} // namespace text
