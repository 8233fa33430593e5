#include "app/Services.h"

#include "app/StartUp.h"

#include <utility>

namespace {

// The services in force; set and cleared by the object itself, so nothing
// depends on the order in which static objects are made or destroyed.
Services *current = nullptr;

} // namespace

Services::Services()
    : catalogue(readBuiltInLanguages())
    , tokenizer(std::make_unique<ScriptTokenizer>(highlightingScript()))
    , previous(std::exchange(current, this))
{
}

Services::Services(QJsonArray loadedCatalogue, std::unique_ptr<ScriptTokenizer> startedTokenizer)
    : catalogue(std::move(loadedCatalogue))
    , tokenizer(std::move(startedTokenizer))
    , previous(std::exchange(current, this))
{
}

Services::~Services()
{
    tokenizer.reset();
    if (current == this)
        current = previous;
}

QJsonArray &builtInLanguages()
{
    static QJsonArray none;
    return current ? current->catalogue : none;
}

ScriptTokenizer *scriptTokenizer()
{
    return current ? current->tokenizer.get() : nullptr;
}
