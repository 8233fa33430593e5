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

// The regions of the editor's text by the rules of its language; braces in
// comments and strings, by the spans in force, count for nothing.
QList<FoldRegion> foldRegions(const Editor *editor);
// Folds with the spans in force, which the caller makes current first.
int foldBlocks(Editor *editor, bool all);
void unfoldAll(Editor *editor);
