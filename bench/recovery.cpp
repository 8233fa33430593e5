// What a recovery snapshot of a 50 MB document costs the GUI thread.
//
// The GUI thread takes the document's raw text and hands it to the store's
// writer; everything else (block separators to LF, UTF-8, the checksum of
// the disk bytes, the save file) happens on the writer's thread. Measured in
// the same run as what the toolkit itself costs for the same text: a bare
// deep copy of a QString of that size, QTextDocument::toRawText() and
// toPlainText(). Minor page faults are counted too, since a fresh 100 MB
// buffer is most of what a copy costs. Last, the longest gap in a 5 ms timer
// probe while the writer writes the snapshot, to show that writing does not
// hold up the GUI thread.

#include "BenchSupport.h"

#include "app/Window.h"
#include "documents/RecoveryStore.h"
#include "documents/WindowRecovery.h"
#include "editor/Editor.h"

#include <QTextDocument>
#include <QTimer>

#include <sys/resource.h>

namespace {

constexpr qsizetype documentLength = 50 * 1024 * 1024; // UTF-16 code units, one per character here
constexpr int runs = 5;

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Cost
{
    double milliseconds = 0;
    long faults = 0;
};

// The median time over the runs, with the page faults of the median run.
// What follows each run, untimed, is `after`'s.
Cost costOf(const std::function<void()> &work, const std::function<void()> &after = {})
{
    std::vector<std::pair<double, long>> samples;
    for (int i = 0; i < runs; ++i) {
        const long faultsBefore = minorFaults();
        const double time = millisecondsOf(work);
        samples.emplace_back(time, minorFaults() - faultsBefore);
        if (after)
            after();
    }
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2].first, samples[samples.size() / 2].second};
}

void report(const char *what, const Cost &cost, const Cost &bare)
{
    out() << QStringLiteral("  %1 %2 ms  (%3x the bare copy)  %4 page faults\n")
                 .arg(QLatin1String(what), -44)
                 .arg(cost.milliseconds, 7, 'f', 1)
                 .arg(cost.milliseconds / bare.milliseconds, 4, 'f', 2)
                 .arg(cost.faults);
    out().flush();
}

// The longest gap, less the 5 ms, between ticks of a timer while the writer
// finishes everything asked of it.
double longestStallWhileWriting(RecoveryStore *store)
{
    QElapsedTimer clock;
    clock.start();
    double lastTick = 0;
    double longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        longest = std::max(longest, now - lastTick - 5);
        lastTick = now;
    });
    probe.start(5);
    while (!store->waitForWrites(0))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    probe.stop();
    return longest;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication application(argc, argv);
    RecoveryStore *store = recoveryStore();

    const QString text = filled(QStringLiteral("    std::size_t head_ = 0, size_ = 0; // one line of a large file\n"),
                                documentLength);
    Window window;
    Editor *editor = window.currentEditor();
    editor->setPlainText(text);
    editor->document()->setModified(true);
    SnapshotKeeper *keeper = SnapshotKeeper::of(editor);

    out() << "One snapshot of a " << documentLength / (1024 * 1024) << " MB document (" << editor->blockCount()
          << " lines), median of " << runs << " runs; goal for the GUI thread: 16 ms\n";
    const Cost bare = costOf([&] { QString copy(text.constData(), text.size()); });
    report("bare deep copy of the QString", bare, bare);
    report("QTextDocument::toRawText()", costOf([&] { editor->document()->toRawText(); }), bare);
    report("QTextDocument::toPlainText()", costOf([&] { editor->document()->toPlainText(); }), bare);
    double writing = 0;
    const Cost onGuiThread = costOf([&] { keeper->writeNow(); },
                                    [&] { writing += millisecondsOf([&] { store->waitForWrites(); }); });
    report("snapshot, GUI thread (take text, hand over)", onGuiThread, bare);
    out() << QStringLiteral("  %1 %2 ms\n").arg(QStringLiteral("snapshot, writer thread (mean)"), -44).arg(writing / runs, 7, 'f', 1);

    keeper->writeNow();
    out() << QStringLiteral("  longest GUI-thread stall while the writer writes: %1 ms\n")
                 .arg(longestStallWhileWriting(store), 0, 'f', 1);
    out().flush();
    return 0;
}
