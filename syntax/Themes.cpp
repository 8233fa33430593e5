// PLACEHOLDER: replaced by the themes work.
#include "syntax/Themes.h"
const QList<Theme> &themeTable() { static QList<Theme> t; return t; }
QStringList themeNames() { return {}; }
Theme currentTheme() { return Theme{}; }
QString tokenColorKey(const Theme &, const QString &) { return {}; }
QColor tokenColor(const Theme &, const QString &) { return {}; }
void applyAppearance(Editor *) {}
void refreshAllThemes() {}
