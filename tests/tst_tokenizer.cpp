#include "TestSupport.h"

#include "syntax/ScriptTokenizer.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

#include <memory>
#include <optional>

// The script engine's thread: requests and answers, the time budget, and
// stopping. Each test makes a tokenizer of its own with a small script.
class TokenizerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersComeOnTheAskingThread();
    void newerRequestReplacesWaitingOne();
    void requestsOfOthersAreKept();
    void answerForGoneReceiverIsDropped();
    void forgottenRequestIsNeverAnswered();
    void overlongCallIsInterruptedAndEngineStaysUsable();
    void stoppingEndsALongCallAtOnce();
    void searchOutOfReachGivesUpTheEngine();
    void evaluationErrorIsReportedAndLogged();
};

namespace {

using Outcome = ScriptTokenizer::Result::Outcome;

// aeTokens of the test scripts: "slow N" keeps the engine busy for N
// milliseconds, "loop" never ends, anything else gives one keyword span as
// long as the text and counts the calls.
const QString testScript = QStringLiteral(R"js(
    globalThis.calls = 0;
    globalThis.aeTokens = function (id, grammar, text) {
        ++calls;
        if (text.indexOf('slow ') === 0) {
            var until = Date.now() + Number(text.slice(5));
            while (Date.now() < until) {}
        } else if (text === 'loop') {
            for (;;) {}
        }
        return [[0, text.length, 'keyword']];
    };
)js");

ScriptTokenizer::Request requestFor(const QString &text)
{
    return {QStringLiteral("id"), QStringLiteral("grammar"), text};
}

QVariant evaluateIn(ScriptTokenizer &tokenizer, const QString &source)
{
    QVariant value;
    tokenizer.withEngine([&](QJSEngine &engine) { value = engine.evaluate(source).toVariant(); });
    return value;
}

} // namespace

void TokenizerTest::answersComeOnTheAskingThread()
{
    ScriptTokenizer tokenizer(testScript);
    QObject receiver;
    QThread *answeredOn = nullptr;
    QList<TokenSpan> spans;
    tokenizer.request(&receiver, requestFor(QStringLiteral("abc")), [&](const ScriptTokenizer::Result &result) {
        answeredOn = QThread::currentThread();
        spans = result.spans;
    });
    QTRY_VERIFY(answeredOn);
    QCOMPARE(answeredOn, QThread::currentThread());
    QCOMPARE(spans, (QList<TokenSpan>{{0, 3, TokenKind::Keyword}}));
}

void TokenizerTest::newerRequestReplacesWaitingOne()
{
    ScriptTokenizer tokenizer(testScript);
    QObject busy;
    QObject receiver;
    bool busyAnswered = false;
    QStringList answered;
    tokenizer.request(&busy, requestFor(QStringLiteral("slow 400")), [&](const ScriptTokenizer::Result &) {
        busyAnswered = true;
    });
    for (const QString &text : {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}) {
        tokenizer.request(&receiver, requestFor(text), [&answered, text](const ScriptTokenizer::Result &result) {
            QCOMPARE(result.outcome, Outcome::Spans);
            answered.append(text);
        });
    }
    QTRY_COMPARE(answered, QStringList{QStringLiteral("third")});
    QVERIFY(busyAnswered);
    QTest::qWait(100);
    QCOMPARE(answered, QStringList{QStringLiteral("third")});
}

void TokenizerTest::requestsOfOthersAreKept()
{
    ScriptTokenizer tokenizer(testScript);
    QObject first;
    QObject second;
    QStringList answered;
    tokenizer.request(&first, requestFor(QStringLiteral("slow 200")), [&](const ScriptTokenizer::Result &) {
        answered.append(QStringLiteral("first"));
    });
    tokenizer.request(&second, requestFor(QStringLiteral("x")), [&](const ScriptTokenizer::Result &) {
        answered.append(QStringLiteral("second"));
    });
    QTRY_COMPARE(answered, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

void TokenizerTest::answerForGoneReceiverIsDropped()
{
    ScriptTokenizer tokenizer(testScript);
    auto receiver = std::make_unique<QObject>();
    bool answered = false;
    tokenizer.request(receiver.get(), requestFor(QStringLiteral("slow 200")),
                      [&](const ScriptTokenizer::Result &) { answered = true; });
    // Gone while its text is being tokenised: the answer finds nobody.
    QTest::qWait(50);
    receiver.reset();
    QTRY_COMPARE(tokenizer.tokenizeNow(requestFor(QStringLiteral("after"))).outcome, Outcome::Spans);
    QTest::qWait(100);
    QVERIFY(!answered);
}

void TokenizerTest::forgottenRequestIsNeverAnswered()
{
    ScriptTokenizer tokenizer(testScript);
    const int callsBefore = evaluateIn(tokenizer, QStringLiteral("calls")).toInt();
    QObject busy;
    QObject receiver;
    bool answered = false;
    tokenizer.request(&busy, requestFor(QStringLiteral("slow 200")), [](const ScriptTokenizer::Result &) {});
    tokenizer.request(&receiver, requestFor(QStringLiteral("x")), [&](const ScriptTokenizer::Result &) { answered = true; });
    tokenizer.forget(&receiver);
    QCOMPARE(tokenizer.tokenizeNow(requestFor(QStringLiteral("after"))).outcome, Outcome::Spans);
    QTest::qWait(300);
    QVERIFY(!answered);
    // The forgotten text never reached the script.
    QCOMPARE(evaluateIn(tokenizer, QStringLiteral("calls")).toInt(), callsBefore + 2);
}

void TokenizerTest::overlongCallIsInterruptedAndEngineStaysUsable()
{
    ScriptTokenizer tokenizer(testScript, std::chrono::milliseconds(300));
    QCOMPARE(tokenizer.budget(), std::chrono::milliseconds(300));

    const ScriptTokenizer::Result interrupted = tokenizer.tokenizeNow(requestFor(QStringLiteral("loop")));
    QCOMPARE(interrupted.outcome, Outcome::TimedOut);
    QVERIFY(interrupted.spans.isEmpty());

    // A call within the budget, after the interrupted one, runs as usual.
    const ScriptTokenizer::Result next = tokenizer.tokenizeNow(requestFor(QStringLiteral("slow 50")));
    QCOMPARE(next.outcome, Outcome::Spans);
    QCOMPARE(next.spans, (QList<TokenSpan>{{0, 7, TokenKind::Keyword}}));

    QObject receiver;
    std::optional<Outcome> answered;
    tokenizer.request(&receiver, requestFor(QStringLiteral("loop")),
                      [&](const ScriptTokenizer::Result &result) { answered = result.outcome; });
    QTRY_VERIFY(answered.has_value());
    QCOMPARE(*answered, Outcome::TimedOut);
    QCOMPARE(tokenizer.tokenizeNow(requestFor(QStringLiteral("x"))).outcome, Outcome::Spans);
}

// Quitting while a text that would never finish is being tokenised: the
// tokenizer goes at once and takes its thread with it.
void TokenizerTest::stoppingEndsALongCallAtOnce()
{
    auto tokenizer = std::make_unique<ScriptTokenizer>(testScript, std::chrono::hours(1));
    QObject receiver;
    bool answered = false;
    tokenizer->request(&receiver, requestFor(QStringLiteral("loop")), [&](const ScriptTokenizer::Result &) { answered = true; });
    QVERIFY(tokenizer->evaluationError().isEmpty());
    // The engine takes the request as soon as the script is in.
    QTest::qWait(200);

    QElapsedTimer stopping;
    stopping.start();
    tokenizer.reset();
    // Without the interruption this would never return; the bound only
    // keeps a failure from looking like a hang.
    QVERIFY2(stopping.elapsed() < 5000, qPrintable(QString::number(stopping.elapsed())));
    QTest::qWait(50);
    QVERIFY(!answered);
}

// One regular-expression search is one step for the engine, and no
// interruption reaches inside it; this one takes many seconds. Its engine
// is given up, the request is answered as timed out, and a fresh engine
// answers the next one while the search goes on.
void TokenizerTest::searchOutOfReachGivesUpTheEngine()
{
    ScriptTokenizer tokenizer(QStringLiteral(R"js(
        globalThis.aeTokens = function (id, grammar, text) {
            if (text === 'stuck')
                /\S.*(?:\n)(?:==+)(?=[ \t]*$)/m.exec('x'.repeat(150000));
            return [[0, text.length, 'keyword']];
        };
    )js"), std::chrono::milliseconds(300));
    QVERIFY(tokenizer.evaluationError().isEmpty());

    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(tokenizer.tokenizeNow(requestFor(QStringLiteral("stuck"))).outcome, Outcome::TimedOut);
    QVERIFY2(elapsed.elapsed() < 6000, qPrintable(QString::number(elapsed.elapsed())));

    const ScriptTokenizer::Result next = tokenizer.tokenizeNow(requestFor(QStringLiteral("next")));
    QCOMPARE(next.outcome, Outcome::Spans);
    QCOMPARE(next.spans, (QList<TokenSpan>{{0, 4, TokenKind::Keyword}}));
}

void TokenizerTest::evaluationErrorIsReportedAndLogged()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Prism initialization: SyntaxError")));
    ScriptTokenizer tokenizer(QStringLiteral("var = ;"));
    QVERIFY(tokenizer.evaluationError().startsWith(QStringLiteral("SyntaxError")));
    QVERIFY(tokenizer.isReady());
    const ScriptTokenizer::Result result = tokenizer.tokenizeNow(requestFor(QStringLiteral("x")));
    QCOMPARE(result.outcome, Outcome::Failed);
    QVERIFY(result.spans.isEmpty());
}

TARNWICK_TEST_MAIN(TokenizerTest)
#include "tst_tokenizer.moc"
