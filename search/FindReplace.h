#pragma once

#include <QRegularExpression>
#include <QString>

class Editor;
class SearchRunner;

// What the find dialog's fields say when a button is pressed.
struct SearchOptions
{
    QString findText;
    QString replacementText;
    bool caseSensitive = false;
    bool regularExpression = false;
};

// One match that Replace All will replace, recorded before any edit.
struct PendingReplacement
{
    qint32 start = 0;
    qint32 length = 0;
    QString text;
};

// The text every operation matches against, made from text taken from the
// document as it is (a line, a selection, the whole raw text): a no-break
// space reads as a space, as the text widgets' own document search reads it,
// and a paragraph separator, which a selection holds between lines, as a line
// break. A line separator stays itself, as that search leaves it. Every
// character keeps its place, so a match covers the same characters in both.
QString searchableText(QString text);

// The expression every operation searches with: the find text taken
// literally, read as the document is, unless it is a regular expression;
// ignoring case unless asked not to.
QRegularExpression searchExpression(const SearchOptions &options);

// False when the find text is empty or does not compile.
bool isUsable(const SearchOptions &options, const QRegularExpression &expression);

// What group n of a match found in the searchable text of the original
// covers in the original; empty when the group took no part in the match.
QStringView capturedIn(QStringView original, const QRegularExpressionMatch &match, int group);

// The text that replaces a match found in the searchable text of the
// original: "$n" stands for group n in regular-expression mode, higher group
// numbers first, and inserts what the group covers in the original, so that
// a no-break space in it stays one.
QString expandReplacement(const QString &replacementText, const QRegularExpressionMatch &match,
                          QStringView original, const SearchOptions &options);

// Each operation returns the status it reports, or an empty string when it
// does nothing at all. Its matching runs through the runner, which may let the
// user stop it; an operation that is stopped, or whose expression the
// regular-expression engine gives up on (too much backtracking for the text),
// leaves the editor as it was and says so.

// Selects the next (or previous) match, wrapping around once.
QString findMatch(Editor *editor, const SearchOptions &options, bool backward);
QString findMatch(Editor *editor, const SearchOptions &options, bool backward, SearchRunner &runner);

// Replaces the selection when it is exactly one match, then finds the next.
QString replaceCurrent(Editor *editor, const SearchOptions &options);
QString replaceCurrent(Editor *editor, const SearchOptions &options, SearchRunner &runner);

// Replaces every match of the whole text in one undoable edit.
QString replaceAll(Editor *editor, const SearchOptions &options);
QString replaceAll(Editor *editor, const SearchOptions &options, SearchRunner &runner);
