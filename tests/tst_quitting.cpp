#include "TestSupport.h"

#include "app/Program.h"
#include "syntax/ScriptTokenizer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

// Quitting while the script engine is inside one regular-expression search
// that runs for minutes and that no interruption reaches. The program runs
// in a child process, the test binary itself started again, through the
// program's own run and end (runProgram); it closes its windows once the
// engine is stuck, as Quit does.
class QuittingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsAtOnceWithSettingsWritten_data();
    void endsAtOnceWithSettingsWritten();
};

namespace {

const char childSwitch[] = "--quit-when-stuck";

// A Markdown line of this length keeps one search busy for minutes.
QString stuckMarkdown()
{
    return QStringLiteral("word ").repeated(90000);
}

// The child: once the engine in service has been inside one call for a
// second (the search, not the short calls that warm it up), or once that
// engine has been given up, it says so and closes every window.
int runChild(const QString &when, const QString &path)
{
    QTimer poll;
    QElapsedTimer busyFor;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ScriptTokenizer *tokenizer = scriptTokenizer();
        if (!tokenizer)
            return;
        if (!tokenizer->isBusy())
            busyFor.invalidate();
        else if (!busyFor.isValid())
            busyFor.start();
        const bool stuck = when == QLatin1String("given up") ? tokenizer->enginesGivenUp() > 0
                                                              : busyFor.isValid() && busyFor.elapsed() >= 1000;
        if (!stuck)
            return;
        poll.stop();
        std::puts("quitting");
        std::fflush(stdout);
        QApplication::closeAllWindows();
    });
    poll.start(20);
    return runProgram({QCoreApplication::applicationFilePath(), path});
}

} // namespace

void QuittingTest::endsAtOnceWithSettingsWritten_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("engine in service stuck") << "in service";
    QTest::newRow("engine given up") << "given up";
}

void QuittingTest::endsAtOnceWithSettingsWritten()
{
    QFETCH(QString, when);
    QTemporaryDir home;
    const QString path = writeFile(home.filePath(QStringLiteral("long.md")), stuckMarkdown().toUtf8());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(childSwitch), when, path});

    QVERIFY(child.waitForStarted());
    QByteArray said;
    while (!said.contains("quitting\n") && child.state() == QProcess::Running) {
        child.waitForReadyRead(60000);
        said += child.readAllStandardOutput();
    }
    QVERIFY2(said.contains("quitting\n"), said.constData());

    // The search goes on for minutes; this only tells a wait for it from
    // none, with room for a busy machine.
    QElapsedTimer ending;
    ending.start();
    const bool ended = child.waitForFinished(10000);
    const qint64 took = ending.elapsed();
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, "the process still ran 10 s after its last window closed");
    qInfo("ended %lld ms after its last window closed", static_cast<long long>(took));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    QSettings written(home.filePath(QStringLiteral("config/Tarnwick/Tarnwick.conf")), QSettings::IniFormat);
    QVERIFY(!written.value(QStringLiteral("geometry")).toByteArray().isEmpty());
    QCOMPARE(written.value(QStringLiteral("recentFiles")).toStringList(), QStringList{path});
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String(childSwitch))
        return runChild(arguments.at(2), arguments.at(3));
    QuittingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quitting.moc"
