/*
 * Tests command-line handling in two ways. parseCommandLine is called directly on a table of
 * argument lists, and its request and file list are checked. The built program is then started in
 * a child process, and the test checks that usage and version requests print a known first line on
 * standard output and exit without opening a window or writing any settings.
 */
#include "TestSupport.h"

#include "app/CommandLine.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

// Lets CommandLine::Request values be stored in a QTest data column.
Q_DECLARE_METATYPE(CommandLine::Request)

class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsing_data();
    void parsing();
    void programAnswersWithoutAWindow_data();
    void programAnswersWithoutAWindow();
};

void CommandLineTest::parsing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Request>("request");
    QTest::addColumn<QStringList>("files");

    using Request = CommandLine::Request;
    // The first argument is the program name and is never read as an option or a file.
    QTest::newRow("nothing") << QStringList{"tarnwick"} << Request::Edit << QStringList();
    QTest::newRow("files in order") << QStringList{"tarnwick", "b.txt", "a.txt"} << Request::Edit
                                    << QStringList{"b.txt", "a.txt"};
    QTest::newRow("--help") << QStringList{"tarnwick", "--help"} << Request::ShowUsage << QStringList();
    QTest::newRow("-h") << QStringList{"tarnwick", "-h"} << Request::ShowUsage << QStringList();
    QTest::newRow("--version") << QStringList{"tarnwick", "--version"} << Request::ShowVersion << QStringList();
    QTest::newRow("-v") << QStringList{"tarnwick", "-v"} << Request::ShowVersion << QStringList();
    // A help option anywhere wins over file arguments, and the file list comes back empty.
    QTest::newRow("help after a file") << QStringList{"tarnwick", "a.txt", "--help"} << Request::ShowUsage
                                       << QStringList();
    // When several requests are given, the first one decides.
    QTest::newRow("the first request counts") << QStringList{"tarnwick", "-v", "-h"} << Request::ShowVersion
                                              << QStringList();
    // After "--" every argument, even another "--", is taken as a file name.
    QTest::newRow("a file named like an option after --")
        << QStringList{"tarnwick", "--", "--help"} << Request::Edit << QStringList{"--help"};
    QTest::newRow("options before --, files after")
        << QStringList{"tarnwick", "a.txt", "--", "-v", "b.txt"} << Request::Edit << QStringList{"a.txt", "-v", "b.txt"};
    QTest::newRow("a second -- is a file") << QStringList{"tarnwick", "--", "--"} << Request::Edit
                                           << QStringList{"--"};
    // Only the exact spellings listed above are options. Case matters, combined short options such
    // as "-hv" are not split, and a lone "-" is a file.
    QTest::newRow("other dashes are files")
        << QStringList{"tarnwick", "-x", "--helpful", "-", "-hv", "--Help"} << Request::Edit
        << QStringList{"-x", "--helpful", "-", "-hv", "--Help"};
    // "--self-test" is consumed without becoming a file or a request, but only on an exact match.
    QTest::newRow("the self-test switch is no file") << QStringList{"tarnwick", "--self-test", "a.txt"}
                                                     << Request::Edit << QStringList{"a.txt"};
    QTest::newRow("longer than the self-test switch") << QStringList{"tarnwick", "--self-tests"} << Request::Edit
                                                      << QStringList{"--self-tests"};
    QTest::newRow("program named like an option") << QStringList{"--help"} << Request::Edit << QStringList();
}

void CommandLineTest::parsing()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Request, request);
    QFETCH(QStringList, files);

    const CommandLine commandLine = parseCommandLine(arguments);
    QCOMPARE(commandLine.request, request);
    QCOMPARE(commandLine.files, files);
}

void CommandLineTest::programAnswersWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLine");

    QTest::newRow("--help") << QStringList{"--help"} << "Usage: tarnwick [OPTION]... [FILE]...";
    QTest::newRow("-h after a file") << QStringList{"notes.txt", "-h"} << "Usage: tarnwick [OPTION]... [FILE]...";
    QTest::newRow("--version") << QStringList{"--version"} << "Tarnwick 2.1";
    QTest::newRow("-v with the self-test switch") << QStringList{"--self-test", "-v"} << "Tarnwick 2.1";
}

// The shipped program prints on standard output and exits 0, with nothing on
// standard error and nothing written to the settings. Its platform plugin
// does not exist, so any attempt to make a window would end the process.
void CommandLineTest::programAnswersWithoutAWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLine);

    // HOME points at an empty temporary directory, which the last check requires to stay empty.
    // XDG_CONFIG_HOME is removed so any configuration location falls under that HOME.
    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TARNWICK_PROGRAM), arguments);
    // Waits up to 60 seconds. A false result means the process did not finish in time or could not
    // be started.
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // Standard error is compared before the exit code, so a failing run shows what the program
    // printed.
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), QString());
    QCOMPARE(program.exitCode(), 0);
    const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
    QVERIFY(output.endsWith(QLatin1Char('\n')));
    // Compares only the text before the first line break.
    QCOMPARE(output.section(QLatin1Char('\n'), 0, 0), firstLine);
    // Hidden is included so that a dot directory such as .config also counts as something written.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TARNWICK_TEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
