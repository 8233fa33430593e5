#include "TestSupport.h"

#include "syntax/ScriptTokenizer.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

#include <memory>
#include <optional>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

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
    void stoppingLeavesAStuckCallBehind_data();
    void stoppingLeavesAStuckCallBehind();
    void searchOutOfReachGivesUpTheEngine();
    void atMostOneEngineIsGivenUp();
    void evaluationErrorIsReportedAndLogged();
    void engineYieldsToTheGuiThread();
};

namespace {

using Outcome = ScriptTokenizer::Result::Outcome;

// aeTokens of the test scripts: "slow N" keeps the engine busy for N
// milliseconds, "loop" never ends, "gate" waits at the test's ScriptGate
// (out of reach of any interruption, as a long search is), anything else
// gives one keyword span as long as the text and counts the calls.
const QString testScript = QStringLiteral(R"js(
    globalThis.calls = 0;
    globalThis.aeTokens = function (id, grammar, text) {
        ++calls;
        if (text.indexOf('slow ') === 0) {
            var until = Date.now() + Number(text.slice(5));
            while (Date.now() < until) {}
        } else if (text === 'loop') {
            for (;;) {}
        } else if (text === 'gate') {
            gate.pass();
        }
        return [[0, text.length, 'keyword']];
    };
)js");

ScriptTokenizer::Request requestFor(const QString &text)
{
    return {QStringLiteral("id"), QStringLiteral("grammar"), text};
}

// Waits for the answers of every request made before: the engine answers in
// order, so once this one has come, they have all been delivered or dropped.
void waitForEarlierAnswers(ScriptTokenizer &tokenizer)
{
    QObject barrier;
    bool answered = false;
    tokenizer.request(&barrier, requestFor(QStringLiteral("barrier")), [&](const ScriptTokenizer::Result &) {
        answered = true;
    });
    QTRY_VERIFY(answered);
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
    ScriptGate gate(&tokenizer);
    QObject busy;
    QObject receiver;
    bool busyAnswered = false;
    QStringList answered;
    tokenizer.request(&busy, requestFor(QStringLiteral("gate")), [&](const ScriptTokenizer::Result &) {
        busyAnswered = true;
    });
    QVERIFY(gate.waitForArrival());
    for (const QString &text : {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}) {
        tokenizer.request(&receiver, requestFor(text), [&answered, text](const ScriptTokenizer::Result &result) {
            QCOMPARE(result.outcome, Outcome::Spans);
            answered.append(text);
        });
    }
    gate.open();
    waitForEarlierAnswers(tokenizer);
    QVERIFY(busyAnswered);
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
    ScriptGate gate(&tokenizer);
    auto receiver = std::make_unique<QObject>();
    bool answered = false;
    tokenizer.request(receiver.get(), requestFor(QStringLiteral("gate")),
                      [&](const ScriptTokenizer::Result &) { answered = true; });
    // Gone while its text is being tokenised: the answer finds nobody.
    QVERIFY(gate.waitForArrival());
    receiver.reset();
    gate.open();
    waitForEarlierAnswers(tokenizer);
    QVERIFY(!answered);
}

void TokenizerTest::forgottenRequestIsNeverAnswered()
{
    ScriptTokenizer tokenizer(testScript);
    ScriptGate gate(&tokenizer);
    const int callsBefore = evaluateIn(tokenizer, QStringLiteral("calls")).toInt();
    QObject busy;
    QObject receiver;
    bool answered = false;
    tokenizer.request(&busy, requestFor(QStringLiteral("gate")), [](const ScriptTokenizer::Result &) {});
    QVERIFY(gate.waitForArrival());
    tokenizer.request(&receiver, requestFor(QStringLiteral("x")), [&](const ScriptTokenizer::Result &) { answered = true; });
    tokenizer.forget(&receiver);
    gate.open();
    waitForEarlierAnswers(tokenizer);
    QVERIFY(!answered);
    // The forgotten text never reached the script: the gate's and the
    // barrier's did.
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
    QTRY_VERIFY(tokenizer->isBusy());

    QElapsedTimer stopping;
    stopping.start();
    tokenizer.reset();
    // Without the interruption this would never return; the bound only
    // keeps a failure from looking like a hang.
    QVERIFY2(stopping.elapsed() < 5000, qPrintable(QString::number(stopping.elapsed())));
    QVERIFY(!ScriptTokenizer::threadsLeftRunning());
    QCoreApplication::sendPostedEvents();
    QVERIFY(!answered);
}

// Quitting while a call is inside a search that no interruption reaches,
// in the engine in service or in one already given up: stopping does not
// wait for the search, and the thread, when its search ends, finds whole
// everything it shares with the tokenizer that is gone.
void TokenizerTest::stoppingLeavesAStuckCallBehind_data()
{
    QTest::addColumn<bool>("givenUp");
    QTest::newRow("engine in service") << false;
    QTest::newRow("engine given up") << true;
}

void TokenizerTest::stoppingLeavesAStuckCallBehind()
{
    QFETCH(bool, givenUp);
    auto tokenizer = std::make_unique<ScriptTokenizer>(testScript, std::chrono::milliseconds(200));
    ScriptGate gate(tokenizer.get());
    QObject receiver;
    std::optional<Outcome> answered;
    tokenizer->request(&receiver, requestFor(QStringLiteral("gate")),
                       [&](const ScriptTokenizer::Result &result) { answered = result.outcome; });
    QVERIFY(gate.waitForArrival());
    if (givenUp) {
        QTRY_VERIFY(answered.has_value());
        QCOMPARE(*answered, Outcome::TimedOut);
        QCOMPARE(tokenizer->enginesGivenUp(), 1);
    }

    // Were stopping to wait for the search, it would wait for the gate,
    // which opens only after stopping has returned.
    tokenizer.reset();
    QVERIFY(ScriptTokenizer::threadsLeftRunning());
    gate.openForGood();
    QTRY_VERIFY(!ScriptTokenizer::threadsLeftRunning());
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

// Each engine given up keeps a core and its memory until its search ends, so
// there is one at most. A second call stuck meanwhile is answered as timed
// out, its engine stays in service and the requests after it wait; once the
// first search ends, the second engine is given up and a fresh one answers.
void TokenizerTest::atMostOneEngineIsGivenUp()
{
    ScriptTokenizer tokenizer(testScript, std::chrono::milliseconds(200));
    QObject first;
    QObject second;
    QObject third;
    QList<Outcome> answers;
    const auto record = [&answers](const ScriptTokenizer::Result &result) { answers.append(result.outcome); };

    ScriptGate firstGate(&tokenizer);
    tokenizer.request(&first, requestFor(QStringLiteral("gate")), record);
    QVERIFY(firstGate.waitForArrival());
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(tokenizer.enginesGivenUp(), 1);

    ScriptGate secondGate(&tokenizer);
    tokenizer.request(&second, requestFor(QStringLiteral("gate")), record);
    QVERIFY(secondGate.waitForArrival());
    QTRY_COMPARE(answers.size(), 2);
    QCOMPARE(answers, (QList<Outcome>{Outcome::TimedOut, Outcome::TimedOut}));
    QCOMPARE(tokenizer.enginesGivenUp(), 1);

    // Waits behind the second call until the first engine is gone.
    tokenizer.request(&third, requestFor(QStringLiteral("x")), record);
    firstGate.openForGood();
    QTRY_COMPARE(answers.size(), 3);
    QCOMPARE(answers.last(), Outcome::Spans);
    QCOMPARE(tokenizer.enginesGivenUp(), 1);

    secondGate.openForGood();
    QTRY_COMPARE(tokenizer.enginesGivenUp(), 0);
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

// The engine's thread runs at a lower priority than the thread that made the
// tokenizer, so that a keystroke on a busy machine is not kept waiting.
void TokenizerTest::engineYieldsToTheGuiThread()
{
#ifdef Q_OS_LINUX
    ScriptTokenizer tokenizer(testScript);
    int engineNice = 0;
    tokenizer.withEngine([&engineNice](QJSEngine &) { engineNice = getpriority(PRIO_PROCESS, gettid()); });
    QVERIFY2(engineNice > getpriority(PRIO_PROCESS, gettid()), qPrintable(QString::number(engineNice)));
#else
    QSKIP("thread priorities are checked on Linux");
#endif
}

TARNWICK_TEST_MAIN(TokenizerTest)
#include "tst_tokenizer.moc"
