#include "editor/Completion.h"

#include "editor/Editor.h"
#include "languages/Languages.h"
#include "syntax/Syntax.h"

#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

bool isIdentifierCharacter(char32_t c)
{
    if (c == U'_' || c == U'$')
        return true;
    const QChar::Category category = QChar::category(c);
    return (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other)
        || (category >= QChar::Number_DecimalDigit && category <= QChar::Number_Other);
}

// The run of identifier characters that ends the text. The prefix lies inside
// it, so the prefix pattern only ever sees this short tail of the line.
QStringView trailingIdentifierRun(QStringView text)
{
    qsizetype start = text.size();
    while (start > 0) {
        qsizetype previous = start - 1;
        char32_t c = text.at(previous).unicode();
        if (text.at(previous).isLowSurrogate() && previous > 0 && text.at(previous - 1).isHighSurrogate()) {
            --previous;
            c = QChar::surrogateToUcs4(text.at(previous), text.at(previous + 1));
        }
        if (!isIdentifierCharacter(c))
            break;
        start = previous;
    }
    return text.mid(start);
}

// The start of the document's plain text that completion scans, read from
// the document without copying the rest: on a document of hundreds of
// megabytes the copy took longer than everything else. Paragraph and line
// separators and no-break spaces stay as the document holds them instead of
// becoming line breaks and spaces; none of them is part of a word, and each
// is one character either way.
QString scannedText(QTextDocument *document)
{
    QTextCursor cursor(document);
    cursor.setPosition(std::min(completionScanLimit, document->characterCount() - 1), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

} // namespace

QString completionPrefix(const QString &textLeftOfCursor)
{
    static const QRegularExpression prefixPattern(QStringLiteral("[\\p{L}_$][\\p{L}\\p{N}_$]*$"));
    const QRegularExpressionMatch match = prefixPattern.match(trailingIdentifierRun(textLeftOfCursor));
    return match.hasMatch() ? match.captured() : QString();
}

QStringList completionCandidates(Editor *editor, const QString &prefix)
{
    return completionCandidates(scannedText(editor->document()), editor->syntax->language(), prefix);
}

QStringList completionCandidates(QStringView scanned, const Language &language, const QString &prefix)
{
    static const QRegularExpression wordPattern(QStringLiteral("[\\p{L}_$][\\p{L}\\p{N}_$]+"));

    QSet<QString> words;
    for (const QStringList &list : {language.completions(), language.keywords()}) {
        for (const QString &word : list)
            words.insert(word);
    }

    // Half a character at the cut would make the whole text invalid UTF-16,
    // and the pattern would then find nothing in it at all.
    if (!scanned.isEmpty() && scanned.back().isHighSurrogate())
        scanned.chop(1);
    QRegularExpressionMatchIterator matches = wordPattern.globalMatch(scanned);
    while (matches.hasNext())
        words.insert(matches.next().captured());

    QStringList candidates;
    for (const QString &word : std::as_const(words)) {
        if (word != prefix && word.startsWith(prefix, Qt::CaseInsensitive))
            candidates.append(word);
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return candidates;
}

void completeWord(Editor *editor)
{
    QTextCursor cursor = editor->textCursor();
    if (editor->isReadOnly() || cursor.hasSelection())
        return;

    const QString prefix = completionPrefix(cursor.block().text().left(cursor.positionInBlock()));
    if (prefix.isEmpty())
        return;
    const QStringList candidates = completionCandidates(editor, prefix);
    if (candidates.isEmpty())
        return;

    QMenu menu(editor);
    for (const QString &word : candidates.first(std::min<qsizetype>(candidates.size(), completionMenuLimit))) {
        QAction *entry = menu.addAction(QString(word).replace(QLatin1Char('&'), QLatin1String("&&")));
        entry->setData(word);
    }
    menu.setActiveAction(menu.actions().constFirst());

    const QAction *chosen = menu.exec(editor->viewport()->mapToGlobal(editor->cursorRect().bottomLeft()));
    if (!chosen)
        return;
    cursor.setPosition(cursor.position() - int(prefix.size()), QTextCursor::KeepAnchor);
    cursor.insertText(chosen->data().toString());
}
