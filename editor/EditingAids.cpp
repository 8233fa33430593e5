/*
 * Highlights the bracket beside the cursor together with its partner, and passes active-row colour
 * lookups to Preferences keyed by theme name and darkness. matchBrackets chooses the bracket,
 * findPartner scans for the partner while skipping comments and strings, and bracketHighlight
 * builds the bold, selection-coloured one-character highlights it appends.
 */
#include "editor/EditingAids.h"

#include "editor/Editor.h"
#include "settings/Preferences.h"
#include "syntax/Syntax.h"
#include "syntax/Themes.h"

#include <QTextBlock>

// Openers sit at even indices and closers at odd ones, so kind ^ 1 gives the partner and an even
// kind scans forward: ')' at 1 pairs with '(' at 0 and scans backward.
static const QString bracketPairs = QStringLiteral("()[]{}");

// Scans for the partner of the bracket at the position, block by block over
// the block texts, which is much faster than asking the document for every
// character. The line breaks between blocks are never brackets.
static int findPartner(Editor *editor, int position, int kind)
{
    const QChar same = bracketPairs.at(kind);
    const QChar other = bracketPairs.at(kind ^ 1);
    const bool forward = kind % 2 == 0;
    const QTextDocument *document = editor->document();
    const int first = qMax(position - bracketSearchLimit, 0);
    // characterCount() includes the document's final paragraph separator, so minus 2 is the last
    // real character.
    const int last = qMin(position + bracketSearchLimit, document->characterCount() - 2);

    // The starting bracket counts as depth 1; each further same bracket raises it and each partner
    // lowers it. For "(a(b)c)" from 0, the inner ')' brings it back to 1 and the final ')' to 0.
    int depth = 1;
    for (QTextBlock block = document->findBlock(position); block.isValid();
         block = forward ? block.next() : block.previous()) {
        const int start = block.position();
        const QString text = block.text();
        const int from = forward ? qMax(position + 1, start) : qMin(position - 1, start + int(text.size()) - 1);
        const int to = forward ? qMin(last, start + int(text.size()) - 1) : qMax(first, start);
        const int step = forward ? 1 : -1;
        for (int p = from; forward ? p <= to : p >= to; p += step) {
            const QChar character = text.at(p - start);
            if ((character != same && character != other) || editor->syntax->isInCommentOrString(p))
                continue;
            depth += character == same ? 1 : -1;
            if (depth == 0)
                return p;
        }
        // Ends the walk at the block that crosses the limit instead of visiting every remaining
        // block.
        if (forward ? start + block.length() > last : start <= first)
            break;
    }
    return -1;
}

static QTextEdit::ExtraSelection bracketHighlight(Editor *editor, int position, const QColor &background)
{
    QTextEdit::ExtraSelection highlight;
    highlight.cursor = QTextCursor(editor->document());
    highlight.cursor.setPosition(position);
    highlight.cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    highlight.format.setBackground(background);
    highlight.format.setFontWeight(QFont::Bold);
    return highlight;
}

void matchBrackets(Editor *editor, QList<QTextEdit::ExtraSelection> &list)
{
    const QTextCursor cursor = editor->textCursor();
    if (editor->isReadOnly() || cursor.hasSelection())
        return;

    QTextDocument *document = editor->document();
    int position = cursor.position();
    // The bracket right of the cursor wins; only without one does the character to its left count,
    // so between ')' and '(' the '(' is matched.
    int kind = bracketPairs.indexOf(document->characterAt(position));
    if (kind < 0) {
        if (position == 0)
            return;
        --position;
        kind = bracketPairs.indexOf(document->characterAt(position));
        if (kind < 0)
            return;
    }
    // A bracket in a comment or string gets no partner, matching how findPartner skips them.
    if (editor->syntax->isInCommentOrString(position))
        return;

    const int partner = findPartner(editor, position, kind);
    if (partner < 0)
        return;
    const QColor background = editor->theme().selection;
    list.append(bracketHighlight(editor, position, background));
    list.append(bracketHighlight(editor, partner, background));
}

QString activeRowColorKey(const Theme &theme)
{
    return Preferences::activeRowColorKey(theme.name, theme.dark);
}

QColor activeRowColor(const Theme &theme)
{
    return Preferences::activeRowColor(theme.name, theme.dark, theme.activeRow);
}
