// Probing, writing and reading the scrapbook file.
#include "pageview/scrapbook_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "compose/display_line.h"
#include "fonts/add_font_set.h"
#include "fonts/font_set.h"
#include "fonts/glyph_metrics.h"
#include "geometry/line_text.h"
#include "pageview/page_format.h"
#include "pageview/page_index.h"
#include "pageview/page_text.h"
#include "pageview/page_view.h"
#include "pageview/pagination.h"
#include "pageview/pattern_links.h"
#include "pageview/scrapbook_io.h"
#include "pageview/scrapbook_walk.h"
#include "platform/base/version.h"
#include "platform/fs/files.h"
#include "platform/ui/window.h"
#include "settings/app_settings.h"
#include "settings/scale_context.h"
#include "settings/style_settings.h"
#include "text/document_file.h"
#include "text/progress_holder.h"
#include "text/text_export.h"
#include "text/text_store.h"

namespace pageview {

using scrap::File;
using scrap::Hold;
using scrap::SetError;

namespace {

// ---- Writing ----

// The scrap's bytes on their way to the file; a failed flush reports the code of the part being written.
class ScrapOut {
public:
    explicit ScrapOut(File& file) : file_(file) {}
    // Adds the bytes whole and looks at the size afterwards, so a large piece is never split and
    // the buffer can pass 262144 bytes for a moment. Whatever stays below that limit remains in
    // memory until a later Put or the closing Flush.
    int32_t Put(const void* data, size_t n, int32_t code) {
        const auto* p = static_cast<const char*>(data);
        buffer_.append(p, n);
        return buffer_.size() >= kFlushBytes ? Flush(code) : 0;
    }
    // Copies the four bytes as they lie in memory, so the little-endian layout of the file rests
    // on a little-endian host.
    int32_t PutInt(int32_t v, int32_t code) { return Put(&v, 4, code); }
    // The buffer is emptied even when the write fails. Nothing is retried, so a caller that gets a
    // code must stop and undo the scrap.
    int32_t Flush(int32_t code) {
        if (buffer_.empty()) return 0;
        const bool ok = file_.Write(buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok ? 0 : code;
    }

private:
    static constexpr size_t kFlushBytes = 1 << 18;
    File& file_;
    std::string buffer_;
};

// 1-based places of the records of the view's lists.
template <class T> using PlaceMap = std::unordered_map<const T*, int32_t>;

// The keys are addresses, so the view's list entries must stay where they are from
// WriteListRecords until the last paragraph is written.
struct ScrapLists {
    PlaceMap<PageFormat> pageFormats;
    PlaceMap<compose::ParagraphFormat> paragraphFormats;
    PlaceMap<fonts::FontSet> fonts;
};

// The text to write, each unit with its display line, font set and page.
struct CollectedText {
    PageTextBuffer buffer;
    // Parallel to buffer.text.text and buffer.lines: index i means the same unit in each of them.
    std::vector<const fonts::FontSet*> fonts;
    std::vector<const PageFrame*> pages;
};

// Appends, so calls for successive pages build one continuous text. Font sets are found by
// counting down the runs: with runs of 3 and 2 units, units 0 to 2 of the line take the first
// run's set and units 3 and 4 the second's.
void CollectPage(PageFrame& page, CollectedText& out) {
    PageTextWalk walk;
    const size_t before = out.buffer.text.text.size();
    CollectPageText(page, walk, out.buffer, true, {.all = true});
    // Fills the new places alone; units of earlier pages keep their page.
    out.pages.resize(out.buffer.text.text.size(), &page);
    // Every source unit of every run is collected, run after run, so the runs give each unit its set.
    out.fonts.resize(out.buffer.text.text.size(), nullptr);
    const compose::DisplayLine* line = nullptr;
    const compose::TextRun* run = nullptr;
    int32_t left = 0;
    for (size_t i = before; i < out.fonts.size(); ++i) {
        if (out.buffer.lines[i] != line) {
            line = out.buffer.lines[i];
            run = line->firstRun.get();
            left = run ? run->count : 0;
        }
        // A loop, because a run may have a count of 0 and must then be passed over. On the last
        // run it stops even with nothing left, so further units of the line would keep that run's
        // set.
        while (run && left <= 0 && run->next) {
            run = run->next.get();
            left = run->count;
        }
        out.fonts[i] = run ? run->fontSet : nullptr;
        --left;
    }
}

// WriteScrap asks this before it takes the mutex or opens the file, so an empty page costs
// neither.
int32_t CountPageUnits(const PageFrame& page) {
    int32_t n = 0;
    ForEachPageLine(page, [&n](const compose::DisplayLine& l) {
        n += geometry::CountRunUnits(l);
        return true;
    });
    return n;
}

// Writes all the view's records, used by the chosen paragraphs or not, and notes each one's place
// for WriteScrapText to look up. The order of the four parts is the file format, so it can't
// change without the reader.
int32_t WriteListRecords(const PageView& view, const settings::WindowSettings& ws, ScrapOut& out,
                         ScrapLists& lists) {
    int32_t n = 0;
    const auto& formats = view.pageFormats->formats;
    if (int32_t e = out.PutInt(static_cast<int32_t>(formats.size()), 3102)) return e;
    for (const PageFormat& f : formats) {
        ScrapPageFormatRecord r;
        MakeScrapPageFormatRecord(f, r);
        // Counting up before storing makes the first place 1, as the file's indexes need.
        lists.pageFormats[&f] = ++n;
        if (int32_t e = out.Put(&r, sizeof r, 3103)) return e;
    }
    n = 0;
    // The count stands in front of the records, so the chain is walked once to count and once more
    // to write.
    for (const compose::ParagraphFormat* p = view.paragraphFormats.first; p; p = p->next)
        ++n;
    if (int32_t e = out.PutInt(n, 3104)) return e;
    n = 0;
    for (const compose::ParagraphFormat* p = view.paragraphFormats.first; p; p = p->next) {
        uint8_t image[compose::kParagraphFormatImageSize];
        compose::WriteParagraphFormatImage(*p, image);
        lists.paragraphFormats[p] = ++n;
        if (int32_t e = out.Put(image, sizeof image, 3105)) return e;
    }
    n = 0;
    for (const fonts::FontSet* s = view.fontSets->head; s; s = s->next)
        ++n;
    if (int32_t e = out.PutInt(n, 3106)) return e;
    n = 0;
    for (const fonts::FontSet* s = view.fontSets->head; s; s = s->next) {
        ScrapFontRecord r;
        MakeScrapFontRecord(*s, r);
        lists.fonts[s] = ++n;
        if (int32_t e = out.Put(&r, sizeof r, 3107)) return e;
    }
    settings::StyleSettings style;
    settings::MakeStyleSettings(ws, style);
    return out.Put(&style, sizeof style, 3108);
}

// One paragraph: its page-format and paragraph-format places, its runs of one font set each, the -2.
int32_t WriteScrapText(const CollectedText& c, size_t first, size_t end, const PageFormat* format,
                       const ScrapLists& lists, ScrapOut& out) {
    // A format outside the lists written for this scrap has no index, so the write ends here
    // instead of storing a reference that leads nowhere.
    auto pf = lists.pageFormats.find(format);
    if (pf == lists.pageFormats.end()) return 3201;
    if (int32_t e = out.PutInt(pf->second, 3202)) return e;
    // The first unit's line speaks for the whole paragraph. The range must therefore not be empty,
    // which WriteScrapBody sees to.
    auto para = lists.paragraphFormats.find(c.buffer.lines[first]->paragraphFormat);
    if (para == lists.paragraphFormats.end()) return 3203;
    if (int32_t e = out.PutInt(para->second, 3204)) return e;
    const std::u16string& text = c.buffer.text.text;
    for (size_t at = first; at < end;) {
        size_t to = at + 1;
        // Neighbours with the same set form one run. For sets A, A, B the paragraph gets a run of
        // 2 units and a run of 1; a failure in the first is 3205 to 3207, in the second 3208 to
        // 3210.
        while (to < end && c.fonts[to] == c.fonts[at])
            ++to;
        // The last group has codes of its own.
        const int32_t shift = to == end ? 3 : 0;
        auto font = lists.fonts.find(c.fonts[at]);
        if (font == lists.fonts.end()) return 3205 + shift;
        if (int32_t e = out.PutInt(font->second, 3206 + shift)) return e;
        if (int32_t e = out.PutInt(static_cast<int32_t>(to - at), 3207 + shift)) return e;
        // The count just written is in units, while the bytes are twice as many.
        if (int32_t e = out.Put(text.data() + at, (to - at) * 2, 3814)) return e;
        at = to;
    }
    // The mark stands where the next run's font index would be. Indexes start at 1, so a negative
    // value can't be taken for one.
    return out.PutInt(scrap::kParagraphEnd, 3211);
}

// The records go out first because paragraphs refer to them by place. Then the text of the page or
// of the whole document is collected and cut into paragraphs, and the wanted ones are written one
// by one. The selection is tested afterwards on the collected text, so modes 1 and 2 walk every
// page however little is selected.
int32_t WriteScrapBody(PageView& view, text::DocumentFile& doc, settings::AppSettings& app, int16_t mode,
                       ScrapOut& out, int32_t* paragraphs) {
    ScrapLists lists;
    if (int32_t e = WriteListRecords(view, app.windowSettings, out, lists)) return e;
    CollectedText c;
    if (mode == kScrapAppendPage) {
        CollectPage(*view.currentPage, c);
    } else {
        int64_t pages = 0, number = 0;
        for (const PageFrame* p = view.firstPage; p; p = p->next)
            ++pages;
        // No percentage equals -1, so the first page reports even when its value is 0.
        int lastPercent = -1;
        for (PageFrame* p = view.firstPage; p; p = p->next) {
            CollectPage(*p, c);
            // Whole percent, rounded down: page 3 of 8 gives 37. The division is reached only
            // inside the loop, where there is at least one page.
            const int percent = static_cast<int>(++number * 100 / pages);
            // Messages are pumped only when the number changes, at most 101 times however many
            // pages there are.
            if (percent != lastPercent) {
                lastPercent = percent;
                if (doc.pumpMessages) doc.pumpMessages();
                text::SendProgressPercent(doc.progress, percent);
            }
        }
    }
    const std::u16string& t = c.buffer.text.text;
    std::u16string_view documentPath = text::GetUnpackedTextPath(doc);
    // The unpacked text's path comes first; the path in the settings serves when there is none.
    // Pictures are looked for beside it.
    if (documentPath.empty()) documentPath = settings::Text(app.documentPath);
    for (const text::ExportRecord& rec : text::CutExportRecords(t, 0, t.size())) {
        if (rec.start >= rec.end) continue;
        bool wanted = mode == kScrapAppendPage;
        // The test looks at display lines, not single units: a unit counts when its line has
        // selection ranges, and one such unit brings in the whole paragraph.
        for (size_t i = rec.start; i < rec.end && !wanted; ++i)
            wanted = c.buffer.lines[i]->selectionRanges != nullptr;
        if (!wanted) continue;
        if (app.windowSettings.Aozora) CopyScrapbookImage(t, rec.start, rec.end, app, documentPath);
        // A paragraph that runs over a page break takes the format of the page where it begins.
        if (int32_t e = WriteScrapText(c, rec.start, rec.end, c.pages[rec.start]->format, lists, out))
            return e;
        if (paragraphs) ++*paragraphs;
    }
    // The -1 stands where another paragraph's page-format index would be. The flush behind it
    // sends out what is still buffered; without it a short scrap would never reach the file.
    if (int32_t e = out.PutInt(scrap::kScrapEnd, 3109)) return e;
    return out.Flush(3109);
}

} // namespace

int32_t ProbeScrapbookFile(text::DocumentFile& doc, const settings::AppSettings& app, int32_t* error) {
    SetError(error, 0);
    platform::NamedMutex* m = scrap::Mutex(doc);
    if (!m) {
        SetError(error, 9999);
        return 9002;
    }
    // A wait of 0 returns at once, so a scrapbook in use is reported instead of holding up the
    // caller.
    Hold hold(*m, 0);
    if (hold.TimedOut()) return kScrapInUse;
    if (hold.Abandoned()) return 3401;
    if (!hold.Taken()) {
        SetError(error, 9999);
        return 9002;
    }
    File f;
    if (!f.Open(scrap::FilePath(app), O_RDONLY)) {
        // A missing file is an ordinary answer, so *error stays 0.
        if (f.error() == ENOENT) return kScrapMissing;
        SetError(error, f.error());
        return 3402;
    }
    return f.Size() == 0 ? kScrapEmpty : kScrapHoldsData;
}

// Settles first what can be refused without touching the file, then takes the mutex, writes the
// scrap and either completes it or undoes it. The hold lasts until the return and so covers the
// rename and the notification too.
int32_t WriteScrap(PageView& view, text::DocumentFile& doc, int32_t* paragraphs, settings::AppSettings& app,
                   int16_t mode, int32_t* error) {
    if (paragraphs) *paragraphs = 0;
    SetError(error, 0);
    if (!view.pageFormats || !view.fontSets) return 3101;
    if (mode == kScrapAppendPage && (!view.currentPage || CountPageUnits(*view.currentPage) == 0)) return 1;
    platform::NamedMutex* m = scrap::Mutex(doc);
    if (!m) {
        SetError(error, 9999);
        return 9001;
    }
    Hold hold(*m, platform::kInfinite);
    const std::u16string path = scrap::FilePath(app);
    // An overwrite goes to a file beside the scrapbook that replaces it once the scrap is whole.
    const std::u16string target = mode == kScrapOverwrite ? path + u".new" : path;
    File f;
    // O_TRUNC empties a ".new" file that an earlier run may have left. An append must not have it,
    // since the older scraps stay in place.
    if (!f.Open(target, O_WRONLY | O_CREAT | (mode == kScrapOverwrite ? O_TRUNC : 0))) {
        SetError(error, f.error());
        return 3101;
    }
    // One value with three uses: where an append begins, where a failed one is cut off, and the
    // offset sent to the window. With 5000 bytes in the file, all three are 5000. Size gives -1 on
    // failure, which the next test catches.
    const int64_t oldSize = mode == kScrapOverwrite ? 0 : f.Size();
    if (oldSize < 0 || !f.Seek(oldSize)) {
        SetError(error, f.error());
        return 3101;
    }
    const bool progress = mode != kScrapAppendPage;
    if (progress) {
        text::SendProgressCaption(doc.progress, u"出力中");
        text::ShowProgress(doc.progress, true);
    }
    ScrapOut out(f);
    int32_t result = WriteScrapBody(view, doc, app, mode, out, paragraphs);
    if (result != 0) {
        // Taken before the cleanup, because Truncate can store an error of its own in the same
        // object.
        SetError(error, f.error());
        // Nothing of a failed scrap stays: the file gets its old end back, the new file goes.
        if (mode == kScrapOverwrite) {
            f.Close();
            platform::DeleteFile(target);
        } else {
            f.Truncate(oldSize);
            f.Close();
        }
        if (paragraphs) *paragraphs = 0;
    } else {
        // Makes the file end at the write position, so no bytes can follow the scrap's -1.
        f.Truncate(f.Position());
        f.Close();
        // The new file is closed before it takes the scrapbook's name. A rename replaces the old
        // file in one step, so that name stands for either the old contents or the complete new
        // ones.
        if (mode == kScrapOverwrite &&
            std::rename(platform::NativePath(target).c_str(), platform::NativePath(path).c_str()) != 0) {
            SetError(error, errno);
            platform::DeleteFile(target);
            result = 3109;
        }
    }
    if (app.scrapbookWindow)
        platform::ui::SendNotifyMessage(app.scrapbookWindow, kScrapbookChangedMessage,
                                        static_cast<uintptr_t>(mode),
                                        mode == kScrapOverwrite ? 0 : static_cast<intptr_t>(oldSize));
    if (progress) text::ShowProgress(doc.progress, false);
    return result;
}

// ---- Reading ----

namespace {

// Each number is the first of a pair: a read error gives the number itself, a file that ends too
// early the next one, such as 3302 and 3303.
const scrap::WalkCodes kReadCodes{3302, 3304, 3306, 3308, 3310, 3312, 3314, 3316,
                                  3318, 3320, 3322, 3324, 3326, 3328, 3330, 3332};

// Store lines of at most 1024 units; a surrogate pair stays on one line.
void AppendStoreUnits(text::TextStore& store, std::u16string_view units, SourcePosition* first) {
    bool startsBlock = false;
    while (!units.empty()) {
        size_t len = std::min<size_t>(text::kLineUnits, units.size());
        // With 1500 units and a pair at 1023 and 1024, the first line gets 1023 units and the
        // second 477, beginning with the pair. The test for len above 1 keeps a line from
        // shrinking to nothing, which would stop the loop from advancing.
        if (len < units.size() && len > 1 && units[len - 1] >= 0xD800 && units[len - 1] <= 0xDBFF &&
            units[len] >= 0xDC00 && units[len] <= 0xDFFF)
            --len;
        if (!text::AddStoreLine(store, startsBlock, units.substr(0, len))) return;
        // Only the first line stored sets the position. Later runs of the same paragraph find the
        // block filled in and leave it alone.
        if (first && !first->block) {
            first->block = store.currentBlock;
            first->line = static_cast<int16_t>(store.currentBlock->lineCount - 1);
            first->column = 0;
        }
        units.remove_prefix(len);
    }
}

// The style values a scrap carries into the scrapbook window's settings.
void TakeScrapStyle(const settings::StyleSettings& style, settings::WindowSettings& ws) {
    ws.Wordwrap = style.Wordwrap;
    ws.KinsokuCheck = style.KinsokuCheck;
    ws.Cache = style.Cache;
    ws.Separate = style.Separate;
    ws.DashReplace = style.DashReplace;
    std::copy(std::begin(style.KinsokuT), std::end(style.KinsokuT), std::begin(ws.KinsokuT));
    std::copy(std::begin(style.KinsokuH), std::end(style.KinsokuH), std::begin(ws.KinsokuH));
    std::copy(std::begin(style.KinsokuB), std::end(style.KinsokuB), std::begin(ws.KinsokuB));
    std::copy(std::begin(style.Yokofont), std::end(style.Yokofont), std::begin(ws.Yokofont));
    ws.DisableWarichu = ws.TeihonOff = ws.DisableCaption = 0;
    // A scrap with a lower stamp gets fixed values, whatever its style block holds in these two
    // fields.
    if (style.versionStamp >= 1030101) {
        ws.AutoTate = style.AutoTate;
        ws.AutoTateChars = style.AutoTateChars;
    } else {
        ws.AutoTate = 0;
        ws.AutoTateChars = 2;
    }
    if (platform::IsWindowsVersionOrGreater(6, 3)) {
        ws.DWriteFlag = 1;
    } else {
        ws.DWriteFlag = ws.ColorFont = 0;
    }
    // Must follow the step above, which may clear ColorFont: Ligature survives only on Windows 10
    // or later with ColorFont still set.
    if (!(platform::IsWindowsVersionOrGreater(10, 0) && ws.ColorFont)) ws.Ligature = 0;
}

// Turns the walk's callbacks into laid-out pages. The records of a scrap become entries of the
// view's lists, the three vectors translate its indexes into those entries, runs go into the text
// store, and the end of a paragraph lays it out. The handlers capture this object, so it must
// outlive the walk.
class ScrapLoader {
public:
    ScrapLoader(PageView& view, text::DocumentFile& doc, const Paginator& paginator,
                settings::AppSettings& app, bool fromStart)
        : view_(view), doc_(doc), paginator_(paginator), app_(app), fromStart_(fromStart) {}
    // Gives the device context back the font it had before the first SelectFont.
    ~ScrapLoader() {
        if (paginator_.dc && previousFont_) platform::gfx::SelectObject(paginator_.dc, previousFont_);
    }

    scrap::WalkHandlers Handlers() {
        scrap::WalkHandlers h;
        h.readParagraphFormats = h.readFonts = h.readStyle = true;
        h.scrapStarted = [this](scrap::ScrapParts& parts) { return TakeRecords(parts); };
        h.paragraphStarted = [this](int32_t pf, int32_t para) {
            // The indexes are 1-based and must lie within the current scrap's vectors, which
            // TakeRecords has filled before the first paragraph arrives.
            view_.pageFormats->current = pageFormats_[static_cast<size_t>(pf - 1)];
            view_.paragraphFormats.current = paragraphFormats_[static_cast<size_t>(para - 1)];
            // Cleared so that the next stored unit marks the paragraph's beginning. A paragraph
            // without text leaves it empty, and LayOut then skips it.
            start_ = {};
            return true;
        };
        h.run = [this](int32_t font, std::u16string_view units) {
            SelectFont(fonts_[static_cast<size_t>(font - 1)]);
            if (view_.textStore) AppendStoreUnits(*view_.textStore, units, &start_);
            return 0;
        };
        h.paragraphEnded = [this] {
            LayOut();
            return 0;
        };
        return h;
    }

    bool LaidOutAny() const { return !first_; }

private:
    // Runs once for each scrap. The vectors are emptied because indexes count within one scrap,
    // while the view's lists keep growing. Page formats come before fonts, since they set the
    // resolution at which font sets are compared and built.
    int32_t TakeRecords(scrap::ScrapParts& parts) {
        PageFormatList& list = *view_.pageFormats;
        pageFormats_.clear();
        for (ScrapPageFormatRecord& r : parts.pageFormats) {
            CheckScrapPageFormatRecord(r);
            // An earlier scrap's paragraphs may have left the current entry in the middle of the
            // list, so it is moved to the end before appending.
            if (!list.formats.empty()) list.current = std::prev(list.formats.end());
            PageFormat& f = AppendPageFormat(list);
            ReadScrapPageFormatRecord(r, app_.windowSettings.PageNumber, f);
            pageFormats_.push_back(list.current);
        }
        if (!parts.pageFormats.empty() && view_.scale) {
            // With several page formats, the last one's resolution holds for the whole scrap.
            const ScrapPageFormatRecord& last = parts.pageFormats.back();
            settings::SetConversionDpi(*view_.scale, last.dpiX, last.dpiY);
        }
        paragraphFormats_.clear();
        for (const scrap::ParagraphImage& image : parts.paragraphFormats) {
            view_.paragraphFormats.current = view_.paragraphFormats.last;
            compose::ParagraphFormat& p = compose::AppendParagraphFormat(view_.paragraphFormats);
            compose::ReadParagraphFormatImage(
                reinterpret_cast<const uint8_t(&)[compose::kParagraphFormatImageSize]>(*image.data()), p);
            paragraphFormats_.push_back(&p);
        }
        fonts_.clear();
        for (ScrapFontRecord& r : parts.fonts)
            fonts_.push_back(FindOrBuildFontSet(r));
        settings::TerminateTexts(parts.style);
        // Overwrites the settings for each scrap, so its paragraphs are laid out with its own
        // style and the last scrap's values remain after the read.
        TakeScrapStyle(parts.style, app_.windowSettings);
        return 0;
    }

    // Reuses a set that matches the record at the current resolution, so scraps sharing a font
    // don't add it again. Otherwise a new set goes behind the last one.
    fonts::FontSet* FindOrBuildFontSet(ScrapFontRecord& r) {
        NormalizeScrapFontRecord(r, platform::IsWindowsVersionOrGreater(6, 3));
        fonts::FontSetList& list = *view_.fontSets;
        const double dpiX = view_.scale ? view_.scale->conversionDpiX : 0;
        const double dpiY = view_.scale ? view_.scale->conversionDpiY : 0;
        for (fonts::FontSet* s = list.head; s; s = s->next) {
            if (FontSetMatchesRecord(*s, r, dpiX, dpiY)) return s;
        }
        // Without a scale no set can be built, so the current one stands in.
        if (!view_.scale) return list.current;
        fonts::FontSetOptions o = ScrapFontOptions(r);
        o.factory = view_.dwriteFactory;
        o.pixelsPerDip = view_.pixelsPerDip;
        list.current = list.last;
        fonts::AddFontSet(list, paginator_.dc, r.logFont, o, *view_.scale);
        fonts::FontSet* s = list.current;
        if (!s) return nullptr;
        std::copy(std::begin(r.Charset), std::end(r.Charset), std::begin(s->Charset));
        s->Kerning = r.Kerning;
        s->KerningScope = r.KerningScope;
        s->Spacing = r.Spacing;
        // Measured last, when the set already has the record's spacing and kerning values.
        fonts::MeasureGdiGlyphWidths(*s, paginator_.dc, *view_.scale, view_.pixelsPerDip);
        return s;
    }

    void SelectFont(fonts::FontSet* set) {
        if (!set) return;
        view_.fontSets->current = set;
        ResetCharCellFonts(view_);
        if (paginator_.dc && set->gdiFonts[fonts::Base]) {
            auto previous = platform::gfx::SelectObject(
                paginator_.dc, reinterpret_cast<platform::gfx::HGDIOBJ>(set->gdiFonts[fonts::Base]));
            // Only the first font replaced is kept. If the context held X and then gets A and B,
            // the second call returns A, but X is what the destructor must restore.
            if (!previousFont_) previousFont_ = previous;
        }
    }

    void LayOut() {
        if (!start_.block) return;
        // Links are marked once after the read, not after every paragraph.
        settings::WindowSettings ws = app_.windowSettings;
        ws.DisableHyperlink = 1;
        // 0 only for the first paragraph of a read from the start; each later one continues behind
        // what is already laid out.
        uint8_t continueLayout = 1;
        if (first_) {
            first_ = false;
            if (fromStart_) {
                ResetPagination(view_, ws.VScrollBar);
                continueLayout = 0;
            } else {
                PageFrame* page = AppendPageFrame(view_);
                // Uses the page format that paragraphStarted has just made current.
                page->format = GetCurrentEntry(*view_.pageFormats);
                PlaceCurrentPage(view_, ws.VScrollBar);
                view_.laidOut = 1;
            }
        }
        PaginateDocument(view_, paginator_, start_, ws, continueLayout, state_, 1, 0);
    }

    PageView& view_;
    text::DocumentFile& doc_;
    const Paginator& paginator_;
    settings::AppSettings& app_;
    bool fromStart_;
    bool first_ = true;
    // Kept across paragraphs, so each call of PaginateDocument goes on from the state the last one
    // left.
    ComposerState state_;
    SourcePosition start_;
    std::vector<std::list<PageFormat>::iterator> pageFormats_;
    std::vector<compose::ParagraphFormat*> paragraphFormats_;
    std::vector<fonts::FontSet*> fonts_;
    platform::gfx::HGDIOBJ previousFont_ = nullptr;
};

} // namespace

// Opens the file, walks its scraps from the offset through a ScrapLoader and then marks links on
// the new pages. Paragraphs laid out before a failure stay in the view and get their links too.
int32_t ReadScrapbook(PageView& view, text::DocumentFile& doc, const Paginator& paginator, int64_t offset,
                      settings::AppSettings& app, bool lock, int32_t* error) {
    SetError(error, 0);
    view.selectionLines = {};
    ForgetSearchHit(view);
    if (!view.pageFormats || !view.fontSets) return 3301;
    // Optional, so that the mutex is taken on request yet held until the function returns.
    std::optional<Hold> hold;
    if (lock) {
        platform::NamedMutex* m = scrap::Mutex(doc);
        if (!m) {
            SetError(error, 9999);
            return 9001;
        }
        hold.emplace(*m, platform::kInfinite);
    }
    const bool fromStart = offset < 1;
    File f;
    // Three tries with 20 ms between them, so a lasting failure is reported after about 40 ms. A
    // missing file returns at once.
    for (int attempt = 0; !f.Open(scrap::FilePath(app), O_RDONLY); ++attempt) {
        if (f.error() == ENOENT) return 1;
        if (attempt == 2 || f.error() == EISDIR || f.error() == ENODEV) { // not a file: no retry helps
            SetError(error, f.error());
            return 3301;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const int64_t size = f.Size();
    if (size == 0) return 2;
    if (size < 0) {
        SetError(error, f.error());
        return 3301;
    }
    // An offset past the end, such as 900 in a file cut back to 700 bytes, becomes the end, and
    // nothing is read.
    const int64_t start = fromStart ? 0 : std::min(offset, size);
    if (!f.Seek(start)) {
        SetError(error, f.error());
        return 3301;
    }
    const int64_t toRead = size - start;
    const bool progress = toRead > 500000;
    if (progress) {
        text::SendProgressCaption(doc.progress, u"読み込み中");
        text::ShowProgress(doc.progress, true);
    }
    int32_t result = 0;
    bool laidOut = false;
    // Noted before the walk: the pages an append adds follow this one.
    PageFrame* const lastBefore = view.lastPage;
    {
        ScrapLoader loader(view, doc, paginator, app, fromStart);
        scrap::WalkHandlers h = loader.Handlers();
        int lastPercent = -1;
        if (progress) {
            h.progress = [&](int64_t position) {
                // Counts from the start offset: from 1000000 in a file of 2000000 bytes, position
                // 1250000 is 25 percent. toRead can't be 0 here, since progress needs more than
                // 500000 bytes.
                const int percent = static_cast<int>((position - start) * 100 / toRead);
                if (percent == lastPercent) return;
                lastPercent = percent;
                if (doc.pumpMessages) doc.pumpMessages();
                text::SendProgressPercent(doc.progress, percent);
            };
        }
        scrap::Reader reader(f, size);
        result = scrap::WalkScraps(reader, kReadCodes, h);
        if (result != 0) SetError(error, reader.lastError());
        laidOut = loader.LaidOutAny();
    }
    if (laidOut && !app.windowSettings.DisableHyperlink) {
        // Only the pages this read added are searched for links: an appended scrap costs its own pages,
        // however long the scrapbook. The walk starts at the view's first page, which is lent for it.
        PageFrame* first = view.firstPage;
        PageFrame* added = fromStart || !lastBefore ? view.firstPage : lastBefore->next;
        if (added) {
            // Cutting the back link hides the older pages in both directions. Both pointers must
            // be put back, or those pages would be lost to the view.
            PageFrame* prev = added->prev;
            view.firstPage = added;
            added->prev = nullptr;
            MarkPatternLinks(view, app.linkPattern, paginator.hooks.closeRequested);
            added->prev = prev;
            view.firstPage = first;
        }
    }
    if (progress) text::ShowProgress(doc.progress, false);
    return result;
}

} // namespace pageview
