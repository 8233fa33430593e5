#pragma once

#include <QColor>
#include <QList>
#include <QString>

class Editor;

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
    QList<QColor> tokenColors; // one per entry of tokenKinds(), in that order

    bool isDual() const;
    QColor colorOf(const QString &kind) const;
};

// The sixteen records of the theme table, in table order.
const QList<Theme> &themeTable();
// The theme names offered in the Color Theme menu (dark variants of dual themes left out).
QStringList themeNames();

Theme currentTheme();
QString tokenColorKey(const Theme &theme, const QString &kind);
QColor tokenColor(const Theme &theme, const QString &kind);
void setTokenColor(const Theme &theme, const QString &kind, const QColor &color);
void applyAppearance(Editor *editor);
