/*
 * Runs pagination over text whose layout can be counted by hand. SetText fills the store, Paginate
 * walks it from the first block, and the paginator calls back into ScriptedCompose, which composes
 * one row and hands the following position back in req.next. Calls, captions, percents and
 * warnings pile up in the bench and nothing here clears them, so a second run adds to the first.
 * After SetText, call Paginate before reading pages, since display lines point to the blocks it
 * frees.
 */
#include "scripted_composer.h"

#include <cmath>

#include "compose/display_line.h"
#include "compose/line_flags.h"
#include "pageview/page_index.h"
#include "pageview/page_text.h"
#include "pageview/view_position.h"

namespace pageview::testing {

namespace {

constexpr uint16_t kOrdinaryRun = 0, kLineEndRun = 0x8, kMarkupRun = 0x40;

void AddRun(compose::DisplayLine& line, int16_t count, uint16_t flags) {
    if (count <= 0) return;
    compose::TextRun* run = line.firstRun.get();
    if (run->count != 0 || run->flags != 0 || run->next) {
        while (run->next)
            run = run->next.get();
        run->next = std::make_unique<compose::TextRun>();
        run = run->next.get();
    }
    run->count = count;
    run->flags = flags;
}

// Twenty characters and CR LF in rows of 8 give rows starting at 0, 8 and 16; the third takes four
// characters and both line-end units. lineLength must be at least 1, or a row of plain text would
// return its own start as the next position.
uint16_t ScriptedCompose(PaginationBench& b, compose::DisplayLine& line, ComposeRequest& req,
                         ComposerState& st) {
    namespace LS = compose::LayoutState;
    const text::TextBlock* block = line.textBlock;
    if (!block) return 0;
    if (!req.settings) return 0;
    // Recorded before the fit is known, so rows that turn out not to fit are listed too.
    b.calls.push_back({block->number, line.lineIndex, line.charIndex, req.lineLength, req.extentLeft});
    std::u16string_view units = text::LineText(*block, line.lineIndex);
    std::u16string_view rest = units.substr(std::min<size_t>(line.charIndex, units.size()));
    size_t bodyEnd = rest.size();
    // Strips the breaks at the end; one inside the stored line counts as a character of the row.
    while (bodyEnd > 0 && (rest[bodyEnd - 1] == u'\r' || rest[bodyEnd - 1] == u'\n'))
        --bodyEnd;
    std::u16string_view body = rest.substr(0, bodyEnd);
    int16_t endUnits = static_cast<int16_t>(rest.size() - bodyEnd);

    uint16_t result = 0;
    double advance = 1.0;
    size_t consumed = 0;
    struct Note {
        std::u16string_view text;
        uint32_t layout;
    } static constexpr kNotes[] = {{u"［＃改ページ］", LS::NewPage},
                                   {u"［＃改丁］", LS::NewLeaf},
                                   {u"［＃改見開き］", LS::NewSpread},
                                   {u"［＃改段］", LS::NewColumn},
                                   {u"［＃表紙］", LS::NewPage | 0x3}};
    bool noteLine = false;
    for (const Note& n : kNotes) {
        // The note must be all that is left of the line; with text beside it, it is set as
        // ordinary characters.
        if (body == n.text) {
            st.layoutState |= n.layout;
            AddRun(line, static_cast<int16_t>(body.size()), kMarkupRun);
            consumed = body.size();
            // With no thickness, a note fits even where no extent is left.
            advance = 0;
            noteLine = true;
        }
    }
    if (!noteLine) {
        size_t start = 0;
        // The prefix is seven units, with the level digit at index 5 and the title from index 7,
        // hence at least 8 units. The title is stored whole even when it wraps over several rows.
        if (line.charIndex == 0 && body.starts_with(u"［＃見出し") && body.size() >= 8) {
            int16_t level = static_cast<int16_t>(body[5] - u'0');
            start = 7;
            b.view.headings.Add(level, StoredPosition(LinePosition(line)),
                                std::u16string(body.substr(start)));
            AddRun(line, static_cast<int16_t>(start), kMarkupRun);
        }
        size_t room = static_cast<size_t>(std::floor(req.lineLength));
        // The prefix takes no room: with lineLength 8, a heading with a ten-character title
        // consumes 7 + 8 = 15 units in its first row.
        consumed = std::min(body.size(), start + room);
        AddRun(line, static_cast<int16_t>(consumed - start), kOrdinaryRun);
    }
    // An exact fit passes, as 1 is not greater than 1. A row that does not fit still gets its runs
    // and next position.
    if (advance > req.extentLeft) result |= compose::LineComposeResult::DoesNotFit;
    req.advance = advance;

    size_t column = line.charIndex + consumed;
    // The row that takes the last character takes the line end as well, so eight characters in a
    // row of 8 do not leave an empty second row.
    if (consumed == body.size()) {
        AddRun(line, endUnits, kLineEndRun);
        column = units.size();
        if (endUnits > 0) result |= compose::LineComposeResult::LineEndReached;
    }
    req.next = {block, line.lineIndex, static_cast<int16_t>(column)};
    if (column >= units.size()) {
        req.next.column = 0;
        if (line.lineIndex + 1 < block->lineCount) {
            req.next.line = static_cast<int16_t>(line.lineIndex + 1);
        } else {
            // Behind the last block this is null, which is what marks the end of the text below.
            req.next.block = block->next;
            req.next.line = 0;
        }
    }
    if (!req.next.block) result |= compose::LineComposeResult::TextEndReached;
    return result;
}

} // namespace

// A single area on 10 x 10 paper is 8 x 8 within the margins. The view and the callbacks hold
// addresses inside this bench, so it must stay where it was built.
PaginationBench::PaginationBench(double width, double height, int16_t pattern, int16_t direction) {
    settings::ConstructScaleContext(scale);
    settings::SetDeviceDpi(scale, 96, 96);
    PageFormat& f = AppendPageFormat(formats);
    SetPageFormatDefaults(f);
    f.PageSizeSel = kPaperCustom;
    SetPaperSize(f, width, height);
    f.PageMargineLeft = f.PageMargineTop = f.PageMargineRight = f.PageMargineBottom = 1.0;
    f.Pattern = pattern;
    f.writingDirection = direction;
    // Comes after paper, margins and pattern, because the area size is derived from them.
    ComputeTextAreaSize(f);
    text::InitTextStore(store);
    view.scale = &scale;
    view.pageFormats = &formats;
    view.textStore = &store;
    view.viewRect = {0, 0, 2000, 2000};
    view.pageGapX = view.pageGapY = 0.125;
    compose::AppendParagraphFormat(view.paragraphFormats);
    paginator.compose = [this](compose::DisplayLine& l, ComposeRequest& r, ComposerState& s) {
        return ScriptedCompose(*this, l, r, s);
    };
    paginator.lineAdvance = [](const compose::DisplayLine&, const settings::WindowSettings&, int16_t) {
        return 1.0;
    };
    paginator.hooks.showProgress = [this](const char16_t* c) { captions.emplace_back(c); };
    paginator.hooks.setProgress = [this](int p) { percents.push_back(p); };
    paginator.hooks.hideProgress = [this] { ++hidden; };
    paginator.hooks.showWarning = [this](const char16_t* m) { warnings.emplace_back(m); };
    ws.Aozora = 1;
    ResetPagination(view, 0);
}

void PaginationBench::SetText(const std::vector<std::u16string>& lines, int linesPerBlock) {
    text::FreeTextBlocks(store);
    text::InitTextStore(store);
    bool startsBlock = true;
    int inBlock = 0;
    for (const auto& l : lines) {
        // With linesPerBlock 2, five lines fill blocks of 2, 2 and 1.
        if (inBlock == linesPerBlock) {
            startsBlock = true;
            inBlock = 0;
        }
        std::u16string units = l;
        // The empty test must come first, as back() needs a character; an empty entry becomes CR
        // LF alone.
        if (units.empty() || (units.back() != u'\n' && units.back() != u'\r')) units += u"\r\n";
        text::AddStoreLine(store, startsBlock, units);
        ++inBlock;
    }
}

void PaginationBench::Paginate() {
    int32_t blocks = 0;
    for (const text::TextBlock* b = store.firstBlock; b; b = b->next)
        ++blocks;
    // The line count is that of the current block, not of the whole store.
    int32_t lines = store.currentBlock ? store.currentBlock->lineCount : 0;
    PaginateDocument(view, paginator, {store.firstBlock, 0, 0}, ws, 0, state, blocks, lines);
}

int PaginationBench::PageCount() const {
    int n = 0;
    for (const PageFrame* p = view.firstPage; p; p = p->next)
        ++n;
    return n;
}

PageFrame* PaginationBench::Page(int n) const {
    PageFrame* p = view.firstPage;
    // Page(3) steps twice; a number past the last page gives null.
    while (p && --n > 0)
        p = p->next;
    return p;
}

std::u16string PaginationBench::PageText(int n) const {
    PageTextBuffer out;
    PageTextWalk walk;
    if (PageFrame* p = Page(n)) CollectPageText(*p, walk, out, true, {.all = true});
    return out.text.text;
}

int PaginationBench::LinesOnPage(int n) const {
    int count = 0;
    if (PageFrame* p = Page(n)) {
        for (const TextArea* a = p->firstArea.get(); a; a = a->next.get())
            count += a->lineCount;
    }
    return count;
}

} // namespace pageview::testing
