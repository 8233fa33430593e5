/*
 * Keeps the program's preferences in one QSettings object, made on the first call to appSettings
 * and kept for the rest of the run. Each getter reads its key at call time and falls back to the
 * default passed to value when the key is absent. Each setter writes and each remover deletes its
 * key at once. The per-theme colour keys come from activeRowColorKey and syntaxColorKey, which the
 * matching getters, setters and removers all go through, so all of them agree on a key.
 */
#include "settings/Preferences.h"

#include <QSettings>

QSettings &appSettings()
{
    // As a function-local static it is built on the first call with thread-safe initialisation.
    // Its destructor at exit writes back any pending changes.
    static QSettings settings;
    return settings;
}

namespace Preferences {

namespace {

const QString geometryKey = QStringLiteral("geometry");
const QString recentFilesKey = QStringLiteral("recentFiles");
const QString reopenTabsKey = QStringLiteral("reopenTabs");
const QString activeRowKey = QStringLiteral("activeRow");
const QString wrapKey = QStringLiteral("wrap");
const QString fontKey = QStringLiteral("font");
const QString customLanguagesKey = QStringLiteral("customLanguages");
const QString syntaxThemeKey = QStringLiteral("syntaxTheme");
const QString darkKey = QStringLiteral("dark");
// A group rather than a key: its subkeys hold the token colours, and removeSyntaxColors deletes
// them together.
const QString syntaxColorGroup = QStringLiteral("syntaxColor");

} // namespace

QByteArray geometry()
{
    // An empty array when nothing is stored.
    return appSettings().value(geometryKey).toByteArray();
}

void setGeometry(const QByteArray &geometry)
{
    appSettings().setValue(geometryKey, geometry);
}

QStringList recentFiles()
{
    return appSettings().value(recentFilesKey).toStringList();
}

void setRecentFiles(const QStringList &paths)
{
    appSettings().setValue(recentFilesKey, paths);
}

void removeRecentFiles()
{
    appSettings().remove(recentFilesKey);
}

bool reopenTabs()
{
    return appSettings().value(reopenTabsKey, false).toBool();
}

void setReopenTabs(bool on)
{
    appSettings().setValue(reopenTabsKey, on);
}

bool activeRow()
{
    return appSettings().value(activeRowKey, true).toBool();
}

void setActiveRow(bool on)
{
    appSettings().setValue(activeRowKey, on);
}

QString activeRowColorKey(const QString &themeName, bool dark)
{
    // Example: Classic in dark mode gives rowDark, the same key as Studio in dark mode. A theme
    // named Ocean gives activeRowColor/Ocean whatever the dark flag is.
    if (themeName == QLatin1String("Classic") || themeName == QLatin1String("Studio"))
        return dark ? QStringLiteral("rowDark") : QStringLiteral("rowLight");
    return QStringLiteral("activeRowColor/") + themeName;
}

QColor activeRowColor(const QString &themeName, bool dark, const QColor &defaultColor)
{
    // The default comes back when the key is absent.
    return appSettings().value(activeRowColorKey(themeName, dark), defaultColor).value<QColor>();
}

void setActiveRowColor(const QString &themeName, bool dark, const QColor &color)
{
    appSettings().setValue(activeRowColorKey(themeName, dark), color);
}

void removeActiveRowColor(const QString &themeName, bool dark)
{
    appSettings().remove(activeRowColorKey(themeName, dark));
}

bool wrap()
{
    return appSettings().value(wrapKey, false).toBool();
}

void setWrap(bool on)
{
    appSettings().setValue(wrapKey, on);
}

QString font()
{
    return appSettings().value(fontKey).toString();
}

void setFont(const QString &description)
{
    appSettings().setValue(fontKey, description);
}

void removeFont()
{
    appSettings().remove(fontKey);
}

QByteArray customLanguages()
{
    return appSettings().value(customLanguagesKey).toByteArray();
}

void setCustomLanguages(const QByteArray &records)
{
    appSettings().setValue(customLanguagesKey, records);
}

void removeCustomLanguages()
{
    appSettings().remove(customLanguagesKey);
}

QString syntaxTheme()
{
    return appSettings().value(syntaxThemeKey, QStringLiteral("Classic")).toString();
}

void setSyntaxTheme(const QString &name)
{
    appSettings().setValue(syntaxThemeKey, name);
}

bool dark()
{
    return appSettings().value(darkKey, false).toBool();
}

void setDark(bool on)
{
    appSettings().setValue(darkKey, on);
}

QString syntaxColorKey(const QString &themeName, bool twoVariants, bool dark, const QString &kind)
{
    // Example: a two-variant theme in dark mode with kind keyword gives syntaxColor/dark/keyword.
    // A one-variant theme named Ocean gives syntaxColor/Ocean/keyword, and dark is ignored.
    const QString variant = !twoVariants ? themeName : dark ? QStringLiteral("dark") : QStringLiteral("light");
    return syntaxColorGroup + QLatin1Char('/') + variant + QLatin1Char('/') + kind;
}

QVariant syntaxColor(const QString &themeName, bool twoVariants, bool dark, const QString &kind)
{
    return appSettings().value(syntaxColorKey(themeName, twoVariants, dark, kind));
}

void setSyntaxColor(const QString &themeName, bool twoVariants, bool dark, const QString &kind, const QColor &color)
{
    appSettings().setValue(syntaxColorKey(themeName, twoVariants, dark, kind), color);
}

void removeSyntaxColors()
{
    // Removing the group removes every key under it, so the picked token colours of all themes and
    // variants go at once. Active-row colours live under other keys and stay.
    appSettings().remove(syntaxColorGroup);
}

} // namespace Preferences
