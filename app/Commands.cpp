/*
 * Builds menu entries for a window. Labels are escaped, and shortcuts come from the platform with
 * a table of common keys as fallback. Actions run a callable, act on the editor current at that
 * moment, or store a preference and restyle the window's editors.
 */
#include "app/Commands.h"

#include "app/Window.h"
#include "editor/Editor.h"
#include "syntax/Themes.h"

#include <QMenu>

QString literalLabel(const QString &text)
{
    QString label = text;
    // The copy is changed in place, so the caller's text is untouched: "Save & Close" becomes
    // "Save && Close".
    return label.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QList<QKeySequence> nativeKeys(const QString &text)
{
    return {QKeySequence::fromString(text, QKeySequence::NativeText)};
}

namespace {

// The common keys of the standard keys that the menus use. A platform
// without desktop integration (plain X11) gives Save As, Quit and Replace no
// binding at all, which would leave those commands without a key.
struct CommonKey
{
    QKeySequence::StandardKey key;
    const char *keys;
};

constexpr CommonKey commonKeys[] = {
    {QKeySequence::New, "Ctrl+N"},      {QKeySequence::Open, "Ctrl+O"},
    {QKeySequence::Save, "Ctrl+S"},     {QKeySequence::SaveAs, "Ctrl+Shift+S"},
    {QKeySequence::Close, "Ctrl+W"},    {QKeySequence::Quit, "Ctrl+Q"},
    {QKeySequence::Undo, "Ctrl+Z"},     {QKeySequence::Redo, "Ctrl+Shift+Z"},
    {QKeySequence::Cut, "Ctrl+X"},      {QKeySequence::Copy, "Ctrl+C"},
    {QKeySequence::Paste, "Ctrl+V"},    {QKeySequence::SelectAll, "Ctrl+A"},
    {QKeySequence::Find, "Ctrl+F"},     {QKeySequence::Replace, "Ctrl+H"},
};

} // namespace

QList<QKeySequence> standardShortcuts(QKeySequence::StandardKey key)
{
    return standardShortcuts(key, QKeySequence::keyBindings(key));
}

QList<QKeySequence> standardShortcuts(QKeySequence::StandardKey key, const QList<QKeySequence> &platformBindings)
{
    // Any platform binding wins, even a single one. The table is consulted only for an empty list,
    // and a key absent from it gets no shortcut; Close with no bindings gives Ctrl+W.
    if (!platformBindings.isEmpty())
        return platformBindings;
    for (const CommonKey &common : commonKeys) {
        if (common.key == key)
            return nativeKeys(QLatin1String(common.keys));
    }
    return {};
}

QAction *addCommand(Window *window, QMenu *menu, const QString &text, const QList<QKeySequence> &shortcuts,
                    const std::function<void()> &callable)
{
    QAction *action = menu->addAction(text);
    action->setShortcuts(shortcuts);
    // The window is the connection's context, so the connection ends when the window is destroyed;
    // the callable is captured by copy.
    QObject::connect(action, &QAction::triggered, window, [callable] { callable(); });
    return action;
}

QAction *addEditorCommand(Window *window, QMenu *menu, const QString &text, const QList<QKeySequence> &shortcuts,
                          const std::function<void(Editor *)> &command)
{
    // currentEditor() is read on each trigger, not when the entry is built.
    return addCommand(window, menu, text, shortcuts, [window, command] { command(window->currentEditor()); });
}

QAction *addSettingToggle(Window *window, QMenu *menu, const QString &text, bool (*stored)(), void (*store)(bool))
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(stored());
    // The theme is read after store, so the editors are restyled with the new setting; only this
    // window's editors are reached.
    QObject::connect(action, &QAction::toggled, window, [window, store](bool checked) {
        store(checked);
        const Theme theme = currentTheme();
        for (Editor *editor : window->editors())
            editor->applyAppearance(theme);
    });
    return action;
}
