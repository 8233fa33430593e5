#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class Editor;
class QAction;
class QMenu;
class Window;

// The text for a menu entry or a tab that shows it as it is: every "&"
// doubled, so that none marks a mnemonic.
QString literalLabel(const QString &text);

// The shortcut for a key-sequence text in the platform's native format, such as "Ctrl+Shift+N".
QList<QKeySequence> nativeKeys(const QString &text);

// Every binding the platform gives the standard key, in its order (Close
// Tab, for one, has both Ctrl+F4 and Ctrl+W on some platforms); when it gives
// none, the key most desktops use for it, such as Ctrl+Shift+S for Save As.
QList<QKeySequence> standardShortcuts(QKeySequence::StandardKey key);
// The same choice, made from the bindings the platform gives.
QList<QKeySequence> standardShortcuts(QKeySequence::StandardKey key, const QList<QKeySequence> &platformBindings);

// Appends a command entry to the menu with the shortcuts, the first one shown
// in the menu; the callable runs with the window as context.
QAction *addCommand(Window *window, QMenu *menu, const QString &text, const QList<QKeySequence> &shortcuts,
                    const std::function<void()> &callable);

// Appends a command entry that acts on the window's current editor.
QAction *addEditorCommand(Window *window, QMenu *menu, const QString &text, const QList<QKeySequence> &shortcuts,
                          const std::function<void(Editor *)> &command);

// Appends a checkable entry for a boolean preference, checked as stored.
// Toggling it stores the new state and re-applies the appearance to the
// window's editors.
QAction *addSettingToggle(Window *window, QMenu *menu, const QString &text, bool (*stored)(), void (*store)(bool));
