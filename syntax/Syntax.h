#pragma once

#include "languages/Language.h"
#include "syntax/ScriptTokenizer.h"
#include "syntax/TokenSpan.h"

#include <QList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

class DocumentMirror;
class QTextBlock;
struct Theme;

// The highlighter of one document: its language, its token spans and the
// colour of each token kind. Spans cover the whole text and are recomputed
// 140 ms after the last change. For a built-in language they come from the
// script engine's thread (ScriptTokenizer) and the colours follow when they
// arrive; the window never waits for them. Meanwhile the spans move with
// every edit, so each colour stays on its character, and an answer for the
// text as it was a few edits ago is moved through those edits and used.
class Syntax : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    static constexpr int debounceMilliseconds = 140;
    static constexpr int maximumTextLength = 500000;
    // A block with more spans than this has colours only in a window around
    // the part the view shows, reaching this far beyond it on either side.
    static constexpr int windowedSpanCount = 256;
    static constexpr int windowMargin = 300;

    explicit Syntax(QTextDocument *document);
    ~Syntax() override;

    // The document's language. Setting it looks the language up once and
    // asks for the spans of the text in it, as retokenize() does; setting
    // the same id again looks it up anew, for when the languages changed.
    void setLanguage(const QString &languageId);
    const QString &languageId() const { return currentLanguageId; }
    const Language &language() const { return currentLanguage; }

    // Asks for the spans of the whole text and re-colours the document with
    // them: at once for a custom language, when the answer comes for a
    // built-in one. An answer for a language the document no longer has is
    // dropped; one for a text edited since is moved through the edits.
    void retokenize();
    // The same, waiting for the script engine's answer: for the self-test
    // and for tests.
    void retokenizeNow();
    // True when the spans are those of the text and language as they are.
    bool isCurrent() const;
    // Runs the work once the spans are current: at once if they are,
    // otherwise when the answer that makes them current has been applied.
    void whenCurrent(std::function<void()> work);
    // Empties the span list and the colours, for a text about to be replaced.
    void forgetSpans();
    bool isInCommentOrString(int position) const;
    void tokenizeCustom(const QString &text, const Language &language);
    void applyTheme(const Theme &theme);
    // Colours every block from the current spans, as highlightBlock() would,
    // but touches only the blocks whose colours change.
    void recolour();

    // Makes sure the characters from..to of the block (positions in the
    // block) have their colours, when the block is one that has them only in
    // a window: the view calls this before it draws the block.
    void colourAround(const QTextBlock &block, int from, int to);
    bool isWindowed(const QTextBlock &block) const;

    // The count of the text's changes, and the count the spans in force
    // were made for (they have been moved through the changes since).
    quint64 textRevision() const { return revision; }
    quint64 spansTextRevision() const { return spansRevision; }

    const QList<TokenSpan> &spans() const { return spanList; }

    // A copy of the text that follows every change of it, as saving writes
    // it: what each request hands to the script engine, and what recovery
    // snapshots take. Handing it over costs the same for any length.
    DocumentMirror *mirror() const { return documentCopy; }

    QTimer *debounceTimer;
    // Tells the user, once, why the document shows no colours (too long, or
    // too slow to tokenise); set by whoever shows the document.
    std::function<void(const QString &)> notify;

protected:
    void highlightBlock(const QString &text) override;

private:
    enum class Notice { None, TooLarge, TooSlow };

    struct Edit
    {
        quint64 revision;
        int position;
        int removed;
        int added;
    };

    void followEdit(int position, int removed, int added);
    void recolourBlocks(int from, int to);
    qsizetype firstSpanEndingAfter(int position) const;
    const QTextCharFormat *formatOf(TokenKind kind) const;
    std::optional<QList<QTextLayout::FormatRange>> formatRanges(const QTextBlock &block) const;
    std::pair<int, int> colouredPart(const QTextBlock &block) const;
    // Spans that need no script: true when it settled the spans.
    bool tokenizeWithoutScript();
    void retokenizeAfterEdit();
    void applyAnswer(const ScriptTokenizer::Result &result);
    void takeAnswer(quint64 asked, const QString &askedLanguageId, const ScriptTokenizer::Result &result);
    void forgetAskedUpTo(quint64 asked);
    void takeNotice(ScriptTokenizer::Result::Outcome outcome);
    void setSpans(QList<TokenSpan> spans);
    void tell(Notice notice);

    DocumentMirror *documentCopy = nullptr;
    QString currentLanguageId;
    Language currentLanguage;
    QList<TokenSpan> spanList;
    // Counts the changes of the text; the spans belong to one count and one
    // language, and an answer is taken only for the count it was asked for.
    quint64 revision = 0;
    quint64 spansRevision = 0;
    QString spansLanguageId;
    bool answerPending = false;
    // The text revisions of the requests not answered yet, oldest first, and
    // the edits made since the oldest of them, to carry its answer through.
    QList<quint64> askedRevisions;
    QList<Edit> editsSinceAsked;
    QList<std::function<void()>> workWaitingForSpans;
    Notice lastNotice = Notice::None;
    // Set when the text ran out of time: a pause in typing asks again only
    // once something else (the language, say) has asked and been answered.
    bool tooSlow = false;
    // The colour map, indexed by token kind: a format that sets the
    // foreground only, for each kind with a valid colour. Kinds without one,
    // and Other, stay uncoloured.
    std::array<std::optional<QTextCharFormat>, tokenKindCount> formats;
};
