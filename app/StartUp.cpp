/*
 * Sets the process's identity, detects the self-test switch and redirects settings and state into
 * a temporary directory for it, and reads the catalogue and highlighting script from resources.
 */
#include "app/StartUp.h"

#include "settings/Preferences.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.1"));
    QGuiApplication::setDesktopFileName(QLatin1String(applicationId));
}

bool hasSelfTestSwitch(const QStringList &arguments)
{
    return arguments.contains(QLatin1String(selfTestSwitch));
}

void redirectSettings(const QTemporaryDir &directory)
{
    // These apply to QSettings objects made afterwards, so this must run before any settings are
    // read.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, directory.path());
    qputenv("XDG_STATE_HOME", QFile::encodeName(directory.filePath(QStringLiteral("state"))));
    // A different application name also gives the settings file a different name.
    QCoreApplication::setApplicationName(QLatin1String(selfTestApplicationName));
}

static QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QJsonArray readBuiltInLanguages()
{
    // A resource that cannot be opened gives empty bytes; fromJson then gives a null document
    // whose array() is empty.
    return QJsonDocument::fromJson(readResource(QStringLiteral(":/resources/Languages.json"))).array();
}

QString highlightingScript()
{
    return QString::fromUtf8(readResource(QStringLiteral(":/resources/Prism.bundle.js")));
}
