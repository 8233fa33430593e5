#include "app/Services.h"

#include <QJSEngine>

#include <memory>

namespace {

// Static initialisation order matters: the catalogue and the engine pointer
// are defined before the compiled-in resources register themselves, so they
// are torn down after them.
QJsonArray catalogue;
std::unique_ptr<QJSEngine> engine;

} // namespace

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
