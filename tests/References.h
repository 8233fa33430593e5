#pragma once

// The slow, obvious versions of work the program now does faster: the tests
// compare the program with them, and the benchmarks time both.

#include "editor/Completion.h"
#include "editor/Editor.h"
#include "languages/Language.h"
#include "languages/Languages.h"
#include "search/FindReplace.h"
#include "syntax/Syntax.h"
#include "syntax/TokenSpan.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextDocument>

#include <algorithm>

namespace Reference {

// Custom languages as one regular expression: the line comment, the block
// comment and the keywords as alternatives in that order, every marker and
// keyword escaped. No spans when the engine refuses the pattern.
inline QString escapedLiteral(const QString &text)
{
    QString pattern;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        const bool asciiWord = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        if (!asciiWord)
            pattern += QLatin1Char('\\');
        pattern += c;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            pattern += text.at(++i);
    }
    return pattern;
}

inline QRegularExpression customLanguagePattern(const Language &language)
{
    QStringList alternatives;
    if (const QString marker = language.lineComment(); !marker.isEmpty())
        alternatives.append(QStringLiteral("(?<line>") + escapedLiteral(marker) + QStringLiteral("[^\r\n]*)"));
    if (const QString marker = language.blockCommentStart(); !marker.isEmpty()) {
        alternatives.append(QStringLiteral("(?<block>") + escapedLiteral(marker) + QStringLiteral("[\\s\\S]*?(?:")
                            + escapedLiteral(language.blockCommentEnd()) + QStringLiteral("|\\z))"));
    }
    QStringList words;
    const QStringList keywords = language.keywords();
    for (const QString &word : keywords) {
        if (!word.isEmpty())
            words.append(escapedLiteral(word));
    }
    if (!words.isEmpty()) {
        alternatives.append(QStringLiteral("(?<keyword>(?<![\\p{L}\\p{N}_])(?:") + words.join(QLatin1Char('|'))
                            + QStringLiteral(")(?![\\p{L}\\p{N}_]))"));
    }
    if (alternatives.isEmpty())
        return QRegularExpression();
    return QRegularExpression(alternatives.join(QLatin1Char('|')), language.caseInsensitive()
                                                                        ? QRegularExpression::CaseInsensitiveOption
                                                                        : QRegularExpression::NoPatternOption);
}

inline QList<TokenSpan> customLanguageSpans(const QString &text, const QRegularExpression &expression)
{
    QList<TokenSpan> spans;
    if (expression.pattern().isEmpty() || !expression.isValid())
        return spans;
    const int keywordGroup = int(expression.namedCaptureGroups().indexOf(QStringLiteral("keyword")));
    QRegularExpressionMatchIterator matches = expression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const bool isKeyword = keywordGroup > 0 && match.capturedStart(keywordGroup) >= 0;
        spans.append({int(match.capturedStart()), int(match.capturedLength()),
                      isKeyword ? TokenKind::Keyword : TokenKind::Comment});
    }
    return spans;
}

inline QList<TokenSpan> customLanguageSpans(const QString &text, const Language &language)
{
    return customLanguageSpans(text, customLanguagePattern(language));
}

// Find Next and Previous through the text widgets' own document search,
// which takes a line the engine gives up on for one without a match.
inline QString findMatch(Editor *editor, const SearchOptions &options, bool backward)
{
    const QRegularExpression expression = searchExpression(options);
    if (!isUsable(options, expression))
        return QStringLiteral("Enter a valid search pattern.");

    QTextDocument::FindFlags flags;
    if (options.caseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    if (backward)
        flags |= QTextDocument::FindBackward;
    QTextDocument *document = editor->document();
    QTextCursor found = document->find(expression, editor->textCursor(), flags);
    if (found.isNull()) {
        QTextCursor wrapped(document);
        wrapped.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        found = document->find(expression, wrapped, flags);
    }
    if (found.isNull())
        return QStringLiteral("No match");
    editor->setTextCursor(found);
    return QStringLiteral("Match found");
}

// Completion candidates from the whole plain text of the document, cut to
// the scan limit afterwards.
inline QStringList completionCandidates(Editor *editor, const QString &prefix)
{
    const QString text = editor->toPlainText();
    return ::completionCandidates(QStringView(text).left(completionScanLimit),
                                  editor->syntax->language(), prefix);
}

} // namespace Reference
