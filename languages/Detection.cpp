// PLACEHOLDER: replaced by the languages work.
#include "languages/Detection.h"
QString detectLanguage(const QString &, const QString &) { return {}; }
