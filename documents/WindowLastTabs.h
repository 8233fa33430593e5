#pragma once

#include <QStringList>

class Editor;
class QMenu;
class Window;

// File > Reopen Tabs at Start, a checkable entry appended to the menu.
void addReopenTabsCommand(Window *window, QMenu *fileMenu);

// Remembers the window's files, each with its cursor, and which of them is
// the current tab, when Reopen Tabs at Start is on; called as the window
// closes.
void rememberLastTabs(Window *window, Editor *current);

// What a start shows: the files named on the command line or, without any,
// the files of the window that closed last when Reopen Tabs at Start is on;
// then the offer of what earlier runs left unsaved.
void openAtStart(Window *window, const QStringList &files);
