/*
 * Expands a replacement text for each match by reusing a parsed template of literal stretches and
 * group references, cached per last captured group index. expand first checks whether anything
 * needs expanding, then asks templateFor for the template, which parse builds once, with groupAt
 * deciding each reference. When the template is not exact, or a captured text holds a "$", it
 * falls back to expandStepByStep, which gives the result through expandReplacement.
 */
#include "search/ReplacementExpander.h"

#include "search/FindReplace.h"

ReplacementExpander::ReplacementExpander(const QString &text, bool isRegularExpression)
    : replacementText(text)
    , regularExpression(isRegularExpression)
{
}

QString ReplacementExpander::expand(const QRegularExpressionMatch &match, QStringView original)
{
    if (!regularExpression || !replacementText.contains(QLatin1Char('$')))
        return replacementText;

    const int lastGroup = match.lastCapturedIndex();
    const Template &parsed = templateFor(lastGroup);
    if (!parsed.exact)
        return expandStepByStep(match, original);

    // The first pass only totals the output size so the string is reserved once; the second pass
    // fills it.
    qsizetype size = 0;
    for (const Piece &piece : parsed.pieces) {
        if (piece.group < 0) {
            size += piece.length;
            continue;
        }
        const QStringView captured = capturedIn(original, match, piece.group);
        // A captured "$" would be read again by the steps for lower groups.
        if (captured.contains(QLatin1Char('$')))
            return expandStepByStep(match, original);
        size += captured.size();
    }

    QString text;
    text.reserve(size);
    for (const Piece &piece : parsed.pieces) {
        if (piece.group < 0)
            text += QStringView(replacementText).mid(piece.start, piece.length);
        else
            text += capturedIn(original, match, piece.group);
    }
    return text;
}

QString ReplacementExpander::expandStepByStep(const QRegularExpressionMatch &match, QStringView original) const
{
    // The options mark regular-expression mode so that expandReplacement reads "$n" as group
    // references.
    return expandReplacement(replacementText, match, original, SearchOptions{QString(), replacementText, false, true});
}

const ReplacementExpander::Template &ReplacementExpander::templateFor(int lastGroup)
{
    // A std::map keeps element addresses across insertions, so the returned reference stays valid
    // when templates for other group counts are added.
    auto found = templates.find(lastGroup);
    if (found == templates.end())
        found = templates.emplace(lastGroup, parse(lastGroup)).first;
    return found->second;
}

// The group the "$" at the given offset stands for, or -1. Among the numbers
// its digits begin with, the highest one not above the last group wins, since
// that group's step comes first.
int ReplacementExpander::groupAt(qsizetype dollar, int lastGroup, qsizetype *referenceLength) const
{
    // Example: with lastGroup 5, "$12" gives group 1 and length 2, since 12 is too high; with
    // lastGroup 12 it gives group 12 and length 3. After a leading 0 no more digits are read, so
    // "$05" is group 0 followed by a literal 5.
    int group = -1;
    int value = 0;
    for (qsizetype i = dollar + 1; i < replacementText.size(); ++i) {
        const char16_t character = replacementText.at(i).unicode();
        if (character < u'0' || character > u'9')
            break;
        const int digit = character - u'0';
        if (i > dollar + 1 && value == 0)
            break;
        value = value * 10 + digit;
        if (value > lastGroup)
            break;
        group = value;
        *referenceLength = i - dollar + 1;
    }
    return group;
}

ReplacementExpander::Template ReplacementExpander::parse(int lastGroup) const
{
    Template parsed;
    qsizetype literalStart = 0;
    // Set while the previous character is a "$" that starts no reference, as the first one in
    // "$$1"; any other character clears it.
    bool afterLiteralDollar = false;
    const auto endLiteral = [&](qsizetype end) {
        if (end > literalStart)
            parsed.pieces.append({literalStart, end - literalStart, -1});
    };

    for (qsizetype i = 0; i < replacementText.size();) {
        if (replacementText.at(i) != QLatin1Char('$')) {
            afterLiteralDollar = false;
            ++i;
            continue;
        }
        qsizetype referenceLength = 0;
        const int group = groupAt(i, lastGroup, &referenceLength);
        if (group < 0) {
            afterLiteralDollar = true;
            ++i;
            continue;
        }
        // A "$" kept as written just before a reference could join the digits
        // of the captured text, or what follows it, into a new reference.
        if (afterLiteralDollar) {
            parsed.exact = false;
            return parsed;
        }
        endLiteral(i);
        parsed.pieces.append({i, referenceLength, group});
        i += referenceLength;
        literalStart = i;
    }
    // The text after the last reference becomes the final literal piece; a text with no reference
    // becomes a single literal piece.
    endLiteral(replacementText.size());
    return parsed;
}
