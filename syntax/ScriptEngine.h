#pragma once

class QJSEngine;

// The one script engine of the process, holding the highlighting script;
// owned by the process's services (app/Services) and null while there are none.
QJSEngine *scriptEngine();
