#pragma once

#include <QString>
#include <QStringList>

// A run of text of one token kind, in UTF-16 code units of the whole text.
struct TokenSpan
{
    int start = 0;
    int length = 0;
    QString kind;

    int end() const { return start + length; }
    bool operator==(const TokenSpan &) const = default;
};

// The nine token kinds, in the order used by colour tables and menus.
const QStringList &tokenKinds();
