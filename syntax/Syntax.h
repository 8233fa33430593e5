#pragma once

#include "syntax/TokenSpan.h"

#include <QList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTimer>

#include <array>
#include <optional>

class Language;
class QJSValue;
class QTextBlock;
struct Theme;

// The highlighter of one document: its language, its token spans and the
// colour of each token kind. Spans cover the whole text and are recomputed
// 140 ms after the last change.
class Syntax : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    static constexpr int debounceMilliseconds = 140;
    static constexpr int maximumTextLength = 500000;

    explicit Syntax(QTextDocument *document);
    ~Syntax() override;

    void retokenize();
    bool isInCommentOrString(int position) const;
    void tokenizeCustom(const QString &text, const Language &language);
    void applyTheme(const Theme &theme);
    // Colours every block from the current spans, as highlightBlock() would,
    // but touches only the blocks whose colours change.
    void recolour();

    const QList<TokenSpan> &spans() const { return spanList; }

    // The spans of an aeTokens() result, an array of [start, length, kind]
    // arrays; anything else, an error included, gives none.
    static QList<TokenSpan> spansFromScript(const QJSValue &result);

    QString languageId;
    QTimer *debounceTimer;

protected:
    void highlightBlock(const QString &text) override;

private:
    qsizetype firstSpanEndingAfter(int position) const;
    const QTextCharFormat *formatOf(TokenKind kind) const;
    std::optional<QList<QTextLayout::FormatRange>> formatRanges(const QTextBlock &block) const;
    void tokenizeWithScript(const QString &text, const Language &language);

    QList<TokenSpan> spanList;
    // The colour map, indexed by token kind: a format that sets the
    // foreground only, for each kind with a valid colour. Kinds without one,
    // and Other, stay uncoloured.
    std::array<std::optional<QTextCharFormat>, tokenKindCount> formats;
};
