/*
 * Works out where the program keeps per-user state, from $XDG_STATE_HOME or the home directory,
 * and creates private directories there.
 */
#include "documents/StateDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString userStateDirectory()
{
    return stateDirectoryFrom(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
}

QString stateDirectoryFrom(const QString &xdgStateHome, const QString &home)
{
    if (!xdgStateHome.isEmpty() && QDir::isAbsolutePath(xdgStateHome))
        return QDir::cleanPath(xdgStateHome);
    return QDir::cleanPath(home + QStringLiteral("/.local/state"));
}

QString programStateDirectory()
{
    return userStateDirectory() + QStringLiteral("/tarnwick");
}

QString recoveryDirectory()
{
    return programStateDirectory() + QStringLiteral("/recovery");
}

bool makePrivateDirectory(const QString &path)
{
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString directory = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Every missing folder on the way, outermost first.
    QStringList missing;
    // Walks up from the target until a folder exists. For /home/u/.local/state/tarnwick/recovery
    // with only /home/u present, missing becomes .local, .local/state, .../tarnwick, .../recovery,
    // in that order. The break stops at a root, whose parent path is itself.
    for (QString folder = directory; !QFileInfo::exists(folder); folder = QFileInfo(folder).path()) {
        missing.prepend(folder);
        if (QFileInfo(folder).path() == folder)
            break;
    }
    for (const QString &folder : std::as_const(missing)) {
        // Another process may have made it meanwhile.
        if (!QDir().mkdir(folder, ownerOnly) && !QFileInfo(folder).isDir())
            return false;
    }
    // The mode is set even when the directory already existed, so a folder made earlier with wider
    // permissions is narrowed too.
    return QFileInfo(directory).isDir() && QFile::setPermissions(directory, ownerOnly);
}
