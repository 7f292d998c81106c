#include "pageview/detached_layout.h"

#include <optional>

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
    view.scale = &scale;
    view.pageFormats = &formats;
    view.textStore = &store;
    view.dwriteFactory = factory_.Get();
    view.viewRect = {0, 0, kViewWidth, kViewHeight};
    view.pageGapX = view.pageGapY = 0.125;
    paginator.dc = dc_.get();
}

DetachedLayout::~DetachedLayout() {
    FreePageChain(view);
    ResetFontSetList(view);
    view.measure.reset();
    if (doc_) text::DestroyDocumentFile(doc_);
    text::FreeTextBlocks(store);
}

bool DetachedLayout::LoadSettings(const std::u16string& iniPath) {
    const std::u16string missing = u"\x01missing";
    bool any = false;
    settings::IniLookup lookup = [&](std::u16string_view section,
                                     std::u16string_view key) -> std::optional<std::u16string> {
        std::u16string v = platform::GetPrivateProfileString(section, key, missing, iniPath);
        if (v == missing) return std::nullopt;
        any = true;
        return v;
    };
    auto shared = std::make_unique<settings::SharedSettings>();
    settings::LoadBlocks(lookup, false, ws, *shared);
    return any;
}

void DetachedLayout::SetVertical(bool vertical) {
    std::u16string face = ws.FaceNameMain[0] == u'@' ? ws.FaceNameMain + 1 : ws.FaceNameMain;
    if (vertical) face = u"@" + face;
    std::fill(std::begin(ws.FaceNameMain), std::end(ws.FaceNameMain), u'\0');
    for (size_t i = 0; i < face.size() && i < 31; ++i)
        ws.FaceNameMain[i] = face[i];
    ws.writingDirection = vertical ? 1 : 0;
}

text::DocumentFile& DetachedLayout::NewDocument(const std::u16string& path) {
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
    FreePageChain(view);
    view.laidOut = 0;
    // DWriteFlag decides the kind of set here; the window's font rule passes false.
    BuildMainFontSet(view, dc_.get(), ws, scale, true);

    InitPageFormatList(formats);
    PageFormat& f = AppendPageFormat(formats);
    SetPageFormatDefaults(f);
    f.screenPageWidth = kViewWidth * kCmPerPixel;
    f.screenPageHeight = kViewHeight * kCmPerPixel;
    f.spreadPageWidth = f.screenPageWidth / 2;
    f.spreadPageHeight = f.screenPageHeight;
    ApplyPageFormat(ws, f);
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

std::u16string DetachedLayout::PagesText() const {
    std::u16string out;
    for (PageFrame* p = view.firstPage; p; p = p->next) {
        PageTextBuffer buffer;
        PageTextWalk walk;
        CollectPageText(*p, walk, buffer, true, {.all = true});
        out += buffer.text.text;
    }
    return out;
}

} // namespace pageview
