#include "app/Commands.h"

#include "app/Window.h"
#include "editor/Editor.h"
#include "syntax/Themes.h"

#include <QMenu>

QList<QKeySequence> nativeKeys(const QString &text)
{
    return {QKeySequence::fromString(text, QKeySequence::NativeText)};
}

QList<QKeySequence> standardShortcuts(QKeySequence::StandardKey key)
{
    return QKeySequence::keyBindings(key);
}

QAction *addCommand(Window *window, QMenu *menu, const QString &text, const QList<QKeySequence> &shortcuts,
                    const std::function<void()> &callable)
{
    QAction *action = menu->addAction(text);
    action->setShortcuts(shortcuts);
    QObject::connect(action, &QAction::triggered, window, [callable] { callable(); });
    return action;
}

QAction *addEditorCommand(Window *window, QMenu *menu, const QString &text, const QList<QKeySequence> &shortcuts,
                          const std::function<void(Editor *)> &command)
{
    return addCommand(window, menu, text, shortcuts, [window, command] { command(window->currentEditor()); });
}

QAction *addSettingToggle(Window *window, QMenu *menu, const QString &text, bool (*stored)(), void (*store)(bool))
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(stored());
    QObject::connect(action, &QAction::toggled, window, [window, store](bool checked) {
        store(checked);
        for (Editor *editor : window->editors())
            applyAppearance(editor);
    });
    return action;
}
