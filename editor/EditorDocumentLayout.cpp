#include "editor/EditorDocumentLayout.h"

#include <QTextBlock>

#include <algorithm>

EditorDocumentLayout::EditorDocumentLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{
}

EditorDocumentLayout::~EditorDocumentLayout() = default;

// A hidden block has no size either way; its line count is kept at zero by
// the document-changed handling that notices it was hidden.
QRectF EditorDocumentLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (block.isValid() && !block.isVisible())
        return QRectF();
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

// The plain-text layout takes removed plus added characters from `from` in the
// new text as the part that changed. New colours for a block are reported as
// its whole length removed and added, so that part reaches into the blocks
// below, and the layout repaints the whole view: on every keystroke, since
// the typed line takes its moved colours as it changes. When the new text of
// a change lies in one visible block and the number of blocks stays, nothing
// below it changed but its place, so the change is handed on as that block's
// new text alone, and the view repaints the block. Colours clear the block's
// lines before the plain layout could compare its height, so its line count
// tells whether the blocks below moved. Characters removed from one block,
// such as a selection to the end of the line, are handed on as a change at
// their place in it.
void EditorDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *document = this->document();
    const QTextBlock block = document->findBlock(from);
    const int changed = std::max(charsAdded, 1);
    const bool withinOneBlock = (charsAdded > 0 || charsRemoved > 0) && block.isValid() && block.isVisible()
        && block.lineCount() > 0 && document->blockCount() == blockCountSeen
        && document->findBlock(from + changed - 1) == block;
    blockCountSeen = document->blockCount();
    if (!withinOneBlock) {
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        return;
    }
    const int linesBefore = block.lineCount();
    if (block.layout()->lineCount() == 0) {
        // The plain layout would lay the block out twice: once to learn the
        // size it had, which the cleared lines no longer tell, and once anew.
        // Its size now takes one.
        blockBoundingRect(block);
        if (block.lineCount() == linesBefore)
            Q_EMIT updateBlock(block);
        else
            Q_EMIT update();
        return;
    }
    QPlainTextDocumentLayout::documentChanged(from, 0, changed);
    if (block.lineCount() != linesBefore)
        Q_EMIT update();
}
