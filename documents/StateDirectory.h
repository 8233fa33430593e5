#pragma once

#include <QString>

// The user's state directory, for what the program keeps between runs that
// is neither a preference nor a document: $XDG_STATE_HOME when it holds an
// absolute path, otherwise ~/.local/state.
QString userStateDirectory();
// The same choice, from the variable's value and the home directory. An
// empty or relative value counts as none.
QString stateDirectoryFrom(const QString &xdgStateHome, const QString &home);

// The program's folder in the user's state directory.
QString programStateDirectory();
// Where the recovery snapshots of unsaved edits live.
QString recoveryDirectory();

// Creates the directory, and any parent that is missing, with mode 0700,
// and gives the directory itself that mode: what lies in it may be private.
// Parents that exist are left as they are. False when it cannot.
bool makePrivateDirectory(const QString &path);
