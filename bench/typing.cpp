// The longest time the GUI thread does not answer while someone types into a
// large document: bursts of keystrokes 40 ms apart with pauses of 400 ms
// between them (long enough for the highlighter to ask for new spans and get
// them), for about seven seconds, into a 100 KB JSON and a 350 KB C++
// document shown in a window. A timer due every 5 ms probes the event loop;
// the longest gap between two of its ticks, less the 5 ms, is the longest
// stall. The same typing into a bare QPlainTextEdit with the same text is
// measured in the same run, as what the toolkit itself costs; and the
// editor's typing three ways, each three times: with recovery snapshots as
// shipped, without them, and with one taken in every pause between bursts.

#include "BenchSupport.h"

#include "app/Window.h"
#include "documents/RecoveryStore.h"
#include "documents/WindowRecovery.h"
#include "editor/Editor.h"
#include "syntax/Syntax.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

constexpr int probeMilliseconds = 5;
constexpr int keyMilliseconds = 40;
constexpr int keysPerBurst = 8;
constexpr int pauseMilliseconds = 400;
constexpr int bursts = 15;
// Each way of keeping recovery snapshots is typed this many times, the ways
// in turn, so that other load on the machine falls on all of them alike.
constexpr int rounds = 3;

QString jsonText(qsizetype size)
{
    QString text = QStringLiteral("[\n");
    for (int i = 0; text.size() < size; ++i) {
        text += QStringLiteral("  {\"id\": %1, \"name\": \"item %1\", \"price\": %2.5, \"tags\": [\"a\", \"b\"], "
                               "\"active\": %3, \"parent\": null},\n")
                    .arg(i)
                    .arg(i * 7 % 1000)
                    .arg(i % 2 ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return text + QStringLiteral("  {}\n]\n");
}

struct Stalls
{
    double longest = 0;
    double ninetyNinth = 0;
    int answers = 0;
};

// Types bursts into the widget while the probe runs, and reports the gaps.
Stalls typeInto(QWidget *target, const std::function<bool()> &answered = {})
{
    QList<double> gaps;
    QElapsedTimer clock;
    clock.start();
    double lastTick = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        gaps.append(now - lastTick - probeMilliseconds);
        lastTick = now;
    });

    int answers = 0;
    int key = 0;
    QTimer typist;
    typist.setSingleShot(true);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        const char letter = "abcdefgh"[key % keysPerBurst];
        QTest::keyClick(target, letter);
        ++key;
        typist.start(key % keysPerBurst == 0 ? pauseMilliseconds : keyMilliseconds);
    });

    QTimer answerWatch;
    bool wasCurrent = true;
    QObject::connect(&answerWatch, &QTimer::timeout, [&] {
        if (!answered)
            return;
        const bool current = answered();
        if (current && !wasCurrent)
            ++answers;
        wasCurrent = current;
    });

    lastTick = clock.nsecsElapsed() / 1e6;
    probe.start(probeMilliseconds);
    typist.start(keyMilliseconds);
    answerWatch.start(20);
    while (key < bursts * keysPerBurst)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QTest::qWait(pauseMilliseconds * 3);
    probe.stop();
    typist.stop();
    answerWatch.stop();

    std::sort(gaps.begin(), gaps.end());
    Stalls stalls;
    stalls.longest = std::max(0.0, gaps.last());
    stalls.ninetyNinth = std::max(0.0, gaps.at(gaps.size() * 99 / 100));
    stalls.answers = answers;
    return stalls;
}

struct WindowRun
{
    Stalls stalls;
    double tokenising = 0; // ms from asking for the first colours to having them
    int snapshots = 0; // recovery snapshots taken while typing
    bool done = false;
};

// The same typing into the editor's own window, with the colours of the
// language, and recovery snapshots as the store in service keeps them (none
// without a store).
WindowRun typeIntoWindow(const QString &languageId, const QString &text)
{
    WindowRun run;
    Window window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return run;
    Editor *editor = window.currentEditor();
    editor->setPlainText(text);
    editor->syntax->setLanguage(languageId);
    QElapsedTimer firstColours;
    firstColours.start();
    editor->syntax->retokenize();
    if (!QTest::qWaitFor([editor] { return editor->syntax->isCurrent() && !editor->syntax->spans().isEmpty(); }, 60000))
        return run;
    run.tokenising = firstColours.nsecsElapsed() / 1e6;
    editor->moveCursor(QTextCursor::Start);
    editor->setFocus();

    // A snapshot is taken when the keeper stops waiting while the edits stay unsaved.
    SnapshotKeeper *keeper = SnapshotKeeper::of(editor);
    bool waiting = false;
    QTimer snapshotWatch;
    QObject::connect(&snapshotWatch, &QTimer::timeout, [&] {
        if (waiting && !keeper->isWaiting())
            ++run.snapshots;
        waiting = keeper->isWaiting();
    });
    snapshotWatch.start(1);
    run.stalls = typeInto(editor->viewport(), [editor] {
        return editor->syntax->isCurrent() && !editor->syntax->debounceTimer->isActive();
    });
    run.done = true;
    return run;
}

// The run with the median longest stall, with the median 99th percentile.
WindowRun medianOf(std::vector<WindowRun> runs)
{
    if (std::any_of(runs.begin(), runs.end(), [](const WindowRun &run) { return !run.done; }))
        return {};
    std::vector<double> ninetyNinths;
    for (const WindowRun &run : runs)
        ninetyNinths.push_back(run.stalls.ninetyNinth);
    std::sort(ninetyNinths.begin(), ninetyNinths.end());
    std::sort(runs.begin(), runs.end(),
              [](const WindowRun &a, const WindowRun &b) { return a.stalls.longest < b.stalls.longest; });
    WindowRun median = runs[runs.size() / 2];
    median.stalls.ninetyNinth = ninetyNinths[ninetyNinths.size() / 2];
    return median;
}

void measure(const QString &name, const QString &languageId, const QString &text)
{
    QPlainTextEdit bare;
    bare.resize(1000, 700);
    bare.setPlainText(text);
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare))
        return;
    bare.setFocus();
    const Stalls toolkit = typeInto(bare.viewport());
    bare.hide();

    // As shipped; without snapshots; and with a snapshot in every pause between bursts.
    RecoveryStore *store = recoveryStore();
    std::vector<WindowRun> shippedRuns, withoutRuns, everyPauseRuns;
    for (int round = 0; round < rounds; ++round) {
        shippedRuns.push_back(typeIntoWindow(languageId, text));
        setRecoveryStore(nullptr);
        withoutRuns.push_back(typeIntoWindow(languageId, text));
        setRecoveryStore(store);
        store->setDelay(std::chrono::milliseconds(pauseMilliseconds / 2));
        everyPauseRuns.push_back(typeIntoWindow(languageId, text));
        store->setDelay(RecoveryStore::defaultDelay);
    }
    const WindowRun shipped = medianOf(shippedRuns);
    const WindowRun without = medianOf(withoutRuns);
    const WindowRun everyPause = medianOf(everyPauseRuns);
    if (!shipped.done || !without.done || !everyPause.done)
        return;

    const Stalls &ours = shipped.stalls;
    out() << QStringLiteral("%1  longest stall %2 ms (99th percentile %3 ms), %4 colourings applied while typing "
                            "(each takes %7 ms from asking to colours);  bare QPlainTextEdit: longest %5 ms "
                            "(99th percentile %6 ms)\n")
                 .arg(name, -14)
                 .arg(ours.longest, 6, 'f', 1)
                 .arg(ours.ninetyNinth, 5, 'f', 1)
                 .arg(ours.answers)
                 .arg(toolkit.longest, 6, 'f', 1)
                 .arg(toolkit.ninetyNinth, 5, 'f', 1)
                 .arg(shipped.tokenising, 0, 'f', 0);
    const auto versus = [&without](const WindowRun &run) {
        return QStringLiteral("longest %1 ms (%2x), 99th percentile %3 ms (%4x), %5 snapshots")
            .arg(run.stalls.longest, 0, 'f', 1)
            .arg(run.stalls.longest / std::max(without.stalls.longest, 0.1), 0, 'f', 2)
            .arg(run.stalls.ninetyNinth, 0, 'f', 1)
            .arg(run.stalls.ninetyNinth / std::max(without.stalls.ninetyNinth, 0.1), 0, 'f', 2)
            .arg(run.snapshots);
    };
    out() << QStringLiteral("%1  medians of %8 rounds: recovery snapshots off: longest %2 ms, 99th percentile %3 ms;  "
                            "as shipped (%4 ms after the last edit): %5;  one in every pause (%6 ms after): %7\n")
                 .arg(QString(), -14)
                 .arg(without.stalls.longest, 0, 'f', 1)
                 .arg(without.stalls.ninetyNinth, 0, 'f', 1)
                 .arg(RecoveryStore::defaultDelay.count())
                 .arg(versus(shipped))
                 .arg(pauseMilliseconds / 2)
                 .arg(versus(everyPause))
                 .arg(rounds);
    out().flush();
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication application(argc, argv);
    scriptTokenizer()->evaluationError();

    out() << "Typing " << bursts << " bursts of " << keysPerBurst << " keys, " << keyMilliseconds << " ms apart, "
          << pauseMilliseconds << " ms between bursts; probe every " << probeMilliseconds << " ms\n";
    measure(QStringLiteral("JSON 100 KB"), QStringLiteral("json"), jsonText(100 * 1024));
    measure(QStringLiteral("C++ 350 KB"), QStringLiteral("cpp"), ringBufferSource(350 * 1024));
    return 0;
}
