#pragma once

#include <QJsonArray>

// The built-in language catalogue, loaded at start-up from the embedded
// resource and owned by the process's services (app/Services); empty while
// there are none.
QJsonArray &builtInLanguages();
