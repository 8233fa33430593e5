/*
 * Stores the window's last tabs as JSON in the program's state directory and reads them back. Each
 * tab is an object with path, line and column under "tabs", and the current tab's index is kept
 * under "current". Writing goes through a save file with owner-only permissions.
 */
#include "documents/LastTabs.h"

#include "documents/StateDirectory.h"
#include "documents/TextFileCodec.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace Key {
const QString tabs = QStringLiteral("tabs");
const QString current = QStringLiteral("current");
const QString path = QStringLiteral("path");
const QString line = QStringLiteral("line");
const QString column = QStringLiteral("column");
} // namespace Key

QString lastTabsFile()
{
    return programStateDirectory() + QStringLiteral("/last-tabs.json");
}

bool writeLastTabs(const QString &file, const LastTabs &lastTabs)
{
    QJsonArray tabs;
    for (const LastTabs::Tab &tab : lastTabs.tabs)
        tabs.append(QJsonObject{{Key::path, tab.path}, {Key::line, tab.line}, {Key::column, tab.column}});
    const QByteArray bytes = QJsonDocument(QJsonObject{{Key::tabs, tabs}, {Key::current, lastTabs.current}}).toJson();

    if (!makePrivateDirectory(QFileInfo(file).absolutePath()))
        return false;
    QSaveFile saveFile(file);
    return saveFile.open(QIODevice::WriteOnly) && saveFile.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
           && saveFile.write(bytes) == bytes.size() && saveFile.commit();
}

LastTabs readLastTabs(const QString &file)
{
    QByteArray bytes;
    if (!readRegularFile(file, &bytes))
        return {};
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const QJsonArray tabs = object.value(Key::tabs).toArray();
    // -1 when the key is absent or not a number, so no tab becomes current.
    const int current = object.value(Key::current).toInt(-1);
    LastTabs lastTabs;
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const QJsonObject tab = tabs.at(i).toObject();
        const QString path = tab.value(Key::path).toString();
        if (path.isEmpty())
            continue;
        // Tabs without a path are dropped, so the stored index is mapped to the tab's place among
        // those kept: with tabs [a, "", c] and current 2, c ends up current at 1.
        if (i == current)
            lastTabs.current = int(lastTabs.tabs.size());
        lastTabs.tabs.append({path, qMax(0, tab.value(Key::line).toInt()), qMax(0, tab.value(Key::column).toInt())});
    }
    return lastTabs;
}
