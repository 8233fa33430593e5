/*
 * Works out a document's language id in three stages, each tried only when the one before found
 * nothing: the file name, then an interpreter line at the top, then an XML or HTML header. Name
 * matching looks through allLanguages, which lists custom languages first, so a custom language
 * can claim a file name or extension before a built-in one does. The later stages look only at a
 * bounded prefix of the text.
 */
#include "languages/Detection.h"

#include "languages/Languages.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace {

// These bounds cap how much of the text the interpreter-line and markup checks read, however long
// the document is.
constexpr qsizetype interpreterLinePrefix = 512;
constexpr qsizetype markupPrefix = 1024;

// The text after the last dot, or empty when there is none. "archive.tar.gz" gives "gz", and
// ".bashrc" gives "bashrc" because the dot sits at index 0.
QString suffixOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

// The id of the first language whose list (its file names or its
// extensions) holds the name, ignoring case.
QString findClaim(const QList<Language> &languages, QStringList (Language::*list)() const, const QString &name)
{
    // Languages are checked in list order, so when two claim the same name the earlier one wins.
    for (const Language &language : languages) {
        const QStringList claimed = (language.*list)();
        for (const QString &entry : claimed) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                return language.id();
        }
    }
    return {};
}

// The text counts when some line opens with function or %, unless the text holds @interface or
// #import anywhere.
bool looksLikeMatlab(const QString &text)
{
    static const QRegularExpression matlabLine(QStringLiteral("^\\s*(?:function\\b|%)"),
                                               QRegularExpression::MultilineOption);
    return !text.contains(QLatin1String("@interface")) && !text.contains(QLatin1String("#import"))
           && matlabLine.match(text).hasMatch();
}

QString detectFromName(const QString &path, const QString &text)
{
    // The name is lowercased, so the fixed checks below compare against lower-case literals. A
    // path ending in a separator gives an empty name and no id.
    const QString fileName = QFileInfo(path).fileName().toLower();
    if (fileName.isEmpty())
        return {};
    const QString suffix = suffixOf(fileName);
    const QList<Language> languages = allLanguages();

    // Exact file names are tried before the special cases and the extension.
    QString id = findClaim(languages, &Language::filenames, fileName);
    if (!id.isEmpty())
        return id;
    // After lowercasing, both "Dockerfile" and "Dockerfile.dev" match here.
    if (fileName == QLatin1String("dockerfile") || fileName.startsWith(QLatin1String("dockerfile.")))
        return QStringLiteral("docker");
    // This runs before the extension lookup, which would otherwise match only on the final "sql".
    if (fileName.endsWith(QLatin1String(".sqlite.sql")))
        return QStringLiteral("sqlite");
    if (suffix == QLatin1String("m") && looksLikeMatlab(text))
        return QStringLiteral("matlab");
    // A name without a dot has no extension to claim.
    if (suffix.isEmpty())
        return {};
    return findClaim(languages, &Language::extensions, suffix);
}

QString detectFromInterpreterLine(const QString &text)
{
    // Checked in order by substring, and the first hit wins. "#!/bin/bash" matches bash before
    // "/sh" is reached, "#!/bin/sh" falls to "/sh", and "python3" matches python.
    static const std::pair<QString, QString> interpreters[] = {
        {QStringLiteral("python"), QStringLiteral("python")},
        {QStringLiteral("ruby"), QStringLiteral("ruby")},
        {QStringLiteral("perl"), QStringLiteral("perl")},
        {QStringLiteral("node"), QStringLiteral("javascript")},
        {QStringLiteral("zsh"), QStringLiteral("zsh")},
        {QStringLiteral("bash"), QStringLiteral("bash")},
        {QStringLiteral("/sh"), QStringLiteral("bash")},
        {QStringLiteral("swift"), QStringLiteral("swift")},
        {QStringLiteral("osascript"), QStringLiteral("applescript")},
        {QStringLiteral("lua"), QStringLiteral("lua")},
    };

    // Only the first line inside the prefix counts. With no line feed, the whole prefix is treated
    // as the line.
    QStringView firstLine = QStringView(text).left(interpreterLinePrefix);
    const qsizetype lineFeed = firstLine.indexOf(QLatin1Char('\n'));
    if (lineFeed >= 0)
        firstLine.truncate(lineFeed);
    if (!firstLine.startsWith(QLatin1String("#!")))
        return {};
    for (const auto &[needle, id] : interpreters) {
        if (firstLine.contains(needle))
            return id;
    }
    return {};
}

QString detectFromMarkup(const QString &text)
{
    // Trimming lets leading blank lines pass. The XML test is case-sensitive; the HTML tests are
    // not.
    const QStringView head = QStringView(text).left(markupPrefix).trimmed();
    if (head.startsWith(QLatin1String("<?xml")))
        return QStringLiteral("xml");
    if (head.startsWith(QLatin1String("<!doctype html"), Qt::CaseInsensitive)
        || head.startsWith(QLatin1String("<html"), Qt::CaseInsensitive))
        return QStringLiteral("markup");
    return {};
}

} // namespace

// Stages stop at the first non-empty id, and an empty result means plain text.
QString detectLanguage(const QString &path, const QString &text)
{
    QString id = detectFromName(path, text);
    if (id.isEmpty())
        id = detectFromInterpreterLine(text);
    if (id.isEmpty())
        id = detectFromMarkup(text);
    return id;
}
