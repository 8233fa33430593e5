/*
 * Puts its catalogue, tokenizer and recovery store in service for its lifetime, and on destruction
 * puts back whatever they replaced.
 */
#include "app/Services.h"

#include "app/StartUp.h"
#include "documents/StateDirectory.h"
#include "languages/Catalogue.h"

#include <utility>

Services::Services()
    : Services(readBuiltInLanguages(), std::make_unique<ScriptTokenizer>(highlightingScript()))
{
}

// Members initialise in declaration order, so all three parts exist before the setters install
// them and record what they replace.
Services::Services(QJsonArray loadedCatalogue, std::unique_ptr<ScriptTokenizer> startedTokenizer)
    : catalogue(std::move(loadedCatalogue))
    , tokenizer(std::move(startedTokenizer))
    , recovery(std::make_unique<RecoveryStore>(recoveryDirectory()))
    , previousCatalogue(setBuiltInLanguages(&catalogue))
    , previousTokenizer(setScriptTokenizer(tokenizer.get()))
    , previousRecovery(setRecoveryStore(recovery.get()))
{
}

Services::~Services()
{
    // Each part is withdrawn before it stops, so that nothing reaches it
    // meanwhile. Closing the recovery store removes this process's snapshots.
    if (recoveryStore() == recovery.get())
        setRecoveryStore(previousRecovery);
    recovery.reset();
    if (scriptTokenizer() == tokenizer.get())
        setScriptTokenizer(previousTokenizer);
    if (&builtInLanguages() == &catalogue)
        setBuiltInLanguages(previousCatalogue);
    tokenizer.reset();
}
