#include "languages/Languages.h"

#include "app/Preferences.h"
#include "languages/Catalogue.h"

#include <QJsonDocument>

namespace {

constexpr qsizetype maximumNameLength = 80;
constexpr qsizetype maximumExtensions = 100;
constexpr qsizetype maximumKeywords = 2000;
constexpr qsizetype maximumFilenames = 100;
constexpr qsizetype maximumEntryLength = 100;
constexpr qsizetype maximumMarkerLength = 20;

Language findIn(const QJsonArray &records, const QString &id)
{
    for (const QJsonValue &value : records) {
        const Language language(value.toObject());
        if (language.id() == id)
            return language;
    }
    return {};
}

bool isSingleLine(const QString &text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

bool isAcceptableName(const QString &name)
{
    if (name.isEmpty() || name.size() > maximumNameLength || name.contains(QLatin1Char('\n')))
        return false;
    if (name.compare(QLatin1String("Plain text"), Qt::CaseInsensitive) == 0)
        return false;
    for (const QJsonValue &value : builtInLanguages()) {
        if (name.compare(Language(value.toObject()).name(), Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

bool isAcceptableList(const QJsonObject &definition, const QString &key, qsizetype maximumCount, bool required)
{
    if (!definition.contains(key))
        return !required;
    const QJsonValue value = definition.value(key);
    return value.isArray() && value.toArray().size() <= maximumCount;
}

bool hasAcceptableEntries(const QJsonObject &definition, const QString &key)
{
    for (const QJsonValue &entry : definition.value(key).toArray()) {
        const QString text = entry.toString();
        if (text.isEmpty() || text.size() > maximumEntryLength || !isSingleLine(text))
            return false;
    }
    return true;
}

bool isAcceptableMarker(const QJsonObject &definition, const QString &key)
{
    if (!definition.contains(key))
        return true;
    const QString marker = definition.value(key).toString();
    return !marker.isEmpty() && marker.size() <= maximumMarkerLength && isSingleLine(marker);
}

} // namespace

Language findLanguage(const QString &id)
{
    if (id.isEmpty())
        return {};
    if (id.startsWith(QLatin1String(customIdPrefix)))
        return findIn(loadCustomLanguages(), id);
    return findIn(builtInLanguages(), id);
}

QJsonArray loadCustomLanguages()
{
    return QJsonDocument::fromJson(Preferences::customLanguages()).array();
}

QList<Language> allLanguages()
{
    QList<Language> languages;
    for (const QJsonArray &records : {loadCustomLanguages(), builtInLanguages()}) {
        for (const QJsonValue &record : records)
            languages.append(Language(record.toObject()));
    }
    return languages;
}

QJsonObject validateDefinition(const QByteArray &bytes)
{
    if (bytes.size() > maximumDefinitionBytes)
        return {};
    QJsonObject definition = QJsonDocument::fromJson(bytes).object();

    const QString name = definition.value(QLatin1String("name")).toString().trimmed();
    if (!isAcceptableName(name))
        return {};

    const QString extensions = QStringLiteral("extensions");
    const QString keywords = QStringLiteral("keywords");
    const QString filenames = QStringLiteral("filenames");
    if (!isAcceptableList(definition, extensions, maximumExtensions, true)
        || !isAcceptableList(definition, keywords, maximumKeywords, true)
        || !isAcceptableList(definition, filenames, maximumFilenames, false))
        return {};
    for (const QString &key : {extensions, keywords, filenames}) {
        if (!hasAcceptableEntries(definition, key))
            return {};
    }

    const QString blockStart = QStringLiteral("blockCommentStart");
    const QString blockEnd = QStringLiteral("blockCommentEnd");
    if (definition.contains(blockStart) != definition.contains(blockEnd))
        return {};
    for (const QString &key : {QStringLiteral("lineComment"), blockStart, blockEnd}) {
        if (!isAcceptableMarker(definition, key))
            return {};
    }

    const QString caseInsensitive = QStringLiteral("caseInsensitive");
    if (definition.contains(caseInsensitive) && !definition.value(caseInsensitive).isBool())
        return {};

    definition.insert(QLatin1String("name"), name);
    definition.insert(QLatin1String("id"), QLatin1String(customIdPrefix) + name.toCaseFolded());
    definition.insert(QLatin1String("grammar"), QLatin1String(customGrammar));
    return definition;
}

void storeCustomLanguage(const QJsonObject &record)
{
    const QString id = Language(record).id();
    QJsonArray languages;
    for (const QJsonValue &value : loadCustomLanguages()) {
        if (Language(value.toObject()).id() != id)
            languages.append(value);
    }
    languages.append(record);
    Preferences::setCustomLanguages(QJsonDocument(languages).toJson(QJsonDocument::Compact));
}
