#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>

class Editor;
class QAction;
class QMenu;
class Window;

// A key-sequence text in the platform's native format, such as "Ctrl+Shift+N".
QKeySequence nativeKeys(const QString &text);

// Appends a command entry to the menu; the callable runs with the window as context.
QAction *addCommand(Window *window, QMenu *menu, const QString &text, const QKeySequence &shortcut,
                    const std::function<void()> &callable);

// Appends a command entry that acts on the window's current editor.
QAction *addEditorCommand(Window *window, QMenu *menu, const QString &text, const QKeySequence &shortcut,
                          const std::function<void(Editor *)> &command);

// Appends a checkable entry for a boolean preference, checked as stored.
// Toggling it stores the new state and re-applies the appearance to the
// window's editors.
QAction *addSettingToggle(Window *window, QMenu *menu, const QString &text, bool (*stored)(), void (*store)(bool));
