#include "app/Services.h"

#include "app/StartUp.h"
#include "languages/Catalogue.h"

#include <utility>

Services::Services()
    : Services(readBuiltInLanguages(), std::make_unique<ScriptTokenizer>(highlightingScript()))
{
}

Services::Services(QJsonArray loadedCatalogue, std::unique_ptr<ScriptTokenizer> startedTokenizer)
    : catalogue(std::move(loadedCatalogue))
    , tokenizer(std::move(startedTokenizer))
    , previousCatalogue(setBuiltInLanguages(&catalogue))
    , previousTokenizer(setScriptTokenizer(tokenizer.get()))
{
}

Services::~Services()
{
    // Withdrawn first, so that nothing reaches a tokenizer while it stops.
    if (scriptTokenizer() == tokenizer.get())
        setScriptTokenizer(previousTokenizer);
    if (&builtInLanguages() == &catalogue)
        setBuiltInLanguages(previousCatalogue);
    tokenizer.reset();
}
