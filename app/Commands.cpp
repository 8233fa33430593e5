#include "app/Commands.h"

#include "app/Services.h"
#include "app/Window.h"
#include "editor/Editor.h"
#include "syntax/Themes.h"

#include <QMenu>
#include <QSettings>

QKeySequence nativeKeys(const QString &text)
{
    return QKeySequence::fromString(text, QKeySequence::NativeText);
}

QAction *addCommand(Window *window, QMenu *menu, const QString &text, const QKeySequence &shortcut,
                    const std::function<void()> &callable)
{
    QAction *action = menu->addAction(text);
    action->setShortcut(shortcut);
    QObject::connect(action, &QAction::triggered, window, [callable] { callable(); });
    return action;
}

QAction *addEditorCommand(Window *window, QMenu *menu, const QString &text, const QKeySequence &shortcut,
                          const std::function<void(Editor *)> &command)
{
    return addCommand(window, menu, text, shortcut, [window, command] { command(window->currentEditor()); });
}

QAction *addSettingToggle(Window *window, QMenu *menu, const QString &text, const QString &key, bool defaultValue)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(appSettings().value(key, defaultValue).toBool());
    QObject::connect(action, &QAction::toggled, window, [window, key](bool checked) {
        appSettings().setValue(key, checked);
        for (Editor *editor : window->editors())
            applyAppearance(editor);
    });
    return action;
}
