#pragma once

#include <QJSValue>
#include <QJsonArray>

#include <cstdio>

class QJSEngine;
class Window;

// Calls the bridge on a small C++ sample; writes the failure line to the report stream.
bool runSyntaxCheck(const QJSValue &evaluation, const QJsonArray &catalogue, QJSEngine *engine,
                    std::FILE *report = stderr);

// The file, tab, theme, symbol, folding and custom-language checks, in order;
// writes the failure line of the first one that fails to the report stream.
bool runFileAndTabChecks(Window *window, std::FILE *report = stderr);
