// The scrapbook file ("Scrapbook/RektaViewer.srp" beside the program): excerpts of laid-out documents,
// each scrap holding its page formats, paragraph formats, font records, the writing window's
// StyleSettings and its paragraphs split into font runs, so that the scrapbook window lays it out again.
// Every access runs under the named mutex "REKTAVIEWER_CONV_MUTEX" (the DocumentFile's handle, opened by
// name when missing). The file has no header: scraps follow one another, a new one is appended.
//
// One scrap: int32 P, P page-format records (1232 bytes); int32 Q, Q paragraph-format images (768);
// int32 F, F font records (680); one StyleSettings (2120); paragraphs, then int32 -1. A paragraph: int32
// page-format index, int32 paragraph-format index (both 1-based within the scrap), runs of {int32 font
// index, int32 n, n UTF-16 units}, then int32 -2. Integers are little-endian.
//
// A failed write never leaves a damaged scrap: an append cuts the file back to its old size, an
// overwrite writes a temporary file beside the scrapbook that replaces it only when complete. Readers
// trust no count, length or index of the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace settings {
struct AppSettings;
}
namespace text {
struct DocumentFile;
}

namespace pageview {

struct PageView;
struct Paginator;

// WriteScrap modes.
inline constexpr int16_t kScrapOverwrite = 1, kScrapAppend = 2, kScrapAppendPage = 4;

// ProbeScrapbookFile results.
inline constexpr int32_t kScrapInUse = 1, kScrapHoldsData = 2, kScrapMissing = 3, kScrapEmpty = 4;

// The scrapbook window's notification after a write: wParam the mode, lParam 0 after an overwrite, else
// the offset at which the new scrap begins.
inline constexpr uint32_t kScrapbookChangedMessage = 32794;

// The title list of CheckScrapbookEntries: entry 0 "全て", then the distinct running heads (64 units
// each) in order of first appearance, at most 999.
inline constexpr int kScrapTitleCapacity = 1000;
inline constexpr int kScrapTitleUnits = 64;
inline constexpr std::u16string_view kScrapAllTitles = u"全て";

// 1 in use, 2 holds data, 3 missing, 4 empty; 3401 abandoned holder, 3402 file not opened, 9002 mutex
// not opened (*error 9999).
int32_t ProbeScrapbookFile(text::DocumentFile& doc, const settings::AppSettings& app, int32_t* error);

// Writes a scrap of the laid-out document: in modes 1 and 2 every paragraph holding a selected unit (1
// rewrites the file, 2 appends), in mode 4 the paragraphs of the current page. Returns 0, 1 (mode 4) when
// the page holds no text and the file was not touched, else a failure code (3101-3109, 32xx).
// *paragraphs counts the paragraphs written. Notifies the scrapbook window (app.scrapbookWindow).
int32_t WriteScrap(PageView& view, text::DocumentFile& doc, int32_t* paragraphs, settings::AppSettings& app,
                   int16_t mode, int32_t* error);

// Reads the scrapbook from offset (below 1: the whole file, the layout started afresh) and lays each
// paragraph out with the paginator behind what the view holds; a read from an offset starts a new page.
// The lock flag takes the mutex for the read. 0 read, 1 no file, 2 empty file, else a failure code
// (3301, the pairs 3302-3333, 9001).
int32_t ReadScrapbook(PageView& view, text::DocumentFile& doc, const Paginator& paginator, int64_t offset,
                      settings::AppSettings& app, bool lock, int32_t* error);

// Builds the title list. 2 walked to the end, 1 in use, 3 missing, 4 empty, else a failure code (3501,
// 3502, the pairs 3503-3520, 9003).
int32_t CheckScrapbookEntries(text::DocumentFile& doc, const settings::AppSettings& app,
                              std::vector<std::u16string>& titles, int32_t* error);

// Empties the file and removes the pictures (png, gif, bmp, jpg, jpeg) and every subfolder of the
// Scrapbook folder. 0, or 3601 / 9003.
int32_t DeleteScrapbook(text::DocumentFile& doc, const settings::AppSettings& app, int32_t* error);

// Writes the scraps' text into path buffer 5 in the document file's scrapbookExportEncoding with its
// exportLineEnd; with doc.scrapbookExportChoice above 0 only the
// paragraphs of the scraps whose running head is that title of the list. 0, 1 in use, 3 missing, 4
// empty, or a failure code (3901-3928, 3807-3818, 9004). *paragraphs counts the paragraphs written.
int32_t ExportScrapbookAsText(text::DocumentFile& doc, const settings::AppSettings& app,
                              const std::vector<std::u16string>& titles, int32_t* paragraphs, int32_t* error);

// Copies the pictures that the notes of text[first, end) name ("（img/a.png）…入る］") from beside the
// document into the Scrapbook folder under the same relative path, never overwriting a file there and
// never reaching outside either folder. 1 when a picture was copied, else 0.
int CopyScrapbookImage(std::u16string_view text, size_t first, size_t end, const settings::AppSettings& app,
                       std::u16string_view documentPath);

} // namespace pageview
