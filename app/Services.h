#pragma once

#include "languages/Catalogue.h"
#include "syntax/ScriptEngine.h"

#include <QJSValue>
#include <QJsonArray>

#include <memory>

class QJSEngine;

// The process-wide services shared by every window: the built-in language
// catalogue and the script engine with the highlighting script. Main, the
// tests and the benchmarks make one before the first window and destroy it
// after the last; while it lives, builtInLanguages() and scriptEngine() reach
// its parts.
class Services
{
public:
    // Start-up in its order: loads the catalogue, creates the engine and
    // evaluates the highlighting script in it.
    Services();
    // Takes over the parts of a start-up made step by step.
    Services(QJsonArray catalogue, std::unique_ptr<QJSEngine> engine, QJSValue evaluation);
    // Deletes the engine, then releases the script's evaluation result.
    ~Services();

    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

    // What evaluating the highlighting script gave; an error if it failed.
    QJSValue scriptEvaluation() const { return evaluation; }

private:
    friend QJsonArray &builtInLanguages();
    friend QJSEngine *scriptEngine();

    QJsonArray catalogue;
    std::unique_ptr<QJSEngine> engine;
    QJSValue evaluation;
};
