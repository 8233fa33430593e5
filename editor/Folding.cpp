// PLACEHOLDER: replaced by the folding work.
#include "app/Window.h"
#include "editor/Folding.h"
QList<FoldRegion> foldRegions(QTextDocument *, const QString &, Editor *) { return {}; }
int foldBlocks(Editor *, bool) { return 0; }
void unfoldAll(Editor *) {}
void Window::foldCommand(bool) {}
void Window::unfoldCurrent() {}
