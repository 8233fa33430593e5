#pragma once

#include "syntax/TokenSpan.h"

#include <QList>

// Keeping a span list in step with the text it colours while the text
// changes, and telling which parts of the text two span lists colour
// differently.

// A stretch of the text, in UTF-16 code units: [start, end).
struct TextRange
{
    int start = 0;
    int end = 0;
    bool operator==(const TextRange &) const = default;
};

// Moves the spans through one change of the text: `removed` characters at
// `position` replaced by `added` ones. Spans after the change shift by the
// difference; spans inside the removed characters go; a span the change cuts
// keeps the characters it still covers. Characters added strictly inside a
// span belong to it (typing inside a string or a comment keeps its colour);
// characters added at a span's edge or between spans belong to none. Costs a
// pass over the spans after the change.
void moveSpans(QList<TokenSpan> &spans, int position, int removed, int added);

// The stretches of text whose kind differs between the two span lists, a
// span of kind Other counting as none; in order, apart, each as long as it
// can be. Both lists sorted and without overlaps.
QList<TextRange> differingRanges(const QList<TokenSpan> &before, const QList<TokenSpan> &after);
