/*
 * Checks that the Prism grammars running in Qt's script engine give the highlighter the same spans
 * as the Node reference, and that the engine's RegExp `source` is read the way Prism needs. Most
 * tests go through `tokens`, which calls the process's tokenizer with an id, a grammar and a text
 * and turns each returned span into a [start, length, kind] triple. Those triples are compared
 * with reference triples read once from the JSON file at TARNWICK_NODE_TOKENS, or with rows
 * written out here. initTestCase must run first, because it adds the small `test_*` grammars to
 * the shared engine's `Prism.languages` that the exactSpans rows name. The guard tests use a fresh
 * QJSEngine for each row and never touch the shared engine.
 */
#include "TestSupport.h"

#include "languages/Catalogue.h"
#include "syntax/ScriptTokenizer.h"

#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

// One [start, length, kind] triple as aeTokens() returns it.
struct Span
{
    // Start and length count UTF-16 units, the same positions QString uses, so they can be checked
    // against `QString::indexOf`.
    int start = 0;
    int length = 0;
    // The tokenKindName of the span's kind, or the fixed text "(other)" for TokenKind::Other.
    QString kind;

    // Compares all three fields; QCOMPARE on Spans and the list `==` in the sample tests rely on
    // it.
    bool operator==(const Span &) const = default;
};

QString describe(const Span &span)
{
    return QStringLiteral("[%1, %2, %3]").arg(span.start).arg(span.length).arg(span.kind);
}

// QTest calls this when a QCOMPARE on Span values fails, to print each side; the buffer comes from
// QTest::toString, and QTest frees it.
char *toString(const Span &span)
{
    return QTest::toString(describe(span));
}

using Spans = QList<Span>;

// A place in a text, found by its first occurrence, and the kind of the span
// that must cover exactly that text; an empty kind means no span may touch
// its first character.
struct Expectation
{
    QString needle;
    QString kind;
};
using Expectations = QList<Expectation>;

namespace {

// Directory of the sample files, fixed at build time; each file in it becomes one row of the
// sample tests.
const QString samplesDirectory = QStringLiteral(TARNWICK_SAMPLES_DIR);

// Every sample is named after the grammar that tokenises it, except the
// Objective-C++ one, which goes in with its catalogue record's id and grammar.
QPair<QString, QString> idAndGrammarOf(const QString &sampleFile)
{
    // completeBaseName drops only the last suffix, so a file "python.py" gives "python".
    const QString name = QFileInfo(sampleFile).completeBaseName();
    if (name == QLatin1String("objectivecpp"))
        return {name, QStringLiteral("objectivec")};
    return {name, name};
}

// Calls the bridge exactly as the highlighter does, through the tokenizer's
// thread, and reads the spans it gives. Returns nothing but an error text
// when the call fails, runs out of time or gives no array.
Spans tokens(const QString &id, const QString &grammar, const QString &text, QString *error = nullptr)
{
    // Blocks until the tokenizer's thread answers or the call times out; every outcome other than
    // Spans counts as a failure.
    const ScriptTokenizer::Result result = scriptTokenizer()->tokenizeNow({id, grammar, text});
    if (result.outcome != ScriptTokenizer::Result::Outcome::Spans) {
        if (error)
            *error = result.outcome == ScriptTokenizer::Result::Outcome::TimedOut
                         ? QStringLiteral("the call ran out of time")
                         : QStringLiteral("the result is not an array: ") + result.description;
        // An empty list is also a valid result, for example for empty text, so callers must check
        // `error` before they trust it.
        return {};
    }
    Spans spans;
    for (const TokenSpan &span : result.spans) {
        // Names each kind the same way the reference triples do, so whole lists can be compared.
        const QString kind = span.kind == TokenKind::Other ? QStringLiteral("(other)") : tokenKindName(span.kind);
        spans.append({span.start, span.length, kind});
    }
    return spans;
}

// A string as a JavaScript string literal.
QString literal(const QString &text)
{
    // Serialises a one-element JSON array and strips the brackets, which leaves a quoted and
    // escaped string; for example a"b becomes ["a\"b"] and then "a\"b".
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

Spans spansFromJson(const QJsonArray &array)
{
    Spans spans;
    for (const QJsonValue &value : array) {
        const QJsonArray triple = value.toArray();
        // A malformed entry does not stop the loop: a missing or wrongly typed field reads as 0 or
        // as an empty kind.
        spans.append({triple.at(0).toInt(), triple.at(1).toInt(), triple.at(2).toString()});
    }
    return spans;
}

QJsonObject nodeTokens()
{
    // Read and parsed on the first call only; a missing or unparsable file gives an empty object,
    // so every lookup then fails with a "no Node reference" message.
    static const QJsonObject tokens =
        QJsonDocument::fromJson(readFile(QStringLiteral(TARNWICK_NODE_TOKENS))).object();
    return tokens;
}

QStringList sampleFiles()
{
    // Files only, not subdirectories, sorted by name, so the data rows come out in a stable order.
    return QDir(samplesDirectory).entryList(QDir::Files, QDir::Name);
}

QString describe(const Spans &spans, qsizetype index)
{
    // An index past the end of the list reads "(none)", so a length mismatch still prints both
    // sides.
    return index < spans.size() ? describe(spans.at(index)) : QStringLiteral("(none)");
}

// The text around a position, with line breaks made visible.
QString excerpt(const QString &text, int position)
{
    // Up to 40 characters on each side of the position, with an arrow at the position; at position
    // 10 the excerpt is the first 10 characters, the arrow, and the next 40 characters or fewer.
    const int from = qMax(0, position - 40);
    QString part = text.mid(from, position - from) + QStringLiteral("\u2192") + text.mid(position, 40);
    return part.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

QString firstDifference(const Spans &actual, const Spans &expected, const QString &text)
{
    // Stops at the first unequal pair, or at the end of the shorter list when one list starts with
    // the other.
    qsizetype index = 0;
    while (index < actual.size() && index < expected.size() && actual.at(index) == expected.at(index))
        ++index;
    // The excerpt is centred on the expected span's start when there is one, else on the actual
    // span's start, else on 0 when both lists have the same length and no pair differs.
    const int position = index < expected.size() ? expected.at(index).start
                         : index < actual.size() ? actual.at(index).start
                                                 : 0;
    // In the message, "Qt" is what this engine gave and "Node" is the reference.
    return QStringLiteral("span %1 differs: Qt %2, Node %3 (Qt %4 spans, Node %5); text there: \"%6\"")
        .arg(index)
        .arg(describe(actual, index), describe(expected, index))
        .arg(actual.size())
        .arg(expected.size())
        .arg(excerpt(text, position));
}

QSet<QString> catalogueGrammars()
{
    QSet<QString> grammars;
    // Collects the "grammar" field of every built-in record; as a set, several records that share
    // one grammar count once.
    for (const QJsonValue &record : builtInLanguages())
        grammars.insert(record.toObject().value(QLatin1String("grammar")).toString());
    return grammars;
}

QString guardScript()
{
    // Read again from the source tree on every call, so each fresh engine gets the script as it is
    // on disk.
    return QString::fromUtf8(readFile(QStringLiteral(TARNWICK_SOURCE_DIR "/syntax/regexp-source-guard.js")));
}

} // namespace

class TestBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void samplesMatchNode_data();
    void samplesMatchNode();
    void generatedTextsMatchNode_data();
    void generatedTextsMatchNode();
    void stretchSearchMatchesCutOut();
    void escapeTableMatchesCutOut();
    void catalogueGrammarsExist();
    void samplesCoverCatalogue();

    void regexpSource_data();
    void regexpSource();
    void guardRepairsOnlyTheFault_data();
    void guardRepairsOnlyTheFault();

    void exactSpans_data();
    void exactSpans();
    void spansAtPlaces_data();
    void spansAtPlaces();
};

void TestBridge::initTestCase()
{
    // Fails at once if the tokenizer is missing, its script reported an error, or the script does
    // not define `aeTokens`; every later test depends on all three.
    QVERIFY(scriptTokenizer());
    QCOMPARE(scriptTokenizer()->evaluationError(), QString());
    QCOMPARE(evaluateInScriptEngine(QStringLiteral("typeof aeTokens")).toString(), QStringLiteral("function"));

    // Small grammars whose token types are chosen to walk every branch of the bridge.
    QString error;
    // The keys constructor, toString and hasOwnProperty are properties that every JavaScript
    // object inherits; the exactSpans rows expect them to give no kind. test_nested puts tokens
    // inside tokens, and test_alias gives aliases as an array, as a single string, and on a type
    // whose own name maps to a kind.
    evaluateInScriptEngine(QStringLiteral(R"js(
        Prism.languages.test_unmapped = {
            'constructor': /ctor/,
            'toString': /tos/,
            'foo': /#+/,
            'bar': { pattern: /%/, alias: ['baz', 'hasOwnProperty'] },
            'punctuation': /[;,]/
        };
        Prism.languages.test_nested = {
            'string': {
                pattern: /"[^"]*"/,
                inside: { 'foo': { pattern: /\$\w+/, inside: { 'punctuation': /\$/ } }, 'bar': /!/ }
            },
            'keyword': { pattern: /<[^>]*>/, inside: { 'number': /\d+/ } }
        };
        Prism.languages.test_alias = {
            'foo': { pattern: /@\w+/, alias: ['bar', 'number', 'keyword'] },
            'qux': { pattern: /~\w+/, alias: 'variable' },
            'string': { pattern: /'\w*'/, alias: 'keyword' }
        };
    )js"), &error);
    // The grammars live in the shared engine, so a failure here makes the exactSpans rows that
    // name them fail too.
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestBridge::samplesMatchNode_data()
{
    QTest::addColumn<QString>("file");
    // Each row is named after the file, extension included, and the reference is looked up by that
    // same name.
    for (const QString &file : sampleFiles())
        QTest::newRow(qPrintable(file)) << file;
}

void TestBridge::samplesMatchNode()
{
    QFETCH(QString, file);
    QVERIFY2(nodeTokens().contains(file),
             qPrintable(QStringLiteral("%1 has no Node reference in %2").arg(file, TARNWICK_NODE_TOKENS)));

    const QString text = QString::fromUtf8(readFile(QDir(samplesDirectory).filePath(file)));
    const auto [id, grammar] = idAndGrammarOf(file);
    QString error;
    const Spans actual = tokens(id, grammar, text, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Spans expected = spansFromJson(nodeTokens().value(file).toArray());

    // Without this check an empty result would pass whenever the reference for the sample is empty
    // too.
    QVERIFY2(!actual.isEmpty(), "Qt's engine gives no span for the sample");
    QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected, text)));
}

void TestBridge::generatedTextsMatchNode_data()
{
    samplesMatchNode_data();
}

// Longer texts than the samples, with long stretches that no token takes
// and stretches that start right after a token: the ways our tokenizer
// searches differ most from cutting the text up as Prism does.
void TestBridge::generatedTextsMatchNode()
{
    QFETCH(QString, file);
    // A missing key gives an empty object, which fails with a message naming the file.
    const QJsonObject reference = nodeTokens().value(QStringLiteral("generated/") + file).toObject();
    QVERIFY2(!reference.isEmpty(), qPrintable(QStringLiteral("%1 has no generated text in %2").arg(file, TARNWICK_NODE_TOKENS)));

    const QString text = reference.value(QStringLiteral("text")).toString();
    const auto [id, grammar] = idAndGrammarOf(file);
    QString error;
    const Spans actual = tokens(id, grammar, text, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Spans expected = spansFromJson(reference.value(QStringLiteral("spans")).toArray());
    QVERIFY2(actual == expected, qPrintable(firstDifference(actual, expected, text)));
}

// The tokenizer searches a long stretch without cutting it out of the text;
// in this engine, as in Node, that must find exactly what searching the
// cut-out stretch finds, for every pattern of every grammar.
void TestBridge::stretchSearchMatchesCutOut()
{
    QString error;
    // Loads the check script into the shared engine; the next call runs it and returns a map with
    // "failures", "patterns" and "matches".
    evaluateInScriptEngine(QString::fromUtf8(readFile(QStringLiteral(TARNWICK_STRETCH_SEARCH_CHECK))), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QVariantMap summary = evaluateInScriptEngine(QStringLiteral("checkStretchSearch(20261213)"), &error).toMap();
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QStringList failures = summary.value(QStringLiteral("failures")).toStringList();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    // These lower bounds catch a check that passes only because it tried almost nothing.
    QVERIFY(summary.value(QStringLiteral("patterns")).toInt() > 1000);
    QVERIFY(summary.value(QStringLiteral("matches")).toInt() > 10000);
}

// The same for a table of escapes, bare and quantified, beside assertions
// that look back: the rewritten first position must mean here what the
// original means here. This engine has no lookbehinds and reads patterns with
// the u flag wrongly, so the table leaves those out; Node runs them all
// (escape_table_matches_cut_out).
void TestBridge::escapeTableMatchesCutOut()
{
    QString error;
    evaluateInScriptEngine(QString::fromUtf8(readFile(QStringLiteral(TARNWICK_ESCAPE_TABLE_CHECK))), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QVariantMap summary = evaluateInScriptEngine(QStringLiteral("checkEscapeTable(20261213)"), &error).toMap();
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QStringList failures = summary.value(QStringLiteral("failures")).toStringList();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));

    // A left-out pattern is written "/source/flags: why".
    static const QRegularExpression beyondThisEngine(QStringLiteral(R"(\(\?<[=!]|/u: )"));
    QStringList unexplained;
    for (const QString &rejected : summary.value(QStringLiteral("rejected")).toStringList()) {
        if (!beyondThisEngine.match(rejected).hasMatch())
            unexplained.append(rejected);
    }
    // The message lists at most the first 20 unexplained entries.
    QVERIFY2(unexplained.isEmpty(), qPrintable(unexplained.mid(0, 20).join(QLatin1Char('\n'))));
    QVERIFY(summary.value(QStringLiteral("patterns")).toInt() > 5000);
    QVERIFY(summary.value(QStringLiteral("matches")).toInt() > 100000);
}

void TestBridge::catalogueGrammarsExist()
{
    QSet<QString> names = catalogueGrammars();
    // With an empty catalogue, the sample base names are checked instead, so the test still has
    // names to look up.
    if (names.isEmpty()) {
        for (const QString &file : sampleFiles())
            names.insert(QFileInfo(file).completeBaseName());
    }
    QVERIFY(!names.isEmpty());

    QStringList missing;
    for (const QString &name : std::as_const(names)) {
        // hasOwnProperty.call ignores inherited names such as toString, and the typeof test rules
        // out function members of Prism.languages such as extend; literal() lets any name be
        // quoted.
        const QString isGrammar = QStringLiteral("Object.prototype.hasOwnProperty.call(Prism.languages, %1)"
                                                 " && typeof Prism.languages[%1] === 'object'").arg(literal(name));
        if (!evaluateInScriptEngine(isGrammar).toBool())
            missing.append(name);
    }
    // Sorted because the order of iterating a QSet is not fixed.
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no grammar named: ") + missing.join(QStringLiteral(", "))));
}

void TestBridge::samplesCoverCatalogue()
{
    if (builtInLanguages().isEmpty())
        QSKIP("the built-in catalogue is empty");

    QSet<QString> covered;
    for (const QString &file : sampleFiles())
        covered.insert(QFileInfo(file).completeBaseName());

    QStringList uncovered;
    // Each catalogue grammar needs a sample whose base name equals it.
    for (const QString &grammar : catalogueGrammars()) {
        if (!covered.contains(grammar))
            uncovered.append(grammar);
    }
    // The bridge picks Objective-C++'s grammar by the record's id.
    for (const QJsonValue &record : builtInLanguages()) {
        const QString id = record.toObject().value(QLatin1String("id")).toString();
        // An objectivecpp sample covers only that id; the objectivec grammar needs its own sample
        // through the loop above.
        if (id == QLatin1String("objectivecpp") && !covered.contains(id))
            uncovered.append(id);
    }
    uncovered.sort();
    QVERIFY2(uncovered.isEmpty(), qPrintable(QStringLiteral("no sample for: ") + uncovered.join(QStringLiteral(", "))));
}

// Prism builds patterns out of other patterns' `source`; whatever the engine
// does underneath, the text it reads back must be the one a conforming engine
// gives, and a pattern rebuilt from it must match what the original matches.
void TestBridge::regexpSource_data()
{
    // Expression is JavaScript that yields a RegExp, source is what its `source` must read, and
    // subject is a text the pattern rebuilt from that source must match.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("subject");

    QTest::newRow("escaped slash") << R"(/a\/b/)" << R"(a\/b)" << "a/b";
    QTest::newRow("slash in a class") << R"(/[/]x/)" << R"([/]x)" << "/x";
    QTest::newRow("escaped slash in a class") << R"(/[^\/]+/)" << R"([^\/]+)" << "abc";
    QTest::newRow("backslash or slash in a class") << R"(/[\\/]/)" << R"([\\/])" << "/";
    QTest::newRow("escaped backslash, escaped slash") << R"(/\\\//)" << R"(\\\/)" << R"(\/)";
    QTest::newRow("line comment") << R"(/\/\/.*/)" << R"(\/\/.*)" << "// note";
    // The engine must escape the slash the constructor was given: the pattern text a/b must read
    // back as a\/b.
    QTest::newRow("bare slash given to the constructor") << R"(new RegExp("a/b"))" << R"(a\/b)" << "a/b";
    QTest::newRow("class and bare slash given to the constructor") << R"(new RegExp("[/]/"))" << R"([/]\/)" << "//";
    QTest::newRow("no slash at all") << R"(/a\\b+/)" << R"(a\\b+)" << R"(a\bb)";
    // Built like Prism grammars are: "<\/?" from the literal plus "b>" gives <\/?b>, which matches
    // "</b>".
    QTest::newRow("composed like a grammar") << R"(RegExp(/<\/?/.source + "b>"))" << R"(<\/?b>)" << "</b>";
}

void TestBridge::regexpSource()
{
    QFETCH(QString, expression);
    QFETCH(QString, source);
    QFETCH(QString, subject);

    QString error;
    // %1 is put in as raw code and %2 as a quoted literal; the function returns the source,
    // whether the rebuilt pattern matches the subject, and the rebuilt pattern's own source.
    const QVariantList result = evaluateInScriptEngine(QStringLiteral(R"js(
        (function (subject) {
            var pattern = %1;
            var rebuilt = new RegExp(pattern.source);
            return [pattern.source, rebuilt.test(subject), rebuilt.source];
        })(%2)
    )js").arg(expression, literal(subject)), &error).toList();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(result.size(), 3);
    QCOMPARE(result.at(0).toString(), source);
    QVERIFY2(result.at(1).toBool(), "the rebuilt pattern does not match");
    // The rebuilt source must equal the original, so a source that is read back and rebuilt many
    // times does not drift.
    QCOMPARE(result.at(2).toString(), source);
}

// The guard must wrap the engine's getter when, and only when, the engine
// shows the fault, and on an engine without it change no result at all.
// Each row prepares a fresh engine, then evaluates the guard.
void TestBridge::guardRepairsOnlyTheFault_data()
{
    QTest::addColumn<QString>("preparation");

    // Evaluating an empty string gives undefined rather than an error, so this row tests the
    // engine with nothing changed.
    QTest::newRow("engine as shipped") << QString();
    // Where the engine escapes every slash, this stand-in hands back each
    // pattern exactly as written: not conforming, but not the fault either.
    QTest::newRow("engine that keeps the written pattern") << QStringLiteral(R"js(
        (function () {
            var native = Object.getOwnPropertyDescriptor(RegExp.prototype, 'source').get;
            var escapesEverySlash = new RegExp('\\/').source === '\\\\/';
            Object.defineProperty(RegExp.prototype, 'source', {
                get: function () {
                    var text = native.call(this);
                    return escapesEverySlash ? text.replace(/\\\//g, '/') : text;
                },
                configurable: true
            });
        })();
    )js");
    // Once repaired, the engine conforms, so a second guard must keep its hands off.
    QTest::newRow("engine already guarded") << guardScript();
}

void TestBridge::guardRepairsOnlyTheFault()
{
    QFETCH(QString, preparation);

    // A new engine for each row, so a getter changed by one row's preparation or guard cannot
    // reach the next row or the tokenizer's engine.
    QJSEngine engine;
    const QJSValue prepared = engine.evaluate(preparation);
    QVERIFY2(!prepared.isError(), qPrintable(prepared.toString()));

    const QString readSources = QStringLiteral(
        R"js([/a\/b/.source, new RegExp('a/b').source, /[/]x/.source, /\\\//.source].join(' '))js");
    // Saves the current getter in the global getterBefore, then sets faulty when the literal
    // /a\/b/ reads back with a doubled backslash, a\\/b, while new RegExp('a/b') reads a\/b.
    const QJSValue before = engine.evaluate(QStringLiteral(R"js(
        var getterBefore = Object.getOwnPropertyDescriptor(RegExp.prototype, 'source').get;
        /a\/b/.source === 'a\\\\/b' && new RegExp('a/b').source === 'a\\/b';
    )js"));
    QVERIFY2(!before.isError(), qPrintable(before.toString()));
    const bool faulty = before.toBool();
    // Saved before the guard runs, so an engine without the fault can be checked for reading every
    // source exactly as before.
    const QString sourcesBefore = engine.evaluate(readSources).toString();

    const QJSValue guarded = engine.evaluate(guardScript());
    QVERIFY2(!guarded.isError(), qPrintable(guarded.toString()));

    const bool replaced = engine.evaluate(QStringLiteral(
        "Object.getOwnPropertyDescriptor(RegExp.prototype, 'source').get !== getterBefore")).toBool();
    // The guard must swap the getter exactly when the fault was seen; a swap on an engine without
    // the fault also fails here.
    QCOMPARE(replaced, faulty);
    // The conforming reading of the four patterns in readSources, in the same order.
    const QString conforming = QStringLiteral(R"(a\/b a\/b [/]x \\\/)");
    QCOMPARE(engine.evaluate(readSources).toString(), faulty ? conforming : sourcesBefore);
}

void TestBridge::exactSpans_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("grammar");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Spans>("expected");

    const QString op = QStringLiteral("operator");
    const QString string = QStringLiteral("string");
    const QString keyword = QStringLiteral("keyword");
    const QString number = QStringLiteral("number");

    // Traced on "int main() { return 0; }": "()" at 8 becomes one operator span of length 2,
    // punctuation comes out as operator, and the spaces at 3, 10, 12, 19 and 22 have no span.
    QTest::newRow("self-test line") << "cpp" << "cpp" << "int main() { return 0; }"
                                    << Spans{{0, 3, keyword}, {4, 4, "function"}, {8, 2, op}, {11, 1, op},
                                             {13, 6, keyword}, {20, 1, number}, {21, 1, op}, {23, 1, op}};
    // The punctuation "();" at 1 to 3 becomes one operator span of length 3.
    QTest::newRow("adjacent punctuation merges") << "cpp" << "cpp" << "f();"
                                                 << Spans{{0, 1, "function"}, {1, 3, op}};
    QTest::newRow("adjacent punctuation tokens merge") << "x" << "test_unmapped" << ";;," << Spans{{0, 3, op}};
    // The uncovered space at 1 keeps the two operator spans apart.
    QTest::newRow("uncovered text separates one kind") << "x" << "test_unmapped" << "; ;"
                                                       << Spans{{0, 1, op}, {2, 1, op}};
    // "##" matches the unmapped type foo and gets no span, yet ";" is still reported at 2.
    QTest::newRow("unmapped type advances the position") << "x" << "test_unmapped" << "##;" << Spans{{2, 1, op}};
    QTest::newRow("constructor is no kind") << "x" << "test_unmapped" << "ctor;" << Spans{{4, 1, op}};
    QTest::newRow("toString is no kind") << "x" << "test_unmapped" << "tos;" << Spans{{3, 1, op}};
    QTest::newRow("unmapped aliases give no kind") << "x" << "test_unmapped" << "%;" << Spans{{1, 1, op}};
    // Traced: the string runs from 1 to 8; its inner "$" at 4 keeps its operator kind, while the
    // unmapped "y" and "!" take the string kind and merge with "z\"" into one span of length 4
    // from 5.
    QTest::newRow("unmapped inside a string takes its kind")
        << "x" << "test_nested" << R"(a"x $y!z")" << Spans{{1, 3, string}, {4, 1, op}, {5, 4, string}};
    QTest::newRow("mapped inside a keyword keeps its own kind")
        << "x" << "test_nested" << "<1 2>"
        << Spans{{0, 1, keyword}, {1, 1, number}, {2, 1, keyword}, {3, 1, number}, {4, 1, keyword}};
    // The plain "b" inside the interpolation takes the enclosing string's kind, and "${" merges
    // into one operator span of length 2.
    QTest::newRow("interpolation inside a template string")
        << "javascript" << "javascript" << "`a${b}c`"
        << Spans{{0, 2, string}, {2, 2, op}, {4, 1, string}, {5, 1, op}, {6, 2, string}};
    // bar is skipped as unmapped, so the next alias, number, gives the kind.
    QTest::newRow("first mapped alias gives the kind") << "x" << "test_alias" << "@a" << Spans{{0, 2, number}};
    QTest::newRow("single alias") << "x" << "test_alias" << "~b" << Spans{{0, 2, "variable"}};
    QTest::newRow("mapped type wins over its alias") << "x" << "test_alias" << "'c'" << Spans{{0, 3, string}};
    // None of these rows may give spans or an error; with the id cpp, an empty or unknown grammar
    // does not fall back to C++.
    QTest::newRow("empty text") << "cpp" << "cpp" << "" << Spans{};
    QTest::newRow("grammar Prism lacks") << "cpp" << "nosuch" << "int x;" << Spans{};
    QTest::newRow("empty grammar") << "cpp" << "" << "int x;" << Spans{};
    // Unlike the objectivecpp id in spansAtPlaces, the objectivec id with an empty grammar gives
    // nothing.
    QTest::newRow("empty grammar for Objective-C") << "objectivec" << "" << "@end" << Spans{};
    QTest::newRow("empty id and grammar") << "" << "" << "int x;" << Spans{};
    QTest::newRow("grammar named after a helper function") << "cpp" << "extend" << "int x;" << Spans{};
    QTest::newRow("grammar named after an inherited property") << "cpp" << "hasOwnProperty" << "int x;" << Spans{};
}

void TestBridge::exactSpans()
{
    QFETCH(QString, id);
    QFETCH(QString, grammar);
    QFETCH(QString, text);
    QFETCH(Spans, expected);

    QString error;
    const Spans actual = tokens(id, grammar, text, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(actual, expected);
}

void TestBridge::spansAtPlaces_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("grammar");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Expectations>("expectations");

    // One text shared by the Objective-C++ rows below; it holds an @-string with escaped quotes
    // and two type names.
    const QString objectiveCpp = QStringLiteral(R"(NSString *s = @"hi \"x\""; UIView *v;)");
    const Expectations objectiveCppSpans{{R"(@"hi \"x\"")", "string"}, {"NSString", "type"}, {"UIView", "type"}};
    // With the id objectivecpp, the expectations stay the same whether the grammar given is
    // objectivec, empty or python.
    QTest::newRow("Objective-C++ by its record") << "objectivecpp" << "objectivec" << objectiveCpp << objectiveCppSpans;
    QTest::newRow("Objective-C++ without a grammar") << "objectivecpp" << "" << objectiveCpp << objectiveCppSpans;
    QTest::newRow("Objective-C++ with another grammar") << "objectivecpp" << "python" << objectiveCpp << objectiveCppSpans;
    // C++ gives "@" no span, and the string span starts after it, at the quote.
    QTest::newRow("C++ knows no Objective-C")
        << "cpp" << "cpp" << objectiveCpp
        << Expectations{{"@", ""}, {R"("hi \"x\"")", "string"}, {"NSString", ""}, {"UIView", ""}};
    QTest::newRow("Objective-C")
        << "objectivec" << "objectivec" << "@interface Box : NSObject\n@property UIView *view;\n@end\nBOOL ok = YES;"
        << Expectations{{"@interface", "keyword"}, {"NSObject", "type"}, {"@property", "keyword"},
                        {"UIView", "type"}, {"@end", "keyword"}, {"BOOL", "keyword"}, {"YES", "keyword"}};

    // Characters outside the Basic Multilingual Plane take two UTF-16 units
    // in the script and in QString alike.
    QTest::newRow("emoji before a comment")
        << "javascript" << "javascript" << "x = \"\U0001F600\"; // note"
        << Expectations{{"\"\U0001F600\"", "string"}, {"// note", "comment"}};
    QTest::newRow("emoji in a comment before code")
        << "cpp" << "cpp" << "// \U0001F600 smile \U0001F389\nint x = 1;"
        << Expectations{{"// \U0001F600 smile \U0001F389", "comment"}, {"int", "keyword"}, {"1", "number"}};
    QTest::newRow("astral identifier")
        << "javascript" << "javascript" << "let \U0001D518 = 1; /* \U0001D518 */"
        << Expectations{{"let", "keyword"}, {"1", "number"}, {"/* \U0001D518 */", "comment"}};
    QTest::newRow("emoji in a Python string")
        << "python" << "python" << "s = \"\U0001F44D\"  # note\nx = 2"
        << Expectations{{"\"\U0001F44D\"", "string"}, {"# note", "comment"}, {"2", "number"}};
}

void TestBridge::spansAtPlaces()
{
    QFETCH(QString, id);
    QFETCH(QString, grammar);
    QFETCH(QString, text);
    QFETCH(Expectations, expectations);

    QString error;
    const Spans spans = tokens(id, grammar, text, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    for (const Expectation &expectation : expectations) {
        // Only the needle's first occurrence is checked, and the position counts UTF-16 units; for
        // example "\"\U0001F600\"" is four units long.
        const int position = text.indexOf(expectation.needle);
        QVERIFY2(position >= 0, qPrintable(expectation.needle));
        // The first span that contains the needle's first character, if any.
        const auto covering = std::find_if(spans.cbegin(), spans.cend(), [position](const Span &span) {
            return span.start <= position && position < span.start + span.length;
        });
        const QString found = covering == spans.cend() ? QStringLiteral("no span") : describe(*covering);
        const QString message = QStringLiteral("\"%1\" at %2: found %3").arg(expectation.needle).arg(position).arg(found);
        if (expectation.kind.isEmpty()) {
            // An empty kind requires that no span covers that character.
            QVERIFY2(covering == spans.cend(), qPrintable(message));
        } else {
            // The covering span must start at the needle, have exactly the needle's length in
            // UTF-16 units, and carry the wanted kind.
            const Span wanted{position, int(expectation.needle.size()), expectation.kind};
            QVERIFY2(covering != spans.cend() && *covering == wanted, qPrintable(message));
        }
    }
}

// Generates main: the offscreen platform unless QT_QPA_PLATFORM is set, the test environment built
// before the test object, and endTestProcess choosing how the process exits.
TARNWICK_TEST_MAIN(TestBridge)
#include "tst_bridge.moc"
