#pragma once

#include <QJsonArray>
#include <QStringList>

class QTemporaryDir;

inline constexpr auto selfTestSwitch = "--self-test";

// Sets the organisation name, application name and version.
void setApplicationIdentity();

// True when some argument, the program itself included, is exactly the switch.
bool hasSelfTestSwitch(const QStringList &arguments);

// Points the settings store at an INI file inside the directory, and the
// state directory inside it too, and renames the application, so that
// nothing reaches the user's own settings or recovery snapshots.
void redirectSettings(const QTemporaryDir &directory);

// The built-in catalogue from its resource; empty when the resource is
// missing or does not hold a JSON array.
QJsonArray readBuiltInLanguages();

// The highlighting script: Prism, our tokenizer and the bridge.
QString highlightingScript();
