/*
 * Walks a text from its first block and stacks the composed display lines across an area until a
 * line is cut, does not fit or asks for a break. Each call to Next goes on from what the last one
 * left: the source position in next_, the state words, the carried word, the box extents and the
 * room used up in position_. A full area is only noted in areaFull_, and the following call opens
 * the new one. A line that did not fit is kept in waiting_ and handed out first there.
 */
#include "compose/compose_walk.h"

namespace compose {

namespace PF = ParagraphFlags;
namespace LS = LayoutState;
namespace RS = RangeState;
namespace R = LineComposeResult;

ComposeWalk::ComposeWalk(const text::TextStore& store, const fonts::FontSetList& fontSets,
                         MeasureBackend& measure, const settings::WindowSettings& settings,
                         const settings::ScaleContext& scale, AreaSize area, std::u16string_view documentPath)
    : fontSets_(fontSets), measure_(measure), settings_(settings), scale_(scale), area_(area),
      documentPath_(documentPath), cells_(std::make_unique<CellArray>()),
      tabs_(std::make_unique<TabStopList>()) {
    InitParagraphFormat(paragraph);
    if (fontSets.current) ResetCharCellFonts(*cells_, fonts::KeyOf(*fontSets.current));
    next_.block = store.firstBlock;
}

int ComposeWalk::runUnits() const {
    int units = 0;
    for (const TextRun* r = line_ ? line_->firstRun.get() : nullptr; r; r = r->next.get())
        units += r->count;
    return units;
}

void ComposeWalk::NewArea() {
    ++areas_;
    position_ = 0;
    startedArea_ = true;
    areaFull_ = false;
    // The page loop clears the break requests when it starts the new page.
    state.layoutState &= ~(LS::NewPage | LS::NewLeaf | LS::NewSpread);
    // No picture stands above an area's first line; a line waiting from the last area was composed so.
    if (!waiting_) state.rangeState &= ~RS::PictureBits;
    // An open block box runs on into the new area with the extents gathered so far. Otherwise they
    // restart at the opposite ends of int16_t, so that the first value compared replaces both.
    if (!(state.rangeState & RS::BlockBox)) {
        boxMin_ = 32767;
        boxMax_ = -32768;
    }
}

bool ComposeWalk::Next() {
    startedArea_ = false;
    if (areaFull_) NewArea();
    if (waiting_) {
        // The line that did not fit opens this area; the next goes after its advance.
        line_ = std::move(waiting_);
        line_->position = 0;
        // The line keeps the runs it was composed with; only its advance is measured anew. next_
        // already points past it, so start_ is read back from the line itself.
        advance_ = MeasureLineAdvance(*line_, scale_, area_.unit, settings_);
        position_ = advance_;
        start_ = {line_->textBlock, line_->lineIndex, line_->charIndex};
        return true;
    }
    if (!next_.block) return false;
    start_ = next_;
    auto line = std::make_unique<DisplayLine>();
    line->firstRun = std::make_unique<TextRun>();
    line->textBlock = next_.block;
    line->lineIndex = next_.lineIndex;
    line->charIndex = next_.charIndex;
    line->paragraphFormat = &paragraph;
    line->position = position_;
    if (state.paragraphFlags & (PF::ContinuesParagraph | PF::ParagraphCut))
        line->lineFlags = kLineContinuesParagraph;
    state.paragraphFlags &= ~(PF::Heading1Recorded | PF::Heading2Recorded | PF::Heading3Recorded);

    ComposeRequest q;
    q.line = line.get();
    q.measure = &measure_;
    q.cells = cells_.get();
    q.tabs = tabs_.get();
    q.scale = &scale_;
    q.unit = area_.unit;
    q.fontSets = &fontSets_;
    q.next = &next_;
    // With an extent of 500 and 480 used, 20 is left for this line. The full extent goes along for
    // a line that has to open the next area.
    q.extentLeft = area_.extent - position_;
    q.areaExtent = area_.extent;
    q.lineLength = area_.lineLength;
    q.advance = &advance_;
    q.settings = &settings_;
    q.state = &state;
    q.carriedWord = &carriedWord;
    q.documentPath = documentPath_;
    q.boxMin = &boxMin_;
    q.boxMax = &boxMax_;
    q.headings = &headings;
    q.titles = &titles;
    q.blockNumber = &blockNumber_;
    // Composition changes these in place, so a second try needs them as they were. Headings are
    // restored by count, which undoes appended entries only.
    const CarriedState before = state;
    const uint16_t wordBefore = carriedWord;
    const int32_t blockBefore = blockNumber_;
    const size_t headingsBefore = headings.entries.size();
    const TitleLineTable titlesBefore = titles;
    result_ = ComposeDisplayLine(q);

    if ((result_ & R::DoesNotFit) && (before.rangeState & RS::PictureBits)) {
        // The line opens the next area, where no picture stands above it: composed again without one.
        state = before;
        state.rangeState &= ~RS::PictureBits;
        carriedWord = wordBefore;
        blockNumber_ = blockBefore;
        headings.entries.resize(headingsBefore);
        titles = titlesBefore;
        line->firstRun = std::make_unique<TextRun>();
        line->markRanges.reset();
        result_ = ComposeDisplayLine(q);
    }
    if (result_ & R::DoesNotFit) {
        state.paragraphFlags |= PF::LineWaiting;
        waiting_ = std::move(line);
        areaFull_ = true;
        line_.reset();
        // Goes one level deep: areaFull_ opens the new area and waiting_ is returned from there,
        // with result_ still holding DoesNotFit.
        return Next();
    }
    line_ = std::move(line);
    if (state.rangeState & RS::BoxExtentsUpdated)
        state.rangeState &= ~(RS::BoxExtentsUpdated | RS::BlockBoxFirstLine);
    position_ += advance_;
    if (result_ & R::RowCut) {
        line_->lineFlags |= kLineNotParagraphEnd;
        // The rest of the paragraph opens the next area, and this flag marks that line as a
        // continuation. Returning here also keeps carriedWord, which is cleared below for an uncut
        // line.
        state.paragraphFlags |= PF::ParagraphCut;
        areaFull_ = true;
        return true;
    }
    carriedWord = 0;
    if (result_ & (R::LineEndReached | R::TextEndReached)) {
        state.paragraphFlags &= ~PF::ContinuesParagraph;
    } else {
        line_->lineFlags |= kLineNotParagraphEnd;
        state.paragraphFlags |= PF::ContinuesParagraph;
    }
    state.paragraphFlags &= ~PF::ParagraphCut;
    if (state.layoutState & (LS::NewPage | LS::NewLeaf | LS::NewSpread | LS::NewColumn)) {
        // The column request ends here, while the page, leaf and spread requests stay readable in
        // state until NewArea clears them.
        state.layoutState &= ~LS::NewColumn;
        areaFull_ = true;
    }
    return true;
}

} // namespace compose
