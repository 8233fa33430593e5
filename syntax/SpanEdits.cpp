#include "syntax/SpanEdits.h"

#include <algorithm>
#include <climits>

void moveSpans(QList<TokenSpan> &spans, int position, int removed, int added)
{
    const int removedEnd = position + removed;
    const int shift = added - removed;
    const auto firstReached = std::partition_point(spans.cbegin(), spans.cend(),
                                                   [position](const TokenSpan &span) { return span.end() <= position; });
    qsizetype read = firstReached - spans.cbegin();
    qsizetype write = read;
    TokenSpan *data = spans.data();

    // The spans the change reaches: they start before its removed characters
    // end and end after it begins.
    for (; read < spans.size() && data[read].start < removedEnd; ++read) {
        const TokenSpan span = data[read];
        const bool keepsBefore = span.start < position;
        const bool keepsAfter = span.end() > removedEnd;
        if (keepsBefore && keepsAfter)
            data[write++] = {span.start, span.length + shift, span.kind};
        else if (keepsBefore)
            data[write++] = {span.start, position - span.start, span.kind};
        else if (keepsAfter)
            data[write++] = {position + added, span.end() - removedEnd, span.kind};
    }
    // A span that starts where the removed characters end, or where the
    // added ones go in, stays out of them. When the change removed no span,
    // as typing does, the rest only shifts, in place.
    if (write == read) {
        for (qsizetype i = read; i < spans.size(); ++i)
            data[i].start += shift;
        return;
    }
    for (; read < spans.size(); ++read) {
        data[write] = data[read];
        data[write++].start += shift;
    }
    spans.resize(write);
}

namespace {

// Walks one span list along the text: the kind at a position, and the next
// position where it may change.
class SpanWalk
{
public:
    explicit SpanWalk(const QList<TokenSpan> &walked)
        : spans(walked)
    {
    }

    void moveTo(int position)
    {
        while (index < spans.size() && spans.at(index).end() <= position)
            ++index;
    }

    // Other colours nothing, like no span at all.
    TokenKind kindAt(int position) const
    {
        if (index < spans.size() && spans.at(index).start <= position)
            return spans.at(index).kind;
        return TokenKind::Other;
    }

    int nextBoundaryAfter(int position) const
    {
        if (index == spans.size())
            return INT_MAX;
        const TokenSpan &span = spans.at(index);
        return span.start > position ? span.start : span.end();
    }

private:
    const QList<TokenSpan> &spans;
    qsizetype index = 0;
};

} // namespace

QList<TextRange> differingRanges(const QList<TokenSpan> &before, const QList<TokenSpan> &after)
{
    QList<TextRange> ranges;
    SpanWalk first(before);
    SpanWalk second(after);
    int position = 0;
    if (!before.isEmpty() || !after.isEmpty()) {
        position = std::min(before.isEmpty() ? INT_MAX : before.first().start,
                            after.isEmpty() ? INT_MAX : after.first().start);
    }
    while (position < INT_MAX) {
        first.moveTo(position);
        second.moveTo(position);
        const int next = std::min(first.nextBoundaryAfter(position), second.nextBoundaryAfter(position));
        if (first.kindAt(position) != second.kindAt(position)) {
            if (!ranges.isEmpty() && ranges.last().end == position)
                ranges.last().end = next;
            else
                ranges.append({position, next});
        }
        position = next;
    }
    return ranges;
}
