#pragma once

#include <QJSValue>
#include <QJsonArray>

class QJSEngine;
class Window;

// Calls the bridge on a small C++ sample; prints the failure line on standard error.
bool runSyntaxCheck(const QJSValue &evaluation, const QJsonArray &catalogue, QJSEngine *engine);

// The file, tab, theme, symbol, folding and custom-language checks, in order;
// prints the failure line of the first one that fails.
bool runFileAndTabChecks(Window *window);
