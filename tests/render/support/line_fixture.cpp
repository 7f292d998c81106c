/*
 * Sets up what a line-drawing test needs: source text in a store, display lines with runs over it,
 * and a request pointing at the fixture's own members. Both constructors go through Init, and
 * FillRuns builds the runs for the constructor's line and for those AddLine chains on. The
 * destructor releases the store's blocks.
 */
#include "line_fixture.h"

namespace render::testing {

namespace {

// link is the slot to fill next, first the line's firstRun and then each new run's next, so order
// is kept and the first run needs no special case.
void FillRuns(compose::DisplayLine& line, const std::vector<RunSpec>& runs, fonts::FontSet* set) {
    std::unique_ptr<compose::TextRun>* link = &line.firstRun;
    for (const RunSpec& r : runs) {
        *link = std::make_unique<compose::TextRun>();
        (*link)->count = static_cast<int16_t>(r.count);
        (*link)->flags = r.flags;
        (*link)->targetStyle = r.fontByte;
        (*link)->level = r.level;
        (*link)->fontSet = set;
        link = &(*link)->next;
    }
}

} // namespace

LineFixture::LineFixture(std::u16string source, const std::vector<RunSpec>& runs, bool vertical)
    : set(MakeFakeFontSet(vertical)), surface(set->gdiFonts[fonts::Base]),
      surfaceD2D(set->dwVariants[fonts::Base].layout.Get()) {
    Init({std::move(source)}, vertical);
    line.textBlock = store.firstBlock;
    FillRuns(line, runs, set.get());
    // With last set, AddLine appends a new line; the other constructor leaves it null, so the
    // first AddLine fills line itself.
    last = &line;
}

LineFixture::LineFixture(const std::vector<std::u16string>& sources, bool vertical)
    : set(MakeFakeFontSet(vertical)), surface(set->gdiFonts[fonts::Base]),
      surfaceD2D(set->dwVariants[fonts::Base].layout.Get()) {
    Init(sources, vertical);
}

void LineFixture::Init(const std::vector<std::u16string>& sources, bool) {
    text::InitTextStore(store);
    bool startsBlock = true;
    for (const std::u16string& s : sources)
        text::AddStoreLine(store, startsBlock, s);
    settings::ConstructScaleContext(scale);
    // At 96 dpi an inch is 96 pixels, so a metric of 0.125 inch comes to 12.
    settings::SetDeviceDpi(scale, 96, 96);
    settings.Aozora = 1;
    request.line = &line;
    request.area = {0, 0, 600, 400};
    request.scale = &scale;
    request.clip = request.area;
    request.settings = &settings;
    request.carried = &carried;
}

LineFixture::~LineFixture() {
    text::FreeTextBlocks(store);
}

compose::DisplayLine& LineFixture::AddLine(int sourceLine, const std::vector<RunSpec>& runs, int charIndex) {
    compose::DisplayLine* target = &line;
    if (last) {
        last->next = std::make_unique<compose::DisplayLine>();
        target = last->next.get();
    }
    target->textBlock = store.firstBlock;
    target->lineIndex = static_cast<int16_t>(sourceLine);
    target->charIndex = static_cast<int16_t>(charIndex);
    FillRuns(*target, runs, set.get());
    last = target;
    return *target;
}

std::vector<std::u16string> LineFixture::DrawnTexts() const {
    std::vector<std::u16string> out;
    for (const auto& t : surface.texts)
        out.push_back(t.text);
    return out;
}

} // namespace render::testing
