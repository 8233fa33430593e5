#include "app/Services.h"

#include <QJSEngine>
#include <QSettings>

#include <memory>

namespace {

// Static initialisation order matters: the catalogue and the engine pointer
// are defined before the compiled-in resources register themselves, so they
// are torn down after them.
QJsonArray catalogue;
std::unique_ptr<QJSEngine> engine;

} // namespace

QSettings &appSettings()
{
    static QSettings settings;
    return settings;
}

QJsonArray &builtInLanguages()
{
    return catalogue;
}

QJSEngine *scriptEngine()
{
    return engine.get();
}

void setScriptEngine(QJSEngine *newEngine)
{
    engine.reset(newEngine);
}
