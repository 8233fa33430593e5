#include "syntax/Syntax.h"

#include "languages/Languages.h"
#include "syntax/CustomLexer.h"
#include "syntax/ScriptTokenizer.h"
#include "syntax/Themes.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

Syntax::Syntax(QTextDocument *document)
    : QSyntaxHighlighter(document)
    , debounceTimer(new QTimer(this))
{
    debounceTimer->setSingleShot(true);
    debounceTimer->setInterval(debounceMilliseconds);
    connect(debounceTimer, &QTimer::timeout, this, [this] { retokenizeAfterEdit(); });
    // Colouring marks text as changed too, with nothing removed or added;
    // only a change of the text counts.
    connect(document, &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (removed == 0 && added == 0)
            return;
        ++revision;
        debounceTimer->start();
    });
}

Syntax::~Syntax()
{
    if (ScriptTokenizer *tokenizer = scriptTokenizer())
        tokenizer->forget(this);
}

void Syntax::setLanguage(const QString &languageId)
{
    currentLanguageId = languageId;
    currentLanguage = findLanguage(languageId);
    retokenize();
}

void Syntax::retokenize()
{
    debounceTimer->stop();
    if (tokenizeWithoutScript())
        return;

    // Spans of another language mean nothing for this one.
    if (spansLanguageId != currentLanguageId)
        setSpans({});
    const quint64 asked = revision;
    const QString askedLanguageId = currentLanguageId;
    answerPending = true;
    scriptTokenizer()->request(this, {currentLanguageId, currentLanguage.grammar(), document()->toPlainText()},
                               [this, asked, askedLanguageId](const ScriptTokenizer::Result &result) {
                                   if (asked != revision || askedLanguageId != currentLanguageId
                                       || result.outcome == ScriptTokenizer::Result::Outcome::Stopped)
                                       return;
                                   applyAnswer(result);
                               });
}

// A text that ran out of time would most likely run out again after an edit,
// and a search that no interruption reaches costs a whole engine's thread:
// editing alone does not try again.
void Syntax::retokenizeAfterEdit()
{
    if (tooSlow)
        return;
    retokenize();
}

void Syntax::retokenizeNow()
{
    debounceTimer->stop();
    if (tokenizeWithoutScript())
        return;

    if (ScriptTokenizer *tokenizer = scriptTokenizer())
        tokenizer->forget(this);
    applyAnswer(scriptTokenizer()->tokenizeNow(
        {currentLanguageId, currentLanguage.grammar(), document()->toPlainText()}));
}

// Plain text, custom languages, texts too long to colour and a program
// without a script engine are settled at once.
bool Syntax::tokenizeWithoutScript()
{
    const Language &language = currentLanguage;
    // The length without copying the text: over the limit, a pause in
    // typing costs nothing.
    const int length = document()->characterCount() - 1;
    const bool tooLarge = length >= maximumTextLength;
    if (!tooLarge && lastNotice == Notice::TooLarge)
        lastNotice = Notice::None;
    if (!tooLarge && !language.isEmpty() && !language.isCustom() && scriptTokenizer())
        return false;

    answerPending = false;
    tooSlow = false;
    spansRevision = revision;
    spansLanguageId = currentLanguageId;
    if (tooLarge) {
        if (!language.isEmpty())
            tell(Notice::TooLarge);
        setSpans({});
        return true;
    }
    QList<TokenSpan> spans;
    if (language.isCustom()) {
        // The lexer appends to the span list; the list in force stays until
        // the new one replaces it.
        QList<TokenSpan> previous = std::exchange(spanList, {});
        tokenizeCustom(document()->toPlainText(), language);
        spans = std::exchange(spanList, std::move(previous));
    }
    setSpans(std::move(spans));
    return true;
}

// The answer for the text and language as they are now.
void Syntax::applyAnswer(const ScriptTokenizer::Result &result)
{
    answerPending = false;
    spansRevision = revision;
    spansLanguageId = currentLanguageId;
    const bool timedOut = result.outcome == ScriptTokenizer::Result::Outcome::TimedOut;
    tooSlow = timedOut;
    if (timedOut)
        tell(Notice::TooSlow);
    else if (lastNotice == Notice::TooSlow)
        lastNotice = Notice::None;
    setSpans(result.spans);
}

bool Syntax::isCurrent() const
{
    return !answerPending && spansRevision == revision && spansLanguageId == currentLanguageId;
}

void Syntax::whenCurrent(std::function<void()> work)
{
    if (isCurrent() && !debounceTimer->isActive()) {
        work();
        return;
    }
    workWaitingForSpans.append(std::move(work));
    if (!answerPending || debounceTimer->isActive() || spansRevision != revision)
        retokenize();
}

void Syntax::forgetSpans()
{
    spanList.clear();
    spansLanguageId.clear();
}

void Syntax::setSpans(QList<TokenSpan> spans)
{
    const bool unchanged = spans.isEmpty() && spanList.isEmpty();
    spanList = std::move(spans);
    if (!unchanged)
        recolour();
    if (!isCurrent())
        return;
    const QList<std::function<void()>> waiting = std::exchange(workWaitingForSpans, {});
    for (const std::function<void()> &work : waiting)
        work();
}

void Syntax::tell(Notice notice)
{
    if (notice == lastNotice)
        return;
    lastNotice = notice;
    if (!notify)
        return;
    if (notice == Notice::TooLarge)
        notify(QStringLiteral("Too large to colour: more than 500,000 characters"));
    else if (notice == Notice::TooSlow)
        notify(QStringLiteral("Too slow to colour: tokenising took longer than %1 seconds")
                   .arg(std::chrono::duration_cast<std::chrono::seconds>(scriptTokenizer()->budget()).count()));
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
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        std::optional<QList<QTextLayout::FormatRange>> ranges = formatRanges(block);
        if (!ranges)
            leftToTheBaseClass.append(block);
        else if (*ranges != block.layout()->formats())
            changes.append({block, std::move(*ranges)});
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
