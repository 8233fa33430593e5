/*
 * Keeps the recent-files list in the preferences: adding moves a path to the front, drops its
 * earlier entry and trims to maximumRecentFiles; a run under the self-test name leaves it
 * untouched.
 */
#include "documents/RecentFiles.h"

#include "settings/Preferences.h"

#include <QCoreApplication>

QStringList recentFiles()
{
    return Preferences::recentFiles();
}

void addRecentFile(const QString &path)
{
    if (QCoreApplication::applicationName() == QLatin1String(selfTestApplicationName))
        return;
    QStringList paths = recentFiles();
    paths.removeAll(path);
    paths.prepend(path);
    Preferences::setRecentFiles(paths.mid(0, maximumRecentFiles));
}

void clearRecentFiles()
{
    Preferences::removeRecentFiles();
}
