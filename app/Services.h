#pragma once

#include "documents/RecoveryStore.h"
#include "syntax/ScriptTokenizer.h"

#include <QJsonArray>

#include <memory>

// The process-wide services shared by every window: the built-in language
// catalogue, the script tokenizer, whose engine evaluates the highlighting
// script on its own thread, and the store of recovery snapshots in the
// user's state directory. Main, the tests and the benchmarks make one
// before the first window and destroy it after the last; while it lives, its
// parts are the ones in service (builtInLanguages(), scriptTokenizer(),
// recoveryStore()), and the ones it replaced are back in service after it.
class Services
{
public:
    // Start-up in its order: loads the catalogue, then starts the tokenizer
    // with the highlighting script, without waiting for it.
    Services();
    // Takes over the parts of a start-up made step by step.
    Services(QJsonArray catalogue, std::unique_ptr<ScriptTokenizer> tokenizer);
    // Stops the tokenizer, interrupting whatever it runs, and closes the
    // recovery store, which removes this process's snapshots.
    ~Services();

    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

private:
    QJsonArray catalogue;
    std::unique_ptr<ScriptTokenizer> tokenizer;
    std::unique_ptr<RecoveryStore> recovery;
    QJsonArray *previousCatalogue;
    ScriptTokenizer *previousTokenizer;
    RecoveryStore *previousRecovery;
};
