// PLACEHOLDER: replaced by the search work.
#include "search/SymbolIndex.h"
QList<SymbolEntry> collectSymbols(const QString &, const QString &) { return {}; }
