// PLACEHOLDER: replaced by the editing-aids work.
#include "editor/EditingAids.h"
void matchBrackets(Editor *, QList<QTextEdit::ExtraSelection> &) {}
QString activeRowColorKey(const Theme &) { return {}; }
QColor activeRowColor(const Theme &) { return {}; }
