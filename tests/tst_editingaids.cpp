/*
 * Qt Test cases that drive Editor and Window through key presses, menu actions and stored
 * preferences to check tab and Enter indentation, bracket matching, the active-row highlight, font
 * choice and zoom. Each test builds its own Editor or Window on settings that init has just
 * cleared. It sets text and a cursor through placeCursor, sends a key or triggers an action, then
 * compares text, cursor, extra selections, settings or screen pixels. DialogAnswers answers the
 * colour and font dialogs that actions open. Several tests show that stored preferences reach an
 * existing editor only once applyAppearance runs.
 */
#include "TestSupport.h"

#include "app/Window.h"
#include "DialogAnswers.h"
#include "editor/EditingAids.h"
#include "editor/Editor.h"
#include "settings/Preferences.h"
#include "syntax/Syntax.h"
#include "syntax/Themes.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QKeyEvent>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>

// Gives the test the key handler itself, past the focus handling of QWidget::event.
class KeyedEditor : public Editor
{
    Q_OBJECT

public:
    using Editor::keyPressEvent;
};

class EditingAidsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, so a value stored by one case never
    // leaks into the next.
    void init() { TestEnvironment::clearSettings(); }

    // Each X_data slot fills a table, and QtTest runs X once per row of it, with QFETCH reading
    // that row's columns.
    void tabIndents_data();
    void tabIndents();
    void enterKeepsIndentation_data();
    void enterKeepsIndentation();
    void readOnlyPreviewTakesNoIndentation_data();
    void readOnlyPreviewTakesNoIndentation();
    void bracketPairs_data();
    void bracketPairs();
    void bracketSearchLimit_data();
    void bracketSearchLimit();
    void bracketsInCommentsAndStrings_data();
    void bracketsInCommentsAndStrings();
    void highlightList_data();
    void highlightList();
    void activeRowColorKeyPerTheme_data();
    void activeRowColorKeyPerTheme();
    void activeRowColorCommands_data();
    void activeRowColorCommands();
    void appearanceHoldsUntilApplied();
    void activeRowIsPaintedAcrossTheView();
    void chooseEditorFont_data();
    void chooseEditorFont();
    void zoomStaysInOneEditorUntilReset();
    void selectLineSelectsTheLineUnderTheCursor();
};

// Sets the anchor first, then moves to position with KeepAnchor, so equal values give a plain
// cursor and different ones a selection running from anchor to position. The cursor must be set
// back on the editor, because textCursor hands out a separate cursor object.
static void placeCursor(Editor *editor, int anchor, int position)
{
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

void EditingAidsTest::tabIndents_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("column");

    // Tab pads to the next multiple of four: it inserts 4 - column % 4 spaces and leaves the
    // cursor at (column / 4 + 1) * 4. At column 2 that is two spaces ending at 4; at columns 0 and
    // 4 it is a full four, ending at 4 and 8.
    for (int column = 0; column <= 4; ++column) {
        QString expected = QStringLiteral("abcdefgh");
        expected.insert(column, QString(4 - column % 4, QLatin1Char(' ')));
        QTest::addRow("column %d", column) << "" << "abcdefgh" << column << column << expected << (column / 4 + 1) * 4;
    }
    // Position 8 is column 6 of the second line (8 minus "x\n"), so two spaces reach column 8.
    QTest::newRow("column 6 on the second line") << "" << "x\nabcdefgh" << 8 << 8 << "x\nabcdef  gh" << 8;
    // The cursor sits at column 2 after "\tx", so two spaces reach column 4.
    QTest::newRow("a tab in the line counts as one") << "" << "\tx" << 2 << 2 << "\tx  " << 4;
    // Four spaces replace "cd" and the cursor ends at 6. That is the width 4 - 4 % 4 counted from
    // column 4, where the selection ends, not from column 2, where it starts.
    QTest::newRow("selection replaced") << "" << "abcdefgh" << 2 << 4 << "ab    efgh" << 6;
    // Makefile names get a literal tab, which counts as one column. The next rows show the match
    // is on the whole last path component, in any letter case: GNUmakefile, .mk, Makefile.am and a
    // directory named makefile all get spaces.
    QTest::newRow("Makefile") << "/src/Makefile" << "all:" << 0 << 0 << "\tall:" << 1;
    QTest::newRow("MAKEFILE") << "/src/MAKEFILE" << "all:" << 0 << 0 << "\tall:" << 1;
    // With no directory in the path, a tab goes in mid-line at the cursor with no padding to a
    // stop.
    QTest::newRow("makefile") << "makefile" << "ab" << 1 << 1 << "a\tb" << 2;
    QTest::newRow("GNUmakefile") << "/src/GNUmakefile" << "all:" << 0 << 0 << "    all:" << 4;
    QTest::newRow("x.mk") << "/src/x.mk" << "all:" << 0 << 0 << "    all:" << 4;
    QTest::newRow("Makefile.am") << "/src/Makefile.am" << "all:" << 0 << 0 << "    all:" << 4;
    QTest::newRow("directory named makefile") << "/makefile/notes.txt" << "all:" << 0 << 0 << "    all:" << 4;
}

void EditingAidsTest::tabIndents()
{
    QFETCH(QString, fileName);
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, expected);
    QFETCH(int, column);

    Editor editor;
    editor.filePath = fileName;
    editor.setPlainText(text);
    placeCursor(&editor, anchor, position);

    QTest::keyClick(&editor, Qt::Key_Tab);

    QCOMPARE(editor.toPlainText(), expected);
    // positionInBlock is the column within the cursor's own line, not the document offset.
    QCOMPARE(editor.textCursor().positionInBlock(), column);
}

void EditingAidsTest::enterKeepsIndentation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");

    // Twelve characters long, so position 12 is its end. The expected text shows no extra level
    // after the brace, only the copied four spaces.
    const QString braceLine = QStringLiteral("    if (x) {");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("four spaces, line ends in a brace")
        << braceLine << 12 << 12 << int(Qt::Key_Return) << none << "    if (x) {\n    ";
    // Only the whitespace left of the cursor is copied: the line splits into "  " and "  if (x)
    // {", and the new line gains two more spaces.
    QTest::newRow("cursor at column 2") << braceLine << 2 << 2 << int(Qt::Key_Return) << none << "  \n    if (x) {";
    // Indentation is copied character for character, keeping the tab before the spaces.
    QTest::newRow("tab and two spaces") << "\t  call();" << 10 << 10 << int(Qt::Key_Return) << none << "\t  call();\n\t  ";
    QTest::newRow("no indentation after a colon either")
        << "  def f():" << 10 << 10 << int(Qt::Key_Return) << none << "  def f():\n  ";
    QTest::newRow("unindented line") << "x" << 1 << 1 << int(Qt::Key_Return) << none << "x\n";
    QTest::newRow("Enter key") << "    x" << 5 << 5 << int(Qt::Key_Enter) << none << "    x\n    ";
    // The selection "cd" is removed first, and then the new line takes the line's four spaces.
    QTest::newRow("selection replaced") << "    abcdef" << 6 << 8 << int(Qt::Key_Return) << none << "    ab\n    ef";
    // Indentation comes from the cursor's line (here "\tb"), not from the first line.
    QTest::newRow("second line") << "a\n\tb" << 4 << 4 << int(Qt::Key_Return) << none << "a\n\tb\n\t";
    // Shift or the keypad modifier gives a bare newline. Key_Enter without a modifier still
    // indents, as the "Enter key" row shows.
    QTest::newRow("Shift+Enter bypasses") << "    x" << 5 << 5 << int(Qt::Key_Return)
                                          << Qt::KeyboardModifiers(Qt::ShiftModifier) << "    x\n";
    QTest::newRow("keypad Enter bypasses") << "    x" << 5 << 5 << int(Qt::Key_Enter)
                                           << Qt::KeyboardModifiers(Qt::KeypadModifier) << "    x\n";
}

void EditingAidsTest::enterKeepsIndentation()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);

    Editor editor;
    editor.setPlainText(text);
    placeCursor(&editor, anchor, position);

    QTest::keyClick(&editor, Qt::Key(key), modifiers);

    QCOMPARE(editor.toPlainText(), expected);
    // Characters after the cursor stay after it, so the cursor must sit at expected.size() -
    // trailing. For "cursor at column 2", trailing is 12 - 2 = 10 and the expected text is 15
    // long, so the cursor is at 5, just after the copied two spaces.
    const int trailing = text.size() - position;
    QCOMPARE(editor.textCursor().position(), expected.size() - trailing);
}

void EditingAidsTest::readOnlyPreviewTakesNoIndentation_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("Tab") << int(Qt::Key_Tab);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void EditingAidsTest::readOnlyPreviewTakesNoIndentation()
{
    QFETCH(int, key);

    // KeyedEditor exposes keyPressEvent, so the handler itself can be called, not only the
    // widget's event path.
    KeyedEditor editor;
    editor.setPlainText(QStringLiteral("    folded {"));
    editor.moveCursor(QTextCursor::End);
    // Read-only is switched on after the text is set, because setPlainText would not go through
    // key handling anyway.
    editor.setReadOnly(true);

    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // Calling the handler directly checks that it ignores Tab and Enter on a read-only editor by
    // itself. The keyClick after it covers the normal event path.
    editor.keyPressEvent(&press);
    QTest::keyClick(&editor, Qt::Key(key));

    QCOMPARE(editor.toPlainText(), QStringLiteral("    folded {"));
    // Neither path may mark the document modified, even if the text ended the same.
    QVERIFY(!editor.document()->isModified());
}

using Positions = QList<int>;

// Starts from an empty list, so everything in the result was appended by matchBrackets.
static QList<QTextEdit::ExtraSelection> bracketHighlights(Editor *editor)
{
    QList<QTextEdit::ExtraSelection> list;
    matchBrackets(editor, list);
    return list;
}

// Reduces each highlight to its start, in list order. A highlight that does not cover exactly one
// character turns the whole result into {-1}, which matches none of the expected lists here, so
// the comparison fails and shows why.
static Positions positionsOf(const QList<QTextEdit::ExtraSelection> &highlights)
{
    Positions positions;
    for (const QTextEdit::ExtraSelection &highlight : highlights) {
        if (highlight.cursor.selectionEnd() - highlight.cursor.selectionStart() != 1)
            return {-1};
        positions.append(highlight.cursor.selectionStart());
    }
    return positions;
}

void EditingAidsTest::bracketPairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<Positions>("expected");

    // Expected positions list the bracket beside the cursor first, then its partner. The bracket
    // right of the cursor (at the cursor position) is tried before the one left of it (at position
    // - 1).
    QTest::newRow("opening right of the cursor") << "(a)" << 0 << Positions{0, 2};
    QTest::newRow("closing left of the cursor") << "(a)" << 3 << Positions{2, 0};
    // At 3 the left neighbour is ')' at 2 and the right one is '(' at 3; the right one is used.
    QTest::newRow("right of the cursor wins") << "(a)(b)" << 3 << Positions{3, 5};
    QTest::newRow("left when right is no bracket") << "(a) b" << 3 << Positions{2, 0};
    QTest::newRow("outer pair") << "((a))" << 0 << Positions{0, 4};
    QTest::newRow("inner pair") << "((a))" << 1 << Positions{1, 3};
    // Square brackets are skipped while counting parentheses, so '(' at 0 pairs with ')' at 2 even
    // though the kinds cross.
    QTest::newRow("other kinds do not count") << "([)]" << 0 << Positions{0, 2};
    QTest::newRow("square brackets backwards") << "x[[1]]" << 6 << Positions{5, 1};
    // Newlines count as one position each, so '}' is at 10: "{" 0, "\n" 1, "  f(x);" 2 to 8, "\n"
    // 9.
    QTest::newRow("braces across lines") << "{\n  f(x);\n}" << 0 << Positions{0, 10};
    QTest::newRow("braces across lines backwards") << "{\n  f(x);\n}" << 11 << Positions{10, 0};
    // The cursor at the very end still finds ')' at 2 on its left.
    QTest::newRow("closing at the document end") << "f()" << 3 << Positions{2, 1};
    QTest::newRow("unmatched opening") << "((a)" << 0 << Positions{};
    QTest::newRow("unmatched closing") << "a))" << 3 << Positions{};
    QTest::newRow("no bracket beside the cursor") << "(abc)" << 2 << Positions{};
    // At 0 there is nothing to the left, and 'a' on the right is no bracket.
    QTest::newRow("start of text, no bracket") << "a(" << 0 << Positions{};
    QTest::newRow("empty document") << "" << 0 << Positions{};
}

void EditingAidsTest::bracketPairs()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(Positions, expected);

    Editor editor;
    editor.setPlainText(text);
    placeCursor(&editor, cursor, cursor);

    // The list starts with one default entry, in the slot the active-row highlight takes in an
    // editor. Only what follows is checked, so matchBrackets must append behind existing entries
    // rather than replace them.
    QList<QTextEdit::ExtraSelection> list(1);
    matchBrackets(&editor, list);

    QCOMPARE(positionsOf(list.mid(1)), expected);
    for (const QTextEdit::ExtraSelection &highlight : list.mid(1)) {
        // Both brackets of a pair use the theme's selection colour and weight 700, which is
        // QFont::Bold.
        QCOMPARE(highlight.format.background().color(), currentTheme().selection);
        QCOMPARE(highlight.format.fontWeight(), 700);
    }
}

void EditingAidsTest::bracketSearchLimit_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("manyLines");
    QTest::addColumn<bool>("fromClosing");
    QTest::addColumn<bool>("matched");

    for (bool manyLines : {false, true}) {
        for (bool fromClosing : {false, true}) {
            const char *layout = manyLines ? "many lines" : "one line";
            const char *start = fromClosing ? "from the closing bracket" : "from the opening bracket";
            // 50000 is the largest distance between a pair that still matches. One more and the
            // search gives up, in either direction and whether the span is one line or many.
            QTest::addRow("50000 apart, %s, %s", layout, start) << 50000 << manyLines << fromClosing << true;
            QTest::addRow("50001 apart, %s, %s", layout, start) << 50001 << manyLines << fromClosing << false;
        }
    }
}

void EditingAidsTest::bracketSearchLimit()
{
    QFETCH(int, distance);
    QFETCH(bool, manyLines);
    QFETCH(bool, fromClosing);
    QFETCH(bool, matched);

    // The filler has distance - 1 characters, so with '(' at 4 the ')' lands at 4 + distance; for
    // 50000 that is 50004.
    QString filler(distance - 1, QLatin1Char('x'));
    if (manyLines) {
        // Every 80th filler character becomes a newline. Positions stay the same, but the text
        // spans hundreds of blocks.
        for (int i = 79; i < filler.size(); i += 80)
            filler[i] = QLatin1Char('\n');
    }
    Editor editor;
    editor.setPlainText(QStringLiteral("a = (") + filler + QStringLiteral(");\nnext"));
    const int opening = 4;
    const int closing = opening + distance;
    // From the closing side, the cursor goes one past ')', so the bracket is on its left and ';'
    // on its right is no bracket.
    placeCursor(&editor, fromClosing ? closing + 1 : opening, fromClosing ? closing + 1 : opening);

    const Positions expected = !matched ? Positions{} : fromClosing ? Positions{closing, opening} : Positions{opening, closing};
    QCOMPARE(positionsOf(bracketHighlights(&editor)), expected);
}

void EditingAidsTest::bracketsInCommentsAndStrings_data()
{
    QTest::addColumn<QString>("languageId");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<Positions>("expected");

    // Positions: f0 (1 "2 )3 "4 )5. With C++ tokens, the ')' at 3 inside the string is skipped and
    // '(' pairs with 5.
    QTest::newRow("closing inside a string is not counted") << "cpp" << "f(\")\");" << 1 << Positions{1, 5};
    // At 3 the left neighbour is the quote and the right one a ')' inside the string, so nothing
    // is matched.
    QTest::newRow("bracket inside a string is not matched from") << "cpp" << "f(\")\");" << 3 << Positions{};
    QTest::newRow("closing inside a comment is not counted") << "cpp" << "g(/* ) */ 1);" << 1 << Positions{1, 11};
    // The cursor at 15 has ')' at 14 on its left. Searching back, the '(' at 8 sits in the line
    // comment and is skipped, so the pair ends at 1.
    QTest::newRow("opening inside a line comment is not counted")
        << "cpp" << "h(1, // (\n   2);" << 15 << Positions{14, 1};
    // With no language there are no spans, so the string's ')' at 3 closes the pair.
    QTest::newRow("plain text counts every bracket") << "" << "f(\")\");" << 1 << Positions{1, 3};
}

void EditingAidsTest::bracketsInCommentsAndStrings()
{
    QFETCH(QString, languageId);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(Positions, expected);

    Editor editor;
    editor.setPlainText(text);
    editor.syntax->setLanguage(languageId);
    // Tokenizes at once, so spans exist before matching.
    editor.syntax->retokenizeNow();
    // Spans exist exactly when a language is set, which proves each row tests the path it is meant
    // to.
    QCOMPARE(editor.syntax->spans().isEmpty(), languageId.isEmpty());
    placeCursor(&editor, cursor, cursor);

    QCOMPARE(positionsOf(bracketHighlights(&editor)), expected);
}

void EditingAidsTest::highlightList_data()
{
    QTest::addColumn<bool>("activeRow");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("rowHighlight");
    QTest::addColumn<Positions>("brackets");

    // "one\ncall(x)\nthree": the parentheses sit at 8 and 10.
    QTest::newRow("active row and a bracket pair") << true << 8 << 8 << false << true << Positions{8, 10};
    // Position 5 is inside "call", with no bracket on either side.
    QTest::newRow("active row alone") << true << 5 << 5 << false << true << Positions{};
    // With the row highlight off, the list holds only brackets. The cursor after ')' at 10 matches
    // back to 8.
    QTest::newRow("active row off") << false << 11 << 11 << false << false << Positions{10, 8};
    // A selection removes both the row highlight and bracket matching.
    QTest::newRow("selection") << true << 5 << 8 << false << false << Positions{};
    // Read-only keeps the row but gives no bracket highlights.
    QTest::newRow("folded preview keeps the row, drops brackets") << true << 8 << 8 << true << true << Positions{};
}

void EditingAidsTest::highlightList()
{
    QFETCH(bool, activeRow);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(bool, readOnly);
    QFETCH(bool, rowHighlight);
    QFETCH(Positions, brackets);

    // Written before the Editor is built. appearanceHoldsUntilApplied shows that an existing
    // editor does not pick settings up until its appearance is applied.
    appSettings().setValue(QStringLiteral("activeRow"), activeRow);
    const QColor rowColor(QStringLiteral("#123456"));
    appSettings().setValue(activeRowColorKey(currentTheme()), rowColor);
    Editor editor;
    editor.setPlainText(QStringLiteral("one\ncall(x)\nthree"));
    editor.setReadOnly(readOnly);
    placeCursor(&editor, anchor, position);

    editor.updateExtraSelections();
    QList<QTextEdit::ExtraSelection> list = editor.extraSelections();

    if (rowHighlight) {
        QVERIFY(!list.isEmpty());
        // The row entry must come first. takeFirst removes it, so positionsOf sees only brackets.
        // It holds a collapsed cursor on block 1, the "call(x)" line.
        const QTextEdit::ExtraSelection row = list.takeFirst();
        QVERIFY(!row.cursor.hasSelection());
        QCOMPARE(row.cursor.blockNumber(), 1);
        QCOMPARE(row.format.background().color(), rowColor);
    }
    // The view paints the row across its width, at the cursor's line.
    const QRectF rowArea = editor.activeRowArea();
    QCOMPARE(!rowArea.isEmpty(), rowHighlight);
    if (rowHighlight) {
        // The row reaches the viewport's right edge and covers the cursor's vertical centre. It is
        // empty whenever there is no row highlight.
        QCOMPARE(rowArea.right(), qreal(editor.viewport()->width()));
        QVERIFY(rowArea.contains(QPointF(rowArea.left() + 1, editor.cursorRect().center().y())));
    }
    QCOMPARE(positionsOf(list), brackets);
}

void EditingAidsTest::activeRowColorKeyPerTheme_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("key");

    // Classic and Studio share the keys rowLight and rowDark, chosen by the dark flag. Other
    // themes get activeRowColor/ plus their name, and "classic" in lower case counts as another
    // theme.
    QTest::newRow("Classic light") << "Classic" << false << "rowLight";
    QTest::newRow("Classic dark") << "Classic" << true << "rowDark";
    QTest::newRow("Studio light") << "Studio" << false << "rowLight";
    QTest::newRow("Studio dark") << "Studio" << true << "rowDark";
    QTest::newRow("Nord") << "Nord" << true << "activeRowColor/Nord";
    QTest::newRow("Solarized Light") << "Solarized Light" << false << "activeRowColor/Solarized Light";
    QTest::newRow("name compared with case") << "classic" << false << "activeRowColor/classic";
}

void EditingAidsTest::activeRowColorKeyPerTheme()
{
    QFETCH(QString, name);
    QFETCH(bool, dark);
    QFETCH(QString, key);

    Theme theme;
    theme.name = name;
    theme.dark = dark;
    theme.activeRow = QColor(QStringLiteral("#e4effc"));

    QCOMPARE(activeRowColorKey(theme), key);
    // With nothing stored, the theme's own activeRow colour is used. A stored value under the key
    // then overrides it.
    QCOMPARE(activeRowColor(theme), theme.activeRow);
    appSettings().setValue(key, QColor(QStringLiteral("#abcdef")));
    QCOMPARE(activeRowColor(theme), QColor(QStringLiteral("#abcdef")));
}

void EditingAidsTest::activeRowColorCommands_data()
{
    QTest::addColumn<QString>("themeName");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sharedWith");

    QTest::newRow("Classic light") << "Classic" << false << "rowLight" << "Studio";
    QTest::newRow("Studio dark") << "Studio" << true << "rowDark" << "Classic";
    QTest::newRow("Nord") << "Nord" << false << "activeRowColor/Nord" << "";
}

void EditingAidsTest::activeRowColorCommands()
{
    QFETCH(QString, themeName);
    QFETCH(bool, dark);
    QFETCH(QString, key);
    QFETCH(QString, sharedWith);

    appSettings().setValue(QStringLiteral("syntaxTheme"), themeName);
    appSettings().setValue(QStringLiteral("dark"), dark);
    const Theme theme = currentTheme();
    // Confirms currentTheme reads the two settings just written.
    QCOMPARE(theme.name, themeName);
    Window window;
    // A second tab makes the editor loop below check more than one editor.
    window.newTab();
    const QColor chosen(QStringLiteral("#204060"));

    QColor offered;
    {
        DialogAnswers cancel;
        // An invalid colour as the answer cancels the dialog. The scope ends this DialogAnswers
        // before the next one answers.
        cancel.chooseColor(QColor());
        QVERIFY(triggerAction(&window, QStringLiteral("Active Row Color…")));
        QCOMPARE(cancel.colorDialogs().size(), 1);
        offered = cancel.colorDialogs()[0].initial;
    }
    // The dialog offers the theme's default, and cancelling stores nothing.
    QCOMPARE(offered, theme.activeRow);
    QVERIFY(!appSettings().contains(key));

    DialogAnswers choose;
    choose.chooseColor(chosen);
    QVERIFY(triggerAction(&window, QStringLiteral("Active Row Color…")));

    QCOMPARE(choose.colorDialogs().value(0).title, QStringLiteral("Active Row Color"));
    QCOMPARE(appSettings().value(key).value<QColor>(), chosen);
    // Choosing applies at once to every open editor: its first extra selection, the row entry,
    // takes the new colour.
    for (Editor *editor : window.editors())
        QCOMPARE(editor->extraSelections().value(0).format.background().color(), chosen);
    // Classic and Studio share a key, so switching to the partner theme reads the same colour. The
    // theme is switched back before Reset, which acts on the current key.
    if (!sharedWith.isEmpty()) {
        appSettings().setValue(QStringLiteral("syntaxTheme"), sharedWith);
        QCOMPARE(activeRowColor(currentTheme()), chosen);
        appSettings().setValue(QStringLiteral("syntaxTheme"), themeName);
    }

    // Reset removes the stored key and returns every editor to the theme's default.
    QVERIFY(triggerAction(&window, QStringLiteral("Reset Active Row Color")));
    QVERIFY(!appSettings().contains(key));
    for (Editor *editor : window.editors())
        QCOMPARE(editor->extraSelections().value(0).format.background().color(), theme.activeRow);
}

// What the stored preferences say reaches an editor when its appearance is
// applied, not on every cursor move or paint: windows whose menu was not
// used keep theirs until then.
void EditingAidsTest::appearanceHoldsUntilApplied()
{
    Editor editor;
    editor.setPlainText(QStringLiteral("one\ntwo"));
    const Theme applied = currentTheme();
    const QColor appliedRow = activeRowColor(applied);

    // The stored colour and theme change, but the cursor move below still repaints with the colour
    // from construction and keeps the old theme.
    appSettings().setValue(activeRowColorKey(applied), QColor(QStringLiteral("#102030")));
    appSettings().setValue(QStringLiteral("syntaxTheme"), QStringLiteral("Nord"));
    placeCursor(&editor, 5, 5);
    QCOMPARE(editor.extraSelections().value(0).format.background().color(), appliedRow);
    QCOMPARE(editor.theme().name, applied.name);

    // Only applyAppearance rereads settings: the theme becomes Nord and the row takes Nord's
    // colour.
    editor.applyAppearance(currentTheme());
    QCOMPARE(editor.theme().name, QStringLiteral("Nord"));
    QCOMPARE(editor.extraSelections().value(0).format.background().color(), activeRowColor(currentTheme()));
    // Turning the row off likewise waits. The cursor move keeps one entry (the row, since no
    // bracket is at 1), and only the next apply empties the list.
    appSettings().setValue(QStringLiteral("activeRow"), false);
    placeCursor(&editor, 1, 1);
    QCOMPARE(editor.extraSelections().size(), 1);
    editor.applyAppearance(currentTheme());
    QVERIFY(editor.extraSelections().isEmpty());
}

// What the screen shows at the right end of the cursor's row, where no text
// is: the row's colour, a new colour once applied, and the base colour when
// a selection takes the row away or the row is switched off.
void EditingAidsTest::activeRowIsPaintedAcrossTheView()
{
    Editor editor;
    // A fixed size keeps the right end of each short line empty, so the sampled pixel is
    // background, not glyphs.
    editor.resize(400, 200);
    editor.setPlainText(QStringLiteral("one\ntwo\nthree"));
    editor.show();
    // Grabbing before the window is exposed would read no painted content.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    placeCursor(&editor, 5, 5);
    // Flushes pending repaints, then samples 2 pixels inside the viewport's right edge at the
    // cursor line's centre. The point is mapped from viewport to editor coordinates, because the
    // grab is of the editor's window.
    const auto shownAtRowEnd = [&editor] {
        QCoreApplication::processEvents();
        const QPoint rowEnd(editor.viewport()->width() - 2, editor.cursorRect().center().y());
        const QImage shown = editor.screen()->grabWindow(editor.winId()).toImage();
        return shown.pixelColor(editor.viewport()->mapTo(&editor, rowEnd));
    };
    QCOMPARE(shownAtRowEnd(), activeRowColor(currentTheme()));

    const QColor chosen(QStringLiteral("#3a5f0b"));
    appSettings().setValue(activeRowColorKey(currentTheme()), chosen);
    editor.applyAppearance(currentTheme());
    QCOMPARE(shownAtRowEnd(), chosen);

    // A selection from 4 to 6 drops the row, so the base colour shows. Position 6 alone brings the
    // row back on the same line.
    placeCursor(&editor, 4, 6);
    QCOMPARE(shownAtRowEnd(), currentTheme().background);
    placeCursor(&editor, 6, 6);
    QCOMPARE(shownAtRowEnd(), chosen);

    appSettings().setValue(QStringLiteral("activeRow"), false);
    editor.applyAppearance(currentTheme());
    QCOMPARE(shownAtRowEnd(), currentTheme().background);
}

void EditingAidsTest::chooseEditorFont_data()
{
    QTest::addColumn<bool>("accept");

    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

void EditingAidsTest::chooseEditorFont()
{
    QFETCH(bool, accept);

    Window window;
    // A Window starts with one editor; newTab adds a second, so the test checks that a chosen font
    // reaches both.
    Editor *first = window.currentEditor();
    Editor *second = window.newTab();
    const QFont before = first->font();
    QFont chosen = before;
    chosen.setPointSize(before.pointSize() + 5);

    QFont offered;
    QFont picked;
    DialogAnswers answers;
    // Records the font offered, then either rejects, or sets a point size 5 larger and accepts.
    // picked is read back from the dialog, and the stored string is compared against what the
    // dialog reports.
    answers.answer<QFontDialog>([&](QFontDialog *dialog) {
        offered = dialog->currentFont();
        if (!accept) {
            dialog->reject();
            return;
        }
        dialog->setCurrentFont(chosen);
        picked = dialog->currentFont();
        dialog->accept();
    });
    QVERIFY(triggerAction(&window, QStringLiteral("Choose Font…")));

    QCOMPARE(answers.shown(), 1);
    // Families are compared through QFontInfo, which resolves the family actually used rather than
    // the one requested.
    QCOMPARE(QFontInfo(offered).family(), QFontInfo(before).family());
    QCOMPARE(offered.pointSize(), before.pointSize());
    if (accept) {
        // The font is stored as QFont::toString text under "font".
        QCOMPARE(appSettings().value(QStringLiteral("font")).toString(), picked.toString());
        for (Editor *editor : {first, second})
            QCOMPARE(editor->font().pointSize(), chosen.pointSize());
    } else {
        // Cancelling stores nothing and leaves the font as it was.
        QVERIFY(!appSettings().contains(QStringLiteral("font")));
        QCOMPARE(first->font(), before);
    }
}

void EditingAidsTest::zoomStaysInOneEditorUntilReset()
{
    Window window;
    Editor *other = window.currentEditor();
    Editor *zoomed = window.newTab();
    // A second window checks that Reset reaches editors outside the window whose menu was used.
    Window secondWindow;
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const qreal size = zoomed->font().pointSizeF();

    // Each Zoom In adds one point to the current tab only (zoomed, the newest), so two give +2,
    // and Zoom Out brings it back to +1.
    QVERIFY(triggerAction(&window, QStringLiteral("Zoom In")));
    QVERIFY(triggerAction(&window, QStringLiteral("Zoom In")));
    QCOMPARE(zoomed->font().pointSizeF(), size + 2);
    // After a zoom the gutter is resized to gutterWidth and the viewport shifts right by it.
    QCOMPARE(zoomed->viewport()->x(), zoomed->contentsRect().left() + zoomed->gutterWidth());
    QCOMPARE(zoomed->gutter->width(), zoomed->gutterWidth());
    QVERIFY(triggerAction(&window, QStringLiteral("Zoom Out")));
    QCOMPARE(zoomed->font().pointSizeF(), size + 1);
    QCOMPARE(other->font().pointSizeF(), size);

    // Stores a font 7 points larger and sets it on the other window's editor, so Reset has
    // something to undo there.
    QFont stored = fixed;
    stored.setPointSize(fixed.pointSize() + 7);
    appSettings().setValue(QStringLiteral("font"), stored.toString());
    secondWindow.currentEditor()->setFont(stored);

    // Reset drops the stored font and gives every editor, including the zoomed one, the system
    // fixed font and a recomputed gutter.
    QVERIFY(triggerAction(&window, QStringLiteral("Reset Editor Font")));

    QVERIFY(!appSettings().contains(QStringLiteral("font")));
    for (Editor *editor : {other, zoomed, secondWindow.currentEditor()}) {
        QCOMPARE(editor->font().family(), fixed.family());
        QCOMPARE(editor->font().pointSizeF(), fixed.pointSizeF());
        QCOMPARE(editor->gutter->width(), editor->gutterWidth());
    }
}

void EditingAidsTest::selectLineSelectsTheLineUnderTheCursor()
{
    Window window;
    Editor *editor = window.currentEditor();
    editor->setPlainText(QStringLiteral("first\nsecond line\nthird"));
    // Position 9 is inside "second line", which starts at 6.
    placeCursor(editor, 9, 9);

    QVERIFY(triggerAction(&window, QStringLiteral("Select Line")));

    // The selection covers the line's text without its newline.
    QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("second line"));
    QCOMPARE(editor->textCursor().selectionStart(), 6);
}

// The moc file is included after it because KeyedEditor and EditingAidsTest declare Q_OBJECT in
// this source file.
TARNWICK_TEST_MAIN(EditingAidsTest)
#include "tst_editingaids.moc"
