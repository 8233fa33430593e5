#include "syntax/CustomLexer.h"

#include "languages/Language.h"

#include <algorithm>

namespace {

bool isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    const QChar::Category category = QChar::category(c);
    return (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other)
        || (category >= QChar::Number_DecimalDigit && category <= QChar::Number_Other);
}

// The code point that starts at the position, or ends right before it.
char32_t codePointAt(QStringView text, qsizetype position)
{
    const QChar c = text.at(position);
    if (c.isHighSurrogate() && position + 1 < text.size() && text.at(position + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(position + 1));
    return c.unicode();
}

char32_t codePointBefore(QStringView text, qsizetype position)
{
    const QChar c = text.at(position - 1);
    if (c.isLowSurrogate() && position >= 2 && text.at(position - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(position - 2), c);
    return c.unicode();
}

bool wordStartsAt(QStringView text, qsizetype position)
{
    return position == 0 || !isWordCharacter(codePointBefore(text, position));
}

bool wordEndsAt(QStringView text, qsizetype position)
{
    return position == text.size() || !isWordCharacter(codePointAt(text, position));
}

// The regular-expression engine takes a letter in a caseless pattern for any
// letter of the same simple case folding, and every such pair is spelled with
// as many code units: a text and its folded copy line up unit for unit.
QString foldedCopy(const QString &text)
{
    QString folded = text;
    char16_t *units = reinterpret_cast<char16_t *>(folded.data());
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const char32_t c = codePointAt(text, i);
        const char32_t fold = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(c)) {
            if (QChar::requiresSurrogates(fold)) {
                units[i] = QChar::highSurrogate(fold);
                units[i + 1] = QChar::lowSurrogate(fold);
            }
            ++i;
        } else if (!QChar::requiresSurrogates(fold)) {
            units[i] = char16_t(fold);
        }
    }
    return folded;
}

} // namespace

CustomLexer::CustomLexer(const Language &language)
    : caseInsensitive(language.caseInsensitive())
{
    // A marker or keyword that is not whole UTF-16 matches no text the
    // engine would look at.
    const auto usable = [](const QString &text) { return !text.isEmpty() && QStringView(text).isValidUtf16(); };
    if (const QString marker = language.lineComment(); usable(marker))
        lineComment = folded(marker);
    if (const QString marker = language.blockCommentStart(); usable(marker)) {
        blockStart = folded(marker);
        blockEnd = folded(language.blockCommentEnd());
    }

    QList<Keyword> keywords;
    const QStringList words = language.keywords();
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (usable(words.at(i)))
            keywords.append({folded(words.at(i)), int(i)});
    }
    std::sort(keywords.begin(), keywords.end(), [](const Keyword &a, const Keyword &b) { return a.text < b.text; });
    addNode(keywords, 0, keywords.size(), 0);
}

// Builds the subtree of the keywords in [from, to), which share their first
// depth code units and are sorted, so that each child's keywords lie together.
int CustomLexer::addNode(const QList<Keyword> &keywords, qsizetype from, qsizetype to, qsizetype depth)
{
    const int node = int(nodes.size());
    nodes.append(Node());
    int first = -1;
    for (; from < to && keywords.at(from).text.size() == depth; ++from)
        first = first < 0 ? keywords.at(from).index : std::min(first, keywords.at(from).index);
    nodes[node].keyword = first;

    QList<std::pair<qsizetype, qsizetype>> groups;
    for (qsizetype i = from; i < to;) {
        const QChar unit = keywords.at(i).text.at(depth);
        qsizetype end = i + 1;
        while (end < to && keywords.at(end).text.at(depth) == unit)
            ++end;
        groups.append({i, end});
        i = end;
    }
    const int firstEdge = int(edges.size());
    edges.resize(edges.size() + groups.size());
    nodes[node].firstEdge = firstEdge;
    nodes[node].edgeCount = int(groups.size());
    int firstBelow = first;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const auto [groupFrom, groupTo] = groups.at(g);
        const char16_t unit = keywords.at(groupFrom).text.at(depth).unicode();
        const int childNode = addNode(keywords, groupFrom, groupTo, depth + 1);
        edges[firstEdge + g] = {unit, childNode};
        const int childFirst = nodes.at(childNode).firstBelow;
        firstBelow = firstBelow < 0 ? childFirst : std::min(firstBelow, childFirst);
    }
    nodes[node].firstBelow = firstBelow;
    return node;
}

int CustomLexer::child(int node, char16_t unit) const
{
    const Node &parent = nodes.at(node);
    const auto begin = edges.cbegin() + parent.firstEdge;
    const auto end = begin + parent.edgeCount;
    const auto found = std::lower_bound(begin, end, unit, [](const Edge &edge, char16_t u) { return edge.unit < u; });
    return found != end && found->unit == unit ? found->child : -1;
}

// The length of the keyword that matches at the position, or 0. Of the
// keywords that match there as whole words, the one listed first wins, as
// in an alternation of them all in list order.
qsizetype CustomLexer::keywordLengthAt(QStringView folded, QStringView text, qsizetype position) const
{
    if (!wordStartsAt(text, position))
        return 0;
    int best = -1;
    qsizetype bestLength = 0;
    int node = 0;
    for (qsizetype end = position;;) {
        const int keyword = nodes.at(node).keyword;
        if (keyword >= 0 && (best < 0 || keyword < best) && wordEndsAt(text, end)) {
            best = keyword;
            bestLength = end - position;
        }
        if (end == folded.size())
            break;
        node = child(node, folded.at(end).unicode());
        // Nothing further down can beat a keyword listed earlier.
        if (node < 0 || (best >= 0 && nodes.at(node).firstBelow > best))
            break;
        ++end;
    }
    return bestLength;
}

// The end of the comment that starts at the position, or the position itself
// when none does. A line comment runs to the next line break; a block comment
// to its end marker, or to the end of the text.
qsizetype CustomLexer::commentEndAt(QStringView folded, QStringView text, qsizetype position) const
{
    const QStringView rest = folded.sliced(position);
    if (!lineComment.isEmpty() && rest.startsWith(lineComment)) {
        qsizetype end = position + lineComment.size();
        while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        return end;
    }
    if (!blockStart.isEmpty() && rest.startsWith(blockStart)) {
        const qsizetype found = folded.indexOf(blockEnd, position + blockStart.size());
        return found < 0 ? text.size() : found + blockEnd.size();
    }
    return position;
}

QString CustomLexer::folded(const QString &text) const
{
    return caseInsensitive ? foldedCopy(text) : text;
}

QList<TokenSpan> CustomLexer::spans(const QString &text) const
{
    QList<TokenSpan> spans;
    // The engine refuses a subject that is not whole UTF-16 and finds nothing in it.
    if (!QStringView(text).isValidUtf16())
        return spans;

    const QString foldedText = folded(text);
    const QStringView view = text;
    for (qsizetype position = 0; position < text.size();) {
        if (const qsizetype end = commentEndAt(foldedText, view, position); end > position) {
            spans.append({int(position), int(end - position), TokenKind::Comment});
            position = end;
        } else if (const qsizetype length = keywordLengthAt(foldedText, view, position); length > 0) {
            spans.append({int(position), int(length), TokenKind::Keyword});
            position += length;
        } else {
            position += QChar::requiresSurrogates(codePointAt(view, position)) ? 2 : 1;
        }
    }
    return spans;
}

QList<TokenSpan> customLexerSpans(const QString &text, const Language &language)
{
    return CustomLexer(language).spans(text);
}
