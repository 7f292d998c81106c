// Classification: copies the source text of one display line into the work buffer and gives every unit
// its CharCell (body text or hidden markup, the open ranges' effect, clusters, sideways characters,
// tate-chu-yoko, gaiji), calls the annotation recogniser for every top-level note, and handles the
// library's front matter and the collection of block headings.
#pragma once

#include <cstdint>
#include <memory>

#include "compose/compose_context.h"

namespace compose {

// result is the LineComposeResult of the composition (in and out). Returns the cell count.
int16_t ClassifyLineCells(ComposeContext& ctx, uint16_t& result);

class LineClassifier;

// The same classification in steps: a composer that needs only the start of a long line classifies that
// much first and the rest only when it turns out to be needed.
class PartialClassification {
public:
    PartialClassification(ComposeContext& ctx, uint16_t& result);
    ~PartialClassification();
    PartialClassification(const PartialClassification&) = delete;
    PartialClassification& operator=(const PartialClassification&) = delete;

    // Classifies on up to stop cells (or to the line's end); false once the line is classified whole.
    bool Continue(int stop = kCellCapacity);
    // After a stop: 1 when the cells so far and the state are those the whole line gives, whatever the
    // rest of the line is (nothing open, and what follows reaches back no further than the stop's last
    // units); 0 when not at this stop, but perhaps a few units on; -1 when not on this line; 2 when quiet
    // but for notes later in the line, which may reach back or change the state: the cells so far are the
    // whole line's only once the rest is classified too. groupsLater: the rest may hold a tate-chu-yoko
    // group, whose measuring may reach back to an earlier group.
    int StoppedQuietly(bool& groupsLater);
    // The cells classified so far.
    int Count() const;
    // Ends the classification; the cell count. After a quiet stop it may be called, then Continue and
    // Finish again.
    int16_t Finish();

private:
    std::unique_ptr<LineClassifier> classifier_;
};

} // namespace compose
