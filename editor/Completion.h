#pragma once

#include <QString>
#include <QStringList>

class Editor;
class Language;

inline constexpr int completionScanLimit = 500000;
inline constexpr int completionMenuLimit = 30;

// The identifier fragment that ends the text, or an empty string.
QString completionPrefix(const QString &textLeftOfCursor);

// The words offered for a prefix, filtered and sorted, before the menu's cut.
QStringList completionCandidates(Editor *editor, const QString &prefix);

// The same from a scanned text and the language's own word lists.
QStringList completionCandidates(QStringView scanned, const Language &language, const QString &prefix);

// Offers the completions of the fragment left of the cursor in a popup menu.
void completeWord(Editor *editor);
