#pragma once

#include <QJSValue>
#include <QStringList>

class QTemporaryDir;

inline constexpr auto selfTestSwitch = "--self-test";
inline constexpr auto selfTestApplicationName = "TarnwickSmokeTest";

// Sets the organisation name, application name and version.
void setApplicationIdentity();

// True when some argument, the program itself included, is exactly the switch.
bool hasSelfTestSwitch(const QStringList &arguments);

// Points the settings store at an INI file inside the directory and renames
// the application, so that nothing reaches the user's own settings.
void redirectSettings(const QTemporaryDir &directory);

// Reads the built-in catalogue resource into builtInLanguages().
void loadBuiltInLanguages();

// Creates the script engine and evaluates the highlighting script in it.
// Returns the evaluation result; an error result has already been warned about.
QJSValue startScriptEngine();
