#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Ids that begin with this name custom languages.
inline constexpr auto customIdPrefix = "custom:";
// The grammar of every custom language: the custom lexer colours it.
inline constexpr auto customGrammar = "custom";

// One language as its record in the catalogue or among the custom languages
// describes it, read with defaults: a missing member, or one of another JSON
// type, reads as an empty string, an empty list or false. The record stays
// the stored form; a Language reads it when asked and keeps nothing else.
class Language
{
public:
    Language() = default;
    explicit Language(const QJsonObject &record);

    QString id() const;
    QString name() const;
    QString grammar() const;
    QStringList extensions() const;
    QStringList filenames() const;
    QStringList keywords() const;
    // Every element converted to a string: definitions may carry any values
    // here, since nothing checks them.
    QStringList completions() const;
    QString lineComment() const;
    QString blockCommentStart() const;
    QString blockCommentEnd() const;
    // True only for the JSON boolean true.
    bool caseInsensitive() const;

    // Coloured by the custom lexer rather than by the script.
    bool isCustom() const;
    // No record at all, as for plain text or an id that matches nothing.
    bool isEmpty() const;

    bool operator==(const Language &) const = default;

private:
    QString stringMember(QLatin1String key) const;
    QStringList stringsMember(QLatin1String key) const;

    QJsonObject record;
};
