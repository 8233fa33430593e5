/*
 * Exercises the self-test in several ways: runSyntaxCheck with the real tokenizer and catalogue,
 * runSyntaxCheck with hand-built tokenizers and catalogues that must fail with one exact report
 * line, runFileAndTabChecks inside a live Window, and the shipped program started with --self-test
 * in a sealed environment. The checks write to a C stdio stream, so Report gives each one a
 * temporary file and reads back everything written. A passing check must leave that stream empty.
 */
#include "TestSupport.h"

#include "app/SelfTest.h"
#include "app/Window.h"
#include "languages/Catalogue.h"
#include "syntax/ScriptTokenizer.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

class SelfTestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so each test starts from cleared settings.
    void init() { TestEnvironment::clearSettings(); }

    void syntaxCheckPassesWithTheRealCatalogueAndEngine();
    void syntaxCheckFailures_data();
    void syntaxCheckFailures();
    void fileAndTabChecksPassInProcess();
    void programRunsSelfTestWithoutTouchingUserSettings();
};

// Captures what a check writes to its report stream.
class Report
{
public:
    Report() : file(std::tmpfile()) {}
    ~Report() { std::fclose(file); }

    // Flushes first so buffered writes reach the file, then rewinds and reads to the end; because
    // every call rewinds again, text() can be called twice in a row and returns the whole report
    // both times.
    QByteArray text() const
    {
        std::fflush(file);
        std::rewind(file);
        QByteArray bytes;
        char buffer[512];
        while (size_t count = std::fread(buffer, 1, sizeof buffer, file))
            bytes.append(buffer, qsizetype(count));
        return bytes;
    }

    std::FILE *file;
};

void SelfTestTest::syntaxCheckPassesWithTheRealCatalogueAndEngine()
{
    Report report;
    QVERIFY(runSyntaxCheck(scriptTokenizer(), builtInLanguages(), report.file));
    QCOMPARE(report.text(), QByteArray());
}

void SelfTestTest::syntaxCheckFailures_data()
{
    QTest::addColumn<int>("catalogueSize");
    QTest::addColumn<QString>("bridge");
    QTest::addColumn<QString>("evaluationError");
    QTest::addColumn<QByteArray>("expectedLine");

    // Returns one token, [[0, 3, 'keyword']], which the report shows as 0,3,keyword; with 143
    // catalogue entries the check fails even with this working bridge.
    const QString working = QStringLiteral("(function (id, grammar, text) { return [[0, 3, 'keyword']]; })");
    QTest::newRow("catalogue too small")
        << 143 << working << QString() << QByteArray("Syntax test failed (143 languages): 0,3,keyword\n");
    QTest::newRow("empty token list")
        << 144 << QStringLiteral("(function () { return []; })") << QString()
        << QByteArray("Syntax test failed (144 languages): \n");
    QTest::newRow("not an array")
        << 150 << QStringLiteral("(function () { return 'nothing'; })") << QString()
        << QByteArray("Syntax test failed (150 languages): nothing\n");
    // The appended statement Prism = ; makes the script fail to evaluate; the engine's wording is
    // not fixed here, so the expected line keeps a %1 that the test fills in.
    QTest::newRow("script failed to evaluate")
        << 144 << working << QStringLiteral("Prism = ;")
        << QByteArray("Syntax test failed (144 languages): %1\n");
}

void SelfTestTest::syntaxCheckFailures()
{
    QFETCH(int, catalogueSize);
    QFETCH(QString, bridge);
    QFETCH(QString, evaluationError);
    QFETCH(QByteArray, expectedLine);

    // The tokenizer reports the failed evaluation as a warning starting with Prism
    // initialization:, and the warning is declared as expected before the tokenizer is built.
    if (!evaluationError.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Prism initialization:")));
    // The script assigns the row's bridge to globalThis.aeTokens and puts the optional faulty
    // statement on the next line.
    ScriptTokenizer tokenizer(QStringLiteral("globalThis.aeTokens = ") + bridge + QStringLiteral(";\n") + evaluationError);
    QJsonArray catalogue;
    // Entries carry only an id, the numbers 0 to catalogueSize - 1 as strings.
    for (int i = 0; i < catalogueSize; ++i)
        catalogue.append(QJsonObject{{QStringLiteral("id"), QString::number(i)}});

    if (!evaluationError.isEmpty()) {
        QVERIFY(!tokenizer.evaluationError().isEmpty());
        expectedLine.replace("%1", tokenizer.evaluationError().toLocal8Bit());
    }

    Report report;
    QVERIFY(!runSyntaxCheck(&tokenizer, catalogue, report.file));
    QCOMPARE(report.text(), expectedLine);
}

void SelfTestTest::fileAndTabChecksPassInProcess()
{
    Window window;
    Report report;
    // On failure the captured report becomes the message.
    QVERIFY2(runFileAndTabChecks(&window, report.file), report.text().constData());
    QCOMPARE(report.text(), QByteArray());
}

// The shipped program in self-test mode: exit status 0, nothing on standard
// error, no file arguments opened, and no trace in the user's settings or in
// the temporary directory afterwards. Twice, since every run starts afresh.
void SelfTestTest::programRunsSelfTestWithoutTouchingUserSettings()
{
    QTemporaryDir home;
    QTemporaryDir temporary;
    QTemporaryDir runtime;
    // Owner-only access, as the XDG base directory rules require for a runtime directory; standard
    // error must stay completely empty.
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME, TMPDIR and the runtime directory point into temporary directories, and XDG_CONFIG_HOME
    // is removed so configuration paths fall under the new HOME; the offscreen platform lets the
    // window exist without a display.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    for (int run = 0; run < 2; ++run) {
        QProcess program;
        program.setProcessEnvironment(environment);
        // The missing file comes before the switch; the empty-directory checks below show it was
        // not created.
        program.start(QStringLiteral(TARNWICK_PROGRAM),
                      {home.filePath(QStringLiteral("missing.txt")), QStringLiteral("--self-test")});
        QVERIFY(program.waitForFinished(120000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), QString());
        QCOMPARE(program.exitCode(), 0);
        // Hidden entries are listed too, so a dot directory left in HOME is caught.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }
}

TARNWICK_TEST_MAIN(SelfTestTest)
#include "tst_selftest.moc"
