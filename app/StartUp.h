#pragma once

#include <QJsonArray>
#include <QStringList>

class QTemporaryDir;

inline constexpr auto selfTestSwitch = "--self-test";

// The name the program goes by on the desktop: its desktop entry is
// applicationId + ".desktop", and its AppStream id and icon name are the same.
inline constexpr auto applicationId = "com.ostravel.Tarnwick";

// Sets the organisation name, application name and version, and the desktop
// entry's name, by which the desktop matches the windows to the entry.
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
