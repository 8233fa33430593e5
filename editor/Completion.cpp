// PLACEHOLDER: replaced by the completion work.
#include "app/Window.h"
#include "editor/Completion.h"
QString completionPrefix(const QString &) { return {}; }
QStringList completionCandidates(Editor *, const QString &) { return {}; }
void completeWord(Editor *) {}
void Window::completeWord() {}
