#include "documents/RecentFiles.h"

#include "app/Services.h"
#include "app/StartUp.h"

#include <QCoreApplication>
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

void clearRecentFiles()
{
    appSettings().remove(recentFilesKey);
}
