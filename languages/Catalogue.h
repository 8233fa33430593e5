#pragma once

#include <QJsonArray>

// The built-in language catalogue in service: the one loaded at start-up
// from the embedded resource by the process's services; empty while there
// is none.
QJsonArray &builtInLanguages();
// Puts a catalogue in service (null withdraws it) and gives the one it
// replaces; the caller keeps it alive while it serves.
QJsonArray *setBuiltInLanguages(QJsonArray *catalogue);
