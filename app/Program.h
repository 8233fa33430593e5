#pragma once

#include <QStringList>

// The program's run, once the application object exists: its identity, the
// services, then the self-test or the first window with the files named and
// the event loop, and the end of the run. The arguments are the program's,
// argument 0 the program itself. Returns the exit status; when a thread was
// left inside a search it ends the process itself, with that status.
int runProgram(const QStringList &arguments);
