/*
 * Looks up languages in two stores: the built-in catalogue, and custom languages kept in
 * Preferences as a compact JSON array. It also validates and stores imported definitions.
 * validateDefinition checks size, name, lists and comment markers against the limits here. It then
 * stamps the record with the trimmed name, an id built from the prefix and the fully case-folded
 * name, and the custom grammar. storeCustomLanguage replaces a record by that id, and every lookup
 * of custom languages parses the stored JSON again.
 */
#include "languages/Languages.h"

#include "languages/Catalogue.h"
#include "settings/Preferences.h"

#include <QJsonDocument>

#include <unicode/stringoptions.h>
#include <unicode/ustring.h>

namespace {

// Limits on imported definitions: name length, entries per list, length of each list entry and
// length of each comment marker.
constexpr qsizetype maximumNameLength = 80;
constexpr qsizetype maximumExtensions = 100;
constexpr qsizetype maximumKeywords = 2000;
constexpr qsizetype maximumFilenames = 100;
constexpr qsizetype maximumEntryLength = 100;
constexpr qsizetype maximumMarkerLength = 20;

// A linear scan where the first record with the id wins, giving an empty Language when none
// matches.
Language findIn(const QJsonArray &records, const QString &id)
{
    for (const QJsonValue &value : records) {
        const Language language(value.toObject());
        if (language.id() == id)
            return language;
    }
    return {};
}

// Full case folding, which maps one character to several where Unicode says
// so ("ß" to "ss", "ﬃ" to "ffi"); QString::toCaseFolded maps each character
// to one, so names that differ only in case could still get different ids.
QString fullyCaseFolded(const QString &text)
{
    const auto source = reinterpret_cast<const UChar *>(text.utf16());
    const auto sourceLength = int32_t(text.size());
    UErrorCode status = U_ZERO_ERROR;
    // The first pass, with a null buffer, only measures the folded length and sets an overflow
    // status.
    const int32_t length = u_strFoldCase(nullptr, 0, source, sourceLength, U_FOLD_CASE_DEFAULT, &status);
    QString folded(length, Qt::Uninitialized);
    // The status is reset because ICU does no work when it is handed an error status.
    status = U_ZERO_ERROR;
    u_strFoldCase(reinterpret_cast<UChar *>(folded.data()), length, source, sourceLength, U_FOLD_CASE_DEFAULT, &status);
    Q_ASSERT(U_SUCCESS(status));
    return folded;
}

bool isSingleLine(const QString &text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

// Rejects a name that is empty, over the length limit or spans lines. It also rejects one equal,
// ignoring case, to "Plain text" or to any built-in language's name, so a custom name cannot
// repeat one already in the Language menu.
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

// An absent list passes only when it is optional. A present one must be an array no longer than
// the maximum.
bool isAcceptableList(const QJsonObject &definition, const QString &key, qsizetype maximumCount, bool required)
{
    if (!definition.contains(key))
        return !required;
    const QJsonValue value = definition.value(key);
    return value.isArray() && value.toArray().size() <= maximumCount;
}

// This runs after isAcceptableList, so the member is an array or absent, and absent reads as an
// empty array that passes. A non-string entry reads as empty and fails.
bool hasAcceptableEntries(const QJsonObject &definition, const QString &key)
{
    for (const QJsonValue &entry : definition.value(key).toArray()) {
        const QString text = entry.toString();
        if (text.isEmpty() || text.size() > maximumEntryLength || !isSingleLine(text))
            return false;
    }
    return true;
}

// An absent marker passes. A present one must read as a non-empty single-line string within the
// marker limit, so a non-string value fails.
bool isAcceptableMarker(const QJsonObject &definition, const QString &key)
{
    if (!definition.contains(key))
        return true;
    const QString marker = definition.value(key).toString();
    return !marker.isEmpty() && marker.size() <= maximumMarkerLength && isSingleLine(marker);
}

} // namespace

// The prefix alone decides which store is searched, so a custom id is never looked up in the
// catalogue.
Language findLanguage(const QString &id)
{
    if (id.isEmpty())
        return {};
    if (id.startsWith(QLatin1String(customIdPrefix)))
        return findIn(loadCustomLanguages(), id);
    return findIn(builtInLanguages(), id);
}

// A parse failure or non-array JSON gives an empty array.
QJsonArray loadCustomLanguages()
{
    return QJsonDocument::fromJson(Preferences::customLanguages()).array();
}

QList<Language> allLanguages()
{
    QList<Language> languages;
    // Custom records come first, so detection's findClaim prefers them.
    for (const QJsonArray &records : {loadCustomLanguages(), builtInLanguages()}) {
        for (const QJsonValue &record : records)
            languages.append(Language(record.toObject()));
    }
    return languages;
}

QJsonObject validateDefinition(const QByteArray &bytes)
{
    // Checked before parsing. Bytes that are not a JSON object give an empty object, whose missing
    // name then fails the name check.
    if (bytes.size() > maximumDefinitionBytes)
        return {};
    QJsonObject definition = QJsonDocument::fromJson(bytes).object();

    // The name is trimmed before checking, and the trimmed form is what gets stored.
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
    // Block comment markers must come as a pair, so one without the other fails.
    if (definition.contains(blockStart) != definition.contains(blockEnd))
        return {};
    for (const QString &key : {QStringLiteral("lineComment"), blockStart, blockEnd}) {
        if (!isAcceptableMarker(definition, key))
            return {};
    }

    const QString caseInsensitive = QStringLiteral("caseInsensitive");
    // caseInsensitive, if present, must be a JSON boolean; a string such as "true" fails.
    if (definition.contains(caseInsensitive) && !definition.value(caseInsensitive).isBool())
        return {};

    definition.insert(QLatin1String("name"), name);
    // The id is derived from the name, so names that fold alike share an id: "Straße" and
    // "STRASSE" both fold to "strasse".
    definition.insert(QLatin1String("id"), QLatin1String(customIdPrefix) + fullyCaseFolded(name));
    definition.insert(QLatin1String("grammar"), QLatin1String(customGrammar));
    return definition;
}

void storeCustomLanguage(const QJsonObject &record)
{
    // Keeps every stored record with a different id and then appends this one, so a replaced
    // language moves to the end of the list.
    const QString id = Language(record).id();
    QJsonArray languages;
    for (const QJsonValue &value : loadCustomLanguages()) {
        if (Language(value.toObject()).id() != id)
            languages.append(value);
    }
    languages.append(record);
    Preferences::setCustomLanguages(QJsonDocument(languages).toJson(QJsonDocument::Compact));
}
