#include "documents/RecentFiles.h"

#include "app/Services.h"
#include "app/StartUp.h"
#include "app/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

static const QString recentFilesKey = QStringLiteral("recentFiles");

QStringList recentFiles()
{
    return appSettings().value(recentFilesKey).toStringList();
}

void addRecentFile(const QString &path)
{
    if (QCoreApplication::applicationName() == QLatin1String(selfTestApplicationName))
        return;
    QStringList paths = recentFiles();
    paths.removeAll(path);
    paths.prepend(path);
    appSettings().setValue(recentFilesKey, paths.mid(0, maximumRecentFiles));
}

void Window::refreshRecents(QMenu *menu)
{
    menu->clear();
    menu->setToolTipsVisible(true);
    const QStringList paths = recentFiles();
    if (paths.isEmpty())
        menu->addAction(QStringLiteral("No Recent Files"))->setEnabled(false);
    for (const QString &path : paths) {
        QString text = QFileInfo(path).fileName();
        QAction *entry = menu->addAction(text.replace(QLatin1Char('&'), QLatin1String("&&")));
        entry->setToolTip(QDir::toNativeSeparators(path));
        connect(entry, &QAction::triggered, this, [this, path] { openFile(path); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Clear Menu")), &QAction::triggered, this,
            [] { appSettings().remove(recentFilesKey); });
}
