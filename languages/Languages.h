#pragma once

#include "languages/Language.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// A definition file larger than this is refused without being parsed; the
// import command reads one byte more so that it can tell.
inline constexpr qsizetype maximumDefinitionBytes = 256000;

// The language with this id: custom ids ("custom:...") are looked up among
// the custom languages only, every other id among the built-in ones. An empty
// language when nothing matches.
Language findLanguage(const QString &id);

// The custom languages stored in the settings; empty when absent or corrupt.
QJsonArray loadCustomLanguages();

// The custom languages first, then the built-in catalogue.
QList<Language> allLanguages();

// The custom record a definition file describes, or an empty object when the
// definition breaks any rule. Stores nothing.
QJsonObject validateDefinition(const QByteArray &bytes);

// Adds the record to the stored custom languages, replacing one with the same id.
void storeCustomLanguage(const QJsonObject &record);
