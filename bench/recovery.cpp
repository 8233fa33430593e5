// What a recovery snapshot of a 50 MB document costs the GUI thread, and
// what keeping the copy of the text that snapshots are taken from costs.
//
// The GUI thread hands the store's writer the document's text; everything
// else (block separators to LF, UTF-8, the checksum of the disk bytes, the
// save file) happens on the writer's thread. As shipped, the text is the
// tab's copy that follows every change of the document (DocumentMirror),
// handed over as its list of pieces; measured in the same run against
// taking the document's raw text whole, as snapshots did before, and
// against what the toolkit itself costs for the same text: a bare deep copy
// of a QString of that size, QTextDocument::toRawText() and toPlainText().
// Minor page faults are counted too, since a fresh 100 MB buffer is most of
// what a copy costs. Then the longest gap in a 5 ms timer probe while the
// writer writes a snapshot, to show that writing does not hold up the GUI
// thread.
//
// What following costs: opening the file and the first keystrokes in it,
// in a tab with the copy and in one without (made while no store was in
// service), in turns; and the peak memory of a process that opens the
// file, types and takes a snapshot, each way, in processes of their own so
// that neither inherits the other's peak.

#include "BenchSupport.h"

#include "app/Window.h"
#include "documents/EditorSnapshot.h"
#include "documents/RecoveryStore.h"
#include "documents/WindowRecovery.h"
#include "editor/Editor.h"

#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QTextDocument>
#include <QTimer>

#include <sys/resource.h>

#include <memory>

namespace {

constexpr qsizetype documentLength = 50 * 1024 * 1024; // UTF-16 code units, one per character here
constexpr int runs = 5;
constexpr int openingRounds = 5;
constexpr int keystrokes = 21;
constexpr auto memorySwitch = "--memory-of";

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
                 .arg(QLatin1String(what), -48)
                 .arg(cost.milliseconds, 7, 'f', 2)
                 .arg(cost.milliseconds / bare.milliseconds, 5, 'f', 3)
                 .arg(cost.faults);
    out().flush();
}

void line(const QString &what, const QString &figures)
{
    out() << QStringLiteral("  %1 %2\n").arg(what, -48).arg(figures);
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

QString writeDocument(const QTemporaryDir &directory)
{
    const QString path = directory.filePath(QStringLiteral("large.txt"));
    QFile file(path);
    const QString text = filled(QStringLiteral("    std::size_t head_ = 0, size_ = 0; // one line of a large file\n"),
                                documentLength);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.size())
        qFatal("cannot write the document");
    return path;
}

// A window whose tab follows its document with a copy for snapshots, or
// not: a tab made while no store is in service has none until its first
// snapshot.
std::unique_ptr<Window> windowFollowing(bool following)
{
    RecoveryStore *store = recoveryStore();
    if (!following)
        setRecoveryStore(nullptr);
    auto window = std::make_unique<Window>();
    setRecoveryStore(store);
    return window;
}

double keystroke(Editor *editor, int position)
{
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(position);
    editor->setTextCursor(cursor);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    return millisecondsOf([&] { QApplication::sendEvent(editor, &press); });
}

struct Opening
{
    double open = 0;
    double firstKey = 0;
    double laterKeys = 0; // median
};

Opening openAndType(Window *window, const QString &path)
{
    Opening opening;
    opening.open = millisecondsOf([&] { window->openFile(path); });
    Editor *editor = window->currentEditor();
    const int middle = editor->document()->characterCount() / 2;
    opening.firstKey = keystroke(editor, middle);
    std::vector<double> later;
    for (int i = 1; i < keystrokes; ++i)
        later.push_back(keystroke(editor, middle + i * 997));
    opening.laterKeys = median(later);
    return opening;
}

void benchOpeningAndTyping(const QString &path)
{
    std::vector<double> opens[2], firstKeys[2], laterKeys[2];
    for (int round = 0; round < openingRounds; ++round) {
        for (const bool following : {round % 2 == 1, round % 2 == 0}) {
            const std::unique_ptr<Window> window = windowFollowing(following);
            const Opening opening = openAndType(window.get(), path);
            opens[following].push_back(opening.open);
            firstKeys[following].push_back(opening.firstKey);
            laterKeys[following].push_back(opening.laterKeys);
        }
    }
    out() << "Opening it and typing into it, without the copy and with it, in turns, each first in every other "
             "round; medians of "
          << openingRounds << " rounds\n";
    const auto compare = [](const QString &what, const std::vector<double> *figures) {
        line(what, QStringLiteral("%1 ms without, %2 ms with: %3x")
                       .arg(median(figures[0]), 0, 'f', 3)
                       .arg(median(figures[1]), 0, 'f', 3)
                       .arg(median(figures[1]) / median(figures[0]), 0, 'f', 3));
    };
    compare(QStringLiteral("openFile"), opens);
    compare(QStringLiteral("first keystroke"), firstKeys);
    compare(QStringLiteral("keystroke after it (median of %1)").arg(keystrokes - 1), laterKeys);
}

void benchSnapshot(const QString &path, RecoveryStore *store)
{
    Window window;
    window.openFile(path);
    Editor *editor = window.currentEditor();
    keystroke(editor, editor->document()->characterCount() / 2);
    SnapshotKeeper *keeper = SnapshotKeeper::of(editor);
    const int wholeTextId = RecoveryStore::newSnapshotId();

    out() << "One snapshot of the " << documentLength / (1024 * 1024) << " MB document (" << editor->blockCount()
          << " lines), median of " << runs << " runs; goal for the GUI thread: 16 ms\n";
    const QString text = editor->document()->toRawText();
    const Cost bare = costOf([&] { QString copy(text.constData(), text.size()); });
    report("bare deep copy of the QString", bare, bare);
    report("QTextDocument::toRawText()", costOf([&] { editor->document()->toRawText(); }), bare);
    report("QTextDocument::toPlainText()", costOf([&] { editor->document()->toPlainText(); }), bare);

    double writingWhole = 0;
    const Cost wholeText = costOf([&] { store->write(wholeTextId, snapshotOf(editor), editor->diskBytes); },
                                  [&] { writingWhole += millisecondsOf([&] { store->waitForWrites(); }); });
    report("snapshot, GUI thread, text read whole (before)", wholeText, bare);
    double writing = 0;
    const Cost followed = costOf([&] { keeper->writeNow(); },
                                 [&] { writing += millisecondsOf([&] { store->waitForWrites(); }); });
    report("snapshot, GUI thread, the copy (as shipped)", followed, bare);
    line(QStringLiteral("  as shipped against before"),
         QStringLiteral("%1x").arg(followed.milliseconds / wholeText.milliseconds, 0, 'f', 4));
    line(QStringLiteral("snapshot, writer thread (mean)"),
         QStringLiteral("%1 ms before, %2 ms as shipped")
             .arg(writingWhole / runs, 0, 'f', 1)
             .arg(writing / runs, 0, 'f', 1));

    std::vector<double> stalls[2];
    for (int i = 0; i < runs; ++i) {
        store->write(wholeTextId, snapshotOf(editor), editor->diskBytes);
        stalls[0].push_back(longestStallWhileWriting(store));
        keeper->writeNow();
        stalls[1].push_back(longestStallWhileWriting(store));
    }
    store->remove(wholeTextId);
    line(QStringLiteral("longest GUI-thread stall while the writer writes"),
         QStringLiteral("%1 ms before, %2 ms as shipped (medians)")
             .arg(median(stalls[0]), 0, 'f', 1)
             .arg(median(stalls[1]), 0, 'f', 1));
}

// In a process of its own: opens the file, types, takes a snapshot the one
// way or the other and waits until it is written; prints the peak and the
// resident memory after.
int measureMemory(const QString &way, const QString &path)
{
    RecoveryStore *store = recoveryStore();
    const bool following = way == QLatin1String("copy");
    const std::unique_ptr<Window> window = windowFollowing(following);
    window->openFile(path);
    Editor *editor = window->currentEditor();
    keystroke(editor, editor->document()->characterCount() / 2);
    if (following)
        SnapshotKeeper::of(editor)->writeNow();
    else
        store->write(RecoveryStore::newSnapshotId(), snapshotOf(editor), editor->diskBytes);
    store->waitForWrites();
    out() << peakMemoryMiB() << ' ' << residentMiB() << Qt::endl;
    return 0;
}

void benchMemory(const QString &path)
{
    double peak[2] = {};
    double resident[2] = {};
    const QString ways[2] = {QStringLiteral("whole"), QStringLiteral("copy")};
    for (int following = 0; following < 2; ++following) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(memorySwitch), ways[following], path});
        if (!child.waitForFinished(300000) || child.exitCode() != 0) {
            out() << "the memory measurement failed\n";
            return;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        peak[following] = figures.value(0).toDouble();
        resident[following] = figures.value(1).toDouble();
    }
    const double textMiB = documentLength * sizeof(QChar) / (1024.0 * 1024.0);
    out() << "A process that opens it, types and takes one snapshot (the text in UTF-16: " << textMiB << " MiB)\n";
    line(QStringLiteral("peak memory"), QStringLiteral("%1 MiB before (text read whole), %2 MiB as shipped: %3 MiB more")
                                            .arg(peak[0], 0, 'f', 0)
                                            .arg(peak[1], 0, 'f', 0)
                                            .arg(peak[1] - peak[0], 0, 'f', 0));
    line(QStringLiteral("resident once written"),
         QStringLiteral("%1 MiB before, %2 MiB as shipped: %3 MiB more, %4x the text")
             .arg(resident[0], 0, 'f', 0)
             .arg(resident[1], 0, 'f', 0)
             .arg(resident[1] - resident[0], 0, 'f', 0)
             .arg((resident[1] - resident[0]) / textMiB, 0, 'f', 2));
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String(memorySwitch))
        return measureMemory(arguments.at(2), arguments.at(3));

    QTemporaryDir directory;
    const QString path = writeDocument(directory);
    out() << "A file of " << documentLength / (1024 * 1024) << " MB of C++ lines\n";
    benchSnapshot(path, recoveryStore());
    benchOpeningAndTyping(path);
    benchMemory(path);
    return 0;
}
