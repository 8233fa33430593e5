/*
 * Tests how fold regions are found and how folding hides lines. Regions come from braces,
 * indentation or Markdown headings depending on the language, and are capped by a document size
 * limit. The fold and unfold actions are driven both through the window's actions and through
 * direct calls to `foldBlocks` and `unfoldAll`. Folded documents are checked through saving, the
 * gutter, and the painting of hidden lines by `EditorDocumentLayout`. Data-driven tests fill rows
 * in a `_data` method that the matching test fetches. Regions are compared as strings built by
 * `describe`, and hidden lines as block numbers collected by `hiddenLines`.
 */
#include "TestSupport.h"

#include "app/Window.h"
#include "editor/Editor.h"
#include "editor/EditorDocumentLayout.h"
#include "editor/Folding.h"
#include "languages/Languages.h"
#include "syntax/Syntax.h"

#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>

class FoldingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls `init` before every test function, so settings stored by one test (such as the
    // custom language) never leak into the next.
    void init() { TestEnvironment::clearSettings(); }

    void regions_data();
    void regions();
    void characterLimit_data();
    void characterLimit();

    void foldAllShowsPreviewAndUnfoldRestores();
    void foldCurrentPicksInnermostRegion_data();
    void foldCurrentPicksInnermostRegion();
    void foldAllHidesEachLineOnce();
    void foldingSeesCurrentSpans();
    void foldsNeverAccumulate();
    void foldOutsideEveryRegionKeepsPreviousFold();
    void noRegionLeavesEditorEditable();
    void unfoldOnUnfoldedEditorChangesNothing();
    void savingFoldedDocumentWritesHiddenLines();
    void gutterSkipsHiddenLines();
    void paintingLaysOutNoHiddenLine();
    void hiddenLinesLookAsWithThePlainTextLayout_data();
    void hiddenLinesLookAsWithThePlainTextLayout();
};

// Renders each region as "(first,last)" with zero-based line numbers, joined by single spaces and
// kept in list order. An empty list gives an empty string, which the data rows use for "no
// region"; two nested regions give "(0,4) (1,3)".
static QString describe(const QList<FoldRegion> &regions)
{
    QStringList parts;
    for (const FoldRegion &region : regions)
        parts.append(QStringLiteral("(%1,%2)").arg(region.first).arg(region.last));
    return parts.join(QLatin1Char(' '));
}

// Collects the zero-based numbers of all invisible blocks in document order, which is how the
// tests see which lines a fold hid.
static QList<int> hiddenLines(Editor *editor)
{
    QList<int> lines;
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            lines.append(block.blockNumber());
    }
    return lines;
}

static void placeCursorOnLine(Editor *editor, int line)
{
    // Puts the cursor at the start of the given zero-based block, with no selection.
    editor->setTextCursor(QTextCursor(editor->document()->findBlockByNumber(line)));
}

// A custom language whose block comments hide braces from the brace pass.
static void storeBlockCommentLanguage()
{
    storeCustomLanguage(validateDefinition(
        R"({"name":"Fold Test","extensions":["foldtest"],"keywords":[],"blockCommentStart":"/*","blockCommentEnd":"*/"})"));
}

void FoldingTest::regions_data()
{
    QTest::addColumn<QString>("languageId");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // A region runs from the line with the opening brace to the line with its matching closing
    // brace, and enclosing regions are listed before the regions they contain.
    QTest::newRow("C function") << "c" << "int main() {\n    return 0;\n}\n" << "(0,2)";
    QTest::newRow("nested braces, outer first") << "c" << "a {\n  b {\n    c\n  }\n}" << "(0,4) (1,3)";
    // A pair that opens and closes on the same line spans no hidden line, so it makes no region.
    QTest::newRow("pair on one line") << "c" << "a { b } c\nd\n" << "";
    // An unmatched closing brace is ignored, and an opening brace that is never closed makes no
    // region while inner pairs still match.
    QTest::newRow("unmatched closing brace") << "c" << "}\n{\nx\n}" << "(1,3)";
    QTest::newRow("unclosed opening brace") << "c" << "{\nx\n{\ny\n}" << "(2,4)";
    // One line may close a region and open the next, so two regions can share a line.
    QTest::newRow("closing and opening on one line") << "c" << "a {\n x\n} b {\n y\n}" << "(0,2) (2,4)";
    QTest::newRow("brace in a C string") << "c" << "char *s = \"{\";\nx;\n}\n" << "";
    QTest::newRow("brace in a C line comment") << "c" << "// {\nx;\n}\n" << "";
    QTest::newRow("closing brace in a C block comment") << "c" << "f() {\n/* } */\n}\n" << "(0,2)";
    QTest::newRow("brace in a custom block comment") << "custom:fold test" << "x {\n/*\n}\n*/\n}" << "(0,4)";
    // With an empty language id no spans exist, so a brace inside a string still counts.
    QTest::newRow("every brace counts without spans") << "" << "char *s = \"{\";\nx;\n}\n" << "(0,2)";

    QTest::newRow("Python function and blank line") << "python" << "def f():\n    return 1\n\nx = 2" << "(0,2)";
    // The trailing newline leaves an empty last block, numbered 3, which the block runs up to.
    QTest::newRow("Python block to the end") << "python" << "x = 1\ndef f():\n    return 1\n" << "(1,3)";
    QTest::newRow("Python nested blocks") << "python" << "class A:\n    def f(self):\n        pass\n    x = 1\ny"
                                          << "(0,3) (1,2)";
    QTest::newRow("tab as deep as four spaces") << "python" << "a:\n\tb\n    c\nd" << "(0,2)";
    QTest::newRow("tab deeper than three spaces") << "python" << "a:\n   b\n\tc\nd" << "(0,2) (1,2)";
    QTest::newRow("YAML mapping") << "yaml" << "root:\n  child: 1\n  other: 2\nnext: 3" << "(0,2)";
    QTest::newRow("indentation ignored elsewhere") << "c" << "def f():\n    return 1\n" << "";

    QTest::newRow("Markdown sections")
        << "markdown" << "# One\ntext\n## Two\ntext\n# Three\ntext" << "(0,3) (2,3) (4,5)";
    // A heading directly followed by another heading has no body and makes no region.
    QTest::newRow("heading followed by a heading") << "markdown" << "# One\n# Two\ntext" << "(1,2)";
    QTest::newRow("deeper heading after a higher one") << "markdown" << "## One\n# Two\ntext" << "(1,2)";
    // Seven hashes, a hash with no space after it, and an indented hash are not headings, so "#
    // Top" runs to the end.
    QTest::newRow("not headings") << "markdown"
                                  << "# Top\n####### seven\n#word\n  # indented\ntext" << "(0,4)";
    QTest::newRow("headings ignored elsewhere") << "" << "# One\ntext\n# Two\ntext" << "";

    // Lines inside a fenced block are never read as headings.
    QTest::newRow("hashes in a backtick fence") << "markdown" << "# One\n```sh\n# not a heading\n```\n# Two\ntext"
                                                << "(0,3) (4,5)";
    QTest::newRow("hashes in a tilde fence") << "markdown" << "# One\n~~~\n## no\n~~~\ntext" << "(0,4)";
    // A fence that is never closed hides every later heading, so the section runs to the last
    // line.
    QTest::newRow("unclosed fence runs to the end") << "markdown" << "# One\ntext\n```\n# no\n# no" << "(0,4)";
    QTest::newRow("fence indented three spaces") << "markdown" << "# A\n   ```\n# no\n   ```\n# B\nx"
                                                 << "(0,3) (4,5)";
    // Four spaces, a tab, two backticks, or a backtick in the info string of a backtick fence all
    // fail to open a fence, so "# B" stays a heading.
    QTest::newRow("four spaces make no fence") << "markdown" << "# A\n    ```\n# B\nx" << "(0,1) (2,3)";
    QTest::newRow("tab makes no fence") << "markdown" << "# A\n\t```\n# B\nx" << "(0,1) (2,3)";
    QTest::newRow("two backticks make no fence") << "markdown" << "# A\n``\n# B\nx" << "(0,1) (2,3)";
    QTest::newRow("backtick in a backtick fence's info string") << "markdown" << "# A\n``` a`b\n# B\nx"
                                                                << "(0,1) (2,3)";
    // A tilde fence allows a backtick in its info string, so the fence opens and hides "# no".
    QTest::newRow("backtick in a tilde fence's info string") << "markdown" << "# A\n~~~ a`b\n# no\nx" << "(0,3)";
    // A fence closes only on a line with the same character, at least as long as the opening, with
    // nothing after it but whitespace; the next three rows each show one of these rules.
    QTest::newRow("closed only by the same character") << "markdown" << "```\n~~~\n# no\n```\n# B\nx" << "(4,5)";
    QTest::newRow("closed only by a fence as long")
        << "markdown" << "````\n```\n# no\n`````  \t\n# B\nx" << "(4,5)";
    QTest::newRow("text after a closing fence") << "markdown" << "```\n``` x\n# no\n```\n# B\nx" << "(4,5)";
    // A closing fence may be indented by up to three spaces.
    QTest::newRow("closing fence indented three spaces") << "markdown" << "~~~\n# no\n   ~~~\n# B\nx" << "(3,4)";
}

void FoldingTest::regions()
{
    QFETCH(QString, languageId);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    storeBlockCommentLanguage();
    Editor editor;
    editor.setPlainText(text);
    editor.syntax->setLanguage(languageId);
    // Spans are built at once so `foldRegions` sees the tokens for strings and comments instead of
    // the raw braces.
    editor.syntax->retokenizeNow();
    QCOMPARE(describe(foldRegions(&editor)), expected);
}

void FoldingTest::characterLimit_data()
{
    QTest::addColumn<int>("textLength");
    QTest::addColumn<bool>("folds");

    // The document counts one separator beyond its text.
    QTest::newRow("at the limit") << foldingCharacterLimit - 1 << true;
    QTest::newRow("one over the limit") << foldingCharacterLimit << false;
}

void FoldingTest::characterLimit()
{
    QFETCH(int, textLength);
    QFETCH(bool, folds);

    // `ends` holds the four characters around the filler, so the text is exactly `textLength`
    // long. With limit L, the first row has characterCount L and folds, while the second has L+1
    // and does not.
    const QString ends = QStringLiteral("{\n\n}");
    Editor editor;
    editor.setPlainText(QStringLiteral("{\n") + QString(textLength - ends.size(), QLatin1Char('x'))
                        + QStringLiteral("\n}"));
    QCOMPARE(editor.document()->characterCount(), textLength + 1);
    QCOMPARE(describe(foldRegions(&editor)), folds ? QStringLiteral("(0,2)") : QString());
}

void FoldingTest::foldAllShowsPreviewAndUnfoldRestores()
{
    Window window;
    Editor *editor = window.currentEditor();
    const QString text = QStringLiteral("int main() {\n    return 0;\n}\n");
    editor->setPlainText(text);
    editor->syntax->setLanguage(QStringLiteral("cpp"));
    placeCursorOnLine(editor, 3);

    // Folding waits for the spans of the text as it is, which are on their way.
    QVERIFY(triggerAction(&window, QStringLiteral("Fold All Blocks")));
    QTRY_COMPARE(window.statusBar()->currentMessage(), QStringLiteral("2 lines folded. Preview is read-only."));
    QVERIFY(editor->isReadOnly());
    QCOMPARE(hiddenLines(editor), (QList<int>{1, 2}));
    QCOMPARE(editor->textCursor().position(), 0);
    QCOMPARE(editor->toPlainText(), text);
    // Folding only hides blocks, so the text and the modified flag stay as they were.
    QVERIFY(!editor->document()->isModified());
    QVERIFY(!window.unfoldButton->isHidden());

    QVERIFY(triggerAction(&window, QStringLiteral("Unfold All")));
    QVERIFY(!editor->isReadOnly());
    QVERIFY(hiddenLines(editor).isEmpty());
    QCOMPARE(editor->toPlainText(), text);
    QVERIFY(window.unfoldButton->isHidden());
}

void FoldingTest::foldCurrentPicksInnermostRegion_data()
{
    QTest::addColumn<int>("cursorLine");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<int>("headerLine");

    // 0 void f() {
    // 1     if (a) {
    // 2         b();
    // 3     }
    // 4 }
    // 5 void g() {
    // 6     c();
    // 7 } void h() {
    // 8     d();
    // 9 }
    QTest::newRow("inside the inner block") << 2 << QList<int>{2, 3} << 1;
    QTest::newRow("on the inner header") << 1 << QList<int>{2, 3} << 1;
    QTest::newRow("on the inner closing line") << 3 << QList<int>{2, 3} << 1;
    QTest::newRow("on the outer header") << 0 << QList<int>{1, 2, 3, 4} << 0;
    QTest::newRow("on the outer closing line") << 4 << QList<int>{1, 2, 3, 4} << 0;
    QTest::newRow("equal spans: the earlier wins") << 7 << QList<int>{6, 7} << 5;
}

void FoldingTest::foldCurrentPicksInnermostRegion()
{
    QFETCH(int, cursorLine);
    QFETCH(QList<int>, hidden);
    QFETCH(int, headerLine);

    Editor editor;
    editor.setPlainText(QStringLiteral("void f() {\n    if (a) {\n        b();\n    }\n}\n"
                                       "void g() {\n    c();\n} void h() {\n    d();\n}"));
    editor.syntax->setLanguage(QStringLiteral("c"));
    editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(cursorLine)));
    // The cursor goes to the end of the line, past any brace on it, so picking a region depends on
    // the line alone.
    editor.moveCursor(QTextCursor::EndOfBlock);

    // `foldBlocks` returns the number of lines it hid, which here equals the expected hidden
    // list's size.
    QCOMPARE(foldBlocks(&editor, false), int(hidden.size()));
    QCOMPARE(hiddenLines(&editor), hidden);
    // After folding, the cursor lands at the start of the region's header line.
    QCOMPARE(editor.textCursor().position(), editor.document()->findBlockByNumber(headerLine).position());
    QVERIFY(!editor.textCursor().hasSelection());
}

void FoldingTest::foldAllHidesEachLineOnce()
{
    // An indentation block (0,2) overlaps the brace block (1,4).
    Editor editor;
    editor.setPlainText(QStringLiteral("x:\n    a = {\n    b\ny\n}\nz"));
    editor.syntax->setLanguage(QStringLiteral("python"));
    placeCursorOnLine(&editor, 5);

    QCOMPARE(describe(foldRegions(&editor)), QStringLiteral("(0,2) (1,4)"));
    QCOMPARE(foldBlocks(&editor, true), 4);
    QCOMPARE(hiddenLines(&editor), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(editor.textCursor().position(), 0);
}

void FoldingTest::foldingSeesCurrentSpans()
{
    // The language is set without tokenising, as while typing before the
    // highlighter's timer fires: folding waits for the spans of the text as
    // it is, so the string's brace is still skipped.
    Editor editor;
    editor.setPlainText(QStringLiteral("f() {\n  s = \"}\";\n}"));
    editor.syntax->setLanguage(QStringLiteral("c"));
    int folded = -1;
    // `whenCurrent` runs the fold only after the spans match the text, so the brace inside the
    // string is skipped. Folding it as a real brace would give a different count.
    editor.syntax->whenCurrent([&] { folded = foldBlocks(&editor, true); });
    QTRY_COMPARE(folded, 2);
    QCOMPARE(hiddenLines(&editor), (QList<int>{1, 2}));
}

void FoldingTest::foldsNeverAccumulate()
{
    Editor editor;
    editor.setPlainText(QStringLiteral("a {\n  x\n}\nb {\n  y\n}"));
    placeCursorOnLine(&editor, 1);
    QCOMPARE(foldBlocks(&editor, false), 2);
    QCOMPARE(hiddenLines(&editor), (QList<int>{1, 2}));

    placeCursorOnLine(&editor, 4);
    QCOMPARE(foldBlocks(&editor, false), 2);
    QCOMPARE(hiddenLines(&editor), (QList<int>{4, 5}));
    QVERIFY(editor.isReadOnly());
}

void FoldingTest::foldOutsideEveryRegionKeepsPreviousFold()
{
    Window window;
    Editor *editor = window.currentEditor();
    editor->setPlainText(QStringLiteral("a {\n  x\n}\nloose line"));
    placeCursorOnLine(editor, 1);
    QVERIFY(triggerAction(&window, QStringLiteral("Fold Current Block")));
    QCOMPARE(hiddenLines(editor), (QList<int>{1, 2}));

    placeCursorOnLine(editor, 3);
    QVERIFY(triggerAction(&window, QStringLiteral("Fold Current Block")));
    // With the cursor outside every region, the earlier fold, the read-only state and the cursor's
    // line all stay unchanged.
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("No foldable block found"));
    QCOMPARE(hiddenLines(editor), (QList<int>{1, 2}));
    QVERIFY(editor->isReadOnly());
    QCOMPARE(editor->textCursor().blockNumber(), 3);
}

void FoldingTest::noRegionLeavesEditorEditable()
{
    Window window;
    Editor *editor = window.currentEditor();
    // "text {}" opens and closes on one line, so the document has no region.
    editor->setPlainText(QStringLiteral("plain\ntext {}\n"));

    QVERIFY(triggerAction(&window, QStringLiteral("Fold All Blocks")));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("No foldable block found"));
    QVERIFY(!editor->isReadOnly());
    QVERIFY(hiddenLines(editor).isEmpty());
    QVERIFY(window.unfoldButton->isHidden());
}

void FoldingTest::unfoldOnUnfoldedEditorChangesNothing()
{
    Editor editor;
    editor.setPlainText(QStringLiteral("a {\n  x\n}"));
    // This edit gives the document a modified flag and an undo step, so the test can check that
    // unfolding clears neither.
    editor.textCursor().insertText(QStringLiteral("// edited\n"));
    placeCursorOnLine(&editor, 2);
    const QString text = editor.toPlainText();

    // With nothing folded, `unfoldAll` leaves the text, the modified flag, the undo history and
    // the cursor's line as they were.
    unfoldAll(&editor);
    QVERIFY(!editor.isReadOnly());
    QCOMPARE(editor.toPlainText(), text);
    QVERIFY(editor.document()->isModified());
    QVERIFY(editor.document()->isUndoAvailable());
    QCOMPARE(editor.textCursor().blockNumber(), 2);
}

void FoldingTest::savingFoldedDocumentWritesHiddenLines()
{
    QTemporaryDir directory;
    // The file starts with a byte-order mark and uses CRLF line ends. Saving must keep both, even
    // for the lines added with plain "\n".
    const QByteArray original = "\xEF\xBB\xBFint main() {\r\n    return 0;\r\n}\r\n";
    const QString path = writeFile(directory.filePath(QStringLiteral("fold.cpp")), original);

    Window window;
    window.openFile(path);
    Editor *editor = window.currentEditor();
    QCOMPARE(editor->filePath, path);
    QTextCursor end(editor->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("int other() {\n    return 1;\n}\n"));

    QCOMPARE(foldBlocks(editor, true), 4);
    QVERIFY(window.saveEditor(editor, false));
    // The hidden lines are still written, and the added text takes the file's CRLF ends.
    QCOMPARE(readFile(path), original + "int other() {\r\n    return 1;\r\n}\r\n");
    // Saving leaves the fold and the read-only preview in place.
    QVERIFY(editor->isReadOnly());
    QCOMPARE(hiddenLines(editor), (QList<int>{1, 2, 4, 5}));
}

void FoldingTest::gutterSkipsHiddenLines()
{
    Editor editor;
    editor.resize(400, 400);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText(QStringLiteral("one\ntwo {\n  three\n  four\n}\nsix\nseven"));
    // The row height is measured before folding, from two adjacent unfolded rows.
    const int rowHeight = editor.gutterRows().at(1).top - editor.gutterRows().at(0).top;

    placeCursorOnLine(&editor, 2);
    QCOMPARE(foldBlocks(&editor, false), 3);

    QList<int> numbers;
    const QList<Editor::GutterRow> rows = editor.gutterRows();
    for (const Editor::GutterRow &row : rows)
        numbers.append(row.number);
    // Gutter numbers are one-based, so rows 3 to 5 drop out, leaving 1, 2, 6 and 7.
    QCOMPARE(numbers, (QList<int>{1, 2, 6, 7}));
    // The row after the header follows it by one row height, with no gap left for the hidden
    // lines.
    QCOMPARE(rows.at(2).top, rows.at(1).top + rowHeight);
    // Folding moved the cursor to the header, so that row is marked current.
    QVERIFY(rows.at(1).current);
}

// The view asks every hidden line between two visible ones for its size when
// it paints; a hidden line must answer without being laid out, or folding a
// million nested lines takes seconds to paint.
void FoldingTest::paintingLaysOutNoHiddenLine()
{
    Editor editor;
    editor.resize(400, 400);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setPlainText(QStringLiteral("{\n").repeated(3000) + QStringLiteral("}\n").repeated(3000));
    QVERIFY(foldBlocks(&editor, true) > 0);
    editor.viewport()->repaint();

    int hidden = 0;
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        if (!block.isVisible()) {
            ++hidden;
            // The failure message names the block that was laid out.
            QVERIFY2(block.layout()->lineCount() == 0, qPrintable(QString::number(block.blockNumber())));
        }
    }
    QCOMPARE(hidden, 5999);
    // The visible first line was painted, so it does have a layout; this shows the check above is
    // not passing only because nothing was laid out.
    QVERIFY(editor.document()->begin().layout()->lineCount() > 0);
}

void FoldingTest::hiddenLinesLookAsWithThePlainTextLayout_data()
{
    QTest::addColumn<int>("hiddenEvery");
    QTest::addColumn<int>("longEvery");
    QTest::addColumn<bool>("longLinesHidden");

    QTest::newRow("all but the first line") << 0 << 0 << false;
    QTest::newRow("every second line") << 2 << 0 << false;
    QTest::newRow("two lines of three, long lines shown") << 3 << 3 << false;
    QTest::newRow("every second line, long lines hidden") << 2 << 7 << true;
}

// Hiding lines looks the same, scrolled anywhere, with the editor's layout as
// with the plain-text layout it stands in for. One thing differs: a hidden
// line, never laid out, does not widen the view. (The plain-text layout
// counts the width of the hidden lines it happened to lay out while painting.)
void FoldingTest::hiddenLinesLookAsWithThePlainTextLayout()
{
    QFETCH(int, hiddenEvery);
    QFETCH(int, longEvery);
    QFETCH(bool, longLinesHidden);

    const auto shown = [hiddenEvery](int line) { return hiddenEvery == 0 ? line == 0 : line % hiddenEvery == 0; };
    QString text;
    for (int line = 0; line < 400; ++line) {
        const bool isLong = longEvery > 0 && line % longEvery == 0 && shown(line) != longLinesHidden;
        // A long line repeats its text twelve times so it is wider than the 300-pixel view with
        // wrapping off.
        text += QStringLiteral("line %1 ").arg(line).repeated(isLong ? 12 : 1) + QLatin1Char('\n');
    }

    // `views[0]` keeps the default plain-text layout, and `views[1]` gets a document using
    // `EditorDocumentLayout`.
    std::array<QPlainTextEdit, 2> views;
    for (QPlainTextEdit &view : views) {
        if (&view == &views[1]) {
            // The document is parented to its view, and it is replaced before the text is set so
            // both views receive the same text.
            auto *document = new QTextDocument(&view);
            document->setDocumentLayout(new EditorDocumentLayout(document));
            view.setDocument(document);
        }
        // With no wrapping and no cursor drawn, the two views' pixels depend only on layout.
        view.setLineWrapMode(QPlainTextEdit::NoWrap);
        view.setCursorWidth(0);
        view.resize(300, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setPlainText(text);
        QTextDocument *document = view.document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            block.setVisible(shown(block.blockNumber()));
        // Marking the whole document dirty makes each layout pick up the visibility changes.
        document->markContentsDirty(0, document->characterCount());
    }
    QVERIFY(qobject_cast<EditorDocumentLayout *>(views[1].document()->documentLayout()));
    QVERIFY(!qobject_cast<EditorDocumentLayout *>(views[0].document()->documentLayout()));

    for (const int step : {0, 1, 2, 3}) {
        for (QPlainTextEdit &view : views) {
            QScrollBar *bar = view.verticalScrollBar();
            // Each view is scrolled to the top, one third, two thirds and the bottom of its range
            // in turn.
            bar->setValue(bar->maximum() * step / 3);
        }
        QCoreApplication::processEvents();
        // The editor's layout scrolls sideways only when a long line is shown.
        QCOMPARE(views[1].horizontalScrollBar()->maximum() == 0, longEvery == 0 || longLinesHidden);
        if (longLinesHidden)
            continue;
        QCOMPARE(views[1].verticalScrollBar()->maximum(), views[0].verticalScrollBar()->maximum());
        QCOMPARE(views[1].horizontalScrollBar()->maximum(), views[0].horizontalScrollBar()->maximum());
        QCOMPARE(views[1].viewport()->grab().toImage(), views[0].viewport()->grab().toImage());
    }
}

TARNWICK_TEST_MAIN(FoldingTest)

#include "tst_folding.moc"
