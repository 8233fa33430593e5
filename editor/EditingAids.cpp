#include "editor/EditingAids.h"

#include "app/Services.h"
#include "editor/Editor.h"
#include "syntax/Syntax.h"
#include "syntax/Themes.h"

#include <QSettings>
#include <QTextBlock>

static const QString bracketPairs = QStringLiteral("()[]{}");

// Walks the document one character at a time from a start position, reading
// whole block texts rather than asking the document for every character.
class CharacterWalk
{
public:
    CharacterWalk(QTextDocument *document, int position)
        : block(document->findBlock(position))
        , text(block.text())
        , position(position)
    {
    }

    QChar character() const
    {
        const int index = position - block.position();
        return index < text.size() ? text.at(index) : QChar(QChar::ParagraphSeparator);
    }

    void step(int direction)
    {
        position += direction;
        if (position < block.position() || position >= block.position() + block.length()) {
            block = direction > 0 ? block.next() : block.previous();
            text = block.text();
        }
    }

    QTextBlock block;
    QString text;
    int position;
};

static int findPartner(Editor *editor, int position, int kind)
{
    const QChar same = bracketPairs.at(kind);
    const QChar other = bracketPairs.at(kind ^ 1);
    const int direction = kind % 2 == 0 ? 1 : -1;
    const int last = editor->document()->characterCount() - 2;
    const int end = direction > 0 ? qMin(position + bracketSearchLimit, last) : qMax(position - bracketSearchLimit, 0);

    int depth = 1;
    CharacterWalk walk(editor->document(), position);
    while (walk.position != end) {
        walk.step(direction);
        const QChar character = walk.character();
        if ((character != same && character != other) || editor->syntax->isInCommentOrString(walk.position))
            continue;
        depth += character == same ? 1 : -1;
        if (depth == 0)
            return walk.position;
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
    int kind = bracketPairs.indexOf(document->characterAt(position));
    if (kind < 0) {
        if (position == 0)
            return;
        --position;
        kind = bracketPairs.indexOf(document->characterAt(position));
        if (kind < 0)
            return;
    }
    if (editor->syntax->isInCommentOrString(position))
        return;

    const int partner = findPartner(editor, position, kind);
    if (partner < 0)
        return;
    const QColor background = currentTheme().selection;
    list.append(bracketHighlight(editor, position, background));
    list.append(bracketHighlight(editor, partner, background));
}

QString activeRowColorKey(const Theme &theme)
{
    if (theme.name == QLatin1String("Classic") || theme.name == QLatin1String("Studio"))
        return theme.dark ? QStringLiteral("rowDark") : QStringLiteral("rowLight");
    return QStringLiteral("activeRowColor/") + theme.name;
}

QColor activeRowColor(const Theme &theme)
{
    return appSettings().value(activeRowColorKey(theme), theme.activeRow).value<QColor>();
}
