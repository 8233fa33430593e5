/*
 * Tests symbol collection and the two navigation dialogs built on it. collectSymbols picks a
 * pattern set by language id: code patterns for plain text and custom ids, headings for Markdown,
 * tags for XML, markup and plist, and statements for SQL. It returns names with character
 * positions, sorted by position. Data-driven cases, a size limit, very long lines and a randomized
 * comparison with backtracking regular expressions pin that down. The Window tests answer the Go
 * to Symbol and Go to Line dialogs through DialogAnswers and check the cursor, folds and read-only
 * state left behind.
 */
#include "TestSupport.h"

#include "DialogAnswers.h"
#include "app/Window.h"
#include "editor/Editor.h"
#include "editor/Folding.h"
#include "search/SymbolIndex.h"
#include "syntax/Syntax.h"

#include <QInputDialog>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolButton>

class SymbolsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TestEnvironment::clearSettings(); }

    void collect_data();
    void collect();
    void positionsPointAtNames();
    void sizeLimit_data();
    void sizeLimit();
    void longLinesDoNotEndTheScan_data();
    void longLinesDoNotEndTheScan();
    void sameAsBacktrackingPatterns();

    void goToSymbolUnfoldsAndJumps();
    void goToSymbolWithEqualItemsTakesTheFirst();
    void goToSymbolWithoutSymbols();
    void goToLineKeepsFolds();
    void goToLineCancelled();
};

namespace {

// "name@line" for each entry, lines counted from 1.
QString describe(const QList<SymbolEntry> &symbols, const QString &text)
{
    QStringList parts;
    for (const SymbolEntry &symbol : symbols)
        parts.append(QStringLiteral("%1@%2").arg(symbol.name).arg(text.left(symbol.position).count(QLatin1Char('\n')) + 1));
    return parts.join(QLatin1String(", "));
}

// Collects the zero-based block numbers of blocks that are not visible.
QList<int> hiddenLines(Editor *editor)
{
    QList<int> lines;
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            lines.append(block.blockNumber());
    }
    return lines;
}

} // namespace

void SymbolsTest::collect_data()
{
    QTest::addColumn<QString>("languageId");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("C++ main on line 3") << "cpp" << "#include <cstdio>\n\nint main() {\n    return 0;\n}\n"
                                        << "main@3";
    // The keyword pattern and the definition pattern both capture foo at the same position, yet it
    // is reported once.
    QTest::newRow("JavaScript function found by two patterns") << "javascript" << "function foo() {\n}\n" << "foo@1";
    // The definition pattern would take if as a name after else, and the excluded words drop it;
    // the first line has no word before if, so it matches nothing.
    QTest::newRow("else if is excluded") << "c" << "if (a) {\n}\nelse if (x) {\n}\n" << "";
    QTest::newRow("excluded names compared exactly") << "c" << "int If(x) {\n}\nint iff(y) {\n}" << "If@1, iff@3";
    QTest::newRow("longest excluded names") << "c" << "int sizeof(a) {\nint return(b) {\nint whiles(c) {\n}"
                                            << "whiles@3";
    // Names after a keyword may contain colons, so the colon after Foo is kept.
    QTest::newRow("Python class keeps its colon") << "python" << "class Foo:\n    pass\n" << "Foo:@1";
    // enum is the keyword, so the word after it, class, becomes the name.
    QTest::newRow("enum class names class") << "cpp" << "enum class Color { red };\n" << "class@1";
    // The definition pattern needs a space before the name, and bar follows :: instead; *name in
    // the next row likewise starts with an asterisk, not a letter.
    QTest::newRow("out-of-class definition") << "cpp" << "void Foo::bar() {\n}\n" << "";
    QTest::newRow("pointer return type") << "c" << "static char *name(void)\n{\n}\n" << "";
    QTest::newRow("definition with const and pointer types")
        << "cpp" << "const std::string& Widget  label(int a, char *b) const {\n" << "label@1";
    // After its parameters a definition must end with { or the end of the line, which rules out
    // the declaration ending in a semicolon.
    QTest::newRow("declaration ending in a semicolon") << "c" << "int f(int a);\nint g(int a)\n" << "g@2";
    QTest::newRow("modifiers before a keyword") << "swift" << "public static func run() {\n}\n" << "run@1";
    QTest::newRow("Rust function and impl") << "rust" << "impl Point {\n    pub fn new() -> Self {\n" << "Point@1, new@2";
    QTest::newRow("Objective-C interface and methods")
        << "objectivec" << "@interface Foo : NSObject\n- (void)doThing:(int)x;\n+ (id) shared;\n@end\n"
        << "Foo@1, doThing:@2, shared@3";
    // A binding counts only when its value is a function or an arrow function; const k = 5 is
    // skipped.
    QTest::newRow("script bindings")
        << "javascript" << "const f = (a) => a;\nlet g = async function () {};\nvar h = x => x;\nconst k = 5;\n"
        << "f@1, g@2, h@3";
    QTest::newRow("plain text uses the default set") << "" << "def build():\n    pass\n" << "build@1";
    // Custom ids use the default set as the empty id does: task is not a keyword, but fn is.
    QTest::newRow("custom language uses the default set") << "custom:example dsl" << "task x\nfn run\n" << "run@2";
    // Repeats are told apart by position, not by name, so the same name on two lines appears
    // twice.
    QTest::newRow("same name twice") << "c" << "int a() {\n}\nint a() {\n}\n" << "a@1, a@3";
    // late comes from the binding pattern and early from the keyword pattern, yet the result is
    // ordered by position.
    QTest::newRow("sorted by position across patterns")
        << "javascript" << "const late = () => 1;\nfunction early() {}\n" << "late@1, early@2";

    QTest::newRow("Markdown heading trimmed") << "markdown" << "intro\n## Install  \ntext\n" << "Install@2";
    // Seven hashes, a hash with no following space and an indented hash are not headings, and code
    // lines are ignored.
    QTest::newRow("Markdown ignores code patterns")
        << "markdown" << "####### seven\nclass Foo\n#word\n # indented\n# Real one\n" << "Real one@5";

    // The declaration, the comment and the closing tag yield nothing, while opening and
    // self-closing tags do.
    QTest::newRow("XML tags") << "xml"
                              << "<?xml version=\"1.0\"?>\n<!-- note -->\n<list>\n<item a=\"1\">x</item>\n<item/>\n</list>\n"
                              << "list@3, item@4, item@5";
    QTest::newRow("HTML tag with namespace and dash") << "markup" << "<svg:g><my-tag x>\n" << "svg:g@1, my-tag@1";
    QTest::newRow("plist uses tags") << "plist" << "<dict>\nfunction f() {}\n" << "dict@1";

    QTest::newRow("SQL view") << "sql" << "create or replace view v_total as\nselect 1;\n" << "v_total@1";
    // The word after TABLE is taken as the name, so IF NOT EXISTS yields IF.
    QTest::newRow("SQL if not exists") << "postgresql" << "CREATE TABLE IF NOT EXISTS t (id int);\n" << "IF@1";
    // Keywords match in any case after leading spaces, a schema-qualified name stays whole without
    // its parameter list, and drop statements yield nothing.
    QTest::newRow("SQL schema and kinds") << "mysql" << "  Create Procedure app.load()\ncreate trigger t1\ndrop table x\n"
                                          << "app.load@1, t1@2";
    QTest::newRow("SQL ignores code patterns") << "plsql" << "function f() {\n}\n" << "";
}

void SymbolsTest::collect()
{
    QFETCH(QString, languageId);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(describe(collectSymbols(text, languageId), text), expected);
}

void SymbolsTest::positionsPointAtNames()
{
    const QString text = QStringLiteral("int main() {\n  function  foo () {\n<b>\n");
    const QList<SymbolEntry> symbols = collectSymbols(text, QString());
    QCOMPARE(symbols, (QList<SymbolEntry>{{QStringLiteral("main"), 4}, {QStringLiteral("foo"), 25}}));
    QCOMPARE(collectSymbols(text, QStringLiteral("xml")), (QList<SymbolEntry>{{QStringLiteral("b"), 35}}));
}

void SymbolsTest::sizeLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("scanned");

    // symbolScanLimit is a length in characters: a text of exactly that length is scanned, and one
    // character more reports nothing, not even the symbol at the very end.
    QTest::newRow("exactly at the limit") << symbolScanLimit << true;
    QTest::newRow("one over the limit") << symbolScanLimit + 1 << false;
}

void SymbolsTest::sizeLimit()
{
    QFETCH(int, length);
    QFETCH(bool, scanned);

    const QString tail = QStringLiteral("\nint last() {");
    // Pads with x so the symbol is the last thing in a text of exactly length characters.
    const QString text = QString(length - tail.size(), QLatin1Char('x')) + tail;
    QCOMPARE(text.size(), length);
    QCOMPARE(describe(collectSymbols(text, QStringLiteral("c")), text), scanned ? QStringLiteral("last@2") : QString());
}

void SymbolsTest::longLinesDoNotEndTheScan_data()
{
    QTest::addColumn<QString>("longLine");
    QTest::addColumn<QString>("expected");

    const QString words = QStringLiteral("word ").repeated(60000);
    QTest::newRow("type-like words before a definition") << words + QStringLiteral("name() {") << "first@1, name@2, main@3";
    QTest::newRow("type-like words without parenthesis") << words << "first@1, main@3";
    QTest::newRow("modifiers before a keyword")
        << QStringLiteral("static ").repeated(60000) + QStringLiteral("function foo") << "first@1, foo@2, main@3";
    QTest::newRow("modifiers without keyword") << QStringLiteral("public ").repeated(60000) << "first@1, main@3";
}

void SymbolsTest::longLinesDoNotEndTheScan()
{
    QFETCH(QString, longLine);
    QFETCH(QString, expected);

    const QString text = QStringLiteral("int first() {\n") + longLine + QStringLiteral("\nint main() {\n");
    QCOMPARE(describe(collectSymbols(text, QString()), text), expected);
}

// The default patterns as plainly written, with backtracking repetitions.
// On short lines they must find exactly what the scanner finds.
void SymbolsTest::sameAsBacktrackingPatterns()
{
    const QList<QRegularExpression> patterns{
        QRegularExpression(QString::fromUtf8(
            R"((?m)^[ \t]*(?:(?:public|private|protected|internal|fileprivate|open|static|async|export|final|abstract|unsafe|pub|override|virtual|inline)[ \t]+)*(?:func|function|def|class|struct|enum|protocol|interface|trait|impl|module|namespace|record|type|sub|fn)[ \t]+([\w.$:]+))")),
        QRegularExpression(QString::fromUtf8(R"((?m)^[ \t]*(?:@interface|@implementation|@protocol)[ \t]+([\w.]+))")),
        QRegularExpression(QString::fromUtf8(R"((?m)^[ \t]*[-+][ \t]*\([^\n)]+\)[ \t]*([\w:]+))")),
        QRegularExpression(QString::fromUtf8(
            R"((?m)^[ \t]*(?:[\w:*&<>\[\],]+[ \t]+)+([A-Za-z_]\w*)[ \t]*\([^;{}\n]*\)[ \t]*(?:const[ \t]*)?(?:\{|$))")),
        QRegularExpression(QString::fromUtf8(
            R"((?m)^[ \t]*(?:const|let|var)[ \t]+(\w+)[ \t]*=[ \t]*(?:async[ \t]+)?(?:function\b|\([^\n]*\)[ \t]*=>|\w+[ \t]*=>))")),
    };
    const QStringList pieces{
        QStringLiteral("int"),    QStringLiteral("static"), QStringLiteral("public"), QStringLiteral("pub"),
        QStringLiteral("fn"),     QStringLiteral("func"),   QStringLiteral("class"),  QStringLiteral("foo"),
        QStringLiteral("Bar"),    QStringLiteral("a::b"),   QStringLiteral("*p"),     QStringLiteral("&r"),
        QStringLiteral("v<int>"), QStringLiteral("x[2],"),  QStringLiteral("if"),     QStringLiteral("const"),
        QStringLiteral("let"),    QStringLiteral("="),      QStringLiteral("=>"),     QStringLiteral("("),
        QStringLiteral(")"),      QStringLiteral("(a, b)"), QStringLiteral("{"),      QStringLiteral("}"),
        QStringLiteral(";"),      QStringLiteral("-"),      QStringLiteral("+"),      QStringLiteral("@interface"),
        QStringLiteral(":"),      QStringLiteral("_9"),     QStringLiteral("$"),      QStringLiteral("async"),
    };
    const QStringList gaps{QString(), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("  ")};

    // A fixed seed makes the 20000 generated lines the same on every run, so a mismatch can be
    // reproduced.
    QRandomGenerator random(20240611);
    QStringList lines;
    for (int line = 0; line < 20000; ++line) {
        QString text = gaps.at(random.bounded(gaps.size()));
        const int count = random.bounded(1, 9);
        for (int i = 0; i < count; ++i)
            text += pieces.at(random.bounded(pieces.size())) + gaps.at(random.bounded(gaps.size()));
        lines.append(text);
    }
    const QString text = lines.join(QLatin1Char('\n'));

    static const QSet<QString> excluded{QStringLiteral("if"),     QStringLiteral("while"), QStringLiteral("for"),
                                        QStringLiteral("switch"), QStringLiteral("catch"), QStringLiteral("return"),
                                        QStringLiteral("sizeof"), QStringLiteral("else")};
    QList<SymbolEntry> expected;
    QSet<qint64> taken;
    // Builds the expected list by the rules the scanner must agree with: the capture is trimmed,
    // excluded words are dropped, and the first pattern to claim a start position keeps it.
    for (const QRegularExpression &pattern : patterns) {
        QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const QString name = match.captured(1).trimmed();
            if (excluded.contains(name) || taken.contains(match.capturedStart(1)))
                continue;
            taken.insert(match.capturedStart(1));
            expected.append({name, match.capturedStart(1)});
        }
    }
    // Positions are unique after the taken check, so std::sort, though unstable, still gives one
    // fixed order.
    std::sort(expected.begin(), expected.end(), [](const SymbolEntry &a, const SymbolEntry &b) {
        return a.position < b.position;
    });

    // Guards against random text that matches too little to prove anything.
    QVERIFY(expected.size() > 1000);
    QCOMPARE(describe(collectSymbols(text, QString()), text), describe(expected, text));
}

void SymbolsTest::goToSymbolUnfoldsAndJumps()
{
    Window window;
    Editor *editor = window.currentEditor();
    const QString text = QStringLiteral("int first() {\n    return 1;\n}\nint second() {\n    return 2;\n}\n");
    editor->setPlainText(text);
    editor->syntax->setLanguage(QStringLiteral("c"));
    // The text starts folded, so the jump must unfold it.
    QCOMPARE(foldBlocks(editor, true), 4);

    QStringList items;
    bool seen = false;
    DialogAnswers answers;
    answers.answer<QInputDialog>([&](QInputDialog *dialog) {
        seen = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Go to Symbol"));
        QCOMPARE(dialog->labelText(), QStringLiteral("Symbol"));
        QVERIFY(!dialog->isComboBoxEditable());
        // Items read as the name, two spaces, then (line N); the first item is preselected, and
        // the editor is read-only while the dialog is open.
        QCOMPARE(dialog->textValue(), QStringLiteral("first  (line 1)"));
        items = dialog->comboBoxItems();
        QVERIFY(editor->isReadOnly());
        dialog->setTextValue(items.value(1));
        dialog->accept();
    });
    window.goToSymbol();

    QVERIFY(seen);
    QCOMPARE(items, (QStringList{QStringLiteral("first  (line 1)"), QStringLiteral("second  (line 4)")}));
    QVERIFY(!editor->isReadOnly());
    QVERIFY(hiddenLines(editor).isEmpty());
    // The cursor lands at the start of the chosen name, every line is visible again and the unfold
    // button is hidden.
    QCOMPARE(editor->textCursor().position(), int(text.indexOf(QLatin1String("second"))));
    QVERIFY(!editor->textCursor().hasSelection());
    QVERIFY(window.unfoldButton->isHidden());
}

void SymbolsTest::goToSymbolWithEqualItemsTakesTheFirst()
{
    Window window;
    Editor *editor = window.currentEditor();
    editor->setPlainText(QStringLiteral("<a><b>\n<a><a>\n"));
    editor->syntax->setLanguage(QStringLiteral("xml"));

    QStringList items;
    DialogAnswers answers;
    answers.answer<QInputDialog>([&](QInputDialog *dialog) {
        items = dialog->comboBoxItems();
        // Items 2 and 3 have the same text, so the choice can only be matched by text; the first
        // match wins, and the cursor goes to offset 8, the a just after the 7-character first
        // line, rather than 11.
        dialog->setTextValue(items.value(3));
        dialog->accept();
    });
    window.goToSymbol();

    QCOMPARE(items, (QStringList{QStringLiteral("a  (line 1)"), QStringLiteral("b  (line 1)"), QStringLiteral("a  (line 2)"),
                                 QStringLiteral("a  (line 2)")}));
    QCOMPARE(editor->textCursor().position(), 8);
}

void SymbolsTest::goToSymbolWithoutSymbols()
{
    Window window;
    Editor *editor = window.currentEditor();
    editor->setPlainText(QStringLiteral("just words\n"));
    editor->moveCursor(QTextCursor::End);

    // No answer is registered and shown() must stay 0: with nothing to list, no dialog opens, the
    // status bar says so and the cursor stays at the end, offset 11.
    DialogAnswers noDialog;
    window.goToSymbol();
    QCOMPARE(noDialog.shown(), 0);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("No symbols found"));
    QCOMPARE(editor->textCursor().position(), 11);
}

void SymbolsTest::goToLineKeepsFolds()
{
    Window window;
    Editor *editor = window.currentEditor();
    editor->setPlainText(QStringLiteral("a {\n  b\n  c\n}\ne\nf\ng\nh\ni\nj"));
    // Folding with the cursor on block 1 hides blocks 1 to 3, as the last check shows.
    editor->setTextCursor(QTextCursor(editor->document()->findBlockByNumber(1)));
    QCOMPARE(foldBlocks(editor, false), 3);
    editor->setTextCursor(QTextCursor(editor->document()->findBlockByNumber(5)));

    bool seen = false;
    DialogAnswers answers;
    answers.answer<QInputDialog>([&](QInputDialog *dialog) {
        seen = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Go to Line"));
        QCOMPARE(dialog->labelText(), QStringLiteral("Line"));
        QCOMPARE(dialog->intMinimum(), 1);
        QCOMPARE(dialog->intMaximum(), 10);
        QCOMPARE(dialog->intStep(), 1);
        QCOMPARE(dialog->intValue(), 6);
        dialog->setIntValue(3);
        dialog->accept();
    });
    window.goToLine();

    QVERIFY(seen);
    QCOMPARE(editor->textCursor().position(), editor->document()->findBlockByNumber(2).position());
    QVERIFY(!editor->textCursor().hasSelection());
    QVERIFY(editor->isReadOnly());
    QCOMPARE(hiddenLines(editor), (QList<int>{1, 2, 3}));
}

void SymbolsTest::goToLineCancelled()
{
    Window window;
    Editor *editor = window.currentEditor();
    editor->setPlainText(QStringLiteral("one\ntwo\nthree"));
    editor->moveCursor(QTextCursor::End);

    DialogAnswers answers;
    answers.answer<QInputDialog>([](QInputDialog *dialog) {
        dialog->setIntValue(1);
        // Closing the dialog rejects it, so the value 1 set just before is ignored and the cursor
        // stays at offset 13, the end of the text.
        dialog->close();
    });
    window.goToLine();
    QCOMPARE(editor->textCursor().position(), 13);
}

TARNWICK_TEST_MAIN(SymbolsTest)

#include "tst_symbols.moc"
