#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSettings;

// The application name in self-test mode, when the settings store is a
// throw-away file; what is stored under it is never the user's.
inline constexpr auto selfTestApplicationName = "TarnwickSmokeTest";

// The settings store, created on first use with the organisation name,
// application name and default format in force at that moment.
QSettings &appSettings();

// Every preference the program keeps, one accessor each: its key and its
// default are spelled here and nowhere else. Each call reads or writes the
// settings store at that moment; nothing is cached, so a change made in one
// window is what the next reader anywhere sees.
namespace Preferences {

// The geometry of the window that closed last, as the toolkit saves it.
QByteArray geometry();
void setGeometry(const QByteArray &geometry);

// The recent files, newest first.
QStringList recentFiles();
void setRecentFiles(const QStringList &paths);
void removeRecentFiles();

// Reopen Tabs at Start: whether a start without files reopens the files of
// the window that closed last; off unless stored otherwise.
bool reopenTabs();
void setReopenTabs(bool on);

// Highlight Active Row; on unless stored otherwise.
bool activeRow();
void setActiveRow(bool on);

// The active-row colour picked under a theme. The two themes that come in a
// light and a dark variant, "Classic" and "Studio", share one per variant;
// every other theme has its own.
QString activeRowColorKey(const QString &themeName, bool dark);
QColor activeRowColor(const QString &themeName, bool dark, const QColor &defaultColor);
void setActiveRowColor(const QString &themeName, bool dark, const QColor &color);
void removeActiveRowColor(const QString &themeName, bool dark);

// Word Wrap; off unless stored otherwise.
bool wrap();
void setWrap(bool on);

// The editor font in the toolkit's textual form; empty when none is stored.
QString font();
void setFont(const QString &description);
void removeFont();

// The custom language records as stored: the text of a JSON array.
QByteArray customLanguages();
void setCustomLanguages(const QByteArray &records);
void removeCustomLanguages();

// The chosen colour theme's name; "Classic" unless stored otherwise.
QString syntaxTheme();
void setSyntaxTheme(const QString &name);

// Whether the dark variant is wanted; off unless stored otherwise.
bool dark();
void setDark(bool on);

// A token colour picked under a theme for a token kind (by its name). The
// themes that come in two variants share one per variant, light or dark;
// every other theme has its own. The stored value, invalid when there is none.
QString syntaxColorKey(const QString &themeName, bool twoVariants, bool dark, const QString &kind);
QVariant syntaxColor(const QString &themeName, bool twoVariants, bool dark, const QString &kind);
void setSyntaxColor(const QString &themeName, bool twoVariants, bool dark, const QString &kind, const QColor &color);
void removeSyntaxColors();

} // namespace Preferences
