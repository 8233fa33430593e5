/*
 * Wraps one JSON language record and reads each member on demand through two helpers, one for
 * strings and one for string arrays. Missing or mistyped members come back as empty strings, empty
 * lists or false, because that is what QJsonValue conversions give. Nothing is cached, so every
 * accessor re-reads the record.
 */
#include "languages/Language.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QVariant>

Language::Language(const QJsonObject &languageRecord)
    : record(languageRecord)
{
}

QString Language::stringMember(QLatin1String key) const
{
    return record.value(key).toString();
}

// A non-string element becomes an empty string rather than being dropped, so the list keeps the
// array's length.
QStringList Language::stringsMember(QLatin1String key) const
{
    QStringList strings;
    const QJsonArray array = record.value(key).toArray();
    strings.reserve(array.size());
    for (const QJsonValue &value : array)
        strings.append(value.toString());
    return strings;
}

QString Language::id() const
{
    return stringMember(QLatin1String("id"));
}

QString Language::name() const
{
    return stringMember(QLatin1String("name"));
}

QString Language::grammar() const
{
    return stringMember(QLatin1String("grammar"));
}

QStringList Language::extensions() const
{
    return stringsMember(QLatin1String("extensions"));
}

QStringList Language::filenames() const
{
    return stringsMember(QLatin1String("filenames"));
}

QStringList Language::keywords() const
{
    return stringsMember(QLatin1String("keywords"));
}

// Unlike stringsMember, this goes through QVariant, so numbers and booleans become their text: the
// number 3 reads as "3".
QStringList Language::completions() const
{
    QStringList words;
    const QJsonArray array = record.value(QLatin1String("completions")).toArray();
    for (const QJsonValue &value : array)
        words.append(value.toVariant().toString());
    return words;
}

QString Language::lineComment() const
{
    return stringMember(QLatin1String("lineComment"));
}

QString Language::blockCommentStart() const
{
    return stringMember(QLatin1String("blockCommentStart"));
}

QString Language::blockCommentEnd() const
{
    return stringMember(QLatin1String("blockCommentEnd"));
}

bool Language::caseInsensitive() const
{
    return record.value(QLatin1String("caseInsensitive")).toBool();
}

// Decided by the grammar member, not by the id prefix.
bool Language::isCustom() const
{
    return grammar() == QLatin1String(customGrammar);
}

bool Language::isEmpty() const
{
    return record.isEmpty();
}
