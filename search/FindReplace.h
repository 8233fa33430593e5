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

// The expression every operation searches with: the find text taken
// literally unless it is a regular expression, ignoring case unless asked not to.
QRegularExpression searchExpression(const SearchOptions &options);

// False when the find text is empty or does not compile.
bool isUsable(const SearchOptions &options, const QRegularExpression &expression);

// The text that replaces a match: "$n" stands for group n in
// regular-expression mode, higher group numbers first.
QString expandReplacement(const QString &replacementText, const QRegularExpressionMatch &match,
                          const SearchOptions &options);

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
