#include "app/Services.h"

#include "app/StartUp.h"

#include <QJSEngine>

namespace {

// The services in force; set and cleared by the object itself, so nothing
// depends on the order in which static objects are made or destroyed.
Services *current = nullptr;

} // namespace

Services::Services()
    : catalogue(readBuiltInLanguages())
    , engine(createScriptEngine())
    , evaluation(evaluateHighlightingScript(engine.get()))
{
    current = this;
}

Services::Services(QJsonArray loadedCatalogue, std::unique_ptr<QJSEngine> createdEngine, QJSValue scriptResult)
    : catalogue(std::move(loadedCatalogue))
    , engine(std::move(createdEngine))
    , evaluation(std::move(scriptResult))
{
    current = this;
}

Services::~Services()
{
    engine.reset();
    evaluation = QJSValue();
    if (current == this)
        current = nullptr;
}

QJsonArray &builtInLanguages()
{
    static QJsonArray none;
    return current ? current->catalogue : none;
}

QJSEngine *scriptEngine()
{
    return current ? current->engine.get() : nullptr;
}
