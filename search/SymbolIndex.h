#pragma once

#include <QList>
#include <QString>

struct SymbolEntry
{
    QString name;
    qint64 position = 0;
    bool operator==(const SymbolEntry &) const = default;
};

inline constexpr int symbolScanLimit = 2000000;

// The declarations found in the text by the patterns chosen for the language,
// in ascending position order.
QList<SymbolEntry> collectSymbols(const QString &text, const QString &languageId);
