#pragma once

#include <QList>
#include <QString>

class Editor;
class QTextDocument;

// Lines first..last (block numbers); folding hides the lines after first.
struct FoldRegion
{
    int first = 0;
    int last = 0;
    bool operator==(const FoldRegion &) const = default;
};

inline constexpr int foldingCharacterLimit = 2000000;

QList<FoldRegion> foldRegions(QTextDocument *document, const QString &languageId, Editor *editor);
// Folds with the spans in force, which the caller makes current first.
int foldBlocks(Editor *editor, bool all);
void unfoldAll(Editor *editor);
