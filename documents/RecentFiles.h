#pragma once

#include <QString>
#include <QStringList>

inline constexpr int maximumRecentFiles = 12;

// The stored recent-files list, newest first.
QStringList recentFiles();

// Puts the path at the front of the stored recent-files list.
void addRecentFile(const QString &path);

// Forgets the stored list.
void clearRecentFiles();
