// Start-up as a user sees it: the time from starting a process to its window
// being shown, for the editor with no file and with a 350 KB C++ file, and
// for a bare program that shows an empty QMainWindow (and, for the file, the
// same window showing it in a QPlainTextEdit), measured in the same run; for
// the file, also the time until its colours are in. Each start is
// a fresh process, timed from outside: the child says "shown" (and
// "coloured") on its standard output the moment it gets there. Then the
// evaluation of the highlighting script in our engine, on its thread,
// against Node's evaluation of Prism's own components.
//
//   bench_startup                       all of it, a table of medians
//   bench_startup --child editor [FILE] one start of the editor
//   bench_startup --child bare [FILE]   one start of the bare program

#include "BenchSupport.h"

#include "app/Window.h"
#include "editor/Editor.h"
#include "syntax/ScriptTokenizer.h"
#include "syntax/Syntax.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int runs = 7;

void say(const char *word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
}

// Says "shown" at the window's first paint.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            say("shown");
        }
        return false;
    }
    bool painted = false;
};

// With a file: the same window showing it in a QPlainTextEdit, which is what
// any editor built on Qt's text widgets pays at the least.
int runBare(int argc, char **argv, const QString &path)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(1000, 700);
    if (!path.isEmpty()) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        auto *edit = new QPlainTextEdit;
        edit->setPlainText(QString::fromUtf8(file.readAll()));
        window.setCentralWidget(edit);
    }
    FirstPaint paint;
    window.installEventFilter(&paint);
    window.show();
    QTimer::singleShot(0, &application, [&] {
        if (!paint.painted)
            say("shown");
        application.quit();
    });
    return QApplication::exec();
}

// The editor's own start-up, in main's order, with its settings in a
// throw-away place.
int runEditor(int argc, char **argv, const QString &path)
{
    QApplication application(argc, argv);
    BenchEnvironment environment;
    Services services;
    Window window;
    if (!path.isEmpty())
        window.openFile(path);
    FirstPaint paint;
    window.installEventFilter(&paint);
    window.show();

    Syntax *syntax = window.currentEditor()->syntax;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &application, [&] {
        if (!paint.painted || !scriptTokenizer()->isReady())
            return;
        // Current with no spans means it ran out of time: said as coloured,
        // since nothing more will come.
        if (path.isEmpty() || syntax->isCurrent()) {
            if (!path.isEmpty())
                say("coloured");
            std::printf("evaluation %lld\n", static_cast<long long>(scriptTokenizer()->evaluationTime().count()));
            application.quit();
        }
    });
    poll.start(1);
    return QApplication::exec();
}

struct Start
{
    double shown = 0;
    double coloured = 0;
    double evaluation = 0;
};

Start startChild(const QStringList &arguments)
{
    Start start;
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(5);
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            const double now = timer.nsecsElapsed() / 1e6;
            if (line == "shown")
                start.shown = now;
            else if (line == "coloured")
                start.coloured = now;
            else if (line.startsWith("evaluation "))
                start.evaluation = line.mid(11).toDouble();
        }
    }
    return start;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Node's evaluation of Prism's core and components, as the bundle maker
// gathers them, in milliseconds.
double nodeEvaluation()
{
    const QString script = QStringLiteral(
        "const { prismOnly } = await import(process.argv[1]);"
        "const vm = await import('node:vm');"
        "const source = prismOnly();"
        "const context = vm.createContext({});"
        "const started = process.hrtime.bigint();"
        "vm.runInContext(source, context);"
        "console.log(Number(process.hrtime.bigint() - started) / 1e6);");
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral("--input-type=module"), QStringLiteral("-e"), script,
                                       QStringLiteral(TARNWICK_SOURCE_DIR "/tools/make-bundle.mjs")});
    node.waitForFinished(-1);
    return node.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenPlatform();
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        const QString path = argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString();
        if (QByteArray(argv[2]) == "bare")
            return runBare(argc, argv, path);
        return runEditor(argc, argv, path);
    }

    QCoreApplication application(argc, argv);
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("large.cpp"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(ringBufferSource(350 * 1024).toUtf8());
    }

    QList<double> bare, bareWithFile, empty, withFile, coloured, evaluation, node;
    for (int i = 0; i < runs; ++i) {
        // Interleaved, so that a busy moment of the machine falls on all alike.
        bare.append(startChild({QStringLiteral("--child"), QStringLiteral("bare")}).shown);
        bareWithFile.append(startChild({QStringLiteral("--child"), QStringLiteral("bare"), path}).shown);
        const Start noFile = startChild({QStringLiteral("--child"), QStringLiteral("editor")});
        empty.append(noFile.shown);
        evaluation.append(noFile.evaluation);
        const Start file = startChild({QStringLiteral("--child"), QStringLiteral("editor"), path});
        withFile.append(file.shown);
        coloured.append(file.coloured);
        node.append(nodeEvaluation());
    }

    out() << "Start to window shown (median of " << runs << " fresh processes, ms)\n"
          << QStringLiteral("  bare QMainWindow program        %1\n").arg(median(bare), 7, 'f', 1)
          << QStringLiteral("  Tarnwick, no file               %1   ratio to bare %2\n")
                 .arg(median(empty), 7, 'f', 1).arg(median(empty) / median(bare), 0, 'f', 2)
          << QStringLiteral("  Tarnwick, 350 KB C++ file       %1   ratio to bare %2\n")
                 .arg(median(withFile), 7, 'f', 1).arg(median(withFile) / median(bare), 0, 'f', 2)
          << QStringLiteral("  ... its colours in              %1\n").arg(median(coloured), 7, 'f', 1)
          << QStringLiteral("  bare program, the file in a QPlainTextEdit %1   Tarnwick's ratio to it %2\n")
                 .arg(median(bareWithFile), 7, 'f', 1).arg(median(withFile) / median(bareWithFile), 0, 'f', 2)
          << "Highlighting script evaluation (median, ms)\n"
          << QStringLiteral("  ours, Qt's engine, whole bundle %1\n").arg(median(evaluation), 7, 'f', 1)
          << QStringLiteral("  Node, Prism's components        %1   ratio %2\n")
                 .arg(median(node), 7, 'f', 1).arg(median(evaluation) / median(node), 0, 'f', 2);
    return 0;
}
