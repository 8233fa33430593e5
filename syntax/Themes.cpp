/*
 * Loads the theme table once from a bundled JSON resource and answers questions about it: which
 * theme the preferences pick, and each token kind's colour, with a colour stored in the
 * preferences winning over the theme's own. A name may appear twice, once dark and once light.
 * Such a dual theme is matched on the dark preference too, and its stored colours are keyed by
 * both.
 */
#include "syntax/Themes.h"

#include "settings/Preferences.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// A missing key, or a string QColor cannot parse, yields an invalid colour.
QColor colorField(const QJsonObject &object, const char *key)
{
    return QColor(object.value(QLatin1String(key)).toString());
}

QList<Theme> loadThemeTable()
{
    QFile file(QStringLiteral(":/data/Themes.json"));
    // An unreadable resource gives an empty table, and so does a file that is not a JSON array,
    // since array() of it is empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};

    QList<Theme> table;
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject record = value.toObject();
        Theme theme;
        theme.name = record.value(QLatin1String("name")).toString();
        theme.dark = record.value(QLatin1String("dark")).toBool();
        theme.background = colorField(record, "background");
        theme.text = colorField(record, "text");
        theme.gutterBackground = colorField(record, "gutterBackground");
        theme.lineNumber = colorField(record, "lineNumber");
        theme.activeRow = colorField(record, "activeRow");
        theme.selection = colorField(record, "selection");
        const QJsonObject tokens = record.value(QLatin1String("tokens")).toObject();
        for (const TokenKind kind : namedTokenKinds)
            theme.tokenColors[std::size_t(kind)] = QColor(tokens.value(tokenKindName(kind)).toString());
        table.append(theme);
    }
    return table;
}

} // namespace

bool Theme::isDual() const
{
    const QList<Theme> &table = themeTable();
    // Counts matches by name across the whole table, so each call walks all of it.
    return std::count_if(table.begin(), table.end(), [this](const Theme &other) { return other.name == name; }) > 1;
}

QColor Theme::colorOf(TokenKind kind) const
{
    const auto index = std::size_t(kind);
    return index < tokenColors.size() ? tokenColors[index] : QColor();
}

const QList<Theme> &themeTable()
{
    // Read at the first call and shared after that.
    static const QList<Theme> table = loadThemeTable();
    return table;
}

QStringList themeNames()
{
    QStringList names;
    for (const Theme &theme : themeTable()) {
        // Keeps only the first position of each name, so a dual theme is listed once.
        if (!names.contains(theme.name))
            names.append(theme.name);
    }
    return names;
}

Theme currentTheme()
{
    const QString name = Preferences::syntaxTheme();
    const bool dark = Preferences::dark();

    const QList<Theme> &table = themeTable();
    for (const Theme &theme : table) {
        if (theme.name == name && (!theme.isDual() || theme.dark == dark))
            return theme;
    }
    // With no match, the first entry stands for light and the second for dark. An empty table, or
    // a one-entry table in dark mode, gives a default Theme.
    const qsizetype fallback = dark ? 1 : 0;
    return fallback < table.size() ? table.at(fallback) : Theme();
}

QString tokenColorKey(const Theme &theme, TokenKind kind)
{
    return Preferences::syntaxColorKey(theme.name, theme.isDual(), theme.dark, tokenKindName(kind));
}

QColor tokenColor(const Theme &theme, TokenKind kind)
{
    // Other never takes a colour, so its text stays uncoloured.
    if (kind == TokenKind::Other)
        return {};
    const QVariant stored = Preferences::syntaxColor(theme.name, theme.isDual(), theme.dark, tokenKindName(kind));
    return stored.isValid() ? stored.value<QColor>() : theme.colorOf(kind);
}

void setTokenColor(const Theme &theme, TokenKind kind, const QColor &color)
{
    Preferences::setSyntaxColor(theme.name, theme.isDual(), theme.dark, tokenKindName(kind), color);
}
