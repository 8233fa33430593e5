#include "search/FindReplace.h"

#include "editor/Editor.h"
#include "search/ReplacementExpander.h"
#include "search/TextEndAnchors.h"

#include <QTextDocument>

#include <algorithm>

namespace {

// Where a cursor position ends up once the replacements are made one by one,
// from the last to the first: text before a match keeps its place, text after
// it shifts, and a position inside or at the edge of a match lands after the
// replacement text.
int positionAfter(int position, const QList<PendingReplacement> &pending)
{
    for (auto entry = pending.crbegin(); entry != pending.crend(); ++entry) {
        if (position < entry->start)
            continue;
        if (position <= entry->start + entry->length)
            position = entry->start + int(entry->text.size());
        else
            position += int(entry->text.size()) - entry->length;
    }
    return position;
}

// Consecutive matches whose gaps hold no line break, with the text that
// replaces the stretch they cover.
struct Run
{
    int start = 0;
    int end = 0;
    QString replacement;
};

// The runs of the matches in the document's raw text, where a line break is a
// paragraph separator and the text between the matches is kept exactly as it
// is: the plain text the matches were found in has its non-breaking spaces
// and line separators turned into ordinary spaces and line breaks.
QList<Run> runsOf(const QString &rawText, const QList<PendingReplacement> &pending)
{
    QList<Run> runs;
    for (const PendingReplacement &entry : pending) {
        const QStringView gap = runs.isEmpty()
                                    ? QStringView()
                                    : QStringView(rawText).mid(runs.last().end, entry.start - runs.last().end);
        if (runs.isEmpty() || gap.contains(QChar::ParagraphSeparator))
            runs.append({entry.start, entry.start, QString()});
        else
            runs.last().replacement += gap;
        Run &run = runs.last();
        run.replacement += entry.text;
        run.end = entry.start + entry.length;
    }
    return runs;
}

qsizetype commonPrefixLength(QStringView left, QStringView right)
{
    const auto ends = std::mismatch(left.begin(), left.end(), right.begin(), right.end());
    return ends.first - left.begin();
}

qsizetype commonSuffixLength(QStringView left, QStringView right)
{
    const auto ends = std::mismatch(left.rbegin(), left.rend(), right.rbegin(), right.rend());
    return ends.first - left.rbegin();
}

// Makes the replacements as one undoable edit that leaves every line break
// between the matches in place: rebuilding the document's lines costs far
// more than the replacements themselves, so each run of matches on a line is
// replaced by one insertion, from the last run to the first. The editor's
// cursor ends where match-by-match edits would have left it.
void applyReplacements(Editor *editor, const QList<PendingReplacement> &pending)
{
    const QString text = editor->document()->toRawText();
    const QList<Run> runs = runsOf(text, pending);

    const QTextCursor before = editor->textCursor();
    const int anchor = positionAfter(before.anchor(), pending);
    const int position = positionAfter(before.position(), pending);

    QTextCursor cursor(editor->document());
    cursor.setPosition(runs.first().start);
    cursor.setPosition(runs.last().end, QTextCursor::KeepAnchor);
    const QTextCharFormat format = cursor.charFormat();
    cursor.beginEditBlock();
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        const QStringView removed = QStringView(text).mid(run->start, run->end - run->start);
        const QStringView inserted = run->replacement;
        // Text the run begins or ends with either way stays; a run replaced by
        // itself is still replaced, so that it counts as an edit.
        const bool unchanged = removed == inserted;
        const qsizetype kept = unchanged ? 0 : commonPrefixLength(removed, inserted);
        const qsizetype keptAtEnd = unchanged ? 0 : commonSuffixLength(removed.mid(kept), inserted.mid(kept));
        cursor.setPosition(run->start + int(kept));
        cursor.setPosition(run->end - int(keptAtEnd), QTextCursor::KeepAnchor);
        const qsizetype length = inserted.size() - kept - keptAtEnd;
        cursor.insertText(length == inserted.size() ? run->replacement : inserted.mid(kept, length).toString(), format);
    }
    cursor.endEditBlock();

    QTextCursor after = editor->textCursor();
    after.setPosition(anchor);
    after.setPosition(position, QTextCursor::KeepAnchor);
    editor->setTextCursor(after);
}

} // namespace

QRegularExpression searchExpression(const SearchOptions &options)
{
    const QString pattern = options.regularExpression ? anchorDollarsAtTextEnd(options.findText)
                                                      : QRegularExpression::escape(options.findText);
    return QRegularExpression(pattern, options.caseSensitive ? QRegularExpression::NoPatternOption
                                                             : QRegularExpression::CaseInsensitiveOption);
}

bool isUsable(const SearchOptions &options, const QRegularExpression &expression)
{
    return !options.findText.isEmpty() && expression.isValid();
}

QString expandReplacement(const QString &replacementText, const QRegularExpressionMatch &match,
                          const SearchOptions &options)
{
    if (!options.regularExpression)
        return replacementText;
    QString text = replacementText;
    for (int group = match.lastCapturedIndex(); group >= 0; --group)
        text.replace(QLatin1Char('$') + QString::number(group), match.captured(group));
    return text;
}

QString findMatch(Editor *editor, const SearchOptions &options, bool backward)
{
    const QRegularExpression expression = searchExpression(options);
    if (!isUsable(options, expression))
        return QStringLiteral("Enter a valid search pattern.");

    QTextDocument::FindFlags flags;
    if (options.caseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    if (backward)
        flags |= QTextDocument::FindBackward;

    QTextDocument *document = editor->document();
    QTextCursor found = document->find(expression, editor->textCursor(), flags);
    if (found.isNull()) {
        QTextCursor wrapped(document);
        wrapped.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        found = document->find(expression, wrapped, flags);
    }
    if (found.isNull())
        return QStringLiteral("No match");
    editor->setTextCursor(found);
    return QStringLiteral("Match found");
}

QString replaceCurrent(Editor *editor, const SearchOptions &options)
{
    const QRegularExpression expression = searchExpression(options);
    if (!isUsable(options, expression))
        return {};

    QTextCursor cursor = editor->textCursor();
    const QString selected = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const QRegularExpressionMatch match = expression.match(selected);
    if (cursor.hasSelection() && match.hasMatch() && match.capturedLength() == selected.size()) {
        cursor.insertText(expandReplacement(options.replacementText, match, options));
        editor->setTextCursor(cursor);
    }
    return findMatch(editor, options, false);
}

QString replaceAll(Editor *editor, const SearchOptions &options)
{
    const QRegularExpression expression = searchExpression(options);
    if (!isUsable(options, expression))
        return {};

    const QString text = editor->toPlainText();
    ReplacementExpander expander(options.replacementText, options.regularExpression);
    QList<PendingReplacement> pending;
    QRegularExpressionMatchIterator matches = expression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        pending.append({qint32(match.capturedStart()), qint32(match.capturedLength()), expander.expand(match)});
    }

    if (!pending.isEmpty())
        applyReplacements(editor, pending);
    return QStringLiteral("%1 replacements").arg(pending.size());
}
