#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTextEdit>

class Editor;
struct Theme;

inline constexpr int bracketSearchLimit = 50000;

// Appends highlights for the bracket at the cursor and its partner.
void matchBrackets(Editor *editor, QList<QTextEdit::ExtraSelection> &list);

QString activeRowColorKey(const Theme &theme);
QColor activeRowColor(const Theme &theme);
