#include "syntax/Syntax.h"

#include "languages/Languages.h"
#include "syntax/CustomLexer.h"
#include "syntax/DocumentMirror.h"
#include "syntax/ScriptTokenizer.h"
#include "syntax/SpanEdits.h"
#include "syntax/Themes.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

// Of a block with many spans, the part that has its colours, in positions of
// the block; the rest of the block has none.
class ColourWindow : public QTextBlockUserData
{
public:
    ColourWindow(int windowStart, int windowEnd)
        : start(windowStart)
        , end(windowEnd)
    {
    }

    const int start;
    const int end;
};

} // namespace

Syntax::Syntax(QTextDocument *document)
    : QSyntaxHighlighter(document)
    , debounceTimer(new QTimer(this))
{
    debounceTimer->setSingleShot(true);
    debounceTimer->setInterval(debounceMilliseconds);
    connect(debounceTimer, &QTimer::timeout, this, [this] { retokenizeAfterEdit(); });
    // Made first, so that it has followed a change before followEdit() sees it.
    documentCopy = new DocumentMirror(document, this);
    // The base class would colour the changed blocks again by calling
    // highlightBlock(), which goes through a format per character of the
    // block and sets the block's formats whether they changed or not: on a
    // long line, most of a keystroke's time. followEdit() does it from the
    // spans, and only where the colours change.
    disconnect(document, SIGNAL(contentsChange(int, int, int)), this, SLOT(_q_reformatBlocks(int, int, int)));
    connect(document, &QTextDocument::contentsChange, this, &Syntax::followEdit);
}

Syntax::~Syntax()
{
    // The base class clears the document's colours as it lets the document
    // go, which the document reports as a change: by then this is no Syntax.
    if (QTextDocument *followed = document())
        disconnect(followed, nullptr, this, nullptr);
    delete documentCopy;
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
    askedRevisions.append(asked);
    scriptTokenizer()->request(this, {currentLanguageId, currentLanguage.grammar(), documentCopy->text()},
                               [this, asked, askedLanguageId](const ScriptTokenizer::Result &result) {
                                   takeAnswer(asked, askedLanguageId, result);
                               });
}

// Answers come in the order they were asked for, so none older than this one
// is still to come. An answer for the text as it was some edits ago is
// carried through those edits, as the spans in force were; it replaces them
// unless they are newer.
void Syntax::takeAnswer(quint64 asked, const QString &askedLanguageId, const ScriptTokenizer::Result &result)
{
    if (askedLanguageId != currentLanguageId || result.outcome == ScriptTokenizer::Result::Outcome::Stopped
        || asked < spansRevision) {
        forgetAskedUpTo(asked);
        return;
    }
    if (asked == revision) {
        applyAnswer(result);
        return;
    }
    QList<TokenSpan> carried = result.spans;
    for (const Edit &edit : std::as_const(editsSinceAsked)) {
        if (edit.revision > asked)
            moveSpans(carried, edit.position, edit.removed, edit.added);
    }
    forgetAskedUpTo(asked);
    answerPending = !askedRevisions.isEmpty();
    spansRevision = asked;
    spansLanguageId = currentLanguageId;
    takeNotice(result.outcome);
    setSpans(std::move(carried));
}

// Drops the requests up to this one, answered or dropped, and the edits no
// request still to be answered needs.
void Syntax::forgetAskedUpTo(quint64 asked)
{
    askedRevisions.removeIf([asked](quint64 askedRevision) { return askedRevision <= asked; });
    if (askedRevisions.isEmpty()) {
        editsSinceAsked.clear();
        return;
    }
    const quint64 oldest = askedRevisions.first();
    editsSinceAsked.removeIf([oldest](const Edit &edit) { return edit.revision <= oldest; });
}

// Colouring marks text as changed too, with nothing removed or added; only a
// change of the text counts. The spans move with the text before any block
// is coloured, so that every colour stays on the character it was on.
void Syntax::followEdit(int position, int removed, int added)
{
    if (removed == 0 && added == 0)
        return;
    ++revision;
    moveSpans(spanList, position, removed, added);
    if (!askedRevisions.isEmpty())
        editsSinceAsked.append({revision, position, removed, added});
    recolourBlocks(position, position + added);
    debounceTimer->start();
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
        {currentLanguageId, currentLanguage.grammar(), documentCopy->text()}));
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
    forgetAskedUpTo(revision);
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
        tokenizeCustom(documentCopy->text().toString(), language);
        spans = std::exchange(spanList, std::move(previous));
    }
    setSpans(std::move(spans));
    return true;
}

// The answer for the text and language as they are now.
void Syntax::applyAnswer(const ScriptTokenizer::Result &result)
{
    forgetAskedUpTo(revision);
    answerPending = !askedRevisions.isEmpty();
    spansRevision = revision;
    spansLanguageId = currentLanguageId;
    takeNotice(result.outcome);
    setSpans(result.spans);
}

// A text that ran out of time is told once and not tried again after edits.
void Syntax::takeNotice(ScriptTokenizer::Result::Outcome outcome)
{
    const bool timedOut = outcome == ScriptTokenizer::Result::Outcome::TimedOut;
    tooSlow = timedOut;
    if (timedOut)
        tell(Notice::TooSlow);
    else if (lastNotice == Notice::TooSlow)
        lastNotice = Notice::None;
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

// Only the blocks whose colours change are coloured again.
void Syntax::setSpans(QList<TokenSpan> spans)
{
    const QList<TextRange> changed = differingRanges(spanList, spans);
    spanList = std::move(spans);
    for (const TextRange &range : changed)
        recolourBlocks(range.start, range.end - 1);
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

void Syntax::recolour()
{
    if (QTextDocument *document = this->document())
        recolourBlocks(0, document->characterCount() - 1);
}

// QSyntaxHighlighter keeps one format per character of a block and stores
// each run of equal formats as one range. Setting those ranges on the layouts
// ourselves spares that, and comparing them first spares every block whose
// colours stay as they are.
void Syntax::recolourBlocks(int from, int to)
{
    QTextDocument *document = this->document();
    if (!document)
        return;

    int dirtyFrom = -1;
    int dirtyTo = -1;
    QList<QTextBlock> leftToTheBaseClass;
    for (QTextBlock block = document->findBlock(std::max(from, 0)); block.isValid() && block.position() <= to;
         block = block.next()) {
        std::optional<QList<QTextLayout::FormatRange>> ranges = formatRanges(block);
        if (!ranges) {
            leftToTheBaseClass.append(block);
        } else if (*ranges != block.layout()->formats()) {
            block.layout()->setFormats(*ranges);
            if (dirtyFrom < 0)
                dirtyFrom = block.position();
            dirtyTo = block.position() + block.length();
        }
    }
    if (dirtyFrom >= 0)
        document->markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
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
    const auto [partStart, partEnd] = colouredPart(block);
    int previousEnd = 0;
    for (qsizetype i = firstSpanEndingAfter(partStart); i < spanList.size(); ++i) {
        const TokenSpan &span = spanList.at(i);
        if (span.start >= partEnd)
            break;
        const int from = std::max(span.start, partStart) - blockStart;
        const int to = std::min(span.end(), partEnd) - blockStart;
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

void Syntax::highlightBlock(const QString &)
{
    const int blockStart = currentBlock().position();
    const auto [partStart, partEnd] = colouredPart(currentBlock());

    for (qsizetype i = firstSpanEndingAfter(partStart); i < spanList.size(); ++i) {
        const TokenSpan &span = spanList.at(i);
        if (span.start >= partEnd)
            break;
        const QTextCharFormat *format = formatOf(span.kind);
        if (!format)
            continue;
        const int from = std::max(span.start, partStart);
        const int to = std::min(span.end(), partEnd);
        setFormat(from - blockStart, to - from, *format);
    }
}

// The text engine lays out and draws a block in one piece per format range,
// and on a line of a minified file that is tens of thousands of pieces for
// every keystroke, nearly all of them never on screen. Such a block has its
// colours only in a window around what the view shows, which the view moves
// before it draws (colourAround()).
bool Syntax::isWindowed(const QTextBlock &block) const
{
    if (block.length() <= windowedSpanCount)
        return false;
    const int blockStart = block.position();
    const int blockEnd = blockStart + block.length() - 1;
    const auto last = std::partition_point(spanList.cbegin(), spanList.cend(),
                                           [blockEnd](const TokenSpan &span) { return span.start < blockEnd; });
    return last - spanList.cbegin() - firstSpanEndingAfter(blockStart) > windowedSpanCount;
}

// The part of the block that has colours, in positions of the whole text.
std::pair<int, int> Syntax::colouredPart(const QTextBlock &block) const
{
    const int blockStart = block.position();
    const int length = block.length() - 1;
    if (!isWindowed(block))
        return {blockStart, blockStart + length};
    const auto *window = dynamic_cast<const ColourWindow *>(block.userData());
    const int start = window ? window->start : 0;
    const int end = window ? window->end : 2 * windowMargin;
    return {blockStart + std::min(start, length), blockStart + std::min(end, length)};
}

void Syntax::colourAround(const QTextBlock &block, int from, int to)
{
    if (!isWindowed(block))
        return;
    const auto [partStart, partEnd] = colouredPart(block);
    const int blockStart = block.position();
    if (partStart - blockStart <= from && to <= partEnd - blockStart)
        return;
    QTextBlock windowed = block;
    windowed.setUserData(new ColourWindow(std::max(from - windowMargin, 0), to + windowMargin));
    recolourBlocks(blockStart, blockStart);
}
