#pragma once

#include "syntax/TokenSpan.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>

// One row of the theme table.
struct Theme
{
    QString name;
    bool dark = false;
    QColor background;
    QColor text;
    QColor gutterBackground;
    QColor lineNumber;
    QColor activeRow;
    QColor selection;
    std::array<QColor, tokenKindCount> tokenColors; // indexed by token kind

    bool isDual() const;
    // The table's colour for the kind; invalid for Other.
    QColor colorOf(TokenKind kind) const;
};

// The sixteen records of the theme table, in table order.
const QList<Theme> &themeTable();
// The theme names offered in the Color Theme menu (dark variants of dual themes left out).
QStringList themeNames();

Theme currentTheme();
// The settings key of a token colour picked under the theme.
QString tokenColorKey(const Theme &theme, TokenKind kind);
// The colour picked for the kind under the theme, else the theme's own;
// invalid for Other.
QColor tokenColor(const Theme &theme, TokenKind kind);
void setTokenColor(const Theme &theme, TokenKind kind, const QColor &color);
