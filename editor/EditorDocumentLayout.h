#pragma once

#include <QPlainTextDocumentLayout>

// The layout of an editor's document: the plain-text layout, except that a
// hidden block is never laid out. Folding hides the body of a region, and the
// view walks every hidden block between two visible ones when it paints,
// asking each for its size; the plain-text layout shapes the text of each one
// first, only to answer that it takes no room. Folding a million nested
// lines made the first paint take seconds.
//
// And a change that stays inside one block repaints that block alone (see
// documentChanged()).
class EditorDocumentLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit EditorDocumentLayout(QTextDocument *document);
    ~EditorDocumentLayout() override;

    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    int blockCountSeen = -1;
};
