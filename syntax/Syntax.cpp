#include "syntax/Syntax.h"

#include "languages/Languages.h"
#include "syntax/CustomLexer.h"
#include "syntax/ScriptEngine.h"
#include "syntax/Themes.h"

#include <QJSEngine>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

Syntax::Syntax(QTextDocument *document)
    : QSyntaxHighlighter(document)
    , debounceTimer(new QTimer(this))
{
    debounceTimer->setSingleShot(true);
    debounceTimer->setInterval(debounceMilliseconds);
    connect(debounceTimer, &QTimer::timeout, this, [this] { retokenize(); });
    connect(document, &QTextDocument::contentsChange, this, [this] { debounceTimer->start(); });
}

Syntax::~Syntax() = default;

void Syntax::retokenize()
{
    debounceTimer->stop();
    spanList.clear();
    const QString text = document()->toPlainText();
    const Language language = findLanguage(languageId);

    if (text.size() < maximumTextLength) {
        if (language.isCustom())
            tokenizeCustom(text, language);
        else if (scriptEngine() && !language.isEmpty())
            tokenizeWithScript(text, language);
    }

    recolour();
}

void Syntax::tokenizeWithScript(const QString &text, const Language &language)
{
    QJSValue function = scriptEngine()->globalObject().property(QStringLiteral("aeTokens"));
    spanList = spansFromScript(function.call({languageId, language.grammar(), text}));
}

QList<TokenSpan> Syntax::spansFromScript(const QJSValue &result)
{
    QList<TokenSpan> spans;
    if (result.isError() || !result.isArray())
        return spans;

    const int count = result.property(QStringLiteral("length")).toInt();
    spans.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QJSValue span = result.property(quint32(i));
        spans.append({span.property(0).toInt(), span.property(1).toInt(), tokenKindNamed(span.property(2).toString())});
    }
    return spans;
}

void Syntax::tokenizeCustom(const QString &text, const Language &language)
{
    spanList.append(customLexerSpans(text, language));
}

const QTextCharFormat *Syntax::formatOf(TokenKind kind) const
{
    const auto index = std::size_t(kind);
    return index < formats.size() && formats[index] ? &*formats[index] : nullptr;
}

qsizetype Syntax::firstSpanEndingAfter(int position) const
{
    const auto first = std::partition_point(spanList.cbegin(), spanList.cend(),
                                            [position](const TokenSpan &span) { return span.end() <= position; });
    return first - spanList.cbegin();
}

bool Syntax::isInCommentOrString(int position) const
{
    const qsizetype index = firstSpanEndingAfter(position);
    if (index == spanList.size() || position < spanList.at(index).start)
        return false;
    const TokenKind kind = spanList.at(index).kind;
    return kind == TokenKind::Comment || kind == TokenKind::String;
}

void Syntax::applyTheme(const Theme &theme)
{
    for (const TokenKind kind : namedTokenKinds) {
        const QColor color = tokenColor(theme, kind);
        std::optional<QTextCharFormat> &format = formats[std::size_t(kind)];
        format.reset();
        if (color.isValid()) {
            format.emplace();
            format->setForeground(color);
        }
    }
    recolour();
}

// QSyntaxHighlighter keeps one format per character of a block and stores
// each run of equal formats as one range. Setting those ranges on the layouts
// ourselves spares that, and comparing them first spares every block whose
// colours stay as they are: after an edit that is nearly all of them.
void Syntax::recolour()
{
    QTextDocument *document = this->document();
    if (!document)
        return;

    struct Change
    {
        QTextBlock block;
        QList<QTextLayout::FormatRange> ranges;
    };
    QList<Change> changes;
    QList<QTextBlock> leftToTheBaseClass;
    bool anyColoured = false;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QList<QTextLayout::FormatRange> current = block.layout()->formats();
        anyColoured = anyColoured || !current.isEmpty();
        std::optional<QList<QTextLayout::FormatRange>> ranges = formatRanges(block);
        if (!ranges)
            leftToTheBaseClass.append(block);
        else if (*ranges != current)
            changes.append({block, std::move(*ranges)});
    }

    // Attaching to a document that holds text makes the base class queue a
    // whole-document pass, and until that pass has run it colours no edit.
    // Only a document without any colour can be in that state; its first
    // colouring is left to the base class, which runs the pass now.
    if (!anyColoured && !(changes.isEmpty() && leftToTheBaseClass.isEmpty())) {
        rehighlight();
        return;
    }

    for (const Change &change : std::as_const(changes))
        change.block.layout()->setFormats(change.ranges);
    if (!changes.isEmpty()) {
        const int from = changes.first().block.position();
        const int to = changes.last().block.position() + changes.last().block.length();
        document->markContentsDirty(from, to - from);
    }
    for (const QTextBlock &block : std::as_const(leftToTheBaseClass))
        rehighlightBlock(block);
}

// The ranges highlightBlock() leads the base class to store for the block:
// the coloured parts of the spans, clipped to the block, with neighbours of
// equal format joined. None when only the base class can tell: spans out of
// order, or text being composed by an input method.
std::optional<QList<QTextLayout::FormatRange>> Syntax::formatRanges(const QTextBlock &block) const
{
    if (!block.layout()->preeditAreaText().isEmpty())
        return std::nullopt;

    QList<QTextLayout::FormatRange> ranges;
    const int blockStart = block.position();
    const int blockEnd = blockStart + block.length() - 1;
    int previousEnd = 0;
    for (qsizetype i = firstSpanEndingAfter(blockStart); i < spanList.size(); ++i) {
        const TokenSpan &span = spanList.at(i);
        if (span.start >= blockEnd)
            break;
        const int from = std::max(span.start, blockStart) - blockStart;
        const int to = std::min(span.end(), blockEnd) - blockStart;
        if (from < previousEnd)
            return std::nullopt;
        if (from >= to)
            continue;
        previousEnd = to;
        const QTextCharFormat *format = formatOf(span.kind);
        if (!format)
            continue;
        if (!ranges.isEmpty() && ranges.last().start + ranges.last().length == from && ranges.last().format == *format)
            ranges.last().length += to - from;
        else
            ranges.append({from, to - from, *format});
    }
    return ranges;
}

void Syntax::highlightBlock(const QString &text)
{
    const int blockStart = currentBlock().position();
    const int blockEnd = blockStart + int(text.size());

    for (qsizetype i = firstSpanEndingAfter(blockStart); i < spanList.size(); ++i) {
        const TokenSpan &span = spanList.at(i);
        if (span.start >= blockEnd)
            break;
        const QTextCharFormat *format = formatOf(span.kind);
        if (!format)
            continue;
        const int from = std::max(span.start, blockStart);
        const int to = std::min(span.end(), blockEnd);
        setFormat(from - blockStart, to - from, *format);
    }
}
