#pragma once

#include <QJsonArray>

class QJSEngine;

// The process-wide services shared by every window.

// The built-in language catalogue as loaded from the embedded resource.
QJsonArray &builtInLanguages();

// The one script engine of the process; null before start-up creates it.
QJSEngine *scriptEngine();
// Replaces the engine (deleting any previous one); null tears it down.
void setScriptEngine(QJSEngine *engine);
