/*
 * Lays out a document without a window, with its own settings, text store, page view and memory DC
 * standing in for one. Settings and text come first; Build then sets up the fonts, page format and
 * paragraph format, and Paginate turns the store into pages. The counts, digests and page text are
 * read from the resulting chain of pages, areas, lines and runs. After a change of text or
 * settings, Build and Paginate have to run again before these are read.
 */
#include "pageview/detached_layout.h"

#include <optional>

#include "compose/display_line.h"
#include "fonts/font_set.h"
#include "pageview/line_composer.h"
#include "pageview/main_font_set.h"
#include "pageview/page_format_settings.h"
#include "pageview/page_text.h"
#include "platform/base/strings.h"
#include "platform/profile/ini_file.h"
#include "settings/ini_keys.h"
#include "settings/ini_settings.h"

namespace pageview {

namespace {

// The window the layout stands in for: 1280 x 1024 pixels at 96 dpi.
constexpr int32_t kViewWidth = 1280, kViewHeight = 1024;
constexpr double kCmPerPixel = 2.54 / 96.0;

// FNV-1a over the bytes of the values added.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    // The bytes are taken in the value's own width, so changing the type of an added field changes
    // the digest even where its value stays the same.
    template <class T> void Add(T value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof value; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    }
};

// Counts the steps back to the head of the list: the third set gives 2, null gives -1. The digest
// takes this place in the list because a pointer would differ from run to run.
int FontSetIndex(const fonts::FontSet* set) {
    int index = 0;
    for (; set && set->prev; set = set->prev)
        ++index;
    return set ? index : -1;
}

int32_t BlockNumber(const compose::DisplayLine* line) {
    return line && line->textBlock ? line->textBlock->number : -1;
}

} // namespace

DetachedLayout::DetachedLayout() : dc_(platform::gfx::CreateCompatibleDC(nullptr)) {
    settings::SetDefaults(ws);
    settings::ConstructScaleContext(scale);
    settings::SetDeviceDpi(scale, 96, 96);
    settings::SetConversionDpi(scale, 96, 96);
    InitPageFormatList(formats);
    text::InitTextStore(store);
    platform::ComPtr<platform::IUnknown> unknown;
    platform::dwrite::DWriteCreateFactory(platform::dwrite::DWRITE_FACTORY_TYPE_SHARED,
                                          platform::dwrite::IDWriteFactory::kIid, unknown.Put());
    if (unknown) unknown.As(&factory_);
    // The view points at members of this object, so it holds good only while the object stays at
    // its address.
    view.scale = &scale;
    view.pageFormats = &formats;
    view.textStore = &store;
    view.dwriteFactory = factory_.Get();
    view.viewRect = {0, 0, kViewWidth, kViewHeight};
    view.pageGapX = view.pageGapY = 0.125;
    paginator.dc = dc_.get();
}

DetachedLayout::~DetachedLayout() {
    // The pages go first: their lines point at text blocks and their runs at font sets, both
    // released further down.
    FreePageChain(view);
    ResetFontSetList(view);
    view.measure.reset();
    if (doc_) text::DestroyDocumentFile(doc_);
    text::FreeTextBlocks(store);
}

bool DetachedLayout::LoadSettings(const std::u16string& iniPath) {
    // Passed as the default value, this marker tells an absent key from one that is present but
    // empty.
    const std::u16string missing = u"\x01missing";
    bool any = false;
    settings::IniLookup lookup = [&](std::u16string_view section,
                                     std::u16string_view key) -> std::optional<std::u16string> {
        std::u16string v = platform::GetPrivateProfileString(section, key, missing, iniPath);
        if (v == missing) return std::nullopt;
        any = true;
        return v;
    };
    // Receives the shared settings that LoadBlocks also takes and is dropped on return; the caller
    // gets just what went into ws.
    auto shared = std::make_unique<settings::SharedSettings>();
    settings::LoadBlocks(lookup, false, ws, *shared);
    return any;
}

void DetachedLayout::SetVertical(bool vertical) {
    // A leading @ is taken off before one is added, so repeated calls do not pile them up: "@Name"
    // stays "@Name" for vertical and becomes "Name" for horizontal. Windows uses this prefix for
    // the vertical form of a font, and Build reads the direction from it.
    std::u16string face = ws.FaceNameMain[0] == u'@' ? ws.FaceNameMain + 1 : ws.FaceNameMain;
    if (vertical) face = u"@" + face;
    std::fill(std::begin(ws.FaceNameMain), std::end(ws.FaceNameMain), u'\0');
    for (size_t i = 0; i < face.size() && i < 31; ++i)
        ws.FaceNameMain[i] = face[i];
    ws.writingDirection = vertical ? 1 : 0;
}

text::DocumentFile& DetachedLayout::NewDocument(const std::u16string& path) {
    // A reference returned by an earlier call ends here together with its document.
    if (doc_) text::DestroyDocumentFile(doc_);
    text::FreeTextBlocks(store);
    text::InitTextStore(store);
    doc_ = std::make_unique<text::DocumentFile>();
    text::ConstructDocumentFile(*doc_);
    doc_->reader.store = &store;
    paginator.documentPath = path;
    return *doc_;
}

int32_t DetachedLayout::LoadDocument(const std::u16string& path) {
    return text::LoadDocumentText(NewDocument(path), path, &lastError, 0, nullptr);
}

void DetachedLayout::SetText(std::u16string_view text) {
    text::FreeTextBlocks(store);
    text::InitTextStore(store);
    bool startsBlock = true;
    size_t from = 0;
    // A final line end adds no empty line, since from then equals the size: "a\nb" and
    // "a\r\nb\r\n" both store the lines a and b, each ended by CR LF. An empty text stores
    // nothing.
    while (from < text.size()) {
        size_t end = text.find(u'\n', from);
        std::u16string line(text.substr(from, end == std::u16string_view::npos ? end : end - from));
        if (!line.empty() && line.back() == u'\r') line.pop_back(); // CR LF input keeps one line end
        line += u"\r\n";
        text::AddStoreLine(store, startsBlock, line);
        if (end == std::u16string_view::npos) break;
        from = end + 1;
    }
}

void DetachedLayout::Build() {
    // The runs of the old pages point at font sets that are replaced next, so the pages are freed
    // first.
    FreePageChain(view);
    view.laidOut = 0;
    // DWriteFlag decides the kind of set here; the window's font rule passes false.
    BuildMainFontSet(view, dc_.get(), ws, scale, true);

    InitPageFormatList(formats);
    PageFormat& f = AppendPageFormat(formats);
    SetPageFormatDefaults(f);
    // 1280 pixels make 1280 x 2.54 / 96 = 33.87 cm and 1024 make 27.09 cm; a spread page gets half
    // the width, 16.93 cm.
    f.screenPageWidth = kViewWidth * kCmPerPixel;
    f.screenPageHeight = kViewHeight * kCmPerPixel;
    f.spreadPageWidth = f.screenPageWidth / 2;
    f.spreadPageHeight = f.screenPageHeight;
    ApplyPageFormat(ws, f);
    // Set after ApplyPageFormat, so that the face name has the last word on the direction.
    f.writingDirection = ws.FaceNameMain[0] == u'@' ? 1 : 0;

    compose::ParagraphFormatList& paragraphs = ResetParagraphFormatList(view);
    ApplyParagraphSettings(ws, compose::AppendParagraphFormat(paragraphs));
    AttachLineComposer(paginator, view);
    ResetPagination(view, ws.VScrollBar);
}

void DetachedLayout::Paginate() {
    PaginateTextStore(view, paginator, ws); // the composer measures a GDI set with GDI
}

int32_t DetachedLayout::PageCount() const {
    int32_t n = 0;
    for (const PageFrame* p = view.firstPage; p; p = p->next)
        ++n;
    return n;
}

int64_t DetachedLayout::DisplayLineCount() const {
    int64_t n = 0;
    for (const PageFrame* p = view.firstPage; p; p = p->next) {
        for (const TextArea* a = p->firstArea.get(); a; a = a->next.get())
            n += a->lineCount;
    }
    return n;
}

std::u16string DetachedLayout::StoreText() const {
    std::u16string out;
    for (const text::TextBlock* b = store.firstBlock; b; b = b->next) {
        for (int l = 0; l < b->lineCount; ++l)
            out += text::LineText(*b, l);
    }
    return out;
}

uint64_t DetachedLayout::PageStartsDigest() const {
    Digest d;
    for (const PageFrame* p = view.firstPage; p; p = p->next) {
        const compose::DisplayLine* first = nullptr;
        // Returning false ends the walk at the first line. A page without lines leaves first null
        // and adds -1 three times, so it still counts in the digest.
        ForEachPageLine(*p, [&](const compose::DisplayLine& line) {
            first = &line;
            return false;
        });
        d.Add(BlockNumber(first));
        d.Add(first ? int{first->lineIndex} : -1);
        d.Add(first ? int{first->charIndex} : -1);
    }
    return d.h;
}

uint64_t DetachedLayout::LineRecordsDigest() const {
    Digest d;
    for (const PageFrame* p = view.firstPage; p; p = p->next) {
        d.Add(p->left), d.Add(p->top), d.Add(p->right), d.Add(p->bottom), d.Add(p->runningHead);
        for (const TextArea* a = p->firstArea.get(); a; a = a->next.get()) {
            d.Add(a->left), d.Add(a->top), d.Add(a->right), d.Add(a->bottom), d.Add(a->usedExtent);
            d.Add(a->startLayoutState), d.Add(a->startRangeState), d.Add(a->startCarry);
            d.Add(a->startParagraphFlags), d.Add(a->startExtentMin), d.Add(a->startExtentMax);
            d.Add(a->extentMin), d.Add(a->extentMax), d.Add(a->lineCount);
            for (const compose::DisplayLine* l = a->firstLine.get(); l; l = l->next.get()) {
                d.Add(BlockNumber(l)), d.Add(l->lineIndex), d.Add(l->charIndex), d.Add(l->position);
                d.Add(l->lineFlags);
                for (const compose::TextRun* r = l->firstRun.get(); r; r = r->next.get()) {
                    d.Add(r->count), d.Add(r->space), d.Add(r->flags), d.Add(r->targetStyle), d.Add(r->level);
                    d.Add(FontSetIndex(r->fontSet));
                }
                for (const compose::MarkRange* m = l->markRanges.get(); m; m = m->next.get()) {
                    d.Add(m->start), d.Add(m->length), d.Add(m->kind), d.Add(m->textLength);
                    for (char16_t c : m->text)
                        d.Add(c);
                }
                // Marks the end of the line, so that a run moved from the end of one line to the
                // start of the next gives a different byte sequence.
                d.Add(int8_t{-1});
            }
        }
    }
    return d.h;
}

std::u16string DetachedLayout::PagesText() const {
    std::u16string out;
    for (PageFrame* p = view.firstPage; p; p = p->next) {
        // A new buffer and walk for each page keep the state of one page out of the next.
        PageTextBuffer buffer;
        PageTextWalk walk;
        CollectPageText(*p, walk, buffer, true, {.all = true});
        out += buffer.text.text;
    }
    return out;
}

} // namespace pageview
