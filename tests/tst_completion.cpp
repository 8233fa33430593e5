/*
 * Tests word completion from the prefix up to the popup. completionPrefix takes the word that ends
 * at the cursor, and completionCandidates gathers matching words from the document's leading text
 * plus the language's keywords and completion words. completeWord shows them in a QMenu under the
 * cursor and replaces the prefix with the chosen entry. DialogAnswers stands in for the user: it
 * catches each menu as it opens, runs the registered callback on it and counts how many menus were
 * shown. Settings are reset before every test, because some tests store a custom language
 * definition.
 */
#include "TestSupport.h"

#include "DialogAnswers.h"
#include "References.h"
#include "app/Window.h"
#include "editor/Completion.h"
#include "editor/Editor.h"
#include "editor/Folding.h"
#include "languages/Languages.h"
#include "syntax/Syntax.h"

#include <QMenu>
#include <QTextBlock>

class CompletionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so settings written by one test, such as the custom
    // language from storeTaskLanguage, do not carry over to the next.
    void init() { TestEnvironment::clearSettings(); }

    void prefix_data();
    void prefix();
    void candidates_data();
    void candidates();
    void builtInKeywords();
    void scanStopsAtTheLimit_data();
    void scanStopsAtTheLimit();

    void menuOffersSortedEntries();
    void menuShowsAtMostThirtyEntries();
    void pickingReplacesThePrefix_data();
    void pickingReplacesThePrefix();
    void dismissingChangesNothing();
    void nothingToOffer_data();
    void nothingToOffer();
    void windowCompletesInCurrentEditor();
};

namespace {

// Returns the menu's action texts in their on-screen order.
QStringList entriesOf(QMenu *menu)
{
    QStringList entries;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions)
        entries.append(action->text());
    return entries;
}

// Puts the cursor after the first occurrence of the marker "|" and removes it.
void setTextWithCursor(Editor *editor, const QString &textWithMarker)
{
    // The marker must be present. Text before the marker is unchanged by its removal, so the
    // marker's index is the cursor position; "x = re|" gives position 6.
    const qsizetype marker = textWithMarker.indexOf(QLatin1Char('|'));
    editor->setPlainText(QString(textWithMarker).remove(marker, 1));
    QTextCursor cursor(editor->document());
    cursor.setPosition(int(marker));
    editor->setTextCursor(cursor);
}

QString textWithCursor(Editor *editor)
{
    // The reverse of setTextWithCursor: re-inserts "|" at the cursor so the text and the cursor
    // position can be compared as one string.
    return editor->toPlainText().insert(editor->textCursor().position(), QLatin1Char('|'));
}

void storeTaskLanguage()
{
    // Defines a language with keywords and extra completion words. The candidates rows refer to it
    // by the id "custom:task list".
    storeCustomLanguage(validateDefinition(
        R"({"name":"Task List","extensions":["tasks"],"keywords":["task","q"],"completions":["taskbar","tally"],"lineComment":"#"})"));
}

} // namespace

void CompletionTest::prefix_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("expected");

    QTest::newRow("letters") << "x = re" << "re";
    QTest::newRow("one letter") << "x = r" << "r";
    // A prefix cannot start with a digit, so "12ab" gives "ab", while digits after letters stay,
    // as in "ab12".
    QTest::newRow("digits before letters") << "x = 12ab" << "ab";
    QTest::newRow("digits after letters") << "x = ab12" << "ab12";
    QTest::newRow("underscore and dollar") << "$el_1" << "$el_1";
    QTest::newRow("after a dot") << "object.mem" << "mem";
    QTest::newRow("unicode letters and digits") << "(été٣" << "été٣";
    // A letter outside the basic plane is a surrogate pair and is still taken as part of the
    // prefix.
    QTest::newRow("letter outside the basic plane") << "x 𝐀b" << "𝐀b";
    // Digits alone give no prefix.
    QTest::newRow("only digits") << "x = 42" << "";
    QTest::newRow("after a blank") << "word " << "";
    QTest::newRow("empty line") << "" << "";
}

void CompletionTest::prefix()
{
    QFETCH(QString, left);
    QFETCH(QString, expected);
    QCOMPARE(completionPrefix(left), expected);
}

void CompletionTest::candidates_data()
{
    QTest::addColumn<QString>("languageId");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");

    // Filtering and sorting ignore case, and the word "re", which equals the prefix exactly, is
    // not offered.
    QTest::newRow("filter and sort ignoring case")
        << "" << "retry Return retail other REtry re" << "re" << QStringList{"retail", "REtry", "retry", "Return"};
    // Only a word identical to the prefix, case included, is dropped. Words that differ from it
    // only in case stay.
    QTest::newRow("differs from the prefix only in case") << "" << "RE re Re" << "re" << QStringList{"RE", "Re"};
    // One-letter words are not collected from the document text.
    QTest::newRow("single letters are not words") << "" << "a b ab c" << "a" << QStringList{"ab"};
    QTest::newRow("words with digits, underscore, dollar")
        << "" << "x1 x_2 x$ 9x" << "x" << QStringList{"x$", "x1", "x_2"};
    QTest::newRow("unicode words") << "" << "Émile émeute" << "ém" << QStringList{"émeute", "Émile"};
    QTest::newRow("duplicates offered once") << "" << "alpha alpha alpha" << "al" << QStringList{"alpha"};
    // Document words ("tab"), keywords ("task") and completion words ("taskbar", "tally") are
    // merged. The keyword "q" is left out because it does not start with "t".
    QTest::newRow("custom keywords and completions")
        << "custom:task list" << "tab" << "t" << QStringList{"tab", "tally", "task", "taskbar"};
    // A one-letter keyword is still offered, and matching ignores case: "Q" finds "q".
    QTest::newRow("one-letter keyword") << "custom:task list" << "" << "Q" << QStringList{"q"};
    QTest::newRow("nothing matches") << "" << "alpha beta" << "z" << QStringList{};
}

void CompletionTest::candidates()
{
    QFETCH(QString, languageId);
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);

    storeTaskLanguage();
    Editor editor;
    editor.setPlainText(text);
    editor.syntax->setLanguage(languageId);

    QStringList found = completionCandidates(&editor, prefix);
    // First confirms the returned order is case-insensitively non-decreasing. The re-sort below
    // then fixes the order among words that are equal apart from case, so the exact comparison is
    // stable.
    for (qsizetype i = 1; i < found.size(); ++i)
        QVERIFY2(found.at(i - 1).compare(found.at(i), Qt::CaseInsensitive) <= 0, qPrintable(found.join(QLatin1Char(' '))));
    // Words equal but for case may come in either order.
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        // Ties under case-insensitive comparison are broken by case-sensitive order, so "REtry"
        // comes before "retry" because 'R' is less than 'r'.
        return order != 0 ? order < 0 : a < b;
    });
    QCOMPARE(found, expected);
}

// With the language set to C, built-in keywords such as "register" and "return" are offered
// together with document words "rest" and "Ready", and every result starts with "re" in any case.
void CompletionTest::builtInKeywords()
{
    Editor editor;
    editor.setPlainText(QStringLiteral("int rest;\nReady"));
    editor.syntax->setLanguage(QStringLiteral("c"));

    const QStringList found = completionCandidates(&editor, QStringLiteral("re"));
    QVERIFY2(found.contains(QStringLiteral("register")), qPrintable(found.join(QLatin1Char(' '))));
    QVERIFY(found.contains(QStringLiteral("return")));
    QVERIFY(found.contains(QStringLiteral("rest")));
    QVERIFY(found.contains(QStringLiteral("Ready")));
    for (const QString &word : found)
        QVERIFY2(word.startsWith(QLatin1String("re"), Qt::CaseInsensitive), qPrintable(word));
}

// Each row builds text whose tail starts at index tailStart. Only the first completionScanLimit
// characters are scanned, so the row checks what survives at that boundary. In the first row
// "zebra" starts two characters before the limit, so only "ze" is read and "zest" is never
// reached.
void CompletionTest::scanStopsAtTheLimit_data()
{
    QTest::addColumn<QString>("filler");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<int>("tailStart");
    QTest::addColumn<QStringList>("expected");

    // "zeal" begins the text; blanks and short words fill it up to the tail.
    const QString words = QStringLiteral("ab ");
    QTest::newRow("word cut at the limit") << words << "zebra zest" << completionScanLimit - 2 << QStringList{"ze", "zeal"};
    // The emoji's surrogate pair straddles the limit and is not a word character, and "zebra" lies
    // beyond the limit, so only "zeal" is found.
    QTest::newRow("emoji across the limit") << words << QStringLiteral("\U0001F600 zebra") << completionScanLimit - 1
                                            << QStringList{"zeal"};
    QTest::newRow("letter outside the basic plane across the limit")
        << words << QStringLiteral("zy\U0001D400b zebra") << completionScanLimit - 3 << QStringList{"zeal", "zy"};
    // Here the emoji ends exactly at the limit, so "zy" is complete and "zebra" starts after the
    // limit.
    QTest::newRow("emoji ending at the limit") << words << QStringLiteral("zy\U0001F600zebra") << completionScanLimit - 4
                                               << QStringList{"zeal", "zy"};
    // Only the start of a long document is read; every line break counts
    // as one character, as in the plain text.
    QTest::newRow("lines before the limit") << "ab\n" << "zebra zest" << completionScanLimit - 2
                                            << QStringList{"ze", "zeal"};
    QTest::newRow("separators and no-break spaces before the limit")
        << QStringLiteral("a\u2028b\u00a0c\n") << "zebra zest" << completionScanLimit - 2 << QStringList{"ze", "zeal"};
    // A hundred thousand lines past the limit change nothing, because scanning stops at the limit.
    QTest::newRow("document far longer than the limit")
        << words << QStringLiteral("zebra zest\n") + QStringLiteral("zoo\n").repeated(100000) << completionScanLimit - 2
        << QStringList{"ze", "zeal"};
}

void CompletionTest::scanStopsAtTheLimit()
{
    QFETCH(QString, filler);
    QFETCH(QString, tail);
    QFETCH(int, tailStart);
    QFETCH(QStringList, expected);

    const QString head = QStringLiteral("zeal ");
    // Pads the text so the tail starts exactly at tailStart. With a tailStart of 100, "zeal " (5)
    // plus 31 copies of "ab " (93) gives 98 characters, and two spaces bring it to 100.
    QString text = head + filler.repeated((tailStart - head.size()) / filler.size());
    text += QString(tailStart - text.size(), QLatin1Char(' '));
    text += tail;
    QCOMPARE(text.size(), tailStart + tail.size());

    Editor editor;
    editor.setPlainText(text);
    QCOMPARE(completionCandidates(&editor, QStringLiteral("z")), expected);
    // Reference::completionCandidates from References.h must give the same result on the same
    // text.
    QCOMPARE(Reference::completionCandidates(&editor, QStringLiteral("z")), expected);
}

void CompletionTest::menuOffersSortedEntries()
{
    Editor editor;
    editor.resize(400, 300);
    // The editor is shown and exposed so that cursorRect() and mapToGlobal() return real screen
    // positions for the corner check.
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    setTextWithCursor(&editor, QStringLiteral("Return retail\nx = re|"));
    const QPoint expectedCorner = editor.viewport()->mapToGlobal(editor.cursorRect().bottomLeft());

    QStringList entries;
    QString active;
    QPoint corner;
    QWidget *parent = nullptr;
    DialogAnswers answers;
    // Records what the menu offered, its active entry, its position and its parent, and makes no
    // choice, so the text must stay as it was.
    answers.answer<QMenu>([&](QMenu *menu) {
        entries = entriesOf(menu);
        active = menu->activeAction() ? menu->activeAction()->text() : QString();
        corner = menu->pos();
        parent = menu->parentWidget();
    });
    completeWord(&editor);

    QCOMPARE(answers.shown(), 1);
    QCOMPARE(entries, (QStringList{QStringLiteral("retail"), QStringLiteral("Return")}));
    // The first entry starts out active, so pressing Enter straight away picks it.
    QCOMPARE(active, QStringLiteral("retail"));
    QCOMPARE(corner, expectedCorner);
    QCOMPARE(parent, static_cast<QWidget *>(&editor));
    QCOMPARE(textWithCursor(&editor), QStringLiteral("Return retail\nx = re|"));
}

void CompletionTest::menuShowsAtMostThirtyEntries()
{
    QStringList words;
    // Zero-padded names (w00 to w39) make string order match number order, so the first
    // completionMenuLimit words are the entries expected.
    for (int i = 0; i < 40; ++i)
        words.append(QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0')));
    Editor editor;
    setTextWithCursor(&editor, words.join(QLatin1Char(' ')) + QStringLiteral("\nw|"));

    QStringList entries;
    DialogAnswers answers;
    answers.answer<QMenu>([&](QMenu *menu) { entries = entriesOf(menu); });
    completeWord(&editor);

    QCOMPARE(answers.shown(), 1);
    QCOMPARE(entries, words.first(completionMenuLimit));
}

void CompletionTest::pickingReplacesThePrefix_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("after");

    QTest::newRow("first entry with Enter") << "Return retail\nx = re|" << 0 << "Return retail\nx = retail|";
    // The chosen word is inserted in its own letter case, replacing the typed prefix.
    QTest::newRow("letter case of the word wins") << "Return retail\nx = re|" << 1 << "Return retail\nx = Return|";
    // Only the prefix to the left of the cursor is replaced; the text after the cursor stays.
    QTest::newRow("inside a word") << "alphabet\nal|pha" << 0 << "alphabet\nalpha|pha";
    // Digits before the prefix are kept, because they are not part of it.
    QTest::newRow("prefix after digits") << "total\n12to|" << 0 << "total\n12total|";
}

void CompletionTest::pickingReplacesThePrefix()
{
    QFETCH(QString, before);
    QFETCH(int, entry);
    QFETCH(QString, after);

    Editor editor;
    setTextWithCursor(&editor, before);
    const QString original = editor.toPlainText();

    DialogAnswers answers;
    answers.answer<QMenu>([entry](QMenu *menu) {
        menu->setActiveAction(menu->actions().value(entry));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    completeWord(&editor);

    QCOMPARE(answers.shown(), 1);
    QCOMPARE(textWithCursor(&editor), after);
    // A single undo restores the original text, so the replacement is one undo step.
    editor.undo();
    QCOMPARE(editor.toPlainText(), original);
}

void CompletionTest::dismissingChangesNothing()
{
    Editor editor;
    setTextWithCursor(&editor, QStringLiteral("retail\nre|"));

    DialogAnswers answers;
    answers.answer<QMenu>([](QMenu *menu) { QTest::keyClick(menu, Qt::Key_Escape); });
    completeWord(&editor);

    QCOMPARE(answers.shown(), 1);
    QCOMPARE(textWithCursor(&editor), QStringLiteral("retail\nre|"));
    // Dismissing the menu leaves no undo step.
    QVERIFY(!editor.document()->isUndoAvailable());
}

void CompletionTest::nothingToOffer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("fold");

    // Four cases where no menu may open: a blank before the cursor gives no prefix, the only
    // candidate equals the prefix, a selection is present, or the document has folded blocks.
    QTest::newRow("no prefix") << "retail\nre |" << false << false;
    QTest::newRow("only the prefix itself") << "retail\nretail|" << false << false;
    QTest::newRow("selection") << "retail\nre|" << true << false;
    QTest::newRow("folded preview") << "retail {\n  x\n}\nre|" << false << true;
}

void CompletionTest::nothingToOffer()
{
    QFETCH(QString, text);
    QFETCH(bool, select);
    QFETCH(bool, fold);

    Editor editor;
    setTextWithCursor(&editor, text);
    if (fold) {
        // foldBlocks must fold at least one block, or this row would not test folding. The cursor
        // is then moved to the end of the text.
        QVERIFY(foldBlocks(&editor, true) > 0);
        editor.moveCursor(QTextCursor::End);
    }
    if (select)
        editor.moveCursor(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    const QTextCursor cursor = editor.textCursor();

    // No answer is registered, so this only counts menus, and the count must stay zero.
    DialogAnswers nothingShown;
    completeWord(&editor);
    QCOMPARE(nothingShown.shown(), 0);
    QCOMPARE(editor.toPlainText(), QString(text).remove(QLatin1Char('|')));
    // The cursor, including any selection, must come back unchanged.
    QCOMPARE(editor.textCursor(), cursor);
}

void CompletionTest::windowCompletesInCurrentEditor()
{
    Window window;
    window.currentEditor()->setPlainText(QStringLiteral("first"));
    // newTab() makes the new editor the current one, and the first editor keeps "first" so the
    // test can show it was left alone.
    Editor *editor = window.newTab();
    setTextWithCursor(editor, QStringLiteral("second\nse|"));

    DialogAnswers answers;
    answers.answer<QMenu>([](QMenu *menu) { QTest::keyClick(menu, Qt::Key_Return); });
    // Triggers the window's action by its text. False means no such action was found.
    QVERIFY(triggerAction(&window, QStringLiteral("Complete Word")));

    QCOMPARE(answers.shown(), 1);
    QCOMPARE(editor->toPlainText(), QStringLiteral("second\nsecond"));
    QCOMPARE(window.editors().first()->toPlainText(), QStringLiteral("first"));
}

TARNWICK_TEST_MAIN(CompletionTest)

#include "tst_completion.moc"
