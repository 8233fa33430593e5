/*
 * Finds the foldable line ranges of an editor's text and hides or shows the blocks in them.
 * foldRegions() makes one pass over the raw text, lines by block number. Braces pair in every
 * language. Indentation-based languages add regions by indent and Markdown by heading level; both
 * share one stack of openers. The result is sorted outermost first. foldBlocks() picks regions,
 * hides the blocks after each header and makes the editor read-only. unfoldAll() takes that
 * read-only state as the sign that something is folded, and undoes it.
 */
#include "editor/Folding.h"

#include "editor/Editor.h"
#include "syntax/Syntax.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

// A line that may open a region, with the indent width or heading level that a later line must
// fall to or below to close it.
struct Opener
{
    int line;
    int level;
};

bool isIndentationLanguage(const QString &languageId)
{
    static const QSet<QString> ids{QStringLiteral("python"), QStringLiteral("yaml"),         QStringLiteral("nim"),
                                   QStringLiteral("coffeescript"), QStringLiteral("pug"), QStringLiteral("haml")};
    return ids.contains(languageId);
}

bool isBlank(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// Counts leading whitespace, a tab as four columns, so "\t  x" is 6 wide; the first other
// character ends the count.
int indentationWidth(QStringView text)
{
    int width = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(' '))
            width += 1;
        else if (c == QLatin1Char('\t'))
            width += 4;
        else
            break;
    }
    return width;
}

// A Markdown code fence: a run of at least three backticks or tildes,
// indented by at most three spaces. Length 0 when the line is none.
struct Fence
{
    QChar marker;
    qsizetype length = 0;
    QStringView rest;
};

Fence fenceOn(QStringView line)
{
    qsizetype indent = 0;
    while (indent < line.size() && indent < 4 && line.at(indent) == QLatin1Char(' '))
        ++indent;
    // Four leading spaces stop the loop at indent 4, so such a line is indented code and no fence;
    // a line of only spaces is none either.
    if (indent > 3 || indent == line.size())
        return {};
    const QChar marker = line.at(indent);
    if (marker != QLatin1Char('`') && marker != QLatin1Char('~'))
        return {};
    qsizetype end = indent;
    while (end < line.size() && line.at(end) == marker)
        ++end;
    if (end - indent < 3)
        return {};
    return {marker, end - indent, line.sliced(end)};
}

// A backtick fence's info string cannot hold a backtick: the line is inline code.
bool opensFence(const Fence &fence)
{
    return fence.length > 0 && !(fence.marker == QLatin1Char('`') && fence.rest.contains(QLatin1Char('`')));
}

bool closesFence(const Fence &fence, const Fence &open)
{
    const auto isSpaceOrTab = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // The closer must use the same marker and be at least as long, with nothing but spaces or tabs
    // after it. For example, "````" closes "```js", but "``` x" does not.
    return fence.marker == open.marker && fence.length >= open.length
        && std::all_of(fence.rest.cbegin(), fence.rest.cend(), isSpaceOrTab);
}

// Pops every opener at or above the level, closing its region on the line
// before the one that ended it.
void closeOpeners(QList<Opener> &openers, int level, int line, QList<FoldRegion> &regions)
{
    while (!openers.isEmpty() && level <= openers.last().level) {
        const int header = openers.takeLast().line;
        if (line - 1 > header)
            regions.append({header, line - 1});
    }
}

// Pairs braces on a stack that carries over from line to line. An unmatched '}' is ignored, and a
// pair on a single line makes no region.
void bracePass(QStringView text, int line, int blockStart, const Syntax *syntax, QList<int> &braces,
               QList<FoldRegion> &regions)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('{') && c != QLatin1Char('}'))
            continue;
        // The raw text has one separator per block, so an offset into it is also the document
        // position that the syntax is asked about.
        if (syntax->isInCommentOrString(blockStart + int(i)))
            continue;
        if (c == QLatin1Char('{')) {
            braces.append(line);
        } else if (!braces.isEmpty()) {
            const int opened = braces.takeLast();
            if (opened < line)
                regions.append({opened, line});
        }
    }
}

void refreshView(Editor *editor)
{
    QTextDocument *document = editor->document();
    // Marks the whole document dirty so the layout measures each block again with its new
    // visibility.
    document->markContentsDirty(0, document->characterCount());
    editor->viewport()->update();
    editor->gutter->update();
}

} // namespace

QList<FoldRegion> foldRegions(const Editor *editor)
{
    const QTextDocument *document = editor->document();
    const QString &languageId = editor->syntax->languageId();
    // Documents over the limit get no regions, so folding does nothing on them.
    if (document->characterCount() > foldingCharacterLimit)
        return {};

    // The heading's hashes must be followed by a space or tab, so "#tag" is no heading.
    static const QRegularExpression headingPattern(QStringLiteral("^(#{1,6})[ \t]+"));

    const bool byIndentation = isIndentationLanguage(languageId);
    const bool byHeadings = languageId == QLatin1String("markdown");

    QList<int> braces;
    QList<Opener> openers;
    QList<FoldRegion> regions;
    int previousLine = -1;
    int previousIndent = 0;
    Fence openFence;

    // The raw text is the blocks joined by paragraph separators: walking it
    // gives each line and its position without a lookup per block.
    const QString text = document->toRawText();
    int line = 0;
    // The `<=` test also visits the empty line after a trailing separator. lineStart then passes
    // the end by one, and the loop stops.
    for (qsizetype lineStart = 0; lineStart <= text.size(); ++line) {
        qsizetype lineEnd = text.indexOf(QChar::ParagraphSeparator, lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QStringView lineText = QStringView(text).sliced(lineStart, lineEnd - lineStart);
        bracePass(lineText, line, int(lineStart), editor->syntax, braces, regions);

        if (byIndentation && !isBlank(lineText)) {
            const int indent = indentationWidth(lineText);
            closeOpeners(openers, indent, line, regions);
            // Only the last non-blank line before a deeper one opens a region, at that line's own
            // indent. Blank lines neither close nor open one.
            if (previousLine >= 0 && indent > previousIndent)
                openers.append({previousLine, previousIndent});
            previousLine = line;
            previousIndent = indent;
        }

        // Lines inside a fenced code block are code, whatever they start with.
        const Fence fence = byHeadings ? fenceOn(lineText) : Fence();
        // This step only has effect in Markdown: elsewhere the fence has length 0, so it opens
        // nothing.
        if (openFence.length > 0) {
            if (closesFence(fence, openFence))
                openFence = {};
        } else if (opensFence(fence)) {
            openFence = fence;
        } else if (byHeadings && lineText.startsWith(QLatin1Char('#'))) {
            const QRegularExpressionMatch heading = headingPattern.match(lineText);
            if (heading.hasMatch()) {
                // The level is the number of hashes, so a "##" heading closes any open level-2 to
                // level-6 sections above it.
                const int level = int(heading.capturedLength(1));
                closeOpeners(openers, level, line, regions);
                openers.append({line, level});
            }
        }
        lineStart = lineEnd + 1;
    }

    // Openers still open at the end of the text run to the last block.
    const int lastLine = document->blockCount() - 1;
    while (!openers.isEmpty()) {
        const int header = openers.takeLast().line;
        if (lastLine > header)
            regions.append({header, lastLine});
    }

    // Equal starts sort longer first, so an enclosing region comes before the regions inside it;
    // foldBlocks relies on this.
    std::sort(regions.begin(), regions.end(), [](const FoldRegion &a, const FoldRegion &b) {
        return a.first != b.first ? a.first < b.first : a.last > b.last;
    });
    return regions;
}

int foldBlocks(Editor *editor, bool all)
{
    QTextDocument *document = editor->document();
    const QList<FoldRegion> regions = foldRegions(editor);
    const int cursorLine = editor->textCursor().blockNumber();
    if (regions.isEmpty())
        return 0;

    QList<FoldRegion> selected;
    if (all) {
        selected = regions;
    } else {
        const FoldRegion *innermost = nullptr;
        for (const FoldRegion &region : regions) {
            if (region.first > cursorLine || cursorLine > region.last)
                continue;
            // Among regions that hold the cursor, the shortest wins; on a tie, the first in sorted
            // order is kept.
            if (!innermost || region.last - region.first < innermost->last - innermost->first)
                innermost = &region;
        }
        if (!innermost)
            return 0;
        selected.append(*innermost);
    }

    // Clears any earlier fold, so the chosen regions alone end up hidden.
    unfoldAll(editor);
    // The cursor goes to the first chosen header, which stays visible, so it is not left inside a
    // hidden block.
    editor->setTextCursor(QTextCursor(document->findBlockByNumber(selected.first().first)));

    int covered = -1;
    int count = 0;
    for (const FoldRegion &region : selected) {
        // A region already inside hidden lines is skipped. One that overlaps them only hides its
        // lines past the covered end.
        if (region.last <= covered)
            continue;
        QTextBlock block = document->findBlockByNumber(std::max(region.first, covered) + 1);
        for (; block.isValid() && block.blockNumber() <= region.last; block = block.next()) {
            block.setVisible(false);
            ++count;
        }
        covered = region.last;
    }

    // Read-only both blocks edits to hidden text and marks the editor as folded for unfoldAll.
    editor->setReadOnly(count > 0);
    refreshView(editor);
    return count;
}

void unfoldAll(Editor *editor)
{
    if (!editor->isReadOnly())
        return;
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next())
        block.setVisible(true);
    editor->setReadOnly(false);
    refreshView(editor);
}
