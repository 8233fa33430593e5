#include "search/TextEndAnchors.h"

#include <QList>

#include <algorithm>

namespace {

// The options that decide how the rest of a pattern reads.
struct PatternMode
{
    bool multiLine = false;
    bool extended = false;
    bool extendedMore = false;
};

bool isAsciiLower(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

bool isAsciiLetter(QChar c)
{
    return isAsciiLower(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAt(QStringView pattern, qsizetype i, QStringView text)
{
    return pattern.sliced(std::min(i, pattern.size())).startsWith(text);
}

// Where the construct that starts at i ends, one past its last character.

qsizetype quotedRunEnd(QStringView pattern, qsizetype i)
{
    const qsizetype end = pattern.indexOf(u"\\E", i);
    return end < 0 ? pattern.size() : end + 2;
}

qsizetype escapeEnd(QStringView pattern, qsizetype i)
{
    if (isAt(pattern, i, u"\\Q"))
        return quotedRunEnd(pattern, i + 2);
    // The character after "\c" is taken as it is, whatever it is.
    const qsizetype length = isAt(pattern, i, u"\\c") ? 3 : 2;
    return std::min(i + length, pattern.size());
}

qsizetype lineEnd(QStringView pattern, qsizetype i)
{
    const qsizetype end = pattern.indexOf(QLatin1Char('\n'), i);
    return end < 0 ? pattern.size() : end + 1;
}

qsizetype closingParenthesisEnd(QStringView pattern, qsizetype i)
{
    const qsizetype end = pattern.indexOf(QLatin1Char(')'), i);
    return end < 0 ? pattern.size() : end + 1;
}

// "[:alpha:]" and its kind inside a class, read the way PCRE2 reads them, or
// -1 when the "[" at i is an ordinary character.
qsizetype posixNameEnd(QStringView pattern, qsizetype i)
{
    if (i + 1 >= pattern.size() || !QStringView(u":.=").contains(pattern.at(i + 1)))
        return -1;
    const QChar terminator = pattern.at(i + 1);
    for (qsizetype j = i + 2; j + 1 < pattern.size(); ++j) {
        const QChar c = pattern.at(j);
        const QChar next = pattern.at(j + 1);
        if (c == QLatin1Char('\\') && (next == QLatin1Char(']') || next == QLatin1Char('\\')))
            ++j;
        else if ((c == QLatin1Char('[') && next == terminator) || c == QLatin1Char(']'))
            return -1;
        else if (c == terminator && next == QLatin1Char(']'))
            return j + 2;
    }
    return -1;
}

qsizetype classEnd(QStringView pattern, qsizetype i, const PatternMode &mode)
{
    // A "]" right after the opening (and "^", and what PCRE2 skips there) is
    // a member, not the end.
    qsizetype j = i + 1;
    bool negated = false;
    for (;;) {
        if (isAt(pattern, j, u"\\E")) {
            j += 2;
        } else if (isAt(pattern, j, u"\\Q\\E")) {
            j += 4;
        } else if (mode.extendedMore && (isAt(pattern, j, u" ") || isAt(pattern, j, u"\t"))) {
            ++j;
        } else if (!negated && isAt(pattern, j, u"^")) {
            negated = true;
            ++j;
        } else {
            break;
        }
    }
    if (isAt(pattern, j, u"]"))
        ++j;
    while (j < pattern.size()) {
        const QChar c = pattern.at(j);
        if (c == QLatin1Char(']'))
            return j + 1;
        if (c == QLatin1Char('\\'))
            j = escapeEnd(pattern, j);
        else if (c == QLatin1Char('[') && posixNameEnd(pattern, j) > 0)
            j = posixNameEnd(pattern, j);
        else
            ++j;
    }
    return pattern.size();
}

// A callout's string argument, as in (?C"text"): a doubled delimiter stands
// for itself. -1 when the callout has no string.
qsizetype calloutEnd(QStringView pattern, qsizetype i)
{
    static constexpr QStringView openings = u"`'\"^%#${";
    static constexpr QStringView closings = u"`'\"^%#$}";
    const qsizetype kind = i + 3 < pattern.size() ? openings.indexOf(pattern.at(i + 3)) : -1;
    if (!isAt(pattern, i, u"(?C") || kind < 0)
        return -1;
    const QChar closing = closings.at(kind);
    for (qsizetype j = i + 4; j < pattern.size(); ++j) {
        if (pattern.at(j) != closing)
            continue;
        if (isAt(pattern, j + 1, QStringView(&closing, 1)))
            ++j;
        else
            return closingParenthesisEnd(pattern, j + 1);
    }
    return pattern.size();
}

// Applies option letters such as "m", "-m", "^x" or "i-mx" to the mode,
// as PCRE2 does: "x" without a second "x" and "-x" also end "xx".
void applyOptions(QStringView letters, PatternMode &mode)
{
    bool setting = true;
    bool setsExtended = false;
    bool setsExtendedMore = false;
    if (letters.startsWith(QLatin1Char('^')))
        mode = PatternMode();
    for (qsizetype k = letters.startsWith(QLatin1Char('^')) ? 1 : 0; k < letters.size(); ++k) {
        const QChar c = letters.at(k);
        if (c == QLatin1Char('-')) {
            setting = false;
        } else if (c == QLatin1Char('m')) {
            mode.multiLine = setting;
        } else if (c == QLatin1Char('x')) {
            const bool twice = k + 1 < letters.size() && letters.at(k + 1) == QLatin1Char('x');
            k += twice ? 1 : 0;
            if (!setting) {
                mode.extended = mode.extendedMore = false;
            } else {
                setsExtended = true;
                setsExtendedMore = setsExtendedMore || twice;
            }
        }
    }
    if (setsExtended) {
        mode.extended = true;
        mode.extendedMore = setsExtendedMore;
    }
}

// Reads the construct that an opening parenthesis at i starts. A group
// saves the mode of its surroundings, which comes back at its ")".
qsizetype groupOpeningEnd(QStringView pattern, qsizetype i, PatternMode &mode, QList<PatternMode> &enclosing)
{
    if (isAt(pattern, i, u"(?#"))
        return closingParenthesisEnd(pattern, i);
    if (const qsizetype end = calloutEnd(pattern, i); end >= 0)
        return end;
    if (isAt(pattern, i, u"(?")) {
        qsizetype j = i + 2;
        if (isAt(pattern, j, u"^"))
            ++j;
        while (j < pattern.size() && (isAsciiLetter(pattern.at(j)) || pattern.at(j) == QLatin1Char('-')))
            ++j;
        const QStringView letters = pattern.sliced(i + 2, j - i - 2);
        if (isAt(pattern, j, u")")) {
            applyOptions(letters, mode);
            return j + 1;
        }
        if (isAt(pattern, j, u":")) {
            enclosing.append(mode);
            applyOptions(letters, mode);
            return j + 1;
        }
    } else if (isAt(pattern, i, u"(*")) {
        // Lower-case names like (*pla: open groups; the rest are verbs such
        // as (*MARK:name), whose names are taken as they are.
        qsizetype j = i + 2;
        while (j < pattern.size() && (isAsciiLower(pattern.at(j)) || pattern.at(j) == QLatin1Char('_')))
            ++j;
        if (j == i + 2 || !isAt(pattern, j, u":"))
            return closingParenthesisEnd(pattern, i);
        enclosing.append(mode);
        return j + 1;
    }
    enclosing.append(mode);
    return i + 1;
}

} // namespace

QString anchorDollarsAtTextEnd(const QString &pattern)
{
    QString anchored;
    anchored.reserve(pattern.size());
    PatternMode mode;
    QList<PatternMode> enclosing;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        qsizetype end = i + 1;
        if (c == QLatin1Char('\\')) {
            end = escapeEnd(pattern, i);
        } else if (c == QLatin1Char('[')) {
            end = classEnd(pattern, i, mode);
        } else if (c == QLatin1Char('#') && mode.extended) {
            end = lineEnd(pattern, i);
        } else if (c == QLatin1Char('(')) {
            end = groupOpeningEnd(pattern, i, mode, enclosing);
        } else if (c == QLatin1Char(')') && !enclosing.isEmpty()) {
            mode = enclosing.takeLast();
        } else if (c == QLatin1Char('$') && !mode.multiLine) {
            anchored += QLatin1String("\\z");
            i = end;
            continue;
        }
        anchored += QStringView(pattern).sliced(i, end - i);
        i = end;
    }
    return anchored;
}
