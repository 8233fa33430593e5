#pragma once

#include <QJSValue>
#include <QJsonArray>
#include <QStringList>

#include <memory>

class QJSEngine;
class QTemporaryDir;

inline constexpr auto selfTestSwitch = "--self-test";

// Sets the organisation name, application name and version.
void setApplicationIdentity();

// True when some argument, the program itself included, is exactly the switch.
bool hasSelfTestSwitch(const QStringList &arguments);

// Points the settings store at an INI file inside the directory and renames
// the application, so that nothing reaches the user's own settings.
void redirectSettings(const QTemporaryDir &directory);

// The built-in catalogue from its resource; empty when the resource is
// missing or does not hold a JSON array.
QJsonArray readBuiltInLanguages();

// A new script engine whose global object knows itself as globalThis.
std::unique_ptr<QJSEngine> createScriptEngine();

// Evaluates the highlighting script resource in the engine and returns the
// result; an error result has already been warned about.
QJSValue evaluateHighlightingScript(QJSEngine *engine);
