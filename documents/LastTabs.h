#pragma once

#include <QList>
#include <QString>

// The files of the window that closed last, for Reopen Tabs at Start.
struct LastTabs
{
    struct Tab
    {
        QString path;
        int line = 0; // the cursor's, from 0
        int column = 0;

        bool operator==(const Tab &other) const = default;
    };

    QList<Tab> tabs; // in the window's order
    int current = -1; // the tab that was current; -1 when it showed no file
};

// Where they are kept: a file in the program's state directory, since they
// are neither a preference nor a document.
QString lastTabsFile();
// Writes them in one piece, readable by the user alone; false when it cannot.
bool writeLastTabs(const QString &file, const LastTabs &lastTabs);
// Reads them back; none when the file is missing or holds something else.
LastTabs readLastTabs(const QString &file);
