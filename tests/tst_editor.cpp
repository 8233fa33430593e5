/*
 * Qt Test suite for the Editor widget. It checks the state of a new editor, and the line-number
 * gutter's width, placement and rows. It also covers the bar that can sit above the text, which
 * text blocks keep cached layouts, and whether partial repaints after edits, cursor moves and size
 * changes leave the screen exactly as a full repaint would. Each slot builds its own Editor, and
 * init clears stored settings first, so a wrap preference set by one slot does not reach the next.
 * The screen comparisons grab a shown, exposed window with a non-blinking cursor, so they need a
 * real display.
 */
#include "TestSupport.h"

#include "editor/Editor.h"
#include "editor/MessageBar.h"
#include "settings/Preferences.h"
#include "syntax/Syntax.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeySequence>
#include <QScopeGuard>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>

#include <utility>

// Qt Test runs the private slots of this QObject as test functions, calling init before each of
// them and each _data function to supply rows for its data-driven slot.
class EditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Settings written by a slot, such as the wrap preference, would otherwise change how the next
    // slot's Editor starts.
    void init() { TestEnvironment::clearSettings(); }

    void newEditorState();
    void gutterWidthFollowsLineCount_data();
    void gutterWidthFollowsLineCount();
    void gutterWidthFollowsZoom();
    void gutterSitsLeftOfText();
    void topBarSitsAboveTextAndGutter();
    void hiddenBlocksTakeNoGutterSpace();
    void wrappedBlockGetsOneNumber();
    void currentLineIsMarked();
    void gutterRepaintedInStripsLooksTheSame();
    void onlyShownBlocksKeepTheirShapes();
    void repaintCoversWhatChanged_data();
    void repaintCoversWhatChanged();
    void viewLooksRightAfterItsSizeChanges_data();
    void viewLooksRightAfterItsSizeChanges();
};

static QString linesOf(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("line %1").arg(i + 1));
    return lines.join(QLatin1Char('\n'));
}

// A fresh Editor has no path, "\n" line endings, no byte order mark and no bytes read from disk.
// Its syntax object is bound to its own document and has no language set, the gutter is a child
// widget, and the font is the system fixed-width font.
void EditorTest::newEditorState()
{
    Editor editor;
    QVERIFY(editor.filePath.isEmpty());
    QCOMPARE(editor.lineEnding, QStringLiteral("\n"));
    QVERIFY(!editor.hasBom);
    QVERIFY(editor.diskBytes.isEmpty());
    QVERIFY(editor.syntax);
    QCOMPARE(editor.syntax->document(), editor.document());
    QVERIFY(editor.syntax->languageId().isEmpty());
    QCOMPARE(editor.gutter->parentWidget(), &editor);
    // Only the family is compared, so the font's size is left free.
    QCOMPARE(editor.font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

// The gutter must fit the widest number it shows, which has as many digits as the block count: 9
// lines need "9", 10 need "10". An empty document still has one block, so its widest number is
// "1".
void EditorTest::gutterWidthFollowsLineCount_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("widestNumber");

    QTest::newRow("empty document") << 0 << "1";
    QTest::newRow("one line") << 1 << "1";
    QTest::newRow("nine lines") << 9 << "9";
    QTest::newRow("ten lines") << 10 << "10";
    QTest::newRow("a hundred lines") << 100 << "100";
}

void EditorTest::gutterWidthFollowsLineCount()
{
    QFETCH(int, lines);
    QFETCH(QString, widestNumber);

    Editor editor;
    editor.setPlainText(linesOf(lines));
    // The expected width is the widest number's advance in the editor font plus a fixed 14 pixels;
    // the checks below require the computed width, the gutter widget and the space left of the
    // viewport to agree.
    const int expected = editor.fontMetrics().horizontalAdvance(widestNumber) + 14;
    QCOMPARE(editor.gutterWidth(), expected);
    QCOMPARE(editor.gutter->width(), expected);
    // The viewport starts that far right of the contents rectangle because that margin is where
    // the gutter sits.
    QCOMPARE(editor.viewport()->x() - editor.contentsRect().left(), expected);
}

void EditorTest::gutterWidthFollowsZoom()
{
    Editor editor;
    editor.setPlainText(linesOf(10));
    const int before = editor.gutterWidth();
    const qreal pointSize = editor.font().pointSizeF();
    // Zooming changes the editor's font, so the gutter must measure its digits again and take the
    // new font itself, which the height comparison below checks.
    editor.zoomIn(6);
    QVERIFY(editor.font().pointSizeF() > pointSize);
    QCOMPARE(editor.gutterWidth(), editor.fontMetrics().horizontalAdvance(QStringLiteral("10")) + 14);
    QVERIFY(editor.gutterWidth() > before);
    QCOMPARE(editor.gutter->width(), editor.gutterWidth());
    QCOMPARE(editor.gutter->fontMetrics().height(), editor.fontMetrics().height());

    // Back from ten to nine lines narrows it again.
    QTextCursor cursor(editor.document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QCOMPARE(editor.blockCount(), 9);
    // The widget's own width is read, not gutterWidth(), to show the gutter was actually resized
    // when the block count fell.
    QCOMPARE(editor.gutter->width(), editor.fontMetrics().horizontalAdvance(QStringLiteral("9")) + 14);
}

void EditorTest::gutterSitsLeftOfText()
{
    Editor editor;
    editor.resize(400, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // Once shown, the gutter covers the left strip of the contents rectangle at its full height
    // and the viewport begins right after it.
    const QRect area = editor.contentsRect();
    QCOMPARE(editor.gutter->geometry(), QRect(area.left(), area.top(), editor.gutterWidth(), area.height()));
    QCOMPARE(editor.viewport()->geometry().left(), area.left() + editor.gutterWidth());

    editor.resize(500, 200);
    // Resizing the editor must resize the gutter with it.
    QCOMPARE(editor.gutter->height(), editor.contentsRect().height());

    // The horizontal scroll bar runs under the gutter as well.
    editor.setPlainText(QString(200, QLatin1Char('w')));
    // The scroll bar's visibility is settled from the event loop, so events are processed before
    // it is checked.
    QCoreApplication::processEvents();
    QVERIFY(editor.horizontalScrollBar()->isVisible());
    // Gutter and viewport end on the same row, leaving the scroll bar's strip below both.
    QCOMPARE(editor.gutter->geometry().bottom(), editor.viewport()->geometry().bottom());
}

// The blocks on screen keep their shaped text between paints; each one the
// view scrolls away from lets it go.
void EditorTest::onlyShownBlocksKeepTheirShapes()
{
    Editor editor;
    editor.setPlainText(linesOf(2000));
    editor.resize(400, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The blocks on screen, read from the gutter rows whose top lies inside the viewport; gutter
    // numbers count from 1 and block numbers from 0, hence the subtraction.
    const auto shownBlocks = [&editor] {
        QList<int> numbers;
        for (const Editor::GutterRow &row : editor.gutterRows()) {
            if (row.top <= editor.viewport()->rect().bottom())
                numbers.append(row.number - 1);
        }
        return numbers;
    };
    const auto blocksKeepingShapes = [&editor] {
        QList<int> numbers;
        for (QTextBlock block = editor.document()->firstBlock(); block.isValid(); block = block.next()) {
            // A block whose layout has caching on is one that keeps its shaped text.
            if (block.layout()->cacheEnabled())
                numbers.append(block.blockNumber());
        }
        return numbers;
    };

    QScrollBar *scrollBar = editor.verticalScrollBar();
    // Top, a small step down, the middle, the bottom and back to the top: each move shows some
    // blocks and hides others, so both gaining and losing the cache are checked, and the return to
    // the top checks that the blocks seen at the bottom give theirs up.
    for (const int value : {0, 5, scrollBar->maximum() / 2, scrollBar->maximum(), 0}) {
        scrollBar->setValue(value);
        // The scroll only takes effect on screen once the paint it posts has run.
        QCoreApplication::processEvents();
        const QList<int> shown = shownBlocks();
        QVERIFY(!shown.isEmpty());
        // The lists must match exactly, in block order, so one extra cached block fails the check.
        QCOMPARE(blocksKeepingShapes(), shown);
    }
}

void EditorTest::topBarSitsAboveTextAndGutter()
{
    Editor editor;
    editor.setPlainText(linesOf(100));
    editor.resize(400, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QRect area = editor.contentsRect();
    QVERIFY(editor.verticalScrollBar()->isVisible());
    // The first gutter row's top, recorded before any bar exists, must not move when the bar
    // arrives.
    const int firstRowTop = editor.gutterRows().first().top;

    // The bar is made without a parent; setTopBar makes the editor its parent and shows it.
    auto *bar = new MessageBar(QStringLiteral("The file has changed on disk."));
    editor.setTopBar(bar);
    QCOMPARE(editor.topBar(), bar);
    QCOMPARE(bar->parentWidget(), &editor);
    QVERIFY(bar->isVisible());
    // The bar takes the height it asks for, and the viewport and gutter both start that many
    // pixels lower.
    const int height = bar->sizeHint().height();
    QVERIFY(height > 0);
    QCOMPARE(bar->geometry().topLeft(), area.topLeft());
    QCOMPARE(bar->height(), height);
    QCOMPARE(editor.viewport()->geometry().top(), area.top() + height);
    QCOMPARE(bar->geometry().right(), editor.viewport()->geometry().right());
    // The bar ends where the viewport ends, left of the vertical scroll bar, so the scroll bar
    // keeps its full height beside it.
    QVERIFY(bar->geometry().right() < editor.verticalScrollBar()->mapTo(&editor, QPoint(0, 0)).x());
    // The gutter moves down by the bar's height and loses the same amount, keeping its bottom
    // where it was.
    QCOMPARE(editor.gutter->geometry(), QRect(area.left(), area.top() + height, editor.gutterWidth(), area.height() - height));
    // The numbers move down with the text, both measured from below the bar.
    QCOMPARE(editor.gutterRows().first().top, firstRowTop);
    // The bar is the window's, not the text's: it neither zooms nor takes the fixed-width font.
    editor.zoomIn(3);
    // Its font stays the application's even after the editor zooms.
    QCOMPARE(bar->font(), QApplication::font());

    // A new size must keep the bar's offset and keep its right edge matched to the viewport's.
    editor.resize(500, 200);
    QCOMPARE(editor.viewport()->geometry().top(), editor.contentsRect().top() + height);
    QCOMPARE(bar->geometry().right(), editor.viewport()->geometry().right());

    // A guarded pointer clears itself when the bar is deleted, which is how the removal is seen.
    QPointer<QWidget> replaced = bar;
    // Passing null removes the current bar: it is hidden at once, and QTRY_VERIFY runs the event
    // loop until the bar has been deleted, so the deletion may come later than the call.
    editor.setTopBar(nullptr);
    QVERIFY(!editor.topBar());
    QVERIFY(!bar->isVisible());
    QTRY_VERIFY(!replaced);
    // With no bar the viewport and gutter go back to the top of the contents rectangle at full
    // height.
    QCOMPARE(editor.viewport()->geometry().top(), editor.contentsRect().top());
    QCOMPARE(editor.gutter->geometry().top(), editor.contentsRect().top());
    QCOMPARE(editor.gutter->height(), editor.contentsRect().height());
}

// Keeps just the 1-based line numbers of the gutter rows, in their order, for comparison with a
// literal list.
static QList<int> numbersOf(const QList<Editor::GutterRow> &rows)
{
    QList<int> numbers;
    for (const auto &row : rows)
        numbers.append(row.number);
    return numbers;
}

void EditorTest::hiddenBlocksTakeNoGutterSpace()
{
    Editor editor;
    editor.resize(400, 400);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText(linesOf(8));

    const QList<Editor::GutterRow> before = editor.gutterRows();
    QCOMPARE(numbersOf(before), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    const int rowHeight = before[1].top - before[0].top;
    QVERIFY(rowHeight > 0);

    for (int line = 2; line <= 4; ++line)
        editor.document()->findBlockByNumber(line).setVisible(false);
    // Hiding a block does not by itself lay the document out again; marking all of it dirty makes
    // the layout drop the hidden blocks' height before the rows are read.
    editor.document()->markContentsDirty(0, editor.document()->characterCount());

    const QList<Editor::GutterRow> after = editor.gutterRows();
    QCOMPARE(numbersOf(after), (QList<int>{1, 2, 6, 7, 8}));
    QCOMPARE(after[2].top, after[1].top + rowHeight);
}

void EditorTest::wrappedBlockGetsOneNumber()
{
    Editor editor;
    editor.resize(300, 400);
    // With wrapping at the widget's width, the 400-character second line takes several visual rows
    // in a 300-pixel editor.
    editor.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText(QStringLiteral("short\n") + QString(400, QLatin1Char('w')) + QStringLiteral(" end\nlast"));

    const QList<Editor::GutterRow> rows = editor.gutterRows();
    QCOMPARE(numbersOf(rows), (QList<int>{1, 2, 3}));
    QVERIFY(rows[2].top - rows[1].top > 2 * (rows[1].top - rows[0].top));
}

void EditorTest::currentLineIsMarked()
{
    Editor editor;
    editor.resize(300, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText(linesOf(4));
    editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(2)));
    const QList<Editor::GutterRow> rows = editor.gutterRows();
    QList<bool> current;
    for (const auto &row : rows)
        current.append(row.current);
    QCOMPARE(current, (QList<bool>{false, false, true, false}));
}

// The gutter redraws only the numbers whose digits reach into the area it
// repaints. Repainted a pixel row at a time, it shows what a repaint of the
// whole gutter shows: no number loses a row of its ink.
void EditorTest::gutterRepaintedInStripsLooksTheSame()
{
    Editor editor;
    editor.resize(300, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText(linesOf(40));
    // A current line is set so that its mark is part of what both pictures show.
    editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(2)));
    QCoreApplication::processEvents();

    QScreen *screen = editor.screen();
    // The gutter's rectangle in the editor's coordinates, used to cut the gutter out of each
    // window grab.
    const QRect gutterArea(editor.gutter->mapTo(&editor, QPoint(0, 0)), editor.gutter->size());
    // repaint paints at once, so the grab after it shows the whole gutter freshly drawn.
    editor.gutter->repaint();
    const QImage whole = screen->grabWindow(editor.winId()).toImage().copy(gutterArea);
    // One-pixel strips: a number drawn only when its row box meets the repainted area would lose
    // any ink outside that box, and the picture would then differ.
    for (int y = 0; y < editor.gutter->height(); ++y)
        editor.gutter->repaint(0, y, editor.gutter->width(), 1);
    const QImage inStrips = screen->grabWindow(editor.winId()).toImage().copy(gutterArea);
    QVERIFY(!whole.isNull());
    QVERIFY(inStrips == whole);
}

// The editor as the screen shows it, and as the screen shows it once the
// editor, its view and its gutter are painted whole again.
static std::pair<QImage, QImage> shownAndRepaintedWhole(Editor &editor)
{
    // The grab taken before any forced repaint is what the partial repaints left on screen.
    QScreen *screen = editor.screen();
    const QImage shown = screen->grabWindow(editor.winId()).toImage();
    // A repaint of the editor leaves its children as they were drawn.
    editor.repaint();
    // The viewport and gutter are child widgets, so each needs its own repaint.
    editor.viewport()->repaint();
    editor.gutter->repaint();
    return {shown, screen->grabWindow(editor.winId()).toImage()};
}

// How much of the viewport a change may repaint, measured from the cursor's line after the keys:
// that line alone, it and the one above or below, or everything from it to the bottom of the view.
enum class Repainted { TheLine, TheLineAndTheOneAbove, TheLineAndTheOneBelow, DownToTheBottom };
// Registering the enum as a metatype is what lets a Qt Test column hold it; SizeChange below is
// registered for the same reason.
Q_DECLARE_METATYPE(Repainted)

void EditorTest::repaintCoversWhatChanged_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("languageId");
    QTest::addColumn<Repainted>("repainted");

    // Digits at the start of an indented line take no colour of their own
    // at first, and the answer then colours them: both change the line.
    QTest::newRow("digits in a line") << false << 3 << 4 << "12" << "cpp" << Repainted::TheLine;
    QTest::newRow("a word into a string") << false << 2 << 20 << "abc" << "cpp" << Repainted::TheLine;
    QTest::newRow("a line that wraps onto a second row") << true << 3 << 10 << QString(200, QLatin1Char('x')) << "cpp"
                                                         << Repainted::DownToTheBottom;
    QTest::newRow("Return splits a line") << false << 3 << 8 << "<Return>" << "cpp" << Repainted::DownToTheBottom;
    QTest::newRow("Backspace joins two lines") << false << 3 << 0 << "<Backspace>" << "cpp"
                                               << Repainted::DownToTheBottom;
    QTest::newRow("a selection to the end of a line deleted") << false << 3 << 4 << "<Shift+End, Delete>" << "cpp"
                                                              << Repainted::TheLine;
    // Without colours that change with it, the removal is the whole change.
    QTest::newRow("a selection to the end of a plain line deleted") << false << 3 << 4 << "<Shift+End, Delete>" << ""
                                                                    << Repainted::TheLine;
    QTest::newRow("Down goes to the next line") << false << 3 << 4 << "<Down>" << "cpp"
                                                << Repainted::TheLineAndTheOneAbove;
    QTest::newRow("Up goes to the line above") << false << 3 << 4 << "<Up>" << "cpp"
                                               << Repainted::TheLineAndTheOneBelow;
    QTest::newRow("a selection takes the active row away") << false << 3 << 4 << "<Shift+Right>" << "cpp"
                                                           << Repainted::TheLine;
    QTest::newRow("End goes to the second row of a wrapped line") << true << 8 << 4 << "<End>" << "cpp"
                                                                 << Repainted::TheLineAndTheOneAbove;
}

// A change inside a line repaints that line, not the whole view; and
// whatever is repainted, the screen then shows what a full repaint of the
// editor, gutter and all, shows.
void EditorTest::repaintCoversWhatChanged()
{
    QFETCH(bool, wrap);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, languageId);
    QFETCH(Repainted, repainted);

    // The preference is set before the Editor exists so that the new editor starts in that wrap
    // mode.
    Preferences::setWrap(wrap);
    // A steady cursor, shown alike in both pictures compared below.
    const int flashTime = QApplication::cursorFlashTime();
    // A flash time of 0 keeps the cursor from blinking, so it looks the same in both grabs; the
    // scope guard puts the old time back even when a failed check returns early.
    QApplication::setCursorFlashTime(0);
    const auto restoreFlashTime = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    Editor editor;
    editor.resize(500, 400);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The last line is "// " and enough "w"s for one and a half view widths: a viewport 480 pixels
    // wide with 8-pixel "w"s gives 90 of them, about 720 pixels.
    editor.setPlainText(QStringLiteral("int sum(const int *values, int count)\n"
                                       "{\n    const char *name = \"sum of values\";\n"
                                       "    int total = 0;\n"
                                       "    for (int i = 0; i < count; ++i)\n"
                                       "        total += values[i];\n"
                                       "    return total;\n"
                                       "}\n"
                                       "// ")
                        + QString(editor.viewport()->width() * 3 / 2 / editor.fontMetrics().horizontalAdvance(QLatin1Char('w')),
                                  QLatin1Char('w')));
    // The language is set after the text, and the spans it produces must be current before
    // anything is recorded.
    editor.syntax->setLanguage(languageId);
    QVERIFY(waitForCurrentSpans(editor.syntax));
    QTextCursor cursor(editor.document()->findBlockByNumber(line));
    // The column is added to the block's start, giving a position in the whole document.
    cursor.setPosition(cursor.position() + column);
    editor.setTextCursor(cursor);
    QCoreApplication::processEvents();

    // From here on the viewport's painted area is collected, so the setup's paints are not
    // counted.
    PaintedRegion painted(editor.viewport());
    // "<Shift+End, Delete>" becomes "Shift+End, Delete", which QKeySequence reads as two key
    // combinations sent in turn.
    if (typed.startsWith(QLatin1Char('<')) && typed.endsWith(QLatin1Char('>')))
        QTest::keySequence(editor.viewport(), QKeySequence(typed.mid(1, typed.size() - 2)));
    else
        QTest::keyClicks(editor.viewport(), typed);
    // The edit is painted, the highlighter's new spans are waited for, and the repaint those spans
    // cause is processed too, so both count as painted.
    QCoreApplication::processEvents();
    QVERIFY(waitForCurrentSpans(editor.syntax));
    QCoreApplication::processEvents();

    // The cursor's rectangle in viewport coordinates, two pixels taller at each end: a cursor at
    // rows 40 to 55 gives a box from 38 to 57, 20 high, and allowing the line above moves its top
    // to 18.
    QRect lineBox = editor.cursorRect().adjusted(0, -2, 0, 2);
    if (repainted == Repainted::TheLineAndTheOneAbove)
        lineBox.setTop(lineBox.top() - lineBox.height());
    if (repainted == Repainted::TheLineAndTheOneBelow)
        lineBox.setBottom(lineBox.bottom() + lineBox.height());
    const QRect paintedBox = painted.region.boundingRect();
    QVERIFY(!paintedBox.isEmpty());
    // A change that moves the lines below must have painted the viewport's last row.
    if (repainted == Repainted::DownToTheBottom) {
        QVERIFY2(paintedBox.bottom() >= editor.viewport()->height() - 1,
                 qPrintable(QStringLiteral("painted down to %1 of %2").arg(paintedBox.bottom()).arg(editor.viewport()->height())));
    } else {
        // Otherwise every painted pixel must fall inside the allowed box.
        QVERIFY2(paintedBox.top() >= lineBox.top() && paintedBox.bottom() <= lineBox.bottom(),
                 qPrintable(QStringLiteral("painted rows %1 to %2, the line is %3 to %4")
                                .arg(paintedBox.top()).arg(paintedBox.bottom()).arg(lineBox.top()).arg(lineBox.bottom())));
    }

    // Whatever was painted, the screen must match a full repaint pixel for pixel.
    const auto [shown, repaintedWhole] = shownAndRepaintedWhole(editor);
    QVERIFY(!shown.isNull());
    QVERIFY(shown == repaintedWhole);
}

// Ways the view's size or the text's extent changes; each row starts from a text where the change
// is yet to come.
enum class SizeChange {
    HorizontalScrollBarComes,
    HorizontalScrollBarGoes,
    TopBarOpens,
    TopBarCloses,
    VerticalScrollBarComesOverWrappedLines,
    EditorGetsShorter,
    EditorGrowsTaller
};
Q_DECLARE_METATYPE(SizeChange)

void EditorTest::viewLooksRightAfterItsSizeChanges_data()
{
    // onlyWhatIsNewPainted requires part of the view to stay unpainted; it is set only for the
    // horizontal scroll bar rows.
    QTest::addColumn<SizeChange>("change");
    QTest::addColumn<bool>("onlyWhatIsNewPainted");

    QTest::newRow("the horizontal scroll bar comes") << SizeChange::HorizontalScrollBarComes << true;
    QTest::newRow("the horizontal scroll bar goes") << SizeChange::HorizontalScrollBarGoes << true;
    QTest::newRow("a bar opens above the text") << SizeChange::TopBarOpens << false;
    QTest::newRow("the bar above the text closes") << SizeChange::TopBarCloses << false;
    QTest::newRow("the vertical scroll bar comes over wrapped lines")
        << SizeChange::VerticalScrollBarComesOverWrappedLines << false;
    QTest::newRow("the editor gets shorter") << SizeChange::EditorGetsShorter << false;
    QTest::newRow("the editor grows taller") << SizeChange::EditorGrowsTaller << false;
}

// The view keeps its lines in place when it only changes height, so that a
// scroll bar coming or going costs the typed line and the strip it uncovers,
// not a repaint of every line; and after any change of size, the screen
// shows what a full repaint of the editor shows.
void EditorTest::viewLooksRightAfterItsSizeChanges()
{
    QFETCH(SizeChange, change);
    QFETCH(bool, onlyWhatIsNewPainted);

    // Only the wrapped case turns wrapping on; every other case lets long lines run wide.
    const bool wrapped = change == SizeChange::VerticalScrollBarComesOverWrappedLines;
    Preferences::setWrap(wrapped);
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto restoreFlashTime = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    Editor editor;
    editor.resize(500, 400);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The same one-and-a-half-width run as in the repaint test: long enough to need a horizontal
    // scroll bar without wrapping, and to wrap with it.
    const int wideLength =
        editor.viewport()->width() * 3 / 2 / editor.fontMetrics().horizontalAdvance(QLatin1Char('w'));
    const QString wideText(wideLength, QLatin1Char('w'));
    // Three wide wrapped lines fit in the view with no vertical scroll bar. The case where the
    // scroll bar goes starts with 40 lines plus a wide one, so the horizontal bar is already
    // there. The rest start with 40 short lines.
    if (wrapped)
        editor.setPlainText(QStringList(3, wideText).join(QLatin1Char('\n')));
    else if (change == SizeChange::HorizontalScrollBarGoes)
        editor.setPlainText(linesOf(40) + QLatin1Char('\n') + wideText);
    else
        editor.setPlainText(linesOf(40));
    // The closing case needs a bar open before painting is recorded.
    if (change == SizeChange::TopBarCloses)
        editor.setTopBar(new MessageBar(QStringLiteral("The file changed on disk.")));
    editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(2)));
    QCoreApplication::processEvents();
    QScrollBar *horizontal = editor.horizontalScrollBar();
    // These preconditions make each row start from the state its change is meant to alter.
    QCOMPARE(horizontal->isVisible(), change == SizeChange::HorizontalScrollBarGoes);
    QCOMPARE(editor.verticalScrollBar()->isVisible(), !wrapped);

    PaintedRegion painted(editor.viewport());
    QTextCursor cursor = editor.textCursor();
    switch (change) {
    case SizeChange::HorizontalScrollBarComes:
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(wideText);
        break;
    case SizeChange::HorizontalScrollBarGoes:
        // Going from the end of the text back to the start of the last block selects the whole
        // wide line; removing it leaves that block empty and the bar with nothing to scroll.
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        break;
    case SizeChange::TopBarOpens:
        editor.setTopBar(new MessageBar(QStringLiteral("The file changed on disk.")));
        break;
    case SizeChange::TopBarCloses:
        editor.setTopBar(nullptr);
        break;
    case SizeChange::VerticalScrollBarComesOverWrappedLines:
        // Forty more lines make the text taller than the view, so the vertical scroll bar appears
        // and narrows the view, and the wrapped lines must wrap again.
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QLatin1Char('\n') + linesOf(40));
        break;
    case SizeChange::EditorGetsShorter:
        editor.resize(editor.width(), editor.height() - 50);
        break;
    case SizeChange::EditorGrowsTaller:
        editor.resize(editor.width(), editor.height() + 50);
        break;
    }
    // Two passes of the event loop, so that paints posted while handling the first pass also run
    // before the painted area is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    if (change == SizeChange::HorizontalScrollBarComes || change == SizeChange::HorizontalScrollBarGoes)
        QCOMPARE(horizontal->isVisible(), change == SizeChange::HorizontalScrollBarComes);
    if (wrapped)
        QVERIFY(editor.verticalScrollBar()->isVisible());
    const QRect view = editor.viewport()->rect();
    if (onlyWhatIsNewPainted) {
        // Some part of the view must be left unpainted, or else the whole view was drawn again.
        QVERIFY2(!(QRegion(view) - painted.region).isEmpty(), "the whole view was painted again");
        if (change == SizeChange::HorizontalScrollBarGoes)
            QVERIFY(painted.region.contains(QPoint(view.center().x(), view.bottom())));
    }

    const auto [shown, repaintedWhole] = shownAndRepaintedWhole(editor);
    QVERIFY(!shown.isNull());
    QVERIFY(shown == repaintedWhole);
}

// Hands this class to the test main macro; the moc include after it supplies the meta-object code
// a Q_OBJECT class declared in a .cpp file needs.
TARNWICK_TEST_MAIN(EditorTest)
#include "tst_editor.moc"
