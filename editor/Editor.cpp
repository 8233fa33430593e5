#include "editor/Editor.h"

#include "editor/DroppedFiles.h"
#include "editor/EditingAids.h"
#include "editor/EditorDocumentLayout.h"
#include "settings/Preferences.h"
#include "syntax/Syntax.h"
#include "syntax/Themes.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>

#include <algorithm>

// A document of the editor's own, with its layout, before anything attaches to it.
static QTextDocument *newDocument(QObject *parent)
{
    auto *document = new QTextDocument(parent);
    document->setDocumentLayout(new EditorDocumentLayout(document));
    return document;
}

Editor::Editor()
    : gutter(new Gutter(this))
    , syntax(nullptr)
{
    setDocument(newDocument(this));
    syntax = new Syntax(document());
    // The lines stay where they are when the view only grows or shrinks in
    // height, as when the horizontal scroll bar comes with the first line
    // wider than the view: then only a newly shown strip needs painting, not
    // every coloured line again. A change of width lays the text out anew,
    // and the view repaints all of it itself.
    viewport()->setAttribute(Qt::WA_StaticContents);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    measureNumberInk();

    connect(this, &QPlainTextEdit::blockCountChanged, this, [this](int) { updateGutterGeometry(); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        paintedRowArea.translate(0, dy);
        if (dy != 0)
            gutter->scroll(0, dy);
        else
            gutter->update(0, rect.y(), gutter->width(), rect.height());
        if (rect.contains(viewport()->rect()))
            updateGutterGeometry();
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        updateExtraSelections();
        // The gutter marks the current line's number, which changes only
        // when the cursor goes to another line; a repaint of the whole
        // gutter on every keystroke would cost more than the line typed in.
        const int currentBlock = textCursor().blockNumber();
        if (currentBlock != gutterCurrentBlock) {
            gutterCurrentBlock = currentBlock;
            gutter->update();
        }
    });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { updateExtraSelections(); });

    applyAppearance(currentTheme());
    updateGutterGeometry();
}

Editor::~Editor() = default;

void Editor::applyAppearance(const Theme &theme)
{
    appliedTheme = theme;
    activeRowShown = Preferences::activeRow();
    activeRowBackground = activeRowColor(theme);

    QPalette colours = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, theme.background);
        colours.setColor(group, QPalette::Text, theme.text);
        colours.setColor(group, QPalette::Highlight, theme.selection);
        colours.setColor(group, QPalette::HighlightedText, theme.text);
    }
    setPalette(colours);

    const QString fontDescription = Preferences::font();
    QFont chosenFont;
    if (!fontDescription.isEmpty() && chosenFont.fromString(fontDescription))
        setFont(chosenFont);

    setTabStopDistance(4 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    setLineWrapMode(Preferences::wrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);

    syntax->applyTheme(theme);
    updateExtraSelections();
    gutter->update();
}

static QString lineNumberText(int lineCount)
{
    return QString::number(qMax(1, lineCount));
}

// The gutter's room left of the widest number, and between the numbers and
// the text.
constexpr int gutterLeadingSpace = 8;
constexpr int gutterTrailingSpace = 6;

int Editor::gutterWidth() const
{
    return gutterLeadingSpace + fontMetrics().horizontalAdvance(lineNumberText(blockCount())) + gutterTrailingSpace;
}

void Editor::updateGutterGeometry()
{
    setViewportMargins(gutterWidth(), topBarHeight(), 0, 0);
    placeMarginWidgets();
}

int Editor::topBarHeight() const
{
    return bar ? bar->sizeHint().height() : 0;
}

// The gutter is as tall as the view: below it, the horizontal scroll bar
// runs under the gutter too, and a gutter reaching into it would paint a
// number over the bar's arrow.
void Editor::placeMarginWidgets()
{
    const QRect area = contentsRect();
    const int top = topBarHeight();
    gutter->setGeometry(area.left(), area.top() + top, gutterWidth(), viewport()->height());
    if (bar) {
        // Over the gutter and the text; the vertical scroll bar keeps its full height.
        bar->setGeometry(area.left(), area.top(), viewport()->geometry().right() + 1 - area.left(), top);
    }
}

void Editor::setTopBar(QWidget *newBar)
{
    // Later: the bar may go from inside the click of one of its own buttons.
    if (bar) {
        bar->hide();
        bar->deleteLater();
    }
    bar = newBar;
    if (bar) {
        bar->setParent(this);
        bar->show();
    }
    updateGutterGeometry();
}

QWidget *Editor::topBar() const
{
    return bar;
}

// The gutter's width follows the font, whoever changes it: zooming, the
// appearance, a font reset.
void Editor::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        measureNumberInk();
        updateGutterGeometry();
    }
}

// The rows of a line number's row in which its digits may leave ink, with a
// pixel of room on either side for smoothing.
void Editor::measureNumberInk()
{
    const QFontMetrics metrics = fontMetrics();
    numberInk = metrics.tightBoundingRect(QStringLiteral("0123456789")).translated(0, metrics.ascent()).adjusted(0, -1, 0, 1);
}

// Dropped files are for the window to open, not addresses to insert: the
// editor lets such a drag pass on to the window.
void Editor::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFilePaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void Editor::paintEvent(QPaintEvent *event)
{
    const QList<ShownBlock> shown = shownBlocks();
    colourVisibleParts(shown);
    keepShapesOf(shown);
    paintActiveRow(event->rect());
    QPlainTextEdit::paintEvent(event);
}

// The row is the first of the extra selections, but the view fills its
// background itself, under the text: as a full-width selection the text
// engine would draw the row's text three times over, clipped, on every
// keystroke.
void Editor::paintActiveRow(const QRect &area)
{
    paintedRowArea = activeRowArea();
    paintedRowColour = activeRowBackground;
    if (paintedRowArea.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setClipRect(area);
    painter.fillRect(paintedRowArea, paintedRowColour);
}

// The visual line that holds the cursor, from the text's left edge to the
// view's right one; empty when no row is highlighted.
QRectF Editor::activeRowArea() const
{
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    if (!activeRowShown || cursor.hasSelection() || !block.isVisible())
        return {};
    const QRectF blockArea = blockBoundingGeometry(block).translated(contentOffset());
    const QTextLine line = block.layout()->lineForTextPosition(cursor.positionInBlock());
    if (!line.isValid())
        return {};
    const QRectF lineArea = line.rect().translated(blockArea.topLeft());
    return QRectF(lineArea.left(), lineArea.top(), viewport()->width() - lineArea.left(), lineArea.height());
}

// Where the row was painted and where it is now, when they differ.
void Editor::repaintActiveRowIfMoved()
{
    const QRectF area = activeRowArea();
    if (area == paintedRowArea && activeRowBackground == paintedRowColour)
        return;
    viewport()->update(paintedRowArea.toAlignedRect());
    viewport()->update(area.toAlignedRect());
}

// The blocks the view shows, each with its place in the viewport.
QList<Editor::ShownBlock> Editor::shownBlocks() const
{
    QList<ShownBlock> shown;
    const qreal bottom = viewport()->rect().bottom();
    const QPointF offset = contentOffset();
    // Block by block from the first visible one, as the view paints: asking
    // the view for each block's place walks from the top again every time.
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(offset).top();
    for (; block.isValid() && top <= bottom; block = block.next()) {
        if (!block.isVisible())
            continue;
        const QRectF box = blockBoundingRect(block).translated(offset.x(), top);
        shown.append({block, box});
        top = box.bottom();
    }
    return shown;
}

// A very long line has its colours only around the part on screen (see
// Syntax::colourAround()): before anything is drawn, the characters about to
// be seen get theirs, wherever the view has scrolled or the text has moved.
void Editor::colourVisibleParts(const QList<ShownBlock> &shown)
{
    const QRectF view = viewport()->rect();
    const QPointF offset = contentOffset();
    for (const auto &[block, box] : shown) {
        if (!syntax->isWindowed(block))
            continue;
        const QTextLayout *layout = block.layout();
        int from = block.length();
        int to = 0;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal lineTop = box.top() + line.y();
            if (lineTop + line.height() < view.top() || lineTop > view.bottom())
                continue;
            const int lineEnd = line.textStart() + line.textLength();
            from = std::min(from, std::max(line.textStart(), line.xToCursor(view.left() - offset.x())));
            to = std::max(to, std::min(lineEnd, line.xToCursor(view.right() - offset.x()) + 1));
        }
        if (from < to)
            syntax->colourAround(block, from, to);
    }
}

// A block's layout throws its shaped glyphs away once it is laid out, and
// shapes its text again each time it is drawn or asked where the cursor
// goes: for every keystroke, the typed line three times and, for the pixel
// of each that the repaint reaches, the lines above and below. The blocks on
// screen keep theirs. One that leaves the screen lets them go, as every block
// would hold several times its text's size: an empty layout pass frees them,
// and the block is laid out again when it is next shown, as after new
// colours.
void Editor::keepShapesOf(const QList<ShownBlock> &shown)
{
    // Typing and most paints leave the same blocks on screen.
    if (!shown.isEmpty() && keptCount == shown.size() && firstKept.block() == shown.first().block
        && lastKept.block() == shown.last().block)
        return;
    const auto isShown = [&shown](const QTextBlock &block) {
        return std::any_of(shown.cbegin(), shown.cend(), [&block](const ShownBlock &s) { return s.block == block; });
    };
    if (!firstKept.isNull()) {
        // Lines typed at the start of the first kept block move its cursor to
        // the last of them.
        QTextBlock block = firstKept.block().previous().isValid() ? firstKept.block().previous() : firstKept.block();
        const QTextBlock end = lastKept.block().next();
        for (; block.isValid() && block != end; block = block.next()) {
            QTextLayout *layout = block.layout();
            if (!layout->cacheEnabled() || isShown(block))
                continue;
            layout->setCacheEnabled(false);
            layout->beginLayout();
            layout->endLayout();
        }
    }
    for (const ShownBlock &block : shown)
        block.block.layout()->setCacheEnabled(true);
    firstKept = shown.isEmpty() ? QTextCursor() : QTextCursor(shown.first().block);
    lastKept = shown.isEmpty() ? QTextCursor() : QTextCursor(shown.last().block);
    keptCount = shown.size();
}

// Also called when only the viewport was resized, as when the vertical
// scroll bar comes or goes.
void Editor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    placeMarginWidgets();
}

QList<Editor::GutterRow> Editor::gutterRows() const
{
    QList<GutterRow> rows;
    const int currentBlock = textCursor().blockNumber();
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top < gutter->height()) {
        if (block.isVisible()) {
            rows.append({block.blockNumber() + 1, top, block.blockNumber() == currentBlock});
            top += qRound(blockBoundingRect(block).height());
        }
        block = block.next();
    }
    return rows;
}

// Only the rows that meet `area`: typing repaints the typed line's row on
// every keystroke, and laying out each number again costs more than the
// keystroke itself.
void Editor::paintGutter(const QRect &area)
{
    QPainter painter(gutter);
    painter.fillRect(area, appliedTheme.gutterBackground);

    const int numberWidth = gutter->width() - gutterTrailingSpace;
    const int lineHeight = fontMetrics().height();
    for (const GutterRow &row : gutterRows()) {
        // The repaint of a line reaches a pixel or two into the rows above
        // and below, where their numbers leave no ink.
        if (row.top + numberInk.top() > area.bottom())
            break;
        if (row.top + numberInk.bottom() < area.top())
            continue;
        painter.setPen(row.current ? appliedTheme.text : appliedTheme.lineNumber);
        painter.drawText(QRect(0, row.top, numberWidth, lineHeight), Qt::AlignRight | Qt::AlignTop,
                         QString::number(row.number));
    }
}

void Editor::selectLine()
{
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::LineUnderCursor);
    setTextCursor(cursor);
}

void Editor::updateExtraSelections()
{
    QList<QTextEdit::ExtraSelection> list;
    if (activeRowShown && !textCursor().hasSelection()) {
        // Painted by the view (paintActiveRow()), not as a selection.
        QTextEdit::ExtraSelection row;
        row.cursor = textCursor();
        row.cursor.clearSelection();
        row.format.setBackground(activeRowBackground);
        list.append(row);
    }
    matchBrackets(this, list);
    setExtraSelections(list);
    repaintActiveRowIfMoved();
}

bool Editor::insertIndentation(QKeyEvent *event)
{
    // A hidden line must never be edited unseen, so the folded preview takes no indentation either.
    if (event->modifiers() != Qt::NoModifier || isReadOnly())
        return false;

    if (event->key() == Qt::Key_Tab) {
        if (QFileInfo(filePath).fileName().toLower() == QLatin1String("makefile")) {
            insertPlainText(QStringLiteral("\t"));
        } else {
            const int column = textCursor().positionInBlock();
            insertPlainText(QString(4 - column % 4, QLatin1Char(' ')));
        }
        return true;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        static const QRegularExpression leadingBlanks(QStringLiteral("^[ \t]*"));
        const QTextCursor cursor = textCursor();
        const QString left = cursor.block().text().left(cursor.positionInBlock());
        insertPlainText(QLatin1Char('\n') + leadingBlanks.match(left).captured());
        return true;
    }
    return false;
}

void Editor::keyPressEvent(QKeyEvent *event)
{
    if (!insertIndentation(event))
        QPlainTextEdit::keyPressEvent(event);
}

Editor::Gutter::Gutter(Editor *owner)
    : QWidget(owner)
    , editor(owner)
{
    // It fills all of itself: nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Editor::Gutter::~Gutter() = default;

void Editor::Gutter::paintEvent(QPaintEvent *event)
{
    editor->paintGutter(event->rect());
}
