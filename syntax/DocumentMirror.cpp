#include "syntax/DocumentMirror.h"

#include <QTextCursor>
#include <QTextDocument>

DocumentMirror::DocumentMirror(QTextDocument *followed, QObject *parent)
    : QObject(parent)
    , document(followed)
{
    copy = read(0, documentLength());
    // A document reports its changes only once it has a layout; its first
    // would report the whole text as added.
    followed->documentLayout();
    connect(followed, &QTextDocument::contentsChange, this, &DocumentMirror::follow);
}

void DocumentMirror::load(const QString &text, const std::function<void()> &setText)
{
    loading = true;
    setText();
    loading = false;
    if (!document)
        return;
    copy = text.size() == documentLength() ? PieceText(text) : PieceText(read(0, documentLength()));
}

void DocumentMirror::follow(int reportedPosition, int removed, int added)
{
    if (loading || !document)
        return;
    const qsizetype position = qMax(reportedPosition, 0);
    const qsizetype oldLength = copy.size();
    const qsizetype newLength = documentLength();
    const qsizetype start = qMin(position, qMin(oldLength, newLength));
    // What follows the report's stretch, in the text before and after the
    // change; the shorter is surely unchanged.
    const qsizetype unchangedEnd = qMin(oldLength - qMin(position + qMax(removed, 0), oldLength),
                                        newLength - qMin(position + qMax(added, 0), newLength));
    copy.replace(start, oldLength - unchangedEnd - start, read(start, newLength - unchangedEnd));
}

// The document's characters from one position to another, with LF between
// blocks. A selection's text is put together fragment by fragment, several
// times slower per character than the raw text of the whole document, so a
// stretch of more than a quarter of the document is cut out of that.
QString DocumentMirror::read(qsizetype from, qsizetype to) const
{
    if (from >= to)
        return {};
    QString text;
    if (to - from > documentLength() / 4) {
        text = document->toRawText();
        if (to - from < text.size())
            text = text.sliced(from, to - from);
    } else {
        QTextCursor cursor(document);
        cursor.setPosition(int(from));
        cursor.setPosition(int(to), QTextCursor::KeepAnchor);
        text = cursor.selectedText();
    }
    return text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// The length of its text: one position less than it has, since the last
// block has a position after its end but no separator there.
qsizetype DocumentMirror::documentLength() const
{
    return document->characterCount() - 1;
}
