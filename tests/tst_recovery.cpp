/*
 * Tests recovery of unsaved text after a crash. The areas covered are the state directory and the
 * private folders made under it, the snapshot format written by writeSnapshot and read by
 * parseSnapshot and readSnapshot, and the RecoveryStore writer with each tab's SnapshotKeeper
 * waiting for the last edit. They also cover the bar that offers to recover or discard snapshots
 * left by an earlier run, and reopening the last tabs at start. init gives every test its own
 * XDG_STATE_HOME and a store with a 20 ms delay, installed through setRecoveryStore, and cleanup
 * puts back what was there before. Cases that only a kill can show run in a child: main starts the
 * test binary again with childSwitch, the child prints lines that Child collects, and the parent
 * kills it with SIGKILL and claims what it left.
 */
#include "TestSupport.h"

#include "DialogAnswers.h"
#include "app/Window.h"
#include "documents/EditorSnapshot.h"
#include "documents/LastTabs.h"
#include "documents/RecentFiles.h"
#include "documents/RecoverySnapshot.h"
#include "documents/RecoveryStore.h"
#include "documents/StateDirectory.h"
#include "documents/TextFileCodec.h"
#include "documents/WindowLastTabs.h"
#include "documents/WindowRecovery.h"
#include "editor/Editor.h"
#include "editor/MessageBar.h"
#include "settings/Preferences.h"
#include "syntax/Syntax.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QUuid>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// The exact text of the offer bar; tests compare it whole.
const QString offerText = QStringLiteral("Unsaved changes from an earlier run of Tarnwick can be recovered.");
// The UTF-8 byte order mark, put in front of file contents where a test checks that hasBom
// survives.
const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
// The test binary run again as a process of its own, for what only a kill shows.
constexpr auto childSwitch = "--recovery-child";

// Moving to the end first makes the typing add to what the file already held.
void typeAtEnd(Editor *editor, const QString &text)
{
    editor->moveCursor(QTextCursor::End);
    typeAsUser(editor, text);
}

QString textOf(const Editor *editor)
{
    return documentText(editor->document());
}

// The id the tab's keeper writes under; the store turns it into a file name.
int idOf(const Editor *editor)
{
    return SnapshotKeeper::of(editor)->id();
}

// The snapshot on disk for the editor, read back; null text when there is none.
RecoverySnapshot snapshotOnDisk(RecoveryStore *store, const Editor *editor)
{
    RecoverySnapshot snapshot;
    const QString file = store->snapshotFile(idOf(editor));
    // A missing file name and a file that does not parse both give the default snapshot.
    if (file.isEmpty() || !readSnapshot(file, &snapshot))
        return {};
    return snapshot;
}

bool snapshotHolds(RecoveryStore *store, const Editor *editor, const QString &text)
{
    const RecoverySnapshot snapshot = snapshotOnDisk(store, editor);
    const QString held = snapshot.text.toString();
    // A null QString compares equal to an empty one, so without the null check a missing snapshot
    // would match the text of an empty tab.
    return !held.isNull() && held == text;
}

QByteArray encoded(const RecoverySnapshot &snapshot)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The function passed in answers true to every call. An encoding that fails here stops the
    // whole test binary rather than failing one check.
    if (!writeSnapshot(&buffer, snapshot, [](qint64) { return true; }))
        qFatal("cannot encode a snapshot");
    return buffer.data();
}

// What a run that was killed leaves behind: a folder of snapshot files that
// no running process holds. The bytes are written as given.
QString plantLeftover(const QString &recoveryDirectory, const QList<QByteArray> &files)
{
    // Id128 gives 32 hex digits without braces or dashes, the same form a live store's folder name
    // has, so each planted folder is new and looks real.
    const QString folder = recoveryDirectory + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128);
    // Files are named 1.snapshot, 2.snapshot and so on, in list order, which is how later tests
    // can name leftover + "/2.snapshot".
    for (qsizetype i = 0; i < files.size(); ++i)
        writeFile(folder + QStringLiteral("/%1.snapshot").arg(i + 1), files.at(i));
    return folder;
}

RecoverySnapshot untitledSnapshot(const QString &text)
{
    RecoverySnapshot snapshot;
    snapshot.text = text;
    return snapshot;
}

MessageBar *barOf(Editor *editor)
{
    // qobject_cast gives null when the editor has no top bar or has a bar of another kind.
    return qobject_cast<MessageBar *>(editor->topBar());
}

QStringList buttonsOf(MessageBar *bar)
{
    QStringList texts;
    for (QPushButton *button : bar->findChildren<QPushButton *>())
        texts.append(button->text());
    return texts;
}

// The permission bits, as ls shows them in octal.
int modeOf(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // Returns -1 when stat fails, for example on a missing path. The 0777 mask drops the
    // file-type, setuid, setgid and sticky bits, so results compare with plain 0700 or 0600.
    return int(status.st_mode & 0777);
}

QStringList entriesOf(const QString &directory)
{
    // Hidden entries count too, so an empty list means nothing at all is left in the folder.
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// A child process of this test binary, and the lines it printed.
class Child
{
public:
    ~Child()
    {
        // A child still running after a failed check is killed and waited for, so no process
        // outlives the test.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // Starts the child and waits for the line that begins with `until`.
    bool start(const QStringList &arguments, const QString &until)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With the offscreen platform, the child needs no display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // TMPDIR points into temporaryFiles, so whatever the child leaves there goes with this
        // object.
        environment.insert(QStringLiteral("TMPDIR"), temporaryFiles.path());
        process.setProcessEnvironment(environment);
        // The first argument is childSwitch, which main checks to run the child's side instead of
        // the tests.
        process.start(QCoreApplication::applicationFilePath(), QStringList{QString::fromLatin1(childSwitch)} + arguments);
        return waitFor(until);
    }

    bool waitFor(const QString &prefix)
    {
        for (;;) {
            while (process.canReadLine()) {
                // canReadLine ensures a whole line, so chopped(1) only drops its newline. Every
                // line is kept, so line() can look it up later.
                const QString line = QString::fromUtf8(process.readLine()).chopped(1);
                lines.append(line);
                if (line.startsWith(prefix))
                    return true;
            }
            // Gives up when the child has ended or stays silent for two minutes, and writes its
            // standard error to this process's log.
            if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(120000)) {
                std::fprintf(stderr, "child said: %s\n", process.readAllStandardError().constData());
                return false;
            }
        }
    }

    // The fields of the first line that begins with the word.
    QStringList line(const QString &word) const
    {
        for (const QString &each : lines) {
            const QStringList fields = each.split(QLatin1Char(' '));
            // Returns the fields after the word from the first line that starts with it; an empty
            // list means no such line came.
            if (fields.first() == word)
                return fields.mid(1);
        }
        return {};
    }

    bool killHard()
    {
        ::kill(pid_t(process.processId()), SIGKILL);
        // Only an end by signal, reported as CrashExit within 30 s, counts as a success.
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::CrashExit;
    }

    // The child's own temporary folders go in here: killed, it cannot
    // remove them, and this goes once the child has ended.
    QTemporaryDir temporaryFiles;
    QProcess process;
    QStringList lines;
};

QString base64(const QByteArray &bytes)
{
    // The child prints text and bytes as base64, so newlines, CRs and non-ASCII characters each
    // stay on one line of output.
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray unbase64(const QString &text)
{
    return QByteArray::fromBase64(text.toLatin1());
}

// Waits until the store holds each editor's text as its snapshot.
bool waitForSnapshots(RecoveryStore *store, const QList<Editor *> &editors)
{
    // Checks again until all snapshots match or a minute has passed. Each check reads every
    // editor's snapshot back from disk and compares it with the editor's current text, and events
    // run in between so keepers and the writer can finish.
    return QTest::qWaitFor(
        [&] {
            return std::all_of(editors.begin(), editors.end(),
                               [store](Editor *editor) { return snapshotHolds(store, editor, textOf(editor)); });
        },
        60000);
}

} // namespace

class RecoveryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void stateDirectory_data();
    void stateDirectory();
    void privateDirectories();
    void snapshotRoundTrip_data();
    void snapshotRoundTrip();
    void damagedSnapshotsAreRefused_data();
    void damagedSnapshotsAreRefused();
    void snapshotOfPieces();

    void newestRequestWins_data();
    void newestRequestWins();
    void eachTabWaitsForItsLastEdit();
    void snapshotFollowsTheTab_data();
    void snapshotFollowsTheTab();
    void snapshotHoldsTheTextAfterEveryKindOfEdit_data();
    void snapshotHoldsTheTextAfterEveryKindOfEdit();
    void writeUnderWayAtQuitCommitsNothing();
    void onlyTheUserCanReadSnapshots();
    void unusableStateDirectory();
    void liveSnapshotsAreLeftAlone();

    void offerOnlyForLeftovers();
    void recoverOpensEachSnapshot();
    void recoveredFileAsksBeforeOverwriting_data();
    void recoveredFileAsksBeforeOverwriting();
    void discardDeletesAndIgnoringKeeps();
    void unreadableSnapshotIsNamedAndKept();

    void killedProcessIsRecovered();
    void twoProcessesKeepTheirOwn();
    void killDuringAWriteKeepsThePreviousSnapshot();

    void reopenTabsAtStart_data();
    void reopenTabsAtStart();

private:
    // Owns the temporary home for state; deleting it removes every folder the test made.
    QTemporaryDir *directory = nullptr;
    QByteArray previousStateHome;
    RecoveryStore *store = nullptr;
    // The store that was installed before init, returned by setRecoveryStore and put back in
    // cleanup.
    RecoveryStore *previousStore = nullptr;
};

// Each test has a state directory and a store of its own, with a short delay.
void RecoveryTest::init()
{
    TestEnvironment::clearSettings();
    directory = new QTemporaryDir;
    previousStateHome = qgetenv("XDG_STATE_HOME");
    // Set before recoveryDirectory() is read, so the store's folder lies inside this test's
    // temporary directory.
    qputenv("XDG_STATE_HOME", QFile::encodeName(directory->filePath(QStringLiteral("state"))));
    store = new RecoveryStore(recoveryDirectory());
    store->setDelay(20ms);
    // Installs the store as the program's own for Window, keepers and the offer bar.
    previousStore = setRecoveryStore(store);
}

void RecoveryTest::cleanup()
{
    // The reverse of init: the store is taken out before it is deleted, and the variable is
    // restored before its directory goes.
    setRecoveryStore(previousStore);
    delete store;
    qputenv("XDG_STATE_HOME", previousStateHome);
    delete directory;
}

void RecoveryTest::stateDirectory_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("expected");

    // An unset, empty or relative variable falls back to home + "/.local/state".
    QTest::newRow("unset") << QString() << "/home/ann/.local/state";
    QTest::newRow("empty") << "" << "/home/ann/.local/state";
    QTest::newRow("relative") << "state" << "/home/ann/.local/state";
    QTest::newRow("absolute") << "/var/state/ann" << "/var/state/ann";
    // An absolute value is used as given, with doubled and trailing slashes tidied.
    QTest::newRow("absolute, untidy") << "/var//state/ann/" << "/var/state/ann";
}

void RecoveryTest::stateDirectory()
{
    QFETCH(QString, variable);
    QFETCH(QString, expected);
    QCOMPARE(stateDirectoryFrom(variable, QStringLiteral("/home/ann")), expected);
    // recoveryDirectory() is tarnwick/recovery under the XDG_STATE_HOME set in init.
    QCOMPARE(recoveryDirectory(), directory->filePath(QStringLiteral("state/tarnwick/recovery")));
}

void RecoveryTest::privateDirectories()
{
    // These bits are 0755.
    constexpr QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // A zero umask makes modes come out exactly as the code asks, so the checks see what
    // makePrivateDirectory sets, not what the user's umask leaves.
    const mode_t umaskBefore = ::umask(0);

    const QString parent = directory->filePath(QStringLiteral("parent"));
    QVERIFY(QDir().mkdir(parent, open));
    const QString deep = parent + QStringLiteral("/a/b/c");
    // Every missing level is created as 0700, while the existing parent keeps its 0755.
    QVERIFY(makePrivateDirectory(deep));
    QCOMPARE(modeOf(parent), 0755);
    for (const QString &made : {parent + QStringLiteral("/a"), parent + QStringLiteral("/a/b"), deep})
        QCOMPARE(modeOf(made), 0700);

    QVERIFY(QFile::setPermissions(deep, open));
    // On a directory that already exists, the mode is tightened back to 0700.
    QVERIFY(makePrivateDirectory(deep));
    QCOMPARE(modeOf(deep), 0700);

    const QString file = writeFile(directory->filePath(QStringLiteral("a-file")), "x");
    // Fails when a component of the path is a regular file.
    QVERIFY(!makePrivateDirectory(file + QStringLiteral("/below")));
    ::umask(umaskBefore);
}

void RecoveryTest::snapshotRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<QString>("lineEnding");
    QTest::addColumn<bool>("hasBom");

    QTest::newRow("untitled") << "first\nsecond" << QString() << "\n" << false;
    QTest::newRow("empty") << "" << QString() << "\n" << false;
    QTest::newRow("CRLF with a mark") << "one\ntwo\n" << "/home/ann/notes.txt" << "\r\n" << true;
    QTest::newRow("CR") << "a\nb" << "/tmp/old mac.txt" << "\r" << false;
    // Characters outside the basic plane are surrogate pairs in QString and must come back whole.
    QTest::newRow("beyond the basic plane") << QStringLiteral("clef 𝄞, face 😀, ü, €") << QString() << "\n" << false;
    // A U+FEFF inside the text stays text, apart from hasBom, which is false here.
    QTest::newRow("a mark as the first character") << QStringLiteral("\uFEFFtext") << QString() << "\n" << false;
    QTest::newRow("no-break space and line separator")
        << QStringLiteral("a\u00A0b\u2028c") << QString() << "\n" << false;
    // A newline and quotes in the path must survive the header unchanged.
    QTest::newRow("path of any characters") << "x" << QStringLiteral("/tmp/é\n\"weird\".txt") << "\n" << false;
    // Longer than a piece, with a pair of surrogates across the first boundary.
    QTest::newRow("several pieces")
        << QString((1 << 20) - 1, QLatin1Char('a')) + QStringLiteral("😀") + QString(1 << 20, QLatin1Char('b'))
        << QString() << "\n" << false;
}

void RecoveryTest::snapshotRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, filePath);
    QFETCH(QString, lineEnding);
    QFETCH(bool, hasBom);

    RecoverySnapshot written;
    written.text = text;
    written.filePath = filePath;
    written.lineEnding = lineEnding;
    written.hasBom = hasBom;
    // Only a snapshot with a file path carries a checksum of what the file held; an untitled one
    // has none.
    written.diskChecksum = filePath.isEmpty() ? QByteArray() : diskChecksum("what the file held");
    written.languageId = QStringLiteral("cpp");
    written.line = 3;
    written.column = 7;

    RecoverySnapshot read;
    QVERIFY(parseSnapshot(encoded(written), &read));
    QCOMPARE(read.text.toString(), text);
    QCOMPARE(read.filePath, filePath);
    QCOMPARE(read.lineEnding, lineEnding);
    QCOMPARE(read.hasBom, hasBom);
    QCOMPARE(read.diskChecksum, written.diskChecksum);
    QCOMPARE(read.languageId, QStringLiteral("cpp"));
    QCOMPARE(read.line, 3);
    QCOMPARE(read.column, 7);

    // The document's raw text, with U+2029 between blocks, comes back with LF.
    RecoverySnapshot raw = written;
    raw.text = QString(text).replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
    QVERIFY(parseSnapshot(encoded(raw), &read));
    QCOMPARE(read.text.toString(), text);
}

// A text in pieces as a tab's copy hands it over: long pieces, a surrogate
// pair split between two of them and another across the boundary of the
// writer's first piece, and the document's U+2029 between blocks.
void RecoveryTest::snapshotOfPieces()
{
    const QString face = QStringLiteral("😀");
    // first ends with the emoji's high surrogate, and second starts with its low one, so this pair
    // is split between the two pieces.
    const QString first = QString(3 * PieceText::shortPiece, QLatin1Char('a')) + face.at(0);
    // first + second up to the second emoji is (3s + 1) + 1 + ((1 << 20) - (3s + 1) - 2) = (1 <<
    // 20) - 1 characters long, where s is shortPiece. That puts this emoji across offset 1 << 20.
    const QString second = face.at(1) + QString((1 << 20) - first.size() - 2, QLatin1Char('b')) + face
                           + QStringLiteral("\u2029line\u2029");
    PieceText text(first);
    text.replace(text.size(), 0, second);
    // Two pieces confirm that the append did not merge the text into one string.
    QCOMPARE(text.pieceCount(), 2);

    RecoverySnapshot written;
    written.text = text;
    RecoverySnapshot read;
    QVERIFY(parseSnapshot(encoded(written), &read));
    // The U+2029 separators come back as '\n', as for a whole string.
    QCOMPARE(read.text.toString(), QString(first + second).replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

void RecoveryTest::damagedSnapshotsAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");

    RecoverySnapshot snapshot = untitledSnapshot(QStringLiteral("some text, ünïcode and 😀"));
    const QByteArray whole = encoded(snapshot);
    // The header is two lines, "snapshot 1" and a JSON object, so the text starts just after the
    // second newline.
    const qsizetype textStart = whole.indexOf('\n', whole.indexOf('\n') + 1) + 1;

    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("cut in the header") << whole.left(textStart / 2);
    QTest::newRow("cut after the header") << whole.left(textStart);
    // The text ends with a four-byte emoji, so dropping the last byte cuts inside it.
    QTest::newRow("cut inside a character") << whole.left(whole.size() - 1);
    // Ends on a character boundary, yet the text is shorter than the header says.
    QTest::newRow("cut between characters") << whole.left(textStart + 4);
    QTest::newRow("longer than it says") << whole + "x";
    QTest::newRow("another kind of file") << QByteArray("some text\n{}\n");
    QTest::newRow("a newer format") << QByteArray(whole).replace("snapshot 1\n", "snapshot 2\n");
    // textStart - 2 is the JSON's closing brace, so the inserted comma makes a trailing comma,
    // which is not valid JSON.
    QTest::newRow("header not JSON") << QByteArray(whole).insert(textStart - 2, ',');
    QTest::newRow("unknown line ending") << QByteArray(whole).replace("\"lineEnding\":\"\\n\"", "\"lineEnding\":\"x\"");
    // ü is two bytes, and so is 0xFC 0x20, so the length still matches and only the decoding
    // fails; 0xFC never starts a UTF-8 sequence.
    QTest::newRow("not UTF-8") << QByteArray(whole).replace("ü", "\xFC\x20");
}

void RecoveryTest::damagedSnapshotsAreRefused()
{
    QFETCH(QByteArray, bytes);
    RecoverySnapshot snapshot;
    QVERIFY(!parseSnapshot(bytes, &snapshot));
}

// Each step: "write N" asks for version N, "remove" for removal, "wait"
// waits until the writer has done everything asked so far.
void RecoveryTest::newestRequestWins_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected"); // the version on disk, or empty for none

    QTest::newRow("a write") << QStringList{"write 1"} << "1";
    QTest::newRow("two writes at once") << QStringList{"write 1", "write 2"} << "2";
    QTest::newRow("a write, then another") << QStringList{"write 1", "wait", "write 2"} << "2";
    QTest::newRow("removed at once") << QStringList{"write 1", "remove"} << "";
    QTest::newRow("removed once written") << QStringList{"write 1", "wait", "remove"} << "";
    QTest::newRow("written again after removal") << QStringList{"write 1", "wait", "remove", "write 2"} << "2";
    QTest::newRow("nothing to remove") << QStringList{"remove"} << "";
}

void RecoveryTest::newestRequestWins()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);

    const int id = RecoveryStore::newSnapshotId();
    const int bystander = RecoveryStore::newSnapshotId();
    // A snapshot under another id shows that writes and removals touch only their own file.
    store->write(bystander, untitledSnapshot(QStringLiteral("bystander")), {});
    for (const QString &step : std::as_const(steps)) {
        if (step == QLatin1String("wait"))
            QVERIFY(store->waitForWrites());
        else if (step == QLatin1String("remove"))
            store->remove(id);
        else
            store->write(id, untitledSnapshot(QStringLiteral("version ") + step.section(QLatin1Char(' '), 1)), {});
    }
    QVERIFY(store->waitForWrites());

    RecoverySnapshot snapshot;
    const QString file = store->snapshotFile(id);
    if (expected.isEmpty()) {
        // No file is left, whether the remove came while the write was pending or after it was
        // done.
        QVERIFY(!QFile::exists(file));
    } else {
        QVERIFY(readSnapshot(file, &snapshot));
        QCOMPARE(snapshot.text.toString(), QStringLiteral("version ") + expected);
    }
    // The bystander still holds its own text, whatever happened to id.
    QVERIFY(readSnapshot(store->snapshotFile(bystander), &snapshot));
    QCOMPARE(snapshot.text.toString(), QStringLiteral("bystander"));
}

void RecoveryTest::eachTabWaitsForItsLastEdit()
{
    // Stores start with the default delay of two seconds.
    QVERIFY(RecoveryStore::defaultDelay == 2000ms);
    QVERIFY(RecoveryStore(directory->filePath(QStringLiteral("unused"))).delay() == RecoveryStore::defaultDelay);
    // An hour keeps anything from being written, so only the waiting state is checked.
    store->setDelay(1h);
    Window window;
    Editor *first = window.currentEditor();
    Editor *second = window.newTab();
    // No edit yet, so neither tab is waiting.
    QVERIFY(!SnapshotKeeper::of(first)->isWaiting());

    typeAsUser(first, QStringLiteral("a"));
    QVERIFY(SnapshotKeeper::of(first)->isWaiting());
    QVERIFY(!SnapshotKeeper::of(second)->isWaiting());
    // Typing alone writes nothing before the delay runs out.
    QVERIFY(store->snapshotFiles().isEmpty());

    // Undone back to the saved state: nothing is left to keep.
    first->undo();
    QVERIFY(!first->document()->isModified());
    QVERIFY(!SnapshotKeeper::of(first)->isWaiting());

    // An edit while waiting starts the wait again, for the store's delay.
    store->setDelay(1500ms);
    typeAsUser(second, QStringLiteral("b"));
    SnapshotKeeper *keeper = SnapshotKeeper::of(second);
    // With the delay at 1.5 s, the wait has less than a minute left.
    QVERIFY(keeper->isWaiting() && keeper->millisecondsLeft() < 60000);
    store->setDelay(1h);
    typeAsUser(second, QStringLiteral("c"));
    // The next keystroke restarts the wait using the delay as it stands then, an hour, so more
    // than a minute is left.
    QVERIFY(keeper->millisecondsLeft() > 60000);
    QVERIFY(store->snapshotFiles().isEmpty());
}

void RecoveryTest::snapshotFollowsTheTab_data()
{
    QTest::addColumn<bool>("untitled");
    QTest::addColumn<QString>("end");

    for (const bool untitled : {true, false}) {
        const char *kind = untitled ? "untitled" : "file";
        for (const char *end : {"save", "undo", "close tab, Discard", "close window, Discard", "quit"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(kind, end))) << untitled << QString::fromLatin1(end);
    }
}

void RecoveryTest::snapshotFollowsTheTab()
{
    QFETCH(bool, untitled);
    QFETCH(QString, end);

    const QString path = directory->filePath(QStringLiteral("notes.txt"));
    Window window;
    window.newTab();
    // The file has a BOM and CRLF line endings, so the snapshot must carry both.
    Editor *editor = untitled ? window.currentEditor() : openWrittenFile(&window, path, bom + "one\r\ntwo\r\n");
    QVERIFY(editor);

    typeAtEnd(editor, QStringLiteral("three ü\nfour"));
    // With the 20 ms delay, this checks again for up to 20 s until the snapshot matches.
    QTRY_VERIFY_WITH_TIMEOUT(snapshotHolds(store, editor, textOf(editor)), 20000);
    const RecoverySnapshot snapshot = snapshotOnDisk(store, editor);
    QCOMPARE(snapshot.filePath, editor->filePath);
    QCOMPARE(snapshot.lineEnding, editor->lineEnding);
    QCOMPARE(snapshot.hasBom, editor->hasBom);
    // A file's checksum is of the bytes read from disk; an untitled tab has none.
    QCOMPARE(snapshot.diskChecksum, untitled ? QByteArray() : diskChecksum(editor->diskBytes));
    // Only one file exists: the extra tab from newTab has no edits and so no snapshot.
    QCOMPARE(store->snapshotFiles().size(), 1);

    DialogAnswers answers;
    if (end == QLatin1String("save")) {
        if (untitled)
            answers.chooseFiles({path});
        QVERIFY(window.saveEditor(editor, false));
    } else if (end == QLatin1String("undo")) {
        while (editor->document()->isModified())
            editor->undo();
    } else if (end == QLatin1String("close tab, Discard")) {
        answers.press(QMessageBox::Discard);
        const QPointer<Editor> closing = editor;
        window.closeTab(window.tabs->indexOf(editor));
        QCOMPARE(answers.shown(), 1);
        // The editor goes when control returns to the event loop.
        QTRY_VERIFY(!closing);
    } else if (end == QLatin1String("close window, Discard")) {
        answers.press(QMessageBox::Discard);
        QVERIFY(window.close());
        QCOMPARE(answers.shown(), 1);
    } else {
        // Quitting closes the store, which leaves the recovery directory empty, so the next start
        // has nothing to offer.
        store->close();
        QCOMPARE(entriesOf(recoveryDirectory()), QStringList());
        return;
    }
    // The first four endings each end the tab's unsaved state, so its snapshot is removed.
    QVERIFY(store->waitForWrites());
    QCOMPARE(store->snapshotFiles(), QStringList());
}

// However the tab got its text (typed, opened, reloaded, recovered), the
// snapshot holds the text as it is after edits of every kind.
void RecoveryTest::snapshotHoldsTheTextAfterEveryKindOfEdit_data()
{
    QTest::addColumn<QString>("start");
    for (const char *start : {"untitled", "opened", "reloaded", "recovered"})
        QTest::newRow(start) << QString::fromLatin1(start);
}

void RecoveryTest::snapshotHoldsTheTextAfterEveryKindOfEdit()
{
    QFETCH(QString, start);
    // With an hour's delay, only writeNow writes, so the snapshot is taken exactly after the last
    // edit.
    store->setDelay(1h);
    const QString path = directory->filePath(QStringLiteral("main.cpp"));
    // CRLF line endings and non-ASCII text make the opened and reloaded rows go through decoding.
    const QByteArray fileText = "int main()\r\n{\r\n    return 0; // é 😀\r\n}\r\n";
    Window window;
    Editor *editor = window.currentEditor();
    if (start == QLatin1String("untitled")) {
        typeAsUser(editor, QStringLiteral("first line\nsecond"));
    } else if (start == QLatin1String("opened")) {
        editor = openWrittenFile(&window, path, fileText);
    } else if (start == QLatin1String("reloaded")) {
        // Opened as "old", then rewritten on disk and reloaded, so the tab's text comes from the
        // reload.
        editor = openWrittenFile(&window, path, "old\n");
        writeFile(path, fileText);
        QVERIFY(window.reloadEditor(editor));
    } else {
        RecoverySnapshot snapshot = untitledSnapshot(QStringLiteral("recovered\ntext\n"));
        plantLeftover(recoveryDirectory(), {encoded(snapshot)});
        offerRecovery(&window);
        // Recovering opens the snapshot in a tab that becomes current, which is why editor is
        // fetched again.
        clickBarButton(barOf(editor), QStringLiteral("Recover"));
        editor = window.currentEditor();
    }
    QVERIFY(editor);

    // Typing, backspace, paste, undo, redo and replacing everything (then undone): the snapshot
    // must equal whatever text stands at the end.
    placeCursor(editor, 1, 4);
    typeAsUser(editor, QStringLiteral("typed\nüber"));
    editor->moveCursor(QTextCursor::End);
    QTest::keyClick(editor, Qt::Key_Backspace);
    typeAsUser(editor, QStringLiteral("\nat the end"));
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted\nlines\n"));
    editor->moveCursor(QTextCursor::Start);
    editor->paste();
    editor->undo();
    editor->undo();
    editor->redo();
    editor->selectAll();
    typeAsUser(editor, QStringLiteral("all typed over"));
    editor->undo();

    SnapshotKeeper::of(editor)->writeNow();
    QVERIFY(store->waitForWrites());
    // Still modified, so the keeper writes a snapshot rather than removing it.
    QVERIFY(editor->document()->isModified());
    const RecoverySnapshot snapshot = snapshotOnDisk(store, editor);
    QCOMPARE(snapshot.text.toString(), textOf(editor));
}

// A write that has not committed when the program quits commits nothing.
void RecoveryTest::writeUnderWayAtQuitCommitsNothing()
{
    const int earlier = RecoveryStore::newSnapshotId();
    store->write(earlier, untitledSnapshot(QStringLiteral("written before")), {});
    QVERIFY(store->waitForWrites());
    QCOMPARE(store->snapshotFiles().size(), 1);

    QSemaphore arrived;
    // The observer runs while the writer is in its write. It signals arrival, then spins until
    // close() has marked the store closed, so the quit lands with the write under way.
    store->setWriteObserver([this, &arrived](int, qint64) {
        arrived.release();
        // Held until the quit has begun: the write then goes on to its commit.
        while (!store->isClosed())
            std::this_thread::yield();
    });
    store->write(RecoveryStore::newSnapshotId(), untitledSnapshot(QStringLiteral("under way")), {});
    QVERIFY(arrived.tryAcquire(1, 30000));
    store->close();
    // Closing leaves nothing at all, neither the earlier committed snapshot nor the one under way.
    QCOMPARE(entriesOf(recoveryDirectory()), QStringList());
    QVERIFY(!RecoveryStore::writersLeftRunning());
}

void RecoveryTest::onlyTheUserCanReadSnapshots()
{
    // Even when files would otherwise come out readable by everyone.
    const mode_t umaskBefore = ::umask(0);
    const int id = RecoveryStore::newSnapshotId();
    store->write(id, untitledSnapshot(QStringLiteral("password: hunter2")), {});
    QVERIFY(store->waitForWrites());
    ::umask(umaskBefore);

    const QString file = store->snapshotFile(id);
    const QString folder = QFileInfo(file).absolutePath();
    QVERIFY(QFile::exists(file));
    // Directories are 0700 and files 0600. The lock file sits beside the folder, named after it
    // plus ".lock".
    QCOMPARE(modeOf(recoveryDirectory()), 0700);
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(modeOf(file), 0600);
    QCOMPARE(modeOf(folder + QStringLiteral(".lock")), 0600);
    // The names tell nothing of the user's files.
    QVERIFY(QFileInfo(folder).fileName().contains(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))));
}

void RecoveryTest::unusableStateDirectory()
{
    const QString blocker = writeFile(directory->filePath(QStringLiteral("blocker")), "a file, not a folder");
    // A regular file stands where a directory is needed, so the store cannot create its folder.
    RecoveryStore unusable(blocker + QStringLiteral("/tarnwick/recovery"));
    setRecoveryStore(&unusable);
    Window window;
    Editor *editor = window.currentEditor();

    typeAsUser(editor, QStringLiteral("first"));
    SnapshotKeeper::of(editor)->writeNow();
    QVERIFY(unusable.waitForWrites());
    const QString expected = QStringLiteral("Unsaved changes cannot be kept for recovery: cannot create ")
                             + QDir::toNativeSeparators(unusable.directory());
    // The failure is reported once, on the status bar, naming the directory with native
    // separators.
    QTRY_COMPARE(window.statusBar()->currentMessage(), expected);

    // Told once; editing goes on.
    window.statusBar()->clearMessage();
    typeAsUser(editor, QStringLiteral(" second"));
    SnapshotKeeper::of(editor)->writeNow();
    QVERIFY(unusable.waitForWrites());
    // Lets any queued report arrive before checking that none came.
    QCoreApplication::processEvents();
    QCOMPARE(window.statusBar()->currentMessage(), QString());
    QCOMPARE(textOf(editor), QStringLiteral("first second"));
    QVERIFY(editor->document()->isModified());
    // Puts the test's store back before the unusable one goes out of scope.
    setRecoveryStore(store);
}

// Another store at the same place, as another editor running at the same
// time would have: neither takes the other's snapshots.
void RecoveryTest::liveSnapshotsAreLeftAlone()
{
    const int id = RecoveryStore::newSnapshotId();
    store->write(id, untitledSnapshot(QStringLiteral("mine")), {});
    QVERIFY(store->waitForWrites());

    RecoveryStore other(recoveryDirectory());
    // A folder that a running store holds is not a leftover, so neither store claims the other's.
    QCOMPARE(other.claimLeftovers(), QStringList());
    other.write(RecoveryStore::newSnapshotId(), untitledSnapshot(QStringLiteral("other's")), {});
    QVERIFY(other.waitForWrites());
    QCOMPARE(store->claimLeftovers(), QStringList());
    other.close();

    RecoverySnapshot snapshot;
    QVERIFY(readSnapshot(store->snapshotFile(id), &snapshot));
    QCOMPARE(snapshot.text.toString(), QStringLiteral("mine"));
    // After the other store has closed, nothing of it is left to claim either.
    QCOMPARE(store->claimLeftovers(), QStringList());
}

void RecoveryTest::offerOnlyForLeftovers()
{
    {
        Window window;
        offerRecovery(&window);
        // With no leftovers, no bar is shown.
        QVERIFY(!window.currentEditor()->topBar());
    }
    // A folder emptied by an earlier quit, with an unfinished write: nothing to offer, and it goes.
    const QString emptied = plantLeftover(recoveryDirectory(), {});
    // A name of the form N.snapshot plus a suffix is a write that never committed; a folder with
    // only that has nothing to offer.
    writeFile(emptied + QStringLiteral("/3.snapshot.a1B2c3"), "half");
    plantLeftover(recoveryDirectory(), {encoded(untitledSnapshot(QStringLiteral("left")))});

    Window window;
    offerRecovery(&window);
    MessageBar *bar = barOf(window.currentEditor());
    QVERIFY(bar);
    QCOMPARE(bar->text(), offerText);
    QCOMPARE(buttonsOf(bar), (QStringList{QStringLiteral("Recover"), QStringLiteral("Discard")}));
    QVERIFY(!QFileInfo::exists(emptied));
    // Nothing has happened without an answer.
    QCOMPARE(window.tabs->count(), 1);
    QVERIFY(!window.currentEditor()->document()->isModified());
}

void RecoveryTest::recoverOpensEachSnapshot()
{
    // The file as saved has a BOM and CRLF endings; the snapshot's text uses '\n' and records both
    // in its fields.
    const QString path = writeFile(directory->filePath(QStringLiteral("main.cpp")), bom + "int main()\r\n{\r\n}\r\n");
    RecoverySnapshot fileSnapshot;
    fileSnapshot.text = QStringLiteral("int main()\n{\n    return 0; // é\n}\n");
    fileSnapshot.filePath = path;
    fileSnapshot.lineEnding = QStringLiteral("\r\n");
    fileSnapshot.hasBom = true;
    // The checksum matches the disk now, so saving later asks nothing.
    fileSnapshot.diskChecksum = diskChecksum(readFile(path));
    fileSnapshot.languageId = QStringLiteral("cpp");
    fileSnapshot.line = 2;
    fileSnapshot.column = 13;
    RecoverySnapshot untitled = untitledSnapshot(QStringLiteral("notes\n\nmore 😀"));
    untitled.languageId = QStringLiteral("markdown");
    const QString leftover = plantLeftover(recoveryDirectory(), {encoded(fileSnapshot), encoded(untitled)});

    Window window;
    offerRecovery(&window);
    DialogAnswers noQuestions;
    clickBarButton(barOf(window.currentEditor()), QStringLiteral("Recover"));

    QCOMPARE(window.tabs->count(), 2);
    Editor *recovered = window.editors().at(0);
    Editor *notes = window.editors().at(1);
    QCOMPARE(window.currentEditor(), recovered);
    QCOMPARE(window.tabs->tabText(0), QStringLiteral("main.cpp *"));
    // Tabs follow the leftover's file order, and " *" marks both as modified.
    QCOMPARE(window.tabs->tabText(1), QStringLiteral("Untitled *"));
    QCOMPARE(textOf(recovered), fileSnapshot.text.toString());
    QCOMPARE(recovered->filePath, path);
    QCOMPARE(recovered->lineEnding, QStringLiteral("\r\n"));
    QVERIFY(recovered->hasBom);
    QCOMPARE(recovered->syntax->languageId(), QStringLiteral("cpp"));
    QCOMPARE(recovered->textCursor().blockNumber(), 2);
    QCOMPARE(recovered->textCursor().positionInBlock(), 13);
    // No bar, since the file on disk matches the checksum taken with the snapshot.
    QVERIFY(!recovered->topBar());
    QCOMPARE(textOf(notes), untitled.text.toString());
    QVERIFY(notes->filePath.isEmpty());
    QCOMPARE(notes->syntax->languageId(), QStringLiteral("markdown"));
    QVERIFY(notes->document()->isModified());

    // Taken over as this process's own: nothing is only in memory meanwhile.
    QVERIFY(!QFileInfo::exists(leftover));
    QVERIFY(snapshotHolds(store, recovered, fileSnapshot.text.toString()));
    QVERIFY(snapshotHolds(store, notes, untitled.text.toString()));

    QVERIFY(window.saveEditor(recovered, false));
    QCOMPARE(noQuestions.shown(), 0);
    // Saving restores the BOM and turns each '\n' back into CRLF.
    QCOMPARE(readFile(path), bom + "int main()\r\n{\r\n    return 0; // é\r\n}\r\n");
    QVERIFY(store->waitForWrites());
    // The save removed the recovered file's snapshot; only the untitled tab's remains.
    QCOMPARE(store->snapshotFiles(), QStringList{store->snapshotFile(idOf(notes))});
}

void RecoveryTest::recoveredFileAsksBeforeOverwriting_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("bar");

    QTest::newRow("rewritten, No") << "rewrite" << int(QMessageBox::No) << "The file has changed on disk.";
    QTest::newRow("rewritten, Yes") << "rewrite" << int(QMessageBox::Yes) << "The file has changed on disk.";
    QTest::newRow("emptied, No") << "empty" << int(QMessageBox::No) << "The file has changed on disk.";
    // A rewritten or emptied file no longer matches the checksum, and a deleted one has none to
    // match, so the bar's text differs.
    QTest::newRow("deleted, Yes") << "delete" << int(QMessageBox::Yes) << "The file has been deleted on disk.";
}

void RecoveryTest::recoveredFileAsksBeforeOverwriting()
{
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(QString, bar);

    const QString path = writeFile(directory->filePath(QStringLiteral("plan.txt")), "old plan\n");
    RecoverySnapshot snapshot;
    snapshot.text = QStringLiteral("new plan\n");
    snapshot.filePath = path;
    // The checksum of "old plan", which each change below makes stale.
    snapshot.diskChecksum = diskChecksum(readFile(path));
    plantLeftover(recoveryDirectory(), {encoded(snapshot)});
    if (change == QLatin1String("rewrite"))
        writeFile(path, "another program's plan\n");
    else if (change == QLatin1String("empty"))
        writeFile(path, "");
    else
        QVERIFY(QFile::remove(path));
    const QByteArray onDisk = readFile(path);

    Window window;
    offerRecovery(&window);
    clickBarButton(barOf(window.currentEditor()), QStringLiteral("Recover"));
    Editor *editor = window.currentEditor();
    QCOMPARE(editor->filePath, path);
    QVERIFY(editor->document()->isModified());
    QCOMPARE(barOf(editor) ? barOf(editor)->text() : QString(), bar);

    DialogAnswers answers;
    answers.press(QMessageBox::StandardButton(answer));
    // The save succeeds only when the answer is Yes.
    QCOMPARE(window.saveEditor(editor, false), answer == QMessageBox::Yes);
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("File changed or disappeared on disk. Overwrite?")});
    if (answer == QMessageBox::Yes) {
        QCOMPARE(readFile(path), QByteArray("new plan\n"));
        // What is on disk now is the tab's own.
        QVERIFY(window.saveEditor(editor, false));
        // The second save asks nothing: the count of questions stays at one.
        QCOMPARE(answers.shown(), 1);
    } else {
        // With No, the disk keeps what the other change left, and the tab stays modified.
        QCOMPARE(readFile(path), onDisk);
        QVERIFY(editor->document()->isModified());
    }
}

void RecoveryTest::discardDeletesAndIgnoringKeeps()
{
    const QString leftover = plantLeftover(recoveryDirectory(), {encoded(untitledSnapshot(QStringLiteral("draft")))});
    {
        // Unanswered, and the program quits: kept for the next start.
        Window window;
        offerRecovery(&window);
        QVERIFY(barOf(window.currentEditor()));
    }
    store->close();
    // With the offer left unanswered, the snapshot is still there after close. No lock file marks
    // the folder as held, so a later start sees it as a leftover again.
    QVERIFY(QFileInfo::exists(leftover + QStringLiteral("/1.snapshot")));
    QVERIFY(!QFileInfo::exists(leftover + QStringLiteral(".lock")));

    RecoveryStore nextStart(recoveryDirectory());
    setRecoveryStore(&nextStart);
    Window window;
    offerRecovery(&window);
    clickBarButton(barOf(window.currentEditor()), QStringLiteral("Discard"));
    QVERIFY(!window.currentEditor()->topBar());
    QCOMPARE(window.tabs->count(), 1);
    // Discard removes the leftover folder, leaving the recovery directory empty.
    QCOMPARE(entriesOf(recoveryDirectory()), QStringList());
    setRecoveryStore(store);
}

void RecoveryTest::unreadableSnapshotIsNamedAndKept()
{
    // chopped(3) cuts three bytes from the end of the text, so this file does not parse.
    const QByteArray damaged = encoded(untitledSnapshot(QStringLiteral("cut short"))).chopped(3);
    const QString leftover =
        plantLeftover(recoveryDirectory(), {encoded(untitledSnapshot(QStringLiteral("whole"))), damaged});
    const QString damagedFile = leftover + QStringLiteral("/2.snapshot");

    Window window;
    offerRecovery(&window);
    DialogAnswers answers;
    answers.press(QMessageBox::Ok);
    clickBarButton(barOf(window.currentEditor()), QStringLiteral("Recover"));
    QCOMPARE(answers.messageBoxes().size(), 1);
    QCOMPARE(answers.messageBoxes()[0].title, QStringLiteral("Tarnwick"));
    // One message, titled Tarnwick, names the damaged file with native separators, while the whole
    // snapshot opens anyway.
    QVERIFY(answers.messageTexts()[0].endsWith(QDir::toNativeSeparators(damagedFile)));
    QCOMPARE(textOf(window.currentEditor()), QStringLiteral("whole"));
    // The damaged file is kept byte for byte.
    QCOMPARE(readFile(damagedFile), damaged);

    // Offered again at the next start.
    RecoveryStore nextStart(recoveryDirectory());
    // The whole snapshot was taken over, so only the damaged file is left to claim.
    QCOMPARE(nextStart.claimLeftovers(), QStringList{damagedFile});
}

// The program's own road, in a process of its own: typing into a file and
// an untitled tab, a kill, and a start that recovers both.
void RecoveryTest::killedProcessIsRecovered()
{
    const QString path = writeFile(directory->filePath(QStringLiteral("report.txt")), bom + "first line\r\nsecond line\r\n");
    Child child;
    // The child opens path, types into it and into an untitled tab, and prints FILE, UNTITLED and
    // then READY.
    QVERIFY(child.start({QStringLiteral("type"), recoveryDirectory(), path}, QStringLiteral("READY")));
    const QStringList fileTab = child.line(QStringLiteral("FILE"));
    const QStringList untitledTab = child.line(QStringLiteral("UNTITLED"));
    // FILE carries the typed text and the bytes a save would write; UNTITLED carries the text and
    // "-".
    QCOMPARE(fileTab.size(), 2);
    QCOMPARE(untitledTab.size(), 2);
    QVERIFY(child.killHard());

    const QString typedInFile = QString::fromUtf8(unbase64(fileTab[0]));
    QCOMPARE(typedInFile, QStringLiteral("first line\nsecond line\nthird line: grüße € 𝄞\nfourth"));
    const QByteArray savedBeforeTheKill = unbase64(fileTab[1]);
    QCOMPARE(savedBeforeTheKill, bom + "first line\r\nsecond line\r\nthird line: grüße € 𝄞\r\nfourth");
    const QString typedUntitled = QString::fromUtf8(unbase64(untitledTab[0]));
    QCOMPARE(typedUntitled, QStringLiteral("notes — ünïcödé 😀\n\nlast"));

    Window window;
    // Starting with no file arguments finds the child's folder and shows the offer.
    openAtStart(&window, {});
    MessageBar *bar = barOf(window.currentEditor());
    QVERIFY(bar);
    QCOMPARE(bar->text(), offerText);
    DialogAnswers noQuestions;
    clickBarButton(bar, QStringLiteral("Recover"));

    QCOMPARE(window.tabs->count(), 2);
    Editor *recovered = window.editors().at(0);
    Editor *untitled = window.editors().at(1);
    QCOMPARE(textOf(recovered), typedInFile);
    QCOMPARE(recovered->filePath, path);
    QCOMPARE(recovered->lineEnding, QStringLiteral("\r\n"));
    QVERIFY(recovered->hasBom);
    QVERIFY(recovered->document()->isModified());
    QCOMPARE(textOf(untitled), typedUntitled);
    QVERIFY(untitled->filePath.isEmpty());
    QVERIFY(untitled->document()->isModified());

    QVERIFY(window.saveEditor(recovered, false));
    QCOMPARE(noQuestions.shown(), 0);
    // Saving the recovered tab writes the same bytes the child would have written.
    QCOMPARE(readFile(path), savedBeforeTheKill);
}

void RecoveryTest::twoProcessesKeepTheirOwn()
{
    Window window;
    typeAsUser(window.currentEditor(), QStringLiteral("this process's text"));
    // This process's snapshot is on disk before the child starts.
    QVERIFY(waitForSnapshots(store, {window.currentEditor()}));

    Child child;
    QVERIFY(child.start({QStringLiteral("hold"), recoveryDirectory()}, QStringLiteral("READY")));
    // The child found nothing to take: this process runs.
    QCOMPARE(child.line(QStringLiteral("READY")), QStringList{QStringLiteral("0")});

    RecoveryStore laterStart(recoveryDirectory());
    // While both processes run, neither folder is a leftover.
    QCOMPARE(laterStart.claimLeftovers(), QStringList());
    QVERIFY(child.killHard());
    // After the kill, only the child's folder is free to claim.
    const QStringList left = laterStart.claimLeftovers();
    QCOMPARE(left.size(), 1);
    RecoverySnapshot snapshot;
    QVERIFY(readSnapshot(left[0], &snapshot));
    QCOMPARE(snapshot.text.toString(), QStringLiteral("the other process's text"));
    // This process's own snapshot is untouched.
    QVERIFY(snapshotHolds(store, window.currentEditor(), QStringLiteral("this process's text")));
}

void RecoveryTest::killDuringAWriteKeepsThePreviousSnapshot()
{
    Child child;
    // The child commits "the first version", then stops inside the next write and prints HALFWAY.
    QVERIFY(child.start({QStringLiteral("interrupt"), recoveryDirectory()}, QStringLiteral("HALFWAY")));
    QVERIFY(child.killHard());

    RecoveryStore laterStart(recoveryDirectory());
    const QStringList left = laterStart.claimLeftovers();
    QCOMPARE(left.size(), 1);
    RecoverySnapshot snapshot;
    QVERIFY(readSnapshot(left[0], &snapshot));
    // The kill in the middle of the write left the committed snapshot as it was.
    QCOMPARE(snapshot.text.toString(), QStringLiteral("the first version"));
}

void RecoveryTest::reopenTabsAtStart_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("withArgument");
    QTest::addColumn<QString>("secondFile");

    QTest::newRow("off") << false << false << "kept";
    QTest::newRow("on") << true << false << "kept";
    QTest::newRow("on, with a file argument") << true << true << "kept";
    QTest::newRow("on, a file vanished") << true << false << "removed";
    QTest::newRow("on, a file no longer UTF-8") << true << false << "not UTF-8";
}

void RecoveryTest::reopenTabsAtStart()
{
    QFETCH(bool, on);
    QFETCH(bool, withArgument);
    QFETCH(QString, secondFile);
    // A removed file or one that is no longer UTF-8 is refused when reopening.
    const bool oneIsRefused = secondFile != QLatin1String("kept");

    const QStringList paths = {writeFile(directory->filePath(QStringLiteral("a.txt")), "a1\na2\na3\n"),
                               writeFile(directory->filePath(QStringLiteral("b.txt")), "b1\nb2\n"),
                               writeFile(directory->filePath(QStringLiteral("c.txt")), "c1\nc2 long line\n")};
    const QString argument = writeFile(directory->filePath(QStringLiteral("argument.txt")), "x\n");
    {
        Window window;
        QAction *toggle = findAction(&window, QStringLiteral("Reopen Tabs at Start"));
        // Off by default, since init cleared the settings.
        QVERIFY(toggle && toggle->isCheckable() && !toggle->isChecked());
        if (on)
            toggle->trigger();
        QCOMPARE(Preferences::reopenTabs(), on);
        for (const QString &path : paths)
            window.openFile(path);
        window.newTab(); // untitled, never reopened
        placeCursor(window.editors().at(0), 2, 1);
        // Cursor positions are set so the reopened tabs can be checked for them.
        placeCursor(window.editors().at(2), 1, 5);
        window.tabs->setCurrentIndex(1);
        QVERIFY(window.close());
    }
    // The file that lists the last tabs exists only when the option is on.
    QCOMPARE(QFileInfo::exists(lastTabsFile()), on);
    if (secondFile == QLatin1String("removed"))
        QVERIFY(QFile::remove(paths[1]));
    else if (secondFile == QLatin1String("not UTF-8"))
        writeFile(paths[1], "b1\n\xff\xfe\n");

    Window window;
    openAtStart(&window, withArgument ? QStringList{argument} : QStringList());
    QStringList shown;
    for (Editor *editor : window.editors())
        shown.append(editor->filePath);

    if (!on) {
        // With reopening off, one empty untitled tab is shown.
        QCOMPARE(shown, QStringList{QString()});
    } else if (withArgument) {
        // A file argument replaces reopening.
        QCOMPARE(shown, QStringList{argument});
    } else if (oneIsRefused) {
        QCOMPARE(shown, (QStringList{paths[0], paths[2]}));
        // The refused file is skipped and named on the status bar, while the other two open.
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("Could not reopen: ") + QDir::toNativeSeparators(paths[1]));
        QCOMPARE(window.currentEditor(), window.editors().at(1));
    } else {
        QCOMPARE(shown, paths);
        QCOMPARE(window.currentEditor(), window.editors().at(1));
        // placeCursor's numbers come back as the same blockNumber and positionInBlock.
        QCOMPARE(window.editors().at(0)->textCursor().blockNumber(), 2);
        QCOMPARE(window.editors().at(0)->textCursor().positionInBlock(), 1);
        QCOMPARE(window.editors().at(2)->textCursor().blockNumber(), 1);
        QCOMPARE(window.editors().at(2)->textCursor().positionInBlock(), 5);
        QCOMPARE(window.statusBar()->currentMessage(), QString());
    }
    // Reopening is not opening: the recent files stay as they were.
    const QStringList opened = withArgument ? QStringList{argument} : QStringList();
    // The three opened in the first window, newest first, with the argument in front when it was
    // opened.
    QCOMPARE(recentFiles(), opened + (QStringList{paths[2], paths[1], paths[0]}));

    // Turned off, nothing stays behind about the user's files.
    if (on) {
        findAction(&window, QStringLiteral("Reopen Tabs at Start"))->trigger();
        QVERIFY(!Preferences::reopenTabs());
        QVERIFY(!QFileInfo::exists(lastTabsFile()));
    }
}

// The child's side. Each mode prints what the test needs on standard
// output and then waits to be killed.
namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    // Flushed after each line, since standard output to a pipe is block buffered and the parent
    // waits line by line.
    std::fflush(stdout);
}

// Opens the file, types into it and into an untitled tab, and waits until
// both snapshots are on disk.
int typeAndWait(RecoveryStore *childStore, const QString &path)
{
    Window window;
    window.openFile(path);
    Editor *file = window.currentEditor();
    typeAtEnd(file, QStringLiteral("third line: grüße € 𝄞\nfourth"));
    Editor *untitled = window.newTab();
    typeAsUser(untitled, QStringLiteral("notes — ünïcödé 😀\n\nlast"));
    // Returns 1 if the snapshots are not on disk within a minute; the parent then never sees
    // READY.
    if (!waitForSnapshots(childStore, {file, untitled}))
        return 1;
    say(QStringLiteral("FILE ") + base64(textOf(file).toUtf8()) + QLatin1Char(' ')
        + base64(encodeTextFile(textOf(file), file->lineEnding, file->hasBom)));
    say(QStringLiteral("UNTITLED ") + base64(textOf(untitled).toUtf8()) + QStringLiteral(" -"));
    say(QStringLiteral("READY"));
    // The event loop keeps the child alive until it is killed.
    return QApplication::exec();
}

int holdAndWait(RecoveryStore *childStore)
{
    Window window;
    typeAsUser(window.currentEditor(), QStringLiteral("the other process's text"));
    if (!waitForSnapshots(childStore, {window.currentEditor()}))
        return 1;
    // The number after READY is how many leftovers this child claimed.
    say(QStringLiteral("READY %1").arg(childStore->claimLeftovers().size()));
    return QApplication::exec();
}

// Writes one snapshot, then stops the writer half way through the next.
int stopHalfWay(RecoveryStore *childStore)
{
    Window window;
    Editor *editor = window.currentEditor();
    typeAsUser(editor, QStringLiteral("the first version"));
    if (!waitForSnapshots(childStore, {editor}))
        return 1;
    // The observer announces itself and then blocks the writer for good, so the kill comes in the
    // middle of this write.
    childStore->setWriteObserver([](int, qint64) {
        say(QStringLiteral("HALFWAY"));
        for (;;)
            std::this_thread::sleep_for(1h);
    });
    // Several pieces long, as a paste would be.
    editor->insertPlainText(QString(3 << 20, QLatin1Char('x')));
    return QApplication::exec();
}

int runChild(const QStringList &arguments)
{
    const QString mode = arguments.value(0);
    // The arguments are the mode, the recovery directory and, for "type", the file path.
    RecoveryStore childStore(arguments.value(1));
    childStore.setDelay(20ms);
    setRecoveryStore(&childStore);
    if (mode == QLatin1String("type"))
        return typeAndWait(&childStore, arguments.value(2));
    if (mode == QLatin1String("hold"))
        return holdAndWait(&childStore);
    if (mode == QLatin1String("interrupt"))
        return stopHalfWay(&childStore);
    // Any other mode ends the child with status 2.
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a platform set, the offscreen one is used, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int status = 0;
    {
        // Held for both the tests and a child run, and ended before endTestProcess is called.
        TestEnvironment environment;
        if (argc > 1 && qstrcmp(argv[1], childSwitch) == 0) {
            // The arguments after childSwitch go to the child's side.
            status = runChild(QCoreApplication::arguments().mid(2));
        } else {
            RecoveryTest test;
            status = QTest::qExec(&test, argc, argv);
        }
    }
    return endTestProcess(status);
}

#include "tst_recovery.moc"
