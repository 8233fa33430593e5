#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

inline constexpr auto customIdPrefix = "custom:";

// A definition file larger than this is refused without being parsed; the
// import command reads one byte more so that it can tell.
inline constexpr qsizetype maximumDefinitionBytes = 256000;

// The record with this id: custom ids ("custom:...") are looked up among the
// custom languages only, every other id among the built-in ones. An empty
// object when nothing matches.
QJsonObject findLanguage(const QString &id);

// The custom languages stored in the settings; empty when absent or corrupt.
QJsonArray loadCustomLanguages();

// Custom records first, then the built-in catalogue.
QJsonArray allLanguages();

// The custom record a definition file describes, or an empty object when the
// definition breaks any rule. Stores nothing.
QJsonObject validateDefinition(const QByteArray &bytes);

// Adds the record to the stored custom languages, replacing one with the same id.
void storeCustomLanguage(const QJsonObject &record);
