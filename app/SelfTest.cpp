// PLACEHOLDER: replaced by the self-test work.
#include "app/SelfTest.h"
bool runSyntaxCheck(const QJSValue &, const QJsonArray &, QJSEngine *) { return false; }
bool runFileAndTabChecks(Window *) { return false; }
