#pragma once

#include <QJsonArray>

#include <cstdio>

class ScriptTokenizer;
class Window;

// Calls the bridge on a small C++ sample, waiting for the script engine;
// writes the failure line to the report stream.
bool runSyntaxCheck(ScriptTokenizer *tokenizer, const QJsonArray &catalogue, std::FILE *report = stderr);

// The file, tab, theme, symbol, folding and custom-language checks, in order;
// writes the failure line of the first one that fails to the report stream.
bool runFileAndTabChecks(Window *window, std::FILE *report = stderr);
