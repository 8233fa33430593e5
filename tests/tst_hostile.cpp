#include "TestSupport.h"

#include "app/StartUp.h"
#include "languages/Catalogue.h"
#include "syntax/ScriptTokenizer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

// Texts within the length limit that once ended the whole program (the
// engine's collector overran on the long chain of tokens Prism keeps), ran
// for minutes, or took gigabytes: each must come back within the time budget,
// with spans, timed out, or with the call stack overflowing as it does in
// Node, and leave the engine usable for the next text; that includes the
// Markdown texts on which a single search runs for minutes, whose engine is
// given up for a fresh one. The tables are long: CTest runs them as several
// processes, each with a share of the rows (see isInThisShard()).
class HostileTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void endsWithinBudget_data();
    void endsWithinBudget();
    void denseLineInEveryGrammar_data();
    void denseLineInEveryGrammar();

private:
    // Spans, a timeout, or the call stack overflowing as it does in Node; in
    // time; and an engine ready for the next text.
    void checkEndsWithinBudget(const QString &grammar, const QString &text);

    std::unique_ptr<ScriptTokenizer> tokenizer;
};

namespace {

// Short, so that the rows that run out of time do so quickly.
constexpr std::chrono::milliseconds budget{1500};
// What the call may take past its budget: stopping the engine, handing the
// answer over, and a busy machine. Without the interruption these texts run
// for minutes or end the process.
constexpr qint64 slackMilliseconds = 8000;

QString repeated(const QString &unit, qsizetype length)
{
    QString text;
    text.reserve(length + unit.size());
    while (text.size() < length)
        text += unit;
    text.truncate(length);
    return text;
}

QString nested(const QString &open, const QString &close, int depth)
{
    return open.repeated(depth) + QLatin1Char('x') + close.repeated(depth);
}

} // namespace

void HostileTextTest::initTestCase()
{
    tokenizer = std::make_unique<ScriptTokenizer>(highlightingScript(), budget);
    QCOMPARE(tokenizer->evaluationError(), QString());
}

void HostileTextTest::endsWithinBudget_data()
{
    QTest::addColumn<QString>("grammar");
    QTest::addColumn<QString>("text");

    const QString denseLine = repeated(QStringLiteral("foo(bar, 'baz', 42) + x[i] * y; "), 450000);
    const QString deepNesting = nested(QStringLiteral("({["), QStringLiteral("]})"), 50000);
    const QString unterminated = repeated(QStringLiteral("\"'`/* <!-- x = \"a\\\" "), 200000);
    struct Row
    {
        QString grammar;
        QString what;
        QString text;
    };
    QList<Row> rows;
    // The grammars the dense line ended the program in, or that ran longest.
    for (const char *grammar : {"cpp", "c", "objectivec", "swift", "javascript", "typescript", "csharp", "php",
                                "scala", "haskell", "glsl", "django", "ruby", "sql", "perl", "markdown", "dot"}) {
        rows.append({QLatin1String(grammar), QStringLiteral("dense line"), denseLine});
    }
    for (const char *grammar : {"cpp", "javascript", "markdown", "perl", "dot", "csv"}) {
        rows.append({QLatin1String(grammar), QStringLiteral("deep nesting"), deepNesting});
        rows.append({QLatin1String(grammar), QStringLiteral("unterminated strings and comments"), unterminated});
    }
    rows.append({QStringLiteral("c"), QStringLiteral("quotes and backticks"), repeated(QStringLiteral("\"'`"), 16000)});
    rows.append({QStringLiteral("cpp"), QStringLiteral("hashes and words"), repeated(QStringLiteral("#x "), 50000)});
    rows.append({QStringLiteral("cpp"), QStringLiteral("runs of # and *"), repeated(QStringLiteral("##**#*"), 100000)});
    rows.append({QStringLiteral("objectivec"), QStringLiteral("runs of # and *"), repeated(QStringLiteral("##**#*"), 100000)});
    rows.append({QStringLiteral("swift"), QStringLiteral("backslashes"), QString(100000, QLatin1Char('\\'))});
    rows.append({QStringLiteral("csv"), QStringLiteral("ordinary rows"),
                 repeated(QStringLiteral("1,\"two, three\",4.5,six,\"seven\"\n"), 200000)});
    rows.append({QStringLiteral("markdown"), QStringLiteral("one long line"),
                 repeated(QStringLiteral("*a* _b_ `c` [d](e) **f** "), 120000)});

    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (isInThisShard(i))
            QTest::addRow("%s, %s", qPrintable(rows.at(i).grammar), qPrintable(rows.at(i).what)) << rows.at(i).grammar
                                                                                                << rows.at(i).text;
    }
}

void HostileTextTest::endsWithinBudget()
{
    QFETCH(QString, grammar);
    QFETCH(QString, text);
    checkEndsWithinBudget(grammar, text);
}

// The line that ended the program in more than thirty grammars, in every
// grammar of the catalogue.
void HostileTextTest::denseLineInEveryGrammar_data()
{
    QTest::addColumn<QString>("grammar");
    QTest::addColumn<QString>("text");

    const QString denseLine = repeated(QStringLiteral("foo(bar, 'baz', 42) + x[i] * y; "), 450000);
    QStringList grammars;
    for (const QJsonValue &record : builtInLanguages())
        grammars.append(record.toObject().value(QLatin1String("grammar")).toString());
    grammars.removeDuplicates();
    grammars.sort();
    for (qsizetype i = 0; i < grammars.size(); ++i) {
        if (isInThisShard(i))
            QTest::newRow(qPrintable(grammars.at(i))) << grammars.at(i) << denseLine;
    }
}

void HostileTextTest::denseLineInEveryGrammar()
{
    QFETCH(QString, grammar);
    QFETCH(QString, text);
    checkEndsWithinBudget(grammar, text);
}

void HostileTextTest::checkEndsWithinBudget(const QString &grammar, const QString &text)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const ScriptTokenizer::Result result = tokenizer->tokenizeNow({grammar, grammar, text});
    const qint64 took = elapsed.elapsed();
    QVERIFY2(result.outcome == ScriptTokenizer::Result::Outcome::Spans
                 || result.outcome == ScriptTokenizer::Result::Outcome::TimedOut
                 || (result.outcome == ScriptTokenizer::Result::Outcome::Failed
                     && result.description.contains(QLatin1String("RangeError"))),
             qPrintable(result.description));
    QVERIFY2(took < budget.count() + slackMilliseconds, qPrintable(QStringLiteral("%1 ms").arg(took)));

    // The engine is as good as before for the next text.
    const ScriptTokenizer::Result next = tokenizer->tokenizeNow({grammar, grammar, QStringLiteral("x = 1;\n")});
    QCOMPARE(next.outcome, ScriptTokenizer::Result::Outcome::Spans);

    // An engine given up is still inside its search, and a second text stuck
    // in one would wait for it to end: the next row gets a tokenizer of its
    // own, and this one's search ends with the process.
    // Its script is in before the next row's time starts.
    if (tokenizer->enginesGivenUp() > 0) {
        tokenizer = std::make_unique<ScriptTokenizer>(highlightingScript(), budget);
        QCOMPARE(tokenizer->evaluationError(), QString());
    }
}

TARNWICK_TEST_MAIN(HostileTextTest)
#include "tst_hostile.moc"
