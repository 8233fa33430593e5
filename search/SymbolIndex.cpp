#include "search/SymbolIndex.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Each pattern captures the symbol's name in group 1. Two of them repeat a
// group once per word of a line; those repetitions are possessive, because a
// backtracking repetition keeps one backtrack point per word, and on a line of
// some ten thousand words that overflows the regular-expression engine's stack
// and silently ends the scan. Possession changes nothing they match:
// - no modifier word is a declaration keyword, so giving one back never helps;
// - the name of a C-style definition is necessarily the word just before the
//   first parenthesis of its line, so the type-like words are exactly the
//   words before that one.

const QRegularExpression &declarationPattern()
{
    static const QRegularExpression pattern(QString::fromUtf8(
        R"((?m)^[ \t]*(?:(?:public|private|protected|internal|fileprivate|open|static|async|export|final|abstract|unsafe|pub|override|virtual|inline)[ \t]+)*+(?:func|function|def|class|struct|enum|protocol|interface|trait|impl|module|namespace|record|type|sub|fn)[ \t]+([\w.$:]+))"));
    return pattern;
}

const QRegularExpression &objectiveCContainerPattern()
{
    static const QRegularExpression pattern(QString::fromUtf8(
        R"((?m)^[ \t]*(?:@interface|@implementation|@protocol)[ \t]+([\w.]+))"));
    return pattern;
}

const QRegularExpression &objectiveCMethodPattern()
{
    static const QRegularExpression pattern(QString::fromUtf8(
        R"((?m)^[ \t]*[-+][ \t]*\([^\n)]+\)[ \t]*([\w:]+))"));
    return pattern;
}

const QRegularExpression &cStyleFunctionPattern()
{
    static const QRegularExpression pattern(QString::fromUtf8(
        R"((?m)^[ \t]*(?:(?![A-Za-z_]\w*[ \t]*\()[\w:*&<>\[\],]++[ \t]++)++([A-Za-z_]\w*)[ \t]*\([^;{}\n]*\)[ \t]*(?:const[ \t]*)?(?:\{|$))"));
    return pattern;
}

const QRegularExpression &scriptFunctionPattern()
{
    static const QRegularExpression pattern(QString::fromUtf8(
        R"((?m)^[ \t]*(?:const|let|var)[ \t]+(\w+)[ \t]*=[ \t]*(?:async[ \t]+)?(?:function\b|\([^\n]*\)[ \t]*=>|\w+[ \t]*=>))"));
    return pattern;
}

const QRegularExpression &headingPattern()
{
    static const QRegularExpression pattern(QString::fromUtf8(R"((?m)^#{1,6}[ \t]+([^\n]+))"));
    return pattern;
}

const QRegularExpression &tagPattern()
{
    static const QRegularExpression pattern(QString::fromUtf8(R"(<([A-Za-z][\w:.-]*)\b[^>]*>)"));
    return pattern;
}

const QRegularExpression &sqlPattern()
{
    static const QRegularExpression pattern(QString::fromUtf8(
        R"((?im)^[ \t]*create[ \t]+(?:or[ \t]+replace[ \t]+)?(?:table|view|function|procedure|trigger)[ \t]+([\w.]+))"));
    return pattern;
}

QList<const QRegularExpression *> patternsFor(const QString &languageId)
{
    static const QSet<QString> markupIds{QStringLiteral("markup"), QStringLiteral("xml"), QStringLiteral("plist")};
    static const QSet<QString> sqlIds{QStringLiteral("sql"), QStringLiteral("mysql"), QStringLiteral("postgresql"),
                                      QStringLiteral("sqlite"), QStringLiteral("plsql")};
    if (languageId == QLatin1String("markdown"))
        return {&headingPattern()};
    if (markupIds.contains(languageId))
        return {&tagPattern()};
    if (sqlIds.contains(languageId))
        return {&sqlPattern()};
    return {&declarationPattern(), &objectiveCContainerPattern(), &objectiveCMethodPattern(), &cStyleFunctionPattern(),
            &scriptFunctionPattern()};
}

// The part of the text a pattern can match in. A tag match ends at a ">", so
// nothing after the last one can match; cutting it off spares the engine from
// scanning to the end of the text for every "<" that is never closed.
QStringView searchableText(const QString &text, const QRegularExpression *pattern)
{
    if (pattern == &tagPattern())
        return QStringView(text).left(text.lastIndexOf(QLatin1Char('>')) + 1);
    return text;
}

bool isExcludedName(const QString &name)
{
    static const QSet<QString> excludedNames{QStringLiteral("if"),     QStringLiteral("while"), QStringLiteral("for"),
                                             QStringLiteral("switch"), QStringLiteral("catch"), QStringLiteral("return"),
                                             QStringLiteral("sizeof"), QStringLiteral("else")};
    // Hashing a string is a large part of the cost of a match, so only names
    // as long as an excluded word (two to six letters) are looked up.
    return name.size() >= 2 && name.size() <= 6 && excludedNames.contains(name);
}

} // namespace

QList<SymbolEntry> collectSymbols(const QString &text, const QString &languageId)
{
    if (text.size() > symbolScanLimit)
        return {};

    QList<SymbolEntry> symbols;
    QSet<qint64> takenPositions;
    for (const QRegularExpression *pattern : patternsFor(languageId)) {
        QRegularExpressionMatchIterator matches = pattern->globalMatch(searchableText(text, pattern));
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const QString name = match.captured(1).trimmed();
            const qint64 position = match.capturedStart(1);
            if (isExcludedName(name) || takenPositions.contains(position))
                continue;
            symbols.append({name, position});
            takenPositions.insert(position);
        }
    }

    std::sort(symbols.begin(), symbols.end(),
              [](const SymbolEntry &a, const SymbolEntry &b) { return a.position < b.position; });
    return symbols;
}
