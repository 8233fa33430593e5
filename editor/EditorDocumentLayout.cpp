#include "editor/EditorDocumentLayout.h"

#include <QTextBlock>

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
