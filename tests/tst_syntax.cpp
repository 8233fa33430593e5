/*
 * Tests syntax colouring end to end: the custom-language lexer, the script tokenizer that calls
 * aeTokens in the script engine, how spans become foreground-only format ranges on each block's
 * layout, and how spans survive edits, late answers, debouncing, the length limit and the time
 * budget. The helpers in the anonymous namespace turn spans and layout ranges into compact
 * strings, so a failing comparison prints both whole lists. They also swap in a fake aeTokens and
 * replay recolouring scenarios written as text steps. initTestCase saves the real aeTokens and
 * adds a fixture language, and init restores the real function and clears settings before every
 * test, so a fake or stored colour never reaches the next test. Many checks compare one editor
 * against another: a fresh tokenising of the same text, or a reference editor coloured by the base
 * class's block-by-block pass.
 */
#include "TestSupport.h"

#include "app/Services.h"
#include "app/Window.h"
#include "documents/TextFileCodec.h"
#include "editor/Editor.h"
#include "languages/Catalogue.h"
#include "languages/Languages.h"
#include "settings/Preferences.h"
#include "syntax/SpanEdits.h"
#include "syntax/Syntax.h"
#include "syntax/Themes.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDir>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextCursor>

namespace {

// A valid stored definition with one keyword and "#" as its line comment marker. storeDefinition
// gives it the id "custom:example dsl", the id the lengthLimit rows name directly, so the name and
// the id must change together.
const QString exampleDslDefinition =
    QString::fromUtf8(R"({"name":"Example DSL","extensions":["exampledsl"],"keywords":["task"],"lineComment":"#"})");

// Spans as "start,length,kind" separated by spaces, so that a failure shows
// the whole list; a kind that is none of the nine shows as "other".
QString describe(const QList<TokenSpan> &spans)
{
    QStringList parts;
    for (const TokenSpan &span : spans) {
        // Other gets a fixed label so that kinds the script names outside the known set, such as
        // "made-up" in spansFromScript, show up in expected strings rather than disappearing.
        const QString kind = span.kind == TokenKind::Other ? QStringLiteral("other") : tokenKindName(span.kind);
        // A keyword span starting at 0 with length 4 becomes "0,4,keyword". An empty list joins to
        // an empty string, which is what the tests expect when no spans are set.
        parts.append(QStringLiteral("%1,%2,%3").arg(span.start).arg(span.length).arg(kind));
    }
    return parts.join(QLatin1Char(' '));
}

// Validates and stores a custom definition, returning the id it was given.
QString storeDefinition(const QString &json)
{
    // validateDefinition signals rejection with an empty object. qFatal stops the whole run, so a
    // typo in a fixture fails loudly and the test never compares against a language that was never
    // stored.
    const QJsonObject record = validateDefinition(json.toUtf8());
    if (record.isEmpty())
        qFatal("test definition rejected: %s", qPrintable(json));
    storeCustomLanguage(record);
    // The id is read back from the validated record, because the JSON the tests write carries no
    // id; validation derives one from the name.
    return record.value(QLatin1String("id")).toString();
}

// The colouring of every block, one character per character of text: the
// first letter of the token kind whose colour the character is drawn in,
// '.' when it has no colour of its own, '?' for a colour of no kind. Blocks
// are separated by '|'.
QString colouring(QTextDocument *document)
{
    // The theme is read once, and every range's colour is matched against this theme's token
    // colours. Reapplying a theme mid-test therefore needs a fresh call.
    const Theme theme = currentTheme();
    QStringList blocks;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // block.length() counts the block's separator, hence the minus one. Every character starts
        // as '.' until a range covers it.
        QString letters(block.length() - 1, QLatin1Char('.'));
        // The layout's formats are the ranges the highlighter placed on this block; characters
        // outside every range keep '.'.
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            const QColor color = range.format.foreground().color();
            QChar letter = QLatin1Char('?');
            // The first kind in namedTokenKinds whose colour equals the range's colour supplies
            // the letter. When two kinds share a colour, the earlier kind's letter shows for both,
            // as the "neighbouring kinds sharing a colour" scenario produces.
            for (const TokenKind kind : namedTokenKinds) {
                if (tokenColor(theme, kind) == color) {
                    letter = tokenKindName(kind).at(0);
                    break;
                }
            }
            // The range is clipped at the block's text, so a range running past the end cannot
            // grow the string or write past it.
            for (int i = range.start; i < range.start + range.length && i < letters.size(); ++i)
                letters[i] = letter;
        }
        blocks.append(letters);
    }
    // For "task\n# comment" under the example language this gives "kkkk|ccccccccc": four keyword
    // letters, the separator, then nine comment letters.
    return blocks.join(QLatin1Char('|'));
}

// What colouring() shows when every block is coloured from the spans, as
// highlightBlock() colours it.
QString colouringOf(const QString &text, const QList<TokenSpan> &spans)
{
    // One '.' for every UTF-16 unit of the whole text, line breaks included, so positions match
    // document positions directly.
    QString letters(text.size(), QLatin1Char('.'));
    for (const TokenSpan &span : spans) {
        // Other spans and kinds whose stored colour is not a valid colour are skipped, matching
        // the '.' that colouring() shows for characters the highlighter left uncoloured.
        if (span.kind == TokenKind::Other || !tokenColor(currentTheme(), span.kind).isValid())
            continue;
        // Negative starts are clamped to 0 and spans are cut at the text's end, so spans past the
        // end or with odd lengths cannot index out of range. Line breaks inside a span are left
        // for the next loop.
        for (int i = std::max(span.start, 0); i < span.end() && i < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('\n'))
                letters[i] = tokenKindName(span.kind).at(0);
        }
    }
    // Each line break becomes '|'. colouring() drops each block's separator and joins blocks with
    // '|', so the two strings line up character for character; "ab\ncd" with no spans gives
    // "..|.." from both.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n'))
            letters[i] = QLatin1Char('|');
    }
    return letters;
}

// A fake aeTokens: a keyword span for every "kw" and a string span for
// every run of characters between double quotes. `before` runs first.
QString wordTokens(const QString &before = QString())
{
    // The regex carries the g flag, so each exec resumes from lastIndex. "kw" matches anywhere,
    // not only as a whole word, and a quoted run may not cross a line break. For kw "ab" kw\nkw
    // the spans are [0,2,keyword], [3,4,string], [8,2,keyword] and [11,2,keyword].
    return QStringLiteral("function (id, grammar, text) { %1"
                          "  var spans = [], pattern = /kw|\"[^\"\\n]*\"/g, match;"
                          "  while ((match = pattern.exec(text)))"
                          "    spans.push([match.index, match[0].length, match[0] === 'kw' ? 'keyword' : 'string']);"
                          "  return spans; }")
        .arg(before);
}

// True when every format the highlighter set holds a text colour and nothing else.
bool formatsSetForegroundOnly(QTextDocument *document)
{
    // The check covers every block, including blocks with no ranges, which pass trivially.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            // The property keys must be exactly the foreground brush. A format that also sets
            // weight, background or anything else fails, and so does a format with no properties
            // at all.
            if (range.format.properties().keys() != QList<int>{QTextFormat::ForegroundBrush})
                return false;
        }
    }
    return true;
}

// A built-in record of the fixture's own, so that tests with a replaced
// aeTokens do not depend on the catalogue's content.
const QString fixtureId = QStringLiteral("fixture");
// Different from fixtureId, so scriptArguments can tell the grammar argument apart from the id
// argument.
const QString fixtureGrammar = QStringLiteral("fixture-grammar");

// Replaces the script's aeTokens with the function written in JavaScript.
void fakeTokens(const QString &function)
{
    QString error;
    // The assignment runs in the same engine the tokenizer calls, so the next tokenising uses the
    // fake. init puts the real function back before each test. A fake that does not evaluate stops
    // the run; "42" evaluates fine and simply makes aeTokens a number.
    evaluateInScriptEngine(QStringLiteral("globalThis.aeTokens = ") + function, &error);
    if (!error.isEmpty())
        qFatal("fake aeTokens does not evaluate: %s", qPrintable(error));
}

// The spans aeTokens gives for a text, waiting for them.
QList<TokenSpan> scriptSpans(const QString &id, const QString &text)
{
    // The id goes in as both the language id and the grammar. Any outcome other than Spans stops
    // the run with the result's own description.
    const ScriptTokenizer::Result result = scriptTokenizer()->tokenizeNow({id, id, text});
    if (result.outcome != ScriptTokenizer::Result::Outcome::Spans)
        qFatal("aeTokens gives no spans: %s", qPrintable(result.description));
    return result.spans;
}

// Every block's format ranges, exactly as the layouts hold them.
QList<QList<QTextLayout::FormatRange>> formatRanges(QTextDocument *document)
{
    // One list per block, in document order, kept as the raw ranges so that two editors can be
    // compared exactly, format properties included.
    QList<QList<QTextLayout::FormatRange>> blocks;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        blocks.append(block.layout()->formats());
    return blocks;
}

// The same ranges as text, "start+length:colour" per range and '|' between
// blocks, so that a failure shows where the two sides part.
QString describe(const QList<QList<QTextLayout::FormatRange>> &blocks)
{
    QStringList parts;
    for (const QList<QTextLayout::FormatRange> &ranges : blocks) {
        QStringList described;
        for (const QTextLayout::FormatRange &range : ranges) {
            // A range covering 0 to 4 in a theme colour reads like "0+4:#rrggbb", the colour's
            // name in QColor's hex form.
            described.append(QStringLiteral("%1+%2:%3").arg(range.start).arg(range.length)
                                 .arg(range.format.foreground().color().name()));
        }
        parts.append(described.join(QLatin1Char(' ')));
    }
    return parts.join(QLatin1Char('|'));
}

// One step of a recolouring scenario, done to an editor: "retokenize",
// "language ID" (then retokenize), "theme NAME" (applyTheme only), "colour
// KIND like OTHER" (a stored token colour, then applyTheme), "insert AT TEXT",
// "remove AT COUNT", "replace AT COUNT TEXT" (the selection typed over),
// "paste AT TEXT" (through the clipboard), "undo" and "redo" (edits, the
// spans moved with them), "load" (the text comes in anew with no spans in
// force, as when a file is opened). "\n" in a text is a line break.
void perform(Editor *editor, const QString &step)
{
    // Steps are split on single spaces; texts that contain spaces are rebuilt by joining the
    // trailing words again, so doubled spaces survive as empty words.
    const QStringList words = step.split(QLatin1Char(' '));
    // split always yields at least one element, so first() is defined even for an empty step,
    // which then reaches the unknown-step branch.
    const QString &verb = words.first();
    Syntax *syntax = editor->syntax;
    if (verb == QLatin1String("retokenize")) {
        syntax->retokenizeNow();
    } else if (verb == QLatin1String("language")) {
        // value(1) gives an empty string when no id follows, so a bare "language" step switches to
        // plain text.
        syntax->setLanguage(words.value(1));
        syntax->retokenizeNow();
    } else if (verb == QLatin1String("theme")) {
        // Theme names may contain spaces, so every word after the verb forms the name.
        const QString name = words.mid(1).join(QLatin1Char(' '));
        // The lookup needs an exact, case-sensitive name match in themeTable; an unknown name
        // stops the run rather than silently keeping the old theme.
        const auto theme = std::find_if(themeTable().cbegin(), themeTable().cend(),
                                        [&name](const Theme &candidate) { return candidate.name == name; });
        if (theme == themeTable().cend())
            qFatal("no theme %s", qPrintable(name));
        syntax->applyTheme(*theme);
    } else if (verb == QLatin1String("colour")) {
        const Theme theme = currentTheme();
        // In "colour type like keyword", words.at(1) is the kind whose stored colour is written
        // and words.at(3) is the kind whose current colour is copied; "like" is skipped. The theme
        // is then reapplied so the stored colour takes effect.
        appSettings().setValue(tokenColorKey(theme, tokenKindNamed(words.at(1))), tokenColor(theme, tokenKindNamed(words.at(3))));
        syntax->applyTheme(currentTheme());
    } else if (verb == QLatin1String("insert") || verb == QLatin1String("remove")) {
        QTextCursor cursor(editor->document());
        // Positions count characters of the whole document. The two-character "\n" escape in a
        // step becomes a real line break, so one step can add blocks.
        cursor.setPosition(words.at(1).toInt());
        if (verb == QLatin1String("insert")) {
            cursor.insertText(words.mid(2).join(QLatin1Char(' ')).replace(QLatin1String("\\n"), QLatin1String("\n")));
        } else {
            // The anchor stays at AT and the position moves COUNT characters further, so "remove 2
            // 8" deletes characters 2 to 9.
            cursor.setPosition(cursor.position() + words.at(2).toInt(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    } else if (verb == QLatin1String("replace")) {
        QTextCursor cursor(editor->document());
        cursor.setPosition(words.at(1).toInt());
        // The selection from AT to AT plus COUNT is replaced by the typed text in a single edit,
        // just as typing over a selection would.
        cursor.setPosition(words.at(1).toInt() + words.at(2).toInt(), QTextCursor::KeepAnchor);
        cursor.insertText(words.mid(3).join(QLatin1Char(' ')).replace(QLatin1String("\\n"), QLatin1String("\n")));
    } else if (verb == QLatin1String("paste")) {
        // The text goes through the clipboard and editor->paste(), so the editor's own paste path
        // runs instead of a direct insertion.
        QGuiApplication::clipboard()->setText(words.mid(2).join(QLatin1Char(' ')).replace(QLatin1String("\\n"), QLatin1String("\n")));
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(words.at(1).toInt());
        editor->setTextCursor(cursor);
        editor->paste();
    } else if (verb == QLatin1String("undo")) {
        editor->undo();
    } else if (verb == QLatin1String("redo")) {
        editor->redo();
    } else if (verb == QLatin1String("load")) {
        // Spans are forgotten first, so reloading the same text leaves the layouts coloured only
        // by what the highlighter does with no spans in force, as when a file is opened.
        syntax->forgetSpans();
        editor->setPlainText(editor->toPlainText());
    } else {
        // An unknown verb stops the run, so a mistyped step cannot quietly do nothing and let a
        // scenario pass.
        qFatal("unknown step %s", qPrintable(step));
    }
}

} // namespace

// A Qt Test class: every private slot is a test function, each _data slot supplies that function's
// rows, and init runs before each function and each row.
class SyntaxTest : public QObject
{
    Q_OBJECT

private:
    // Holds the file that coloursFollowStartUp writes; the directory is removed when the test
    // object is destroyed.
    QTemporaryDir directory;

private Q_SLOTS:
    void initTestCase()
    {
        // The real function is saved under realAeTokens so init can restore it. The typeof check
        // makes sure the script was evaluated and defines aeTokens; otherwise every restore would
        // install undefined.
        QCOMPARE(evaluateInScriptEngine(QStringLiteral("globalThis.realAeTokens = globalThis.aeTokens; typeof realAeTokens"))
                     .toString(),
                 QStringLiteral("function"));
        // The fixture record has only an id, a name and a grammar. Appending it lets findLanguage
        // resolve fixtureId, and cleanupTestCase's removeLast relies on it still being last.
        builtInLanguages().append(QJsonObject{{QStringLiteral("id"), fixtureId}, {QStringLiteral("name"), QStringLiteral("Fixture")},
                                              {QStringLiteral("grammar"), fixtureGrammar}});
    }

    void cleanupTestCase()
    {
        builtInLanguages().removeLast();
    }

    void init()
    {
        // Clears stored settings, such as the token colours that uncolouredKinds and the colour
        // step write and the wrap setting that longLineColouredWhereVisible writes.
        TestEnvironment::clearSettings();
        // Deleting seen means a test that reads it gets an invalid value unless its own fake ran,
        // which noRecordNoCall and tooLongToColourSaysSoOnce rely on.
        evaluateInScriptEngine(QStringLiteral("globalThis.aeTokens = globalThis.realAeTokens; delete globalThis.seen;"));
    }

    void customLexer_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // A minimal definition for tokenizeCustom, which takes the raw object and does not go
        // through validation, so name and extensions can be omitted.
        const QString task = QString::fromUtf8(R"({"keywords":["task"]})");
        const QString blocks = QString::fromUtf8(R"({"keywords":["task"],"blockCommentStart":"/*","blockCommentEnd":"*/"})");

        // "task" is the keyword at 0, and the comment "# comment" starts at 5 after the line break
        // and runs 9 units to the end.
        QTest::newRow("keyword and line comment") << exampleDslDefinition << "task\n# comment" << "0,4,keyword 5,9,comment";
        // Underscores and digits count as word characters, so "tasks", "task_1" and "2task" are
        // not matches; "." and parentheses do not, so "task." at 19 and "(task)" at 26 are.
        QTest::newRow("whole words only") << task << "tasks task_1 2task task. (task)" << "19,4,keyword 26,4,keyword";
        // é, and the Arabic-Indic digit at 12, are word characters, so only the free-standing
        // "task" at 18 is a keyword.
        QTest::newRow("Unicode letters and digits are word characters")
            << task << QStringLiteral("étask taské \u0663task task") << "18,4,keyword";
        QTest::newRow("case matters by default") << task << "TASK Task task" << "10,4,keyword";
        // With the flag set, all three spellings match at 0, 5 and 10.
        QTest::newRow("caseInsensitive")
            << R"({"keywords":["task"],"caseInsensitive":true})" << "TASK Task task" << "0,4,keyword 5,4,keyword 10,4,keyword";
        // The string "true" is not the boolean true, so matching stays case-sensitive and only
        // "task" at 10 matches.
        QTest::newRow("caseInsensitive only as a boolean")
            << R"({"keywords":["task"],"caseInsensitive":"true"})" << "TASK Task task" << "10,4,keyword";
        // Case-insensitivity applies to markers too: "rem note" is a comment of 8 units, "REM x"
        // starts at 9 with 5 units, and the last line is plain.
        QTest::newRow("caseInsensitive markers")
            << R"({"keywords":[],"lineComment":"REM","caseInsensitive":true})" << "rem note\nREM x\nx" << "0,8,comment 9,5,comment";
        QTest::newRow("block comment over three lines") << blocks << "task /* a\ntask\nb */ task" << "0,4,keyword 5,14,comment 20,4,keyword";
        // With no end marker, the comment runs from 2 to the end of the text, 12 units over two
        // lines.
        QTest::newRow("unterminated block comment") << blocks << "x /* open\nmore" << "2,12,comment";
        QTest::newRow("line comment before block comment")
            << R"({"keywords":[],"lineComment":"/","blockCommentStart":"/*","blockCommentEnd":"*/"})" << "/* a\nb */"
            << "0,4,comment 8,1,comment";
        // The comment covers "# task" from 0 to 6, so that "task" is not a keyword; the one on the
        // next line at 7 is.
        QTest::newRow("keyword inside a comment") << exampleDslDefinition << "# task\ntask" << "0,6,comment 7,4,keyword";
        // The carriage return ends the comment, so it is 3 units long, and "task" after "\r\n"
        // starts at 5.
        QTest::newRow("line comment ends at a carriage return") << exampleDslDefinition << "# a\r\ntask" << "0,3,comment 5,4,keyword";
        // Whole words decide the match: "foreach" is one keyword of 7 even though "for" is listed
        // first, and "fore" matches neither.
        QTest::newRow("shared prefix, short word first")
            << R"({"keywords":["for","foreach"]})" << "foreach for fore" << "0,7,keyword 8,3,keyword";
        QTest::newRow("shared prefix, long word first")
            << R"({"keywords":["foreach","for"]})" << "foreach for fore" << "0,7,keyword 8,3,keyword";
        // "." in "a.b" is not a wildcard, so "axb" at 8 stays plain. "c++" matches as a whole
        // word, and "--" at 12 opens a 4-unit comment.
        QTest::newRow("keywords are literal")
            << R"({"keywords":["c++","a.b"],"lineComment":"--"})" << "c++ a.b axb -- x" << "0,3,keyword 4,3,keyword 12,4,comment";
        // "(*" and "*)" are matched as literal text, giving one comment from 2 to 9.
        QTest::newRow("block markers are literal")
            << R"json({"keywords":[],"blockCommentStart":"(*","blockCommentEnd":"*)"})json" << "x (* y *) z" << "2,7,comment";
        QTest::newRow("backslash marker") << R"({"keywords":[],"lineComment":"\\"})" << "a \\ b\nc" << "2,3,comment";
        // The marker is two UTF-16 units, so the comment starting at 2 covers the marker, a space
        // and "note", 7 units in all.
        QTest::newRow("marker outside the Basic Multilingual Plane")
            << QString::fromUtf8(R"({"keywords":["💬x"],"lineComment":"💬"})") << QStringLiteral("x 💬 note") << "2,7,comment";
        QTest::newRow("no markers, no keywords") << R"({"keywords":[]})" << "task # x /* y */" << "";
        // The empty string and the number 7 are dropped, and only "task" at 2 is found.
        QTest::newRow("empty and non-string keywords ignored") << R"({"keywords":["", 7, "task"]})" << "a task" << "2,4,keyword";
    }

    void customLexer()
    {
        QFETCH(QString, definition);
        QFETCH(QString, text);
        QFETCH(QString, expected);

        QTextDocument document;
        Syntax syntax(&document);
        // The text is passed directly and tokenised synchronously, so the document stays empty and
        // no language has to be stored.
        syntax.tokenizeCustom(text, Language(QJsonDocument::fromJson(definition.toUtf8()).object()));
        QCOMPARE(describe(syntax.spans()), expected);
    }

    void exampleDefinitionThroughRetokenize()
    {
        const QString id = storeDefinition(exampleDslDefinition);
        // The stored id is "custom:" followed by the lower-cased name.
        QCOMPARE(id, QStringLiteral("custom:example dsl"));
        QCOMPARE(findLanguage(id).grammar(), QStringLiteral("custom"));

        Editor editor;
        editor.setPlainText(QStringLiteral("task\n# comment"));
        editor.syntax->setLanguage(id);
        // retokenizeNow gives the spans before it returns, so the assertions below need no
        // waiting.
        editor.syntax->retokenizeNow();

        QCOMPARE(describe(editor.syntax->spans()), QStringLiteral("0,4,keyword 5,9,comment"));
        // 6 lies in the comment span from 5 to 14; 2 lies in the keyword from 0 to 4, which counts
        // as neither comment nor string.
        QVERIFY(editor.syntax->isInCommentOrString(6));
        QVERIFY(!editor.syntax->isInCommentOrString(2));
        QCOMPARE(colouring(editor.document()), QStringLiteral("kkkk|ccccccccc"));

        // Re-tokenising replaces the list instead of adding to it.
        editor.syntax->retokenizeNow();
        QCOMPARE(editor.syntax->spans().size(), 2);
    }

    // However long a keyword list validation accepts, the language colours its
    // comments and keywords, and colouring it logs nothing.
    void longKeywordListThroughRetokenize()
    {
        QStringList keywords;
        // Each keyword is "keyword" plus a zero-padded nine-digit number, so all 1925 are 16 units
        // long, which the next line confirms.
        for (int i = 0; i < 1925; ++i)
            keywords.append(QStringLiteral("keyword%1").arg(i, 9, 10, QLatin1Char('0')));
        QCOMPARE(keywords.last().size(), 16);
        const QJsonObject definition{{QStringLiteral("name"), QStringLiteral("Long List")},
                                     {QStringLiteral("extensions"), QJsonArray()},
                                     {QStringLiteral("keywords"), QJsonArray::fromStringList(keywords)},
                                     {QStringLiteral("lineComment"), QStringLiteral("#")}};
        const QString id = storeDefinition(QString::fromUtf8(QJsonDocument(definition).toJson()));

        // The pattern "." matches any message, so any warning from here to the end of the test
        // fails it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        Editor editor;
        editor.setPlainText(QStringLiteral("keyword000001924 x\n# keyword000000000\nkeyword000000000"));
        editor.syntax->setLanguage(id);
        // retokenize, not retokenizeNow, yet the spans are compared at once: the test requires
        // that a custom language's spans are set by the time the call returns.
        editor.syntax->retokenize();
        // Both the last keyword and the first keyword of the list match. The comment covers "#
        // keyword000000000" from 19, 18 units long, so the keyword inside it is not reported.
        QCOMPARE(describe(editor.syntax->spans()), QStringLiteral("0,16,keyword 19,18,comment 38,16,keyword"));
    }

    void isInCommentOrString_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("expected");

        // Spans: keyword [0,4) comment [5,14) string [14,17) String [20,22)
        QTest::newRow("inside a keyword") << 2 << false;
        QTest::newRow("start of a comment") << 5 << true;
        QTest::newRow("inside a comment") << 6 << true;
        // 14 is where the comment ends and the string begins, so it falls inside the string.
        QTest::newRow("end of a comment, start of a string") << 14 << true;
        QTest::newRow("last unit of a string") << 16 << true;
        QTest::newRow("end of a string") << 17 << false;
        QTest::newRow("between spans") << 4 << false;
        // The "String" span at 20 to 22 has an unknown kind because kind names are compared
        // case-sensitively, so 21 is in neither a comment nor a string.
        QTest::newRow("kind compared case-sensitively") << 21 << false;
        QTest::newRow("past every span") << 40 << false;
        // A negative position is outside every span.
        QTest::newRow("before every span") << -1 << false;
    }

    void isInCommentOrString()
    {
        QFETCH(int, position);
        QFETCH(bool, expected);

        // The fake ignores the text and always returns the same four triples; the 30-character
        // text covers all of them.
        fakeTokens(QString::fromUtf8(R"(function () {
            return [[0, 4, "keyword"], [5, 9, "comment"], [14, 3, "string"], [20, 2, "String"]]; })"));
        Editor editor;
        editor.setPlainText(QString(30, QLatin1Char('x')));
        editor.syntax->setLanguage(fixtureId);
        editor.syntax->retokenizeNow();
        // All four triples are kept, including the one with the unknown kind.
        QCOMPARE(editor.syntax->spans().size(), 4);

        QCOMPARE(editor.syntax->isInCommentOrString(position), expected);
    }

    void blockColouring_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        const QString blocks = QStringLiteral(
            R"({"name":"Blocks","extensions":[],"keywords":["task"],"lineComment":"#","blockCommentStart":"/*","blockCommentEnd":"*/"})");

        // One block holds three spans, with uncoloured spaces between them and a comment running
        // to the block's end.
        QTest::newRow("several spans in one block") << blocks << "task x task # t" << "kkkk...kkkk.ccc";
        QTest::newRow("comment over three blocks") << blocks << "a /* one\ntwo\nthree */ b" << "..cccccc|ccc|cccccccc..";
        // The unterminated comment colours through the empty third block, which shows as nothing
        // between two bars, and on over "task" in the last block.
        QTest::newRow("unterminated comment") << blocks << "x /* open\nmore\n\ntask" << "..ccccccc|cccc||cccc";
        QTest::newRow("span ending at a block's end") << blocks << "task\ntask" << "kkkk|kkkk";
        // The comment's two markers lie on their own lines, and the plain lines before and after
        // stay uncoloured.
        QTest::newRow("plain lines around a comment") << blocks << "x\n/*\n*/\ny" << ".|cc|cc|.";
    }

    void blockColouring()
    {
        QFETCH(QString, definition);
        QFETCH(QString, text);
        QFETCH(QString, expected);

        Editor editor;
        editor.setPlainText(text);
        editor.syntax->setLanguage(storeDefinition(definition));
        editor.syntax->retokenizeNow();

        QCOMPARE(colouring(editor.document()), expected);
        // Besides the colours, no range may carry any other format property.
        QVERIFY(formatsSetForegroundOnly(editor.document()));
    }

    void spansFromScript_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("expected");

        // Triples keep the order the script gives, and an unknown kind becomes Other.
        QTest::newRow("triples in order")
            << R"(function () { return [[0, 3, "keyword"], [4, 2, "made-up"], [7, 1, "string"]]; })"
            << "0,3,keyword 4,2,other 7,1,string";
        QTest::newRow("empty array") << "function () { return []; }" << "";
        // A throw, a reference error, an array-like object, a string, undefined and a non-function
        // all give no spans rather than partial ones.
        QTest::newRow("error thrown") << "function () { throw new Error('broken'); }" << "";
        QTest::newRow("reference error") << "function () { return noSuchName[0]; }" << "";
        QTest::newRow("array-like object") << R"(function () { return {length: 1, 0: [0, 1, "keyword"]}; })" << "";
        QTest::newRow("string result") << "function () { return 'keyword'; }" << "";
        QTest::newRow("no result") << "function () {}" << "";
        QTest::newRow("not a function") << "42" << "";
    }

    void spansFromScript()
    {
        QFETCH(QString, function);
        QFETCH(QString, expected);

        fakeTokens(function);
        Editor editor;
        editor.setPlainText(QStringLiteral("abc de f"));
        editor.syntax->setLanguage(fixtureId);
        editor.syntax->retokenizeNow();
        QCOMPARE(describe(editor.syntax->spans()), expected);
    }

    void scriptArguments()
    {
        // Records the type and value of each named argument and the argument count, so the test
        // can see exactly what the tokenizer passes.
        fakeTokens(QString::fromUtf8(R"(function (id, grammar, source) {
            globalThis.seen = [typeof id, typeof grammar, typeof source, id, grammar, source, arguments.length];
            return []; })"));
        Editor editor;
        editor.setPlainText(QStringLiteral("one\ntwo\n"));
        editor.syntax->setLanguage(fixtureId);
        editor.syntax->retokenizeNow();

        const QVariantList seen = evaluateInScriptEngine(QStringLiteral("globalThis.seen")).toList();
        // Three string arguments in the order id, grammar, text; the grammar is the fixture's own,
        // different from its id, and the text keeps its trailing line break.
        QCOMPARE(seen, (QVariantList{QStringLiteral("string"), QStringLiteral("string"), QStringLiteral("string"), fixtureId,
                                     fixtureGrammar, QStringLiteral("one\ntwo\n"), 3}));
    }

    // The script gets the text as saving writes it, with the characters the
    // toolkit's plain-text export would change, and as the edits since left
    // it: the copy that follows the document, not a fresh export.
    void scriptGetsTheTextAsSaved_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");

        // A no-break space inside a line and at the start of a line.
        QTest::newRow("no-break space") << QStringLiteral("int\u00a0x;\n\u00a0#include <a>\n") << QString();
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QString();
        // Typing "x\ny\n" at the start adds blocks after the first tokenising.
        QTest::newRow("blocks typed") << QStringLiteral("one\ntwo") << QStringLiteral("x\ny\n");
        QTest::newRow("no-break space typed") << QStringLiteral("one") << QStringLiteral("\u00a0");
    }

    void scriptGetsTheTextAsSaved()
    {
        QFETCH(QString, text);
        QFETCH(QString, typed);

        fakeTokens(R"(function (id, grammar, source) { globalThis.seen = source; return []; })");
        Editor editor;
        editor.setPlainText(text);
        editor.syntax->setLanguage(fixtureId);
        // Waits for the first answer so that the text typed next is an edit on top of tokenised
        // text.
        QVERIFY(waitForCurrentSpans(editor.syntax));
        // A cursor on a new document starts at position 0, so the typed text goes in front and the
        // expected text is typed plus text.
        QTextCursor(editor.document()).insertText(typed);
        editor.syntax->retokenize();
        QVERIFY(waitForCurrentSpans(editor.syntax));

        // Both the script's copy and documentText must keep the no-break spaces and U+2028
        // unchanged and include what was typed.
        QCOMPARE(evaluateInScriptEngine(QStringLiteral("globalThis.seen")).toString(), typed + text);
        QCOMPARE(documentText(editor.document()), typed + text);
    }

    // In a long text the tokenizer searches long stretches without cutting
    // them out of the text: the spans must still be those the short text
    // gives, copy after copy.
    void longTextsTokeniseAlike()
    {
        const QString snippet = QStringLiteral("int main() { return \"a b\".size(); } // end\n"
                                               "/* note */ x = y[2] - 0x1f; s = 'c';\n");
        // The cpp id is passed as both id and grammar to the real script.
        const QList<TokenSpan> shortSpans = scriptSpans(QStringLiteral("cpp"), snippet);
        // Makes sure the snippet produces enough tokens to make the comparison meaningful.
        QVERIFY(shortSpans.size() > 10);

        QString text;
        QList<TokenSpan> expected;
        // The snippet ends with a line break, so each copy starts on a fresh line and tokens from
        // one copy cannot run into the next. Each copy's spans are shifted by the length of the
        // text before it.
        while (text.size() < 110000) {
            for (TokenSpan span : shortSpans) {
                span.start += int(text.size());
                expected.append(span);
            }
            text += snippet;
        }

        const QList<TokenSpan> longSpans = scriptSpans(QStringLiteral("cpp"), text);
        // Comparing sizes first gives a readable failure; the list comparison that follows checks
        // every start, length and kind.
        QCOMPARE(longSpans.size(), expected.size());
        QVERIFY(longSpans == expected);
    }

    void functionLookedUpOnEveryCall()
    {
        Editor editor;
        editor.setPlainText(QStringLiteral("abc"));
        editor.syntax->setLanguage(fixtureId);

        // The fake is installed after setLanguage, and the result shows that retokenizeNow uses
        // the aeTokens defined at the time of the call.
        fakeTokens(QString::fromUtf8(R"(function () { return [[0, 1, "number"]]; })"));
        editor.syntax->retokenizeNow();
        QCOMPARE(describe(editor.syntax->spans()), QStringLiteral("0,1,number"));

        // The second replacement's answer is seen, so the tokenizer does not hold on to the first
        // function.
        fakeTokens(QString::fromUtf8(R"(function () { return [[1, 2, "string"]]; })"));
        editor.syntax->retokenizeNow();
        QCOMPARE(describe(editor.syntax->spans()), QStringLiteral("1,2,string"));
    }

    void noRecordNoCall_data()
    {
        QTest::addColumn<QString>("languageId");

        // An empty id means plain text.
        QTest::newRow("plain text") << "";
        QTest::newRow("unknown id") << "klingon";
        // Ids are compared case-sensitively, so "JSON" finds no built-in record.
        QTest::newRow("built-in id in the wrong case") << "JSON";
        // A custom id shaped like a stored one, with no definition stored under it.
        QTest::newRow("custom id not stored") << "custom:json";
    }

    void noRecordNoCall()
    {
        QFETCH(QString, languageId);

        fakeTokens(QString::fromUtf8(R"(function () { globalThis.seen = true; return [[0, 1, "number"]]; })"));
        Editor editor;
        editor.setPlainText(QStringLiteral("{\"a\": 1}"));
        editor.syntax->setLanguage(languageId);
        editor.syntax->retokenizeNow();

        QVERIFY(editor.syntax->spans().isEmpty());
        // init deleted seen, so an invalid value means the fake never ran.
        QVERIFY(!evaluateInScriptEngine(QStringLiteral("globalThis.seen")).isValid());
    }

    void prismColoursBuiltInLanguages()
    {
        Editor editor;
        editor.setPlainText(QStringLiteral("{\n  \"size\": 42,\n  \"on\": true\n}"));
        editor.syntax->setLanguage(QStringLiteral("json"));
        editor.syntax->retokenizeNow();

        // Quoted keys take one kind's letter, numbers "n", the boolean "k", and braces, colons and
        // commas "o"; indentation and the space after a colon stay uncoloured.
        QCOMPARE(colouring(editor.document()), QStringLiteral("o|..mmmmmmo.nno|..mmmmo.kkkk|o"));
        QVERIFY(formatsSetForegroundOnly(editor.document()));
    }

    void uncolouredKinds()
    {
        fakeTokens(QString::fromUtf8(R"(function () {
            return [[0, 2, "keyword"], [2, 3, "made-up"], [5, 2, "string"], [7, 2, "comment"]]; })"));
        // An unparsable colour stored for comments. The test relies on the light theme being
        // current after the settings are cleared, so that this key is the one read.
        appSettings().setValue(QStringLiteral("syntaxColor/light/comment"), QStringLiteral("not a colour"));
        Editor editor;
        editor.setPlainText(QStringLiteral("abcdefghij"));
        editor.syntax->setLanguage(fixtureId);
        editor.syntax->retokenizeNow();

        // The keyword at 0 to 2 and the string at 5 to 7 are coloured. The made-up span has no
        // colour, and the comment span at 7 to 9 has none because its stored colour is invalid.
        QCOMPARE(colouring(editor.document()), QStringLiteral("kk...ss..."));
    }

    void lengthLimit_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("languageId");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("tokenised");

        // The limit lies at 500,000 UTF-16 units: one unit shorter is tokenised, exactly 500,000
        // is not, for built-in and custom languages alike.
        QTest::newRow("built-in, 499,999") << QString() << "json" << "true" << 499999 << true;
        QTest::newRow("built-in, 500,000") << QString() << "json" << "true" << 500000 << false;
        QTest::newRow("custom, 499,999") << exampleDslDefinition << "custom:example dsl" << "task" << 499999 << true;
        QTest::newRow("custom, 500,000") << exampleDslDefinition << "custom:example dsl" << "task" << 500000 << false;
    }

    void lengthLimit()
    {
        QFETCH(QString, definition);
        QFETCH(QString, languageId);
        QFETCH(QString, keyword);
        QFETCH(int, length);
        QFETCH(bool, tokenised);

        if (!definition.isEmpty())
            storeDefinition(definition);
        // The text starts with the keyword and is padded with "\n      " chunks, then cut to the
        // exact length, so only the keyword at 0 can become a span.
        QString text = keyword;
        while (text.size() < length)
            text += QStringLiteral("\n      ");
        text.truncate(length);

        Editor editor;
        editor.setPlainText(text);
        editor.syntax->setLanguage(languageId);
        editor.syntax->retokenizeNow();
        QCOMPARE(describe(editor.syntax->spans()), tokenised ? QStringLiteral("0,4,keyword") : QString());

        // The limit is checked anew each time: one unit less and colouring is back.
        if (!tokenised) {
            // Deleting the last character brings the text to 499,999 units, one below the limit.
            QTextCursor cursor(editor.document());
            cursor.movePosition(QTextCursor::End);
            cursor.deletePreviousChar();
            editor.syntax->retokenizeNow();
            QCOMPARE(describe(editor.syntax->spans()), QStringLiteral("0,4,keyword"));
        }
    }

    // Re-colouring sets the ranges on the layouts itself and skips blocks
    // whose colours stay. Whatever happened before, every block must end up
    // as the base class's own block-by-block pass would leave it: the
    // reference editor gets the same steps, each re-colouring followed by
    // that pass. After an edit both must agree too, which they do only if
    // the base class goes on colouring edited blocks.
    void recolouringMatchesBlockByBlockColouring_data()
    {
        QTest::addColumn<QString>("tokens"); // a replacement aeTokens, or empty for Prism
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("steps");

        // Covers a preprocessor line, a block comment over two lines, a string, a line comment, a
        // hex number and sizeof.
        const QString cpp = QStringLiteral("#include <vector>\n/* a comment\n   over two lines */\nint main() {\n"
                                           "    const char *s = \"text\"; // note\n    return 0x1f + sizeof(s);\n}\n");
        QTest::newRow("C++ through edits, themes and languages")
            << QString() << cpp
            << QStringList{"language cpp", "retokenize", "insert 47 int x; /* open", "retokenize", "theme Nord",
                           "insert 0 // first line\\n", "theme Nord", "retokenize", "remove 20 30", "theme Classic",
                           "retokenize", "language python", "language", "language cpp", "theme Dracula", "language c"};
        // "load" first, so the first colouring happens on text that came in with no spans in
        // force.
        QTest::newRow("first colouring after the text was loaded")
            << QString() << cpp << QStringList{"load", "language cpp", "insert 60 \\n", "insert 0 x", "retokenize"};
        QTest::newRow("colouring after a theme change before any spans")
            << QString() << cpp << QStringList{"load", "theme Nord", "language cpp", "insert 3 x"};
        QTest::newRow("loading over coloured text")
            << QString() << cpp << QStringList{"language cpp", "load", "language cpp", "insert 5 y"};
        // Once type is stored with keyword's colour, the adjacent keyword and type spans from 0 to
        // 5 share one colour. The second colour step then separates them again.
        QTest::newRow("neighbouring kinds sharing a colour")
            << R"(function () { return [[0, 2, "keyword"], [2, 3, "type"], [5, 1, "keyword"], [7, 2, "type"]]; })"
            << "abcdefghij\nklm" << QStringList{"language fixture", "colour type like keyword", "colour type like string"};
        // The spans cross block boundaries, and the last one runs far past the 14-unit text; a
        // removal then joins blocks.
        QTest::newRow("spans across blocks and past the end")
            << R"(function () { return [[1, 4, "string"], [5, 6, "comment"], [11, 40, "number"]]; })"
            << "abc\nde\n\nfghij\nk" << QStringList{"language fixture", "remove 2 8", "theme Nord", "retokenize"};
        // Zero-length spans, a negative length, and a span overlapping a shorter one.
        QTest::newRow("empty and negative lengths")
            << R"(function () { return [[0, 0, "keyword"], [1, -2, "string"], [1, 2, "number"], [3, 0, "string"]]; })"
            << "abcdef" << QStringList{"language fixture", "theme Nord"};
        // The spans arrive unsorted, and the comment at 2 overlaps both the keyword and the
        // string.
        QTest::newRow("spans out of order and overlapping")
            << R"(function () { return [[6, 3, "string"], [0, 4, "keyword"], [2, 4, "comment"], [12, 2, "number"]]; })"
            << "abcdefghij\nklmnop" << QStringList{"language fixture", "insert 1 xy", "theme Nord", "retokenize"};
        // "custom:blocks" is the id the definition stored in the test body receives from its name.
        QTest::newRow("custom language")
            << QString() << "task /* a\ntask */ x\n# task"
            << QStringList{"language custom:blocks", "insert 5 task ", "retokenize", "theme Paper"};
    }

    void recolouringMatchesBlockByBlockColouring()
    {
        QFETCH(QString, tokens);
        QFETCH(QString, text);
        QFETCH(QStringList, steps);

        if (!tokens.isEmpty())
            fakeTokens(tokens);
        // Stored before the editors are made, so the "language custom:blocks" step can resolve in
        // every row.
        storeDefinition(QStringLiteral(R"({"name":"Blocks","extensions":[],"keywords":["task"],"lineComment":"#",)"
                                       R"("blockCommentStart":"/*","blockCommentEnd":"*/"})"));
        Editor subject;
        Editor reference;
        for (Editor *editor : {&subject, &reference})
            editor->setPlainText(text);

        for (const QString &step : std::as_const(steps)) {
            // Both editors get the same step, so the only difference between them is the
            // reference's full base-class pass below.
            perform(&subject, step);
            perform(&reference, step);
            // Edits are coloured by the base class in both editors alike.
            if (!step.startsWith(QLatin1String("insert")) && !step.startsWith(QLatin1String("remove"))
                && step != QLatin1String("load")) {
                reference.syntax->rehighlight();
            }
            const QList<QList<QTextLayout::FormatRange>> expected = formatRanges(reference.document());
            // The string comparison prints where the two sides part. The exact comparison that
            // follows also catches differences describe() omits, such as format properties other
            // than the colour, and names the step.
            QCOMPARE(describe(formatRanges(subject.document())), describe(expected));
            QVERIFY2(formatRanges(subject.document()) == expected, qPrintable(step));
        }
    }

    // The view hears of a re-colouring only when some block's colours change.
    void recolouringRepaintsOnlyChanges()
    {
        Editor editor;
        // The editor is given a size and shown, so the layout has blocks on screen that an update
        // could repaint.
        editor.resize(400, 300);
        editor.setPlainText(QStringLiteral("int a = 1;\n\n// note\nint b = 2;\n"));
        editor.syntax->setLanguage(QStringLiteral("cpp"));
        editor.syntax->retokenizeNow();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));

        int updates = 0;
        QAbstractTextDocumentLayout *layout = editor.document()->documentLayout();
        // Both update signals are counted, since recolouring could announce a change either way.
        connect(layout, &QAbstractTextDocumentLayout::update, this, [&updates] { ++updates; });
        connect(layout, &QAbstractTextDocumentLayout::updateBlock, this, [&updates] { ++updates; });

        editor.syntax->retokenizeNow();
        editor.syntax->applyTheme(currentTheme());
        // Tokenising the same text and applying the same theme leave every block's colours as they
        // were, so nothing may be signalled.
        QCOMPARE(updates, 0);

        const QString before = colouring(editor.document());
        // Block 1 is the empty second line.
        QTextCursor cursor(editor.document()->findBlockByNumber(1));
        // The debounce timer is stopped so that only the explicit retokenizeNow below tokenises
        // the edited text.
        editor.syntax->debounceTimer->stop();
        cursor.insertText(QStringLiteral("/*"));
        // The count is reset after the insertion because the edit itself updates the layout.
        updates = 0;
        editor.syntax->retokenizeNow();
        QVERIFY(updates > 0);
        QVERIFY(colouring(editor.document()) != before);
        QCOMPARE(colouring(editor.document()), QStringLiteral("kkk...o.no|cc|ccccccc|cccccccccc|"));
    }

    void debounce()
    {
        const QString id = storeDefinition(exampleDslDefinition);
        Editor editor;
        QTimer *timer = editor.syntax->debounceTimer;
        // The timer fires once, 140 ms after it was last started.
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), 140);
        QVERIFY(!timer->isActive());

        int runs = 0;
        connect(timer, &QTimer::timeout, this, [&runs] { ++runs; });
        editor.syntax->setLanguage(id);

        // Setting the text counts as a change and starts the timer.
        editor.setPlainText(QStringLiteral("# start\n"));
        QVERIFY(timer->isActive());
        editor.moveCursor(QTextCursor::End);
        QElapsedTimer sinceLastEdit;
        sinceLastEdit.start();
        qint64 longestPause = 0;
        // Six edits about 25 ms apart each restart the timer, so it should not fire in between.
        for (int i = 0; i < 6; ++i) {
            QTest::qWait(25);
            longestPause = std::max(longestPause, sinceLastEdit.restart());
            editor.insertPlainText(QStringLiteral("task "));
        }
        // If any gap reached the interval, the timer could fire correctly before typing ended, and
        // the count below would mean nothing.
        if (longestPause >= timer->interval())
            QSKIP("the machine paused longer than the debounce interval between two edits");
        QCOMPARE(runs, 0);
        QVERIFY(editor.syntax->spans().isEmpty());

        // One run after the pause, covering all six edits.
        QTRY_COMPARE(runs, 1);
        // One comment span and six "task" keywords.
        QCOMPARE(editor.syntax->spans().size(), 7);
        QCOMPARE(colouring(editor.document()), QStringLiteral("ccccccc|kkkk.kkkk.kkkk.kkkk.kkkk.kkkk."));

        // Colouring the document is not a change of its contents.
        QVERIFY(!timer->isActive());
        // Waits more than twice the interval; a recolouring that counted as an edit would have
        // restarted the timer and raised the count.
        QTest::qWait(300);
        QCOMPARE(runs, 1);

        // Re-tokenising makes a pending re-tokenising pointless.
        editor.insertPlainText(QStringLiteral("task"));
        QVERIFY(timer->isActive());
        editor.syntax->retokenizeNow();
        QVERIFY(!timer->isActive());
        QTest::qWait(300);
        QCOMPARE(runs, 1);
    }

    // An answer that comes when its document has moved on is dropped: the
    // document has another language, its tab closed, its window is gone.
    // The gate holds the tokenising until the change is made; the next
    // arrival at the gate tells that the answer has been sent.
    void answerForMovedOnDocumentIsDropped_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("former language") << "language";
        QTest::newRow("closed tab") << "tab";
        QTest::newRow("closed window") << "window";
    }

    void answerForMovedOnDocumentIsDropped()
    {
        QFETCH(QString, change);
        ScriptGate gate;
        // The fake stops at the gate on each call and answers "keyword" for the fixture and
        // "number" for any other id, so the kind shows which request an answer belongs to.
        fakeTokens(QStringLiteral("function (id, grammar, text) {"
                                  "  gate.pass(); return [[0, 1, id === 'fixture' ? 'keyword' : 'number']]; }"));
        // Allocated with new so that the "window" row can delete it; the QPointers turn null when
        // their objects are deleted.
        auto *window = new Window;
        QPointer<Window> watchedWindow = window;
        Editor *editor = window->currentEditor();
        QPointer<Editor> watched = editor;
        editor->setPlainText(QStringLiteral("abc"));
        // The text counts as unmodified before the tab or window is closed.
        editor->document()->setModified(false);
        editor->syntax->setLanguage(fixtureId);
        // The first tokenising, for the fixture, is now held at the gate.
        QVERIFY(gate.waitForArrival());

        if (change == QLatin1String("language")) {
            editor->syntax->setLanguage(QStringLiteral("json"));
        } else if (change == QLatin1String("tab")) {
            // A second tab is opened before tab 0 is closed, and the test waits until the editor
            // is actually destroyed.
            window->newTab();
            window->closeTab(0);
            QTRY_VERIFY(!watched);
        } else {
            delete window;
        }
        // A second tokenising queued behind the held one; its arrival at the gate proves the first
        // answer has been sent.
        Editor barrier;
        barrier.setPlainText(QStringLiteral("b"));
        barrier.syntax->setLanguage(fixtureId);

        gate.open();
        QVERIFY(gate.waitForArrival());
        // Delivers the posted answer, so the dropped answer has had its chance to arrive before
        // the checks.
        QCoreApplication::sendPostedEvents();
        // Only the "language" row still has the editor; there the fixture answer must be ignored
        // and the spans must remain not current.
        if (watched) {
            QVERIFY(watched->syntax->spans().isEmpty());
            QVERIFY(!watched->syntax->isCurrent());
        }
        // From now on the gate lets every call through, so the barrier's own answer and the JSON
        // request can finish.
        gate.openForGood();
        QVERIFY(waitForCurrentSpans(barrier.syntax));
        QCOMPARE(describe(barrier.syntax->spans()), QStringLiteral("0,1,keyword"));
        if (change == QLatin1String("language")) {
            QVERIFY(waitForCurrentSpans(editor->syntax));
            // The answer for the JSON request, queued by setLanguage, is the one that sticks.
            QCOMPARE(describe(editor->syntax->spans()), QStringLiteral("0,1,number"));
        }
        // In the "window" row the pointer is already null, and deleting null does nothing.
        delete watchedWindow.data();
    }

    // The spans move with every edit before any block is coloured again, so
    // each colour stays on its character until the next answer. Characters
    // typed strictly inside a span take its colour; at its edge or between
    // spans they take none. The text is `int x = "abc"; // note` over two
    // lines; no answer comes after the first.
    void spansMoveWithEdits_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");

        // 0,3 keyword (int); 8,5 string ("abc"); 15,7 comment; 23,3 keyword (kw on the second line).
        QTest::newRow("no edit") << QStringList{} << "0,3,keyword 8,5,string 15,7,comment 23,2,keyword";
        // Inserting 2 at 4, between spans, shifts every later span by 2.
        QTest::newRow("insert before a span") << QStringList{"insert 4 yy"}
                                              << "0,3,keyword 10,5,string 17,7,comment 25,2,keyword";
        // Inserting at 10, strictly inside the string from 8 to 13, lengthens it to 7.
        QTest::newRow("insert inside a string") << QStringList{"insert 10 zz"}
                                                << "0,3,keyword 8,7,string 17,7,comment 25,2,keyword";
        // Insertion at 25, the end of the text, follows the last span and changes nothing.
        QTest::newRow("insert after the last span") << QStringList{"insert 25 tail"}
                                                    << "0,3,keyword 8,5,string 15,7,comment 23,2,keyword";
        // Text inserted at a span's start goes before it: the string moves to 9 without growing.
        QTest::newRow("insert at a span's start") << QStringList{"insert 8 q"}
                                                  << "0,3,keyword 9,5,string 16,7,comment 24,2,keyword";
        // Text inserted at a span's end stays outside it: the keyword keeps length 3.
        QTest::newRow("insert at a span's end") << QStringList{"insert 3 e"}
                                                << "0,3,keyword 9,5,string 16,7,comment 24,2,keyword";
        // Removing 2 to 10 cuts the keyword to 0 to 2, leaves the string's last 3 units at 2, and
        // moves later spans back by 8.
        QTest::newRow("delete across spans") << QStringList{"remove 2 8"}
                                             << "0,2,keyword 2,3,string 7,7,comment 15,2,keyword";
        // The string falls wholly inside the removal and disappears.
        QTest::newRow("delete a whole span") << QStringList{"remove 8 5"}
                                             << "0,3,keyword 10,7,comment 18,2,keyword";
        // Replacing 18 to 24 with 3 units keeps the comment's 15 to 18, removes the keyword's
        // first unit, and lands the remaining unit at 21.
        QTest::newRow("replace a selection over two lines") << QStringList{"replace 18 6 X\nY"}
                                                            << "0,3,keyword 8,5,string 15,3,comment 21,1,keyword";
        // Replacing 2 units inside the comment with 4 grows it from 7 to 9 and shifts the last
        // keyword by 2.
        QTest::newRow("replace inside a comment") << QStringList{"replace 17 2 NOTE"}
                                                  << "0,3,keyword 8,5,string 15,9,comment 25,2,keyword";
        QTest::newRow("undo") << QStringList{"insert 10 zz", "undo"}
                              << "0,3,keyword 8,5,string 15,7,comment 23,2,keyword";
        QTest::newRow("undo and redo") << QStringList{"insert 10 zz", "undo", "redo"}
                                       << "0,3,keyword 8,7,string 17,7,comment 25,2,keyword";
        // Undoing the deletion is an insertion at 2: it sits at the keyword's end and the string's
        // start, so neither takes the 8 units that come back, and the string keeps length 3.
        QTest::newRow("undo a deletion") << QStringList{"remove 2 8", "undo"}
                                         << "0,2,keyword 10,3,string 15,7,comment 23,2,keyword";
        // Six units pasted at 14, between the string and the comment, shift the comment and
        // keyword by 6.
        QTest::newRow("paste many lines") << QStringList{"paste 14 a\nb\nc\n"}
                                          << "0,3,keyword 8,5,string 21,7,comment 29,2,keyword";
        // Three units pasted at 9, inside the string, grow it from 5 to 8.
        QTest::newRow("paste inside a string") << QStringList{"paste 9 a\nb"}
                                               << "0,3,keyword 8,8,string 18,7,comment 26,2,keyword";
        // Insertion at 0 is at the keyword's start, so the keyword shifts to 2.
        QTest::newRow("edit at position 0") << QStringList{"insert 0 //"}
                                            << "2,3,keyword 10,5,string 17,7,comment 25,2,keyword";
        // The removal deletes the last keyword, and "end" typed in its place is outside every
        // span.
        QTest::newRow("edit at the end") << QStringList{"remove 23 2", "insert 23 end"}
                                         << "0,3,keyword 8,5,string 15,7,comment";
        QTest::newRow("everything removed") << QStringList{"remove 0 25"} << "";
    }

    void spansMoveWithEdits()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        fakeTokens(QStringLiteral("function () { return [[0, 3, 'keyword'], [8, 5, 'string'], [15, 7, 'comment'],"
                                  " [23, 2, 'keyword']]; }"));
        Editor editor;
        editor.setPlainText(QStringLiteral("int x = \"abc\"; // note\nkw"));
        editor.syntax->setLanguage(fixtureId);
        editor.syntax->retokenizeNow();
        for (const QString &step : std::as_const(steps)) {
            perform(&editor, step);
            // Stopping the timer after each step keeps any new answer from arriving, so only moved
            // spans are checked.
            editor.syntax->debounceTimer->stop();
        }
        QCOMPARE(describe(editor.syntax->spans()), expected);
        // The layouts must show exactly the moved spans, so no character kept a stale colour.
        QCOMPARE(colouring(editor.document()), colouringOf(editor.toPlainText(), editor.syntax->spans()));
        // Spans are current only when no edit happened after the answer.
        QCOMPARE(editor.syntax->isCurrent(), steps.isEmpty());
    }

    // The cut and moved spans compared with the ones in force: where their
    // kinds differ, and nowhere else, blocks are coloured again.
    void differingRanges_data()
    {
        QTest::addColumn<QList<TokenSpan>>("before");
        QTest::addColumn<QList<TokenSpan>>("after");
        QTest::addColumn<QString>("expected");

        // Three spans with gaps between them, reused as the baseline for most rows.
        const QList<TokenSpan> three = {{0, 3, TokenKind::Keyword}, {5, 2, TokenKind::String}, {9, 4, TokenKind::Comment}};
        QTest::newRow("the same") << three << three << "";
        QTest::newRow("none before") << QList<TokenSpan>{} << three << "0-3 5-7 9-13";
        QTest::newRow("none after") << three << QList<TokenSpan>{} << "0-3 5-7 9-13";
        QTest::newRow("one kind changed")
            << three << QList<TokenSpan>{{0, 3, TokenKind::Keyword}, {5, 2, TokenKind::Number}, {9, 4, TokenKind::Comment}}
            << "5-7";
        // Every span shifted by one differs at both its ends, giving two one-unit ranges per span.
        QTest::newRow("moved by one")
            << three << QList<TokenSpan>{{1, 3, TokenKind::Keyword}, {6, 2, TokenKind::String}, {10, 4, TokenKind::Comment}}
            << "0-1 3-4 5-6 7-8 9-10 13-14";
        // Splitting a keyword span into two keyword spans changes no colour, so no range differs.
        QTest::newRow("split in two, same kind")
            << three << QList<TokenSpan>{{0, 1, TokenKind::Keyword}, {1, 2, TokenKind::Keyword}, {5, 2, TokenKind::String},
                                         {9, 4, TokenKind::Comment}}
            << "";
        // Only 2 to 4 changes kind, from keyword to string.
        QTest::newRow("neighbours joined")
            << QList<TokenSpan>{{0, 2, TokenKind::String}, {2, 2, TokenKind::Keyword}}
            << QList<TokenSpan>{{0, 4, TokenKind::String}} << "2-4";
        // Other has no colour, so removing an Other span changes nothing.
        QTest::newRow("other is no colour")
            << QList<TokenSpan>{{0, 4, TokenKind::Other}} << QList<TokenSpan>{} << "";
        // Only the new part, 4 to 9, differs.
        QTest::newRow("grown at the end")
            << QList<TokenSpan>{{0, 4, TokenKind::Comment}} << QList<TokenSpan>{{0, 9, TokenKind::Comment}} << "4-9";
    }

    void differingRanges()
    {
        QFETCH(QList<TokenSpan>, before);
        QFETCH(QList<TokenSpan>, after);
        QFETCH(QString, expected);
        QStringList ranges;
        // Each range is written as start-end, with end exclusive.
        for (const TextRange &range : ::differingRanges(before, after))
            ranges.append(QStringLiteral("%1-%2").arg(range.start).arg(range.end));
        QCOMPARE(ranges.join(QLatin1Char(' ')), expected);
        QStringList back;
        // Swapping the arguments must give the same ranges, so the comparison does not depend on
        // which side is old.
        for (const TextRange &range : ::differingRanges(after, before))
            back.append(QStringLiteral("%1-%2").arg(range.start).arg(range.end));
        QCOMPARE(back.join(QLatin1Char(' ')), expected);
    }

    // An answer for the text as it was a few edits ago is moved through
    // those edits and used at once; the answer for the text as it is then
    // replaces it exactly. The gate holds each tokenising until the test
    // lets it go.
    void lateAnswerIsCarriedThroughEdits()
    {
        ScriptGate gate;
        // The fake finds "kw" words and quoted strings but waits at the gate first.
        fakeTokens(wordTokens(QStringLiteral("gate.pass();")));
        Editor editor;
        editor.setPlainText(QStringLiteral("kw \"ab\" kw\nkw"));
        editor.syntax->setLanguage(fixtureId);
        // The first tokenising, of revision 0, is held at the gate.
        QVERIFY(gate.waitForArrival());

        // While the text of revision 0 is tokenised: typing inside the
        // string, at the start, and a new line with a new "kw".
        for (const QString &step : {QStringLiteral("insert 5 xy"), QStringLiteral("insert 0 kw "),
                                    QStringLiteral("insert 15 \nkw kw")})
            perform(&editor, step);
        // The timer is stopped so that only the explicit retokenize below queues a second
        // tokenising, of the final text.
        editor.syntax->debounceTimer->stop();
        editor.syntax->retokenize();

        // Releases the first answer; the second call reaching the gate shows the first answer was
        // sent.
        gate.open();
        QVERIFY(gate.waitForArrival());
        QCoreApplication::sendPostedEvents();
        // The first answer's spans, moved: the string took what was typed in
        // it, nothing typed outside a span is coloured.
        QCOMPARE(editor.toPlainText(), QStringLiteral("kw kw \"axyb\" kw\nkw kw\nkw"));
        // Revision 0 gave 0,2 3,4 8,2 11,2. Typing inside the string makes it 3,6. "kw " at 0
        // shifts everything by 3. The line added at 15, the end of the keyword at 13, moves only
        // the last keyword, from 16 to 22.
        QCOMPARE(describe(editor.syntax->spans()), QStringLiteral("3,2,keyword 6,6,string 13,2,keyword 22,2,keyword"));
        QVERIFY(!editor.syntax->isCurrent());
        QCOMPARE(colouring(editor.document()), colouringOf(editor.toPlainText(), editor.syntax->spans()));

        // Releases the second tokenising, whose spans replace the moved ones.
        gate.open();
        QVERIFY(waitForCurrentSpans(editor.syntax));
        QCOMPARE(describe(editor.syntax->spans()),
                 QStringLiteral("0,2,keyword 3,2,keyword 6,6,string 13,2,keyword 16,2,keyword 19,2,keyword "
                                "22,2,keyword"));
        QCOMPARE(colouring(editor.document()), colouringOf(editor.toPlainText(), editor.syntax->spans()));
    }

    // Random edits, answers asked for between them and some left on their
    // way: once the last answer is in, every block shows the colours of a
    // fresh tokenising of the final text, with the real grammars.
    void editsEndInFreshColours_data()
    {
        QTest::addColumn<QString>("languageId");
        QTest::addColumn<quint32>("seed");
        // Each language has a sample file under tests/samples, and each is run with two seeds.
        for (const char *id : {"cpp", "json", "markdown", "python", "markup", "css", "javascript", "rust"}) {
            for (quint32 seed : {1u, 2u})
                QTest::addRow("%s, seed %u", id, seed) << QString::fromLatin1(id) << seed;
        }
    }

    void editsEndInFreshColours()
    {
        QFETCH(QString, languageId);
        QFETCH(quint32, seed);
        const QString sample = QString::fromUtf8(readFile(QStringLiteral(TARNWICK_SOURCE_DIR "/tests/samples/")
                                                          + languageId + QStringLiteral(".txt")));
        QVERIFY(!sample.isEmpty());
        // Pieces chosen to open and close strings, comments, tags and braces, and to add numbers
        // and keywords, so edits keep changing token boundaries.
        const QStringList pieces = {QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\""),
                                    QStringLiteral("/*"), QStringLiteral("'"), QStringLiteral("{"), QStringLiteral("}"),
                                    QStringLiteral("<a>"), QStringLiteral("#"), QStringLiteral("42"), QStringLiteral("if ")};
        QRandomGenerator random(seed);
        Editor editor;
        editor.setPlainText(sample);
        editor.syntax->setLanguage(languageId);
        QVERIFY(waitForCurrentSpans(editor.syntax));

        for (int i = 0; i < 40; ++i) {
            QTextCursor cursor(editor.document());
            // characterCount includes the final block separator, so subtracting one gives the
            // text's length.
            const int length = editor.document()->characterCount() - 1;
            // bounded(length + 1) yields 0 to length inclusive, so edits can land at the very end.
            cursor.setPosition(int(random.bounded(length + 1)));
            // Out of six outcomes: one deletes up to seven characters, one undoes, one asks for a
            // new answer, and the remaining three insert a piece.
            switch (random.bounded(6)) {
            case 0:
                // The selection is clamped to the text's end.
                cursor.setPosition(std::min(length, cursor.position() + int(random.bounded(8))), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                break;
            case 1:
                editor.undo();
                break;
            case 2:
                editor.syntax->retokenize();
                break;
            default:
                cursor.insertText(pieces.at(random.bounded(pieces.size())));
            }
            // About one step in eight waits for the answer; the rest leave answers in flight while
            // edits continue.
            if (random.bounded(8) == 0)
                QVERIFY(waitForCurrentSpans(editor.syntax));
        }
        QVERIFY(waitForCurrentSpans(editor.syntax));

        // A fresh editor tokenises the final text once, and its spans and ranges are what the
        // edited editor must hold.
        Editor fresh;
        fresh.setPlainText(editor.toPlainText());
        fresh.syntax->setLanguage(languageId);
        fresh.syntax->retokenizeNow();
        QCOMPARE(describe(editor.syntax->spans()), describe(fresh.syntax->spans()));
        QCOMPARE(describe(formatRanges(editor.document())), describe(formatRanges(fresh.document())));
    }

    // A line with tens of thousands of spans has its colours only around the
    // part on screen, which the view moves before it draws: wherever the
    // view goes, with Word Wrap off and on, and while typing at the end, every
    // character on screen has the colour of its span, and the line holds far
    // fewer format ranges than spans.
    void longLineColouredWhereVisible_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QStringList>("steps");
        const QStringList steps = {"start", "middle", "end", "type", "start", "type", "middle"};
        QTest::newRow("wrap off") << false << steps;
        QTest::newRow("wrap on") << true << steps;
    }

    void longLineColouredWhereVisible()
    {
        QFETCH(bool, wrap);
        QFETCH(QStringList, steps);
        QString text;
        // A single block over 60,000 units with several tokens per record, which gives tens of
        // thousands of spans.
        for (int i = 0; text.size() < 60000; ++i)
            text += QStringLiteral("{\"id\":%1,\"on\":true,\"n\":null},").arg(i);
        // Stored before the editor is made, so the editor starts with the chosen wrap setting.
        appSettings().setValue(QStringLiteral("wrap"), wrap);
        Editor editor;
        editor.resize(600, 400);
        editor.setPlainText(text);
        editor.syntax->setLanguage(QStringLiteral("json"));
        editor.syntax->retokenizeNow();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));

        const QTextBlock line = editor.document()->firstBlock();
        // The test requires this line to be coloured in a window before any scrolling happens.
        QVERIFY(editor.syntax->isWindowed(line));
        for (const QString &step : std::as_const(steps)) {
            // With wrap on, the long line spans many rows and scrolls vertically; with wrap off,
            // it scrolls sideways.
            QScrollBar *bar = wrap ? editor.verticalScrollBar() : editor.horizontalScrollBar();
            if (step == QLatin1String("start")) {
                bar->setValue(bar->minimum());
            } else if (step == QLatin1String("middle")) {
                bar->setValue((bar->minimum() + bar->maximum()) / 2);
            } else if (step == QLatin1String("end")) {
                bar->setValue(bar->maximum());
            } else {
                // Typing at the end changes the text and the spans; the wait makes the spans
                // current before the view is checked.
                editor.moveCursor(QTextCursor::End);
                QTest::keyClicks(editor.viewport(), QStringLiteral("1,\"x\""));
                QVERIFY(waitForCurrentSpans(editor.syntax));
            }
            // A synchronous repaint, so the view has moved the coloured window before anything is
            // compared.
            editor.viewport()->repaint();

            // What the view shows, line by line, found through the view alone.
            const QString colours = colouring(editor.document());
            const QString expected = colouringOf(editor.toPlainText(), editor.syntax->spans());
            int shown = 0;
            // Steps through the viewport one text row at a time. The positions under the left and
            // right edges bound what is shown in that row, and since the text is a single block,
            // positions in the block are positions in the text.
            for (int y = 0; y < editor.viewport()->height(); y += editor.fontMetrics().height()) {
                const int from = editor.cursorForPosition(QPoint(0, y)).positionInBlock();
                const int to = editor.cursorForPosition(QPoint(editor.viewport()->width(), y)).positionInBlock();
                QCOMPARE(colours.mid(from, to - from), expected.mid(from, to - from));
                shown += to - from;
            }
            QVERIFY2(shown > 0, qPrintable(step));
            // The format ranges must number fewer than a tenth of the spans, so the line is not
            // coloured as a whole.
            QVERIFY(line.layout()->formats().size() < editor.syntax->spans().size() / 10);
        }
    }

    // A text that takes longer than the budget stays uncoloured, and the
    // user is told once, not after every pause in typing; typing alone does
    // not make it try again, asking anew does.
    void overlongTokenisingSaysSoOnce()
    {
        // A tokenizer whose aeTokens counts its calls and then never returns, with a 2000 ms
        // budget, so every tokenising runs out of time.
        Services services(builtInLanguages(),
                          std::make_unique<ScriptTokenizer>(
                              QStringLiteral("globalThis.calls = 0;"
                                             "globalThis.aeTokens = function () { ++calls; for (;;) {} };"),
                              std::chrono::milliseconds(2000)));
        QStringList notices;
        Editor editor;
        // Collects the messages the syntax object would show to the user.
        editor.syntax->notify = [&notices](const QString &notice) { notices.append(notice); };
        editor.setPlainText(QStringLiteral("abc"));
        editor.syntax->setLanguage(fixtureId);
        // Two requests, each running out of time and leaving no spans; only the first produces a
        // notice.
        for (int i = 0; i < 2; ++i) {
            editor.syntax->retokenize();
            QVERIFY(waitForCurrentSpans(editor.syntax));
            QVERIFY(editor.syntax->spans().isEmpty());
        }
        QCOMPARE(notices, QStringList{QStringLiteral("Too slow to colour: tokenising took longer than 2 seconds")});

        // The call count after the two requests, the baseline for what typing does.
        const int calls = evaluateInScriptEngine(QStringLiteral("calls")).toInt();
        editor.insertPlainText(QStringLiteral("d"));
        QVERIFY(editor.syntax->debounceTimer->isActive());
        // Waits for the debounce timer to fire, then a little longer for any tokenising it could
        // start; the count must stay unchanged.
        QTRY_VERIFY(!editor.syntax->debounceTimer->isActive());
        QTest::qWait(100);
        QCOMPARE(evaluateInScriptEngine(QStringLiteral("calls")).toInt(), calls);

        // An explicit request calls the script once more.
        editor.syntax->retokenize();
        QVERIFY(waitForCurrentSpans(editor.syntax));
        QCOMPARE(evaluateInScriptEngine(QStringLiteral("calls")).toInt(), calls + 1);
    }

    // Over the length limit nothing reaches the script, a pause costs no
    // copy of the text, and the user is told once.
    void tooLongToColourSaysSoOnce()
    {
        // Counts calls in seen, which init deleted, so an invalid value means no call was made.
        fakeTokens(QStringLiteral("function () { globalThis.seen = (globalThis.seen || 0) + 1; return [[0, 1, 'keyword']]; }"));
        QStringList notices;
        Editor editor;
        editor.syntax->notify = [&notices](const QString &notice) { notices.append(notice); };
        // A text exactly at maximumTextLength is already too long, matching the 500,000 row of
        // lengthLimit.
        editor.setPlainText(QString(Syntax::maximumTextLength, QLatin1Char('x')));
        editor.syntax->setLanguage(fixtureId);
        for (int i = 0; i < 3; ++i) {
            editor.syntax->retokenize();
            // Current at once: a text over the limit needs no answer, so there is nothing to wait
            // for.
            QVERIFY(editor.syntax->isCurrent());
            QVERIFY(editor.syntax->spans().isEmpty());
        }
        QCOMPARE(notices, QStringList{QStringLiteral("Too large to colour: more than 500,000 characters")});
        QVERIFY(!evaluateInScriptEngine(QStringLiteral("globalThis.seen")).isValid());

        // Once short enough, it is coloured again, and told again the next time.
        QTextCursor cursor(editor.document());
        // A cursor on a new document sits at 0, so this removes one "x" and brings the text one
        // below the limit.
        cursor.deleteChar();
        editor.syntax->retokenize();
        QVERIFY(waitForCurrentSpans(editor.syntax));
        QCOMPARE(describe(editor.syntax->spans()), QStringLiteral("0,1,keyword"));
        // Back at the limit, a request produces a second notice.
        cursor.insertText(QStringLiteral("x"));
        editor.syntax->retokenize();
        QCOMPARE(notices.size(), 2);
    }

    // Start-up: the window shows and a file's text is there before the
    // highlighting script has been evaluated; the colours follow.
    void coloursFollowStartUp()
    {
        Services services;
        // With a fresh Services the script has not been evaluated yet.
        QVERIFY(!scriptTokenizer()->isReady());
        Window window;
        const QString path = writeFile(directory.filePath(QStringLiteral("start.json")), "{\"on\": true}\n");
        window.openFile(path);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Editor *editor = window.currentEditor();
        QCOMPARE(editor->toPlainText(), QStringLiteral("{\"on\": true}\n"));
        // The window is exposed and the file's text is shown while the script is still not ready.
        QVERIFY(!scriptTokenizer()->isReady());
        QVERIFY(editor->syntax->spans().isEmpty());

        QVERIFY(waitForCurrentSpans(editor->syntax));
        // Once the spans arrive, the braces, quoted key, colon and boolean are coloured, and the
        // empty last block shows after the bar.
        QCOMPARE(colouring(editor->document()), QStringLiteral("ommmmo.kkkko|"));
    }

    // The spans of a built-in language arrive after retokenize() returns;
    // whenCurrent() work waits for them.
    void workWaitsForCurrentSpans()
    {
        Editor editor;
        editor.setPlainText(QStringLiteral("[1]"));
        editor.syntax->setLanguage(QStringLiteral("json"));
        QStringList order;
        // The spans are not current yet, so the work is held until the answer arrives.
        editor.syntax->whenCurrent([&] { order.append(describe(editor.syntax->spans())); });
        QVERIFY(order.isEmpty());
        QVERIFY(waitForCurrentSpans(editor.syntax));
        // The work ran once, after the spans for "[1]" were set.
        QCOMPARE(order, QStringList{QStringLiteral("0,1,operator 1,1,number 2,1,operator")});

        // With spans already current, the work runs at once, before whenCurrent returns.
        editor.syntax->whenCurrent([&] { order.append(QStringLiteral("at once")); });
        QCOMPARE(order.last(), QStringLiteral("at once"));
    }
};

TARNWICK_TEST_MAIN(SyntaxTest)

#include "tst_syntax.moc"
