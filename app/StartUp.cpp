#include "app/StartUp.h"

#include "app/Preferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtDebug>

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.1"));
}

bool hasSelfTestSwitch(const QStringList &arguments)
{
    return arguments.contains(QLatin1String(selfTestSwitch));
}

void redirectSettings(const QTemporaryDir &directory)
{
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, directory.path());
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
    return QJsonDocument::fromJson(readResource(QStringLiteral(":/resources/Languages.json"))).array();
}

std::unique_ptr<QJSEngine> createScriptEngine()
{
    auto engine = std::make_unique<QJSEngine>();
    QJSValue global = engine->globalObject();
    global.setProperty(QStringLiteral("globalThis"), global);
    return engine;
}

QJSValue evaluateHighlightingScript(QJSEngine *engine)
{
    const QString script = QString::fromUtf8(readResource(QStringLiteral(":/resources/Prism.bundle.js")));
    QJSValue result = engine->evaluate(script, QString(), 1);
    if (result.isError())
        qWarning().noquote() << "Prism initialization:" << result.toString();
    return result;
}
