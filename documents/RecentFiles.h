#pragma once

#include <QString>

inline constexpr int maximumRecentFiles = 12;

// Puts the path at the front of the stored recent-files list.
void addRecentFile(const QString &path);
