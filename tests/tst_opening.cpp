/*
 * Tests opening files into the editor window: how bytes on disk become editor text and are saved
 * back, which files are refused and with which warning, when the first tab is reused, how dropped
 * files and text are handled, and how the language is detected. init gives each test a fresh
 * Window and temporary directory, and cleanup removes them. DialogAnswers objects script the
 * replies to message boxes and file dialogs and record what was shown. Many checks compare editor
 * fields, tab counts and the recent-files list that the window keeps in settings.
 */
#include "TestSupport.h"

#include "app/StatusLabel.h"
#include "app/Window.h"
#include "DialogAnswers.h"
#include "documents/RecentFiles.h"
#include "documents/TextFileCodec.h"
#include "editor/Editor.h"
#include "settings/Preferences.h"
#include "syntax/Syntax.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTabBar>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <sys/stat.h>

// The three-byte UTF-8 byte order mark. Rows put it in front of file bytes to check that hasBom is
// detected and that saving writes the mark back.
static const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");

// Each private slot runs as a test function, and each _data slot supplies the rows for the slot of
// the same name; init and cleanup run around every row.
class OpeningTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensAndSavesBack_data();
    void opensAndSavesBack();
    void decodingKeepsOrRefuses_data();
    void decodingKeepsOrRefuses();
    void everyOtherCharacterComesBackByteForByte();
    void refusesBytesItCannotKeep_data();
    void refusesBytesItCannotKeep();
    void acceptsEveryWellFormedSequence_data();
    void acceptsEveryWellFormedSequence();
    void refusesPathsThatAreNotRegularFiles_data();
    void refusesPathsThatAreNotRegularFiles();
    void reusesOnlyThePristineFirstTab_data();
    void reusesOnlyThePristineFirstTab();
    void bringsAnOpenPathForwardWithoutReading();
    void emptyPathOpensNothing();
    void keepsPathsAbsoluteButUnresolved();
    void opensDialogChoicesInOrder();
    void dropOpensFilesOrInsertsText_data();
    void dropOpensFilesOrInsertsText();
    void detectsAndColoursTheLanguage_data();
    void detectsAndColoursTheLanguage();

private:
    // The temporary directory's path is absolute, so every path built here is absolute too and can
    // be compared directly with Editor::filePath.
    QString pathOf(const QString &name) const { return directory->filePath(name); }

    // Owned by the fixture and replaced for every row, so files from one row never reach the next.
    QTemporaryDir *directory = nullptr;
    Window *window = nullptr;
    // Saved in init because some tests call QDir::setCurrent to open relative paths; cleanup puts
    // it back.
    QString workingDirectory;
};

void OpeningTest::init()
{
    // Settings are cleared before the Window is built, so a recent-files list left by an earlier
    // row cannot show up in this one.
    TestEnvironment::clearSettings();
    workingDirectory = QDir::currentPath();
    directory = new QTemporaryDir;
    window = new Window;
}

void OpeningTest::cleanup()
{
    // The working directory is restored first. The window is deleted before the directory that
    // holds the files it has open.
    QDir::setCurrent(workingDirectory);
    delete window;
    delete directory;
}

// Turns a line ending into the label the status bar ends with; "\r\n" gives CRLF, "\r" gives CR,
// and anything else, such as "\n", gives LF.
static QString endingName(const QString &lineEnding)
{
    return lineEnding == QLatin1String("\r\n") ? QStringLiteral("CRLF")
         : lineEnding == QLatin1String("\r")   ? QStringLiteral("CR")
                                               : QStringLiteral("LF");
}

// Columns: the file name, the bytes on disk, the expected mark flag, the detected ending, the
// document text with breaks shown as LF, and the bytes an unedited save writes. In mixed-break
// rows every break is saved in the one detected ending, so "a\r\nb\nc\n" saves as
// "a\r\nb\r\nc\r\n". An empty file is read with LF. Only the first of two marks is removed; the
// second stays in the text as U+FEFF.
void OpeningTest::opensAndSavesBack_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasBom");
    QTest::addColumn<QString>("lineEnding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("saved");

    const QByteArray program = "int main() {\r\n    return 0;\r\n}\r\n";
    QTest::newRow("LF") << "lf.txt" << QByteArray("one\ntwo\n") << false << "\n" << "one\ntwo\n"
                        << QByteArray("one\ntwo\n");
    QTest::newRow("CR LF with mark, non-ASCII name")
        << QString::fromUtf8("test-é-文.cpp") << bom + program << true << "\r\n"
        << "int main() {\n    return 0;\n}\n" << bom + program;
    QTest::newRow("lone CR") << "cr.txt" << QByteArray("a\rb\rc") << false << "\r" << "a\nb\nc"
                             << QByteArray("a\rb\rc");
    QTest::newRow("CR LF then LF") << "mixed1.txt" << QByteArray("a\r\nb\nc\n") << false << "\r\n"
                                   << "a\nb\nc\n" << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("CR then LF") << "mixed2.txt" << QByteArray("a\rb\nc") << false << "\r" << "a\nb\nc"
                                << QByteArray("a\rb\rc");
    QTest::newRow("LF then lone CR then CR LF") << "mixed3.txt" << QByteArray("a\nb\rc\r\n") << false << "\r\n"
                                               << "a\nb\nc\n" << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("empty") << "empty.txt" << QByteArray() << false << "\n" << "" << QByteArray();
    QTest::newRow("mark only") << "mark.txt" << bom << true << "\n" << "" << bom;
    QTest::newRow("mark twice keeps the second in the text")
        << "twice.txt" << bom + bom + "x" << true << "\n" << QStringLiteral("\uFEFFx") << bom + bom + "x";
    QTest::newRow("characters the plain-text export would change")
        << "nbsp.txt" << QByteArray("1\xC2\xA0" "000\xE2\x80\xA8" "a\x0C\xEF\xBF\xBC\r\n") << false << "\r\n"
        << QStringLiteral("1\u00A0" "000\u2028" "a\u000C\uFFFC\n")
        << QByteArray("1\xC2\xA0" "000\xE2\x80\xA8" "a\x0C\xEF\xBF\xBC\r\n");
    QTest::newRow("non-ASCII text, no final break")
        << QString::fromUtf8("naïve-名前.txt") << QByteArray("stra\xC3\x9F" "e\n\xE6\x96\x87\xE5\xAD\x97") << false
        << "\n" << QString::fromUtf8("straße\n文字")
        << QByteArray("stra\xC3\x9F" "e\n\xE6\x96\x87\xE5\xAD\x97");
}

void OpeningTest::opensAndSavesBack()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasBom);
    QFETCH(QString, lineEnding);
    QFETCH(QString, text);
    QFETCH(QByteArray, saved);

    const QString path = writeFile(pathOf(fileName), bytes);
    // No replies are scripted, and the test ends by checking that no message box appeared.
    DialogAnswers noQuestions;
    window->openFile(path);

    QCOMPARE(window->tabs->count(), 1);
    Editor *editor = window->currentEditor();
    QCOMPARE(editor->filePath, path);
    QCOMPARE(editor->hasBom, hasBom);
    QCOMPARE(editor->lineEnding, lineEnding);
    // The document's own text, with its block separators shown as LF.
    QCOMPARE(editor->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), text);
    QCOMPARE(editor->diskBytes, bytes);
    QVERIFY(!editor->document()->isModified());
    // Once a file fills a tab, that tab can no longer be reused for the next file.
    QVERIFY(!window->reuseFirstTab);
    QCOMPARE(window->tabs->tabText(0), fileName);
    // The status text is printed on failure, so a mismatch shows the whole label.
    QVERIFY2(window->statusLabel->text().endsWith(QStringLiteral("  |  ") + endingName(lineEnding)),
             qPrintable(window->statusLabel->text()));
    QVERIFY(!editor->extraSelections().isEmpty());

    // A save with no edits must write back exactly the expected bytes and must also update
    // diskBytes to them.
    QVERIFY(window->saveEditor(editor, false));
    QCOMPARE(readFile(path), saved);
    QCOMPARE(editor->diskBytes, saved);
    QCOMPARE(noQuestions.messageTexts(), QStringList());
}

// Prefixes of the warning texts; the refused path is appended to each, as the check against
// message + path shows.
static const QString notUtf8Text = QStringLiteral("Not a valid UTF-8 text file: ");
static const QString reservedCharacters = QStringLiteral("Cannot open a file with characters the editor reserves: ");

// The bytes saving writes for a file that was opened and not edited.
static QByteArray savedUnchanged(const DecodedText &decoded)
{
    QTextDocument document;
    document.setPlainText(decoded.text);
    return encodeTextFile(documentText(&document), decoded.lineEnding, decoded.hasBom);
}

// valid says whether decoding accepts the bytes; hasReservedCharacters says whether it found
// U+FDD0, U+FDD1 or U+2029. Every row with reserved characters is also invalid. When the bytes are
// not UTF-8 at all, the reserved flag stays false even though a marker is present.
void OpeningTest::decodingKeepsOrRefuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("hasReservedCharacters");

    // The text document's frame markers and its block separator.
    QTest::newRow("U+FDD0") << QByteArray("a\xEF\xB7\x90" "b") << false << true;
    QTest::newRow("U+FDD1") << QByteArray("a\xEF\xB7\x91" "b") << false << true;
    QTest::newRow("U+2029") << QByteArray("a\xE2\x80\xA9" "b") << false << true;
    QTest::newRow("both markers, CR LF") << QByteArray("a\xEF\xB7\x90" "b\xEF\xB7\x91" "c\r\n") << false << true;
    QTest::newRow("marker right after the mark") << bom + "\xEF\xB7\x90" << false << true;
    QTest::newRow("marker in a file that is not UTF-8") << QByteArray("\xEF\xB7\x90\xE9") << false << false;

    // Their neighbours and the characters the plain-text export changes.
    QTest::newRow("U+FDCF") << QByteArray("\xEF\xB7\x8F") << true << false;
    QTest::newRow("U+FDD2") << QByteArray("\xEF\xB7\x92") << true << false;
    QTest::newRow("U+2028") << QByteArray("a\xE2\x80\xA8" "b\n") << true << false;
    QTest::newRow("U+00A0") << QByteArray("a\xC2\xA0" "b") << true << false;
    QTest::newRow("U+FFFC") << QByteArray("\xEF\xBF\xBC") << true << false;
    QTest::newRow("U+000C") << QByteArray("\x0C\r\n") << true << false;
    QTest::newRow("U+0085") << QByteArray("a\xC2\x85" "b") << true << false;
    QTest::newRow("U+FFFE and U+FFFF") << QByteArray("\xEF\xBF\xBE\xEF\xBF\xBF") << true << false;
}

void OpeningTest::decodingKeepsOrRefuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(bool, hasReservedCharacters);

    const DecodedText decoded = decodeTextFile(bytes);
    QCOMPARE(decoded.valid, valid);
    QCOMPARE(decoded.hasReservedCharacters, hasReservedCharacters);
    // Only accepted input is checked for a byte-for-byte round trip; refused input has no text to
    // save.
    if (valid)
        QCOMPARE(savedUnchanged(decoded), bytes);
}

// A file that opens comes back byte for byte: all of Unicode but the
// refused characters, and CR, whose line breaks follow the file's ending.
void OpeningTest::everyOtherCharacterComesBackByteForByte()
{
    QString text;
    // The loop starts at 1 because a zero byte is refused as not UTF-8. Surrogates are skipped
    // because they are not characters that can stand alone.
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (QChar::isSurrogate(c) || c == U'\r' || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1)
            continue;
        text += QStringView(QChar::fromUcs4(c));
    }
    const QByteArray bytes = text.toUtf8();

    const DecodedText decoded = decodeTextFile(bytes);
    QVERIFY(decoded.valid);
    const QByteArray saved = savedUnchanged(decoded);
    // The offset of the first byte that differs, used only in the failure message, which shows
    // eight bytes in hex from that point. When the arrays match it equals the size and is not
    // printed.
    const qsizetype differs = std::mismatch(saved.begin(), saved.end(), bytes.begin(), bytes.end()).first - saved.begin();
    QVERIFY2(saved == bytes, qPrintable(QStringLiteral("first difference at byte %1: %2")
                                            .arg(differs)
                                            .arg(QString::fromLatin1(bytes.mid(differs, 8).toHex(' ')))));
}

// Each row gives the bytes and the expected warning prefix. UTF-16 with or without its mark, zero
// bytes, overlong forms, encoded surrogates and values above U+10FFFF are all reported as not
// UTF-8. Reserved characters get their own message, even after a mark.
void OpeningTest::refusesBytesItCannotKeep_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QTest::newRow("Latin-1 letter") << QByteArray("caf\xE9\n") << notUtf8Text;
    QTest::newRow("UTF-16 with its mark") << QByteArray("\xFF\xFEh\0i\0", 6) << notUtf8Text;
    QTest::newRow("UTF-16 without a mark") << QByteArray("h\0i\0\n\0", 6) << notUtf8Text;
    QTest::newRow("UTF-16 big-endian with its mark") << QByteArray("\xFE\xFF\0h\0i", 6) << notUtf8Text;
    QTest::newRow("zero byte") << QByteArray("a\0b", 3) << notUtf8Text;
    QTest::newRow("zero byte after the mark") << bom + QByteArray("\0", 1) << notUtf8Text;
    QTest::newRow("truncated sequence at the end") << QByteArray("text \xE6\x96") << notUtf8Text;
    QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << notUtf8Text;
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << notUtf8Text;
    QTest::newRow("overlong three-byte form") << QByteArray("\xE0\x80\xAF") << notUtf8Text;
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << notUtf8Text;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << notUtf8Text;
    QTest::newRow("Latin-1 after a UTF-8 mark") << bom + "\xE9" << notUtf8Text;
    QTest::newRow("frame markers") << QByteArray("a\xEF\xB7\x90" "b\xEF\xB7\x91" "c\r\n") << reservedCharacters;
    QTest::newRow("paragraph separator after the mark") << bom + "a\xE2\x80\xA9" "b" << reservedCharacters;
}

void OpeningTest::refusesBytesItCannotKeep()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    // A recent list is stored beforehand so the test can check that a refused file leaves it
    // exactly as it was.
    const QStringList recent{QStringLiteral("/elsewhere/kept.txt")};
    appSettings().setValue(QStringLiteral("recentFiles"), recent);
    const QString path = writeFile(pathOf(QStringLiteral("bad.txt")), bytes);

    DialogAnswers answers;
    // One OK is scripted because exactly one warning is expected.
    answers.press(QMessageBox::Ok);
    window->openFile(path);

    const QList<SeenMessageBox> &boxes = answers.messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Tarnwick"));
    QCOMPARE(boxes[0].text, message + path);
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(boxes[0].parent, window);

    // After a refusal the window still has its single empty, untitled tab, and that tab can still
    // be reused.
    QCOMPARE(window->tabs->count(), 1);
    QVERIFY(window->reuseFirstTab);
    QVERIFY(window->currentEditor()->filePath.isEmpty());
    QVERIFY(window->currentEditor()->document()->isEmpty());
    QCOMPARE(recentFiles(), recent);
}

// Edge cases of valid UTF-8. A literal U+FFFD written in the file is ordinary text and is not
// taken as a decoding failure.
void OpeningTest::acceptsEveryWellFormedSequence_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("replacement character written out") << QByteArray("\xEF\xBF\xBD") << QStringLiteral("\uFFFD");
    QTest::newRow("two-byte letter") << QByteArray("\xC3\xA9") << QStringLiteral("\u00E9");
    QTest::newRow("four-byte emoji") << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("\U0001F600");
    QTest::newRow("highest code point") << QByteArray("\xF4\x8F\xBF\xBF") << QStringLiteral("\U0010FFFF");
    QTest::newRow("last code point before the surrogates") << QByteArray("\xED\x9F\xBF") << QStringLiteral("\uD7FF");
}

void OpeningTest::acceptsEveryWellFormedSequence()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    const QString path = writeFile(pathOf(QStringLiteral("good.txt")), bytes);
    DialogAnswers noQuestions;
    window->openFile(path);

    QCOMPARE(noQuestions.messageTexts(), QStringList());
    QCOMPARE(window->currentEditor()->filePath, path);
    QCOMPARE(window->currentEditor()->toPlainText(), text);
}

void OpeningTest::refusesPathsThatAreNotRegularFiles_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("missing file") << "missing";
    QTest::newRow("directory") << "directory";
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("endless device") << "device";
    QTest::newRow("link to a directory") << "link";
}

void OpeningTest::refusesPathsThatAreNotRegularFiles()
{
    QFETCH(QString, kind);

    QString path = pathOf(kind);
    if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("fifo")) {
        // mkfifo returns 0 on success; mode 0600 lets the owner read and write.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(directory->path(), path));
    }

    DialogAnswers answers;
    answers.press(QMessageBox::Ok);
    window->openFile(path);

    // Every kind gets the same plain "Cannot open " warning, not the decoding messages. No tab is
    // used, and no recent entry is written.
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("Cannot open ") + path});
    QCOMPARE(answers.messageBoxes()[0].title, QStringLiteral("Tarnwick"));
    QCOMPARE(answers.messageBoxes()[0].icon, QMessageBox::Warning);
    QCOMPARE(window->tabs->count(), 1);
    QVERIFY(window->reuseFirstTab);
    QVERIFY(recentFiles().isEmpty());
}

void OpeningTest::reusesOnlyThePristineFirstTab_data()
{
    // before names what is done to the window before wanted.txt is opened, and tabs is the tab
    // count expected afterwards. Only a fresh window puts the file in its first tab. Typing and
    // deleting, setting text, closing the tab, or opening another file all stop the reuse, even
    // when the remaining tab looks empty and unmodified.
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("tabs");

    QTest::newRow("fresh window") << "nothing" << 1;
    QTest::newRow("typed then deleted") << "type and delete" << 2;
    QTest::newRow("text set without modification") << "set text" << 2;
    QTest::newRow("last tab closed") << "close last tab" << 2;
    QTest::newRow("a second tab made and closed") << "second tab" << 2;
    QTest::newRow("another file opened") << "open another" << 2;
}

void OpeningTest::reusesOnlyThePristineFirstTab()
{
    QFETCH(QString, before);
    QFETCH(int, tabs);

    Editor *first = window->currentEditor();
    if (before == QLatin1String("type and delete")) {
        QTest::keyClicks(first, QStringLiteral("x"));
        QTest::keyClick(first, Qt::Key_Backspace);
        QVERIFY(first->document()->isEmpty());
    } else if (before == QLatin1String("set text")) {
        first->setPlainText(QStringLiteral("draft"));
        first->document()->setModified(false);
    } else if (before == QLatin1String("close last tab")) {
        // Closing the only tab still leaves one tab, as the count check after the branches
        // requires.
        window->closeTab(0);
    } else if (before == QLatin1String("second tab")) {
        window->newTab();
        window->closeTab(1);
    } else if (before == QLatin1String("open another")) {
        window->openFile(writeFile(pathOf(QStringLiteral("other.txt")), "other"));
    }
    QCOMPARE(window->tabs->count(), 1);

    const QString path = writeFile(pathOf(QStringLiteral("wanted.txt")), "wanted\n");
    window->openFile(path);

    QCOMPARE(window->tabs->count(), tabs);
    QCOMPARE(window->currentEditor()->filePath, path);
    // The newly opened file's tab becomes current, at index 0 when it is reused and index 1
    // otherwise.
    QCOMPARE(window->tabs->currentIndex(), tabs - 1);
    QVERIFY(!window->reuseFirstTab);
}

// Opening a path that is already open only switches to its tab and does not read the file again.
// The unsaved text survives, and diskBytes still holds the old bytes even though the file was
// rewritten. In the recent list, opening first, then second, then first again gives [second,
// first] and then [first, second].
void OpeningTest::bringsAnOpenPathForwardWithoutReading()
{
    const QString first = writeFile(pathOf(QStringLiteral("first.txt")), "on disk\n");
    const QString second = writeFile(pathOf(QStringLiteral("second.txt")), "second\n");
    window->openFile(first);
    Editor *editor = window->currentEditor();
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(QStringLiteral("unsaved"));
    window->openFile(second);
    QCOMPARE(window->tabs->currentIndex(), 1);

    writeFile(first, "rewritten meanwhile\n");
    // Changing the working directory makes the relative "first.txt" resolve to the same absolute
    // path as the open tab.
    QDir::setCurrent(directory->path());
    window->openFile(QStringLiteral("first.txt"));

    QCOMPARE(window->tabs->count(), 2);
    QCOMPARE(window->currentEditor(), editor);
    QCOMPARE(editor->toPlainText(), QStringLiteral("on disk\nunsaved"));
    QVERIFY(editor->document()->isModified());
    QCOMPARE(editor->diskBytes, QByteArray("on disk\n"));
    QCOMPARE(recentFiles(), (QStringList{first, second}));
}

// An empty command-line argument: no message, no tab change, no recent entry.
void OpeningTest::emptyPathOpensNothing()
{
    window->newTab();
    QCOMPARE(window->tabs->currentIndex(), 1);

    DialogAnswers noQuestions;
    window->openFile(QString());

    QCOMPARE(noQuestions.shown(), 0);
    QCOMPARE(window->tabs->count(), 2);
    QCOMPARE(window->tabs->currentIndex(), 1);
    QVERIFY(recentFiles().isEmpty());
    // The settings key must not even be created, not just left empty.
    QVERIFY(!appSettings().contains(QStringLiteral("recentFiles")));
}

// "./real.txt" is made absolute and its "./" removed, so it equals real. The symbolic link is not
// resolved to its target, so it opens a second tab under its own name.
void OpeningTest::keepsPathsAbsoluteButUnresolved()
{
    const QString real = writeFile(pathOf(QStringLiteral("real.txt")), "same file\n");
    const QString link = pathOf(QStringLiteral("link.txt"));
    QVERIFY(QFile::link(real, link));

    QDir::setCurrent(directory->path());
    window->openFile(QStringLiteral("./real.txt"));
    QCOMPARE(window->currentEditor()->filePath, real);
    window->openFile(link);
    QCOMPARE(window->currentEditor()->filePath, link);
    QCOMPARE(window->tabs->count(), 2);
    QCOMPARE(window->tabs->tabText(1), QStringLiteral("link.txt"));
}

void OpeningTest::opensDialogChoicesInOrder()
{
    const QStringList paths{writeFile(pathOf(QStringLiteral("c.txt")), "c"),
                            writeFile(pathOf(QStringLiteral("a.txt")), "a"),
                            writeFile(pathOf(QStringLiteral("b.txt")), "b")};
    {
        DialogAnswers cancelled;
        // An empty choice stands for a cancelled dialog: nothing opens, and the first tab stays
        // reusable.
        cancelled.chooseFiles({});
        QVERIFY(triggerAction(window, QStringLiteral("Open…")));
        QCOMPARE(cancelled.fileDialogs().size(), 1);
        QCOMPARE(window->tabs->count(), 1);
        QVERIFY(window->reuseFirstTab);
    }

    // The paths are chosen in the order c, a, b and must open in that order, not sorted. The first
    // reuses the untitled tab, so exactly three editors exist and the last one (index 2) is
    // current.
    DialogAnswers answers;
    answers.chooseFiles(paths);
    QVERIFY(triggerAction(window, QStringLiteral("Open…")));

    QVERIFY2(answers.messageBoxes().isEmpty(), qPrintable(answers.messageTexts().join(QLatin1Char('\n'))));
    const QList<SeenFileDialog> &dialogs = answers.fileDialogs();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs[0].title, QStringLiteral("Open"));
    QCOMPARE(dialogs[0].acceptMode, QFileDialog::AcceptOpen);
    QCOMPARE(dialogs[0].fileMode, QFileDialog::ExistingFiles);
    QCOMPARE(dialogs[0].parent, window);
    QStringList opened;
    for (Editor *editor : window->editors())
        opened.append(editor->filePath);
    QCOMPARE(opened, paths);
    QCOMPARE(window->tabs->currentIndex(), 2);
    // Recent files list the most recent first, so c, a, b opened in turn are stored as b, a, c.
    QCOMPARE(recentFiles(), (QStringList{paths[2], paths[1], paths[0]}));
}

// A drag entering the widget and dropped there, delivered as the toolkit
// delivers it: the enter event passes up to a parent that takes it, and the
// drop goes to that parent.
static void dropOn(QWidget *target, const QMimeData *data)
{
    // A point a few pixels inside the target; the enter event must be accepted, or the drop is
    // never tried.
    const QPointF position(5, 5);
    QDragEnterEvent enter(position.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY2(enter.isAccepted(), "the drag was refused");
    QDropEvent drop(position, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY2(drop.isAccepted(), "the drop was refused");
}

// In urls, an entry with a colon is used as a whole URL and any other entry as a name in the test
// directory. The text value "file-address" stands for the first URL's own string. Messages carry
// %1 for the directory path. A refused file does not use up the untitled tab, and a web address is
// inserted as text instead of being opened.
void OpeningTest::dropOpensFilesOrInsertsText_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("urls"); // file names in the test directory, or whole addresses
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("untitledText");

    QTest::newRow("two files") << "text" << QStringList{"a.txt", "b.txt"} << "" << QStringList{"a.txt", "b.txt"}
                               << QStringList() << "";
    QTest::newRow("a file with its address as text")
        << "text" << QStringList{"a.txt"} << "file-address" << QStringList{"a.txt"} << QStringList() << "";
    QTest::newRow("a refused file before a good one")
        << "text" << QStringList{"latin1.txt", "b.txt"} << "" << QStringList{"b.txt"}
        << QStringList{"Not a valid UTF-8 text file: %1/latin1.txt"} << "";
    QTest::newRow("a missing file") << "text" << QStringList{"gone.txt"} << "" << QStringList()
                                    << QStringList{"Cannot open %1/gone.txt"} << "";
    QTest::newRow("files on the tab strip") << "tab strip" << QStringList{"b.txt", "a.txt"} << ""
                                            << QStringList{"b.txt", "a.txt"} << QStringList() << "";
    QTest::newRow("plain text") << "text" << QStringList() << "dropped words" << QStringList() << QStringList()
                                << "dropped words";
    QTest::newRow("a web address") << "text" << QStringList{"https://example.org/a.txt"}
                                   << "https://example.org/a.txt" << QStringList() << QStringList()
                                   << "https://example.org/a.txt";
}

// Dropped files open as openFile opens them, with its refusals; dropped text
// that names no local file goes into the text.
void OpeningTest::dropOpensFilesOrInsertsText()
{
    QFETCH(QString, target);
    QFETCH(QStringList, urls);
    QFETCH(QString, text);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, messages);
    QFETCH(QString, untitledText);

    writeFile(pathOf(QStringLiteral("a.txt")), "a\n");
    writeFile(pathOf(QStringLiteral("b.txt")), "b\n");
    writeFile(pathOf(QStringLiteral("latin1.txt")), "caf\xE9\n");
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    Editor *untitled = window->currentEditor();

    QMimeData data;
    QList<QUrl> urlList;
    for (const QString &url : urls)
        urlList.append(url.contains(QLatin1Char(':')) ? QUrl(url) : QUrl::fromLocalFile(pathOf(url)));
    if (!urlList.isEmpty())
        data.setUrls(urlList);
    if (text == QLatin1String("file-address"))
        data.setText(urlList.first().toString());
    else if (!text.isEmpty())
        data.setText(text);

    DialogAnswers answers;
    // One OK is scripted for each warning the row expects.
    for (int i = 0; i < messages.size(); ++i)
        answers.press(QMessageBox::Ok);
    // Text drops go to the editor's viewport, where the text edit gets its drag events; the other
    // target is the tab bar.
    QWidget *dropTarget = target == QLatin1String("text") ? untitled->viewport() : window->tabs->tabBar();
    dropOn(dropTarget, &data);

    const auto openedPaths = [this] {
        QStringList paths;
        for (Editor *editor : window->editors())
            paths.append(editor->filePath);
        return paths;
    };
    QStringList expectedPaths;
    for (const QString &name : opened)
        expectedPaths.append(pathOf(name));
    // When no file opens, the only editor is the untitled one, whose path stays empty.
    if (expectedPaths.isEmpty())
        expectedPaths.append(QString());
    QStringList expectedMessages;
    for (const QString &message : messages)
        expectedMessages.append(message.arg(directory->path()));

    // The first file goes into the untitled tab, which only an untouched tab allows.
    QTRY_COMPARE(openedPaths(), expectedPaths);
    // QTRY_COMPARE retries until it passes or times out, so work done after the drop event returns
    // still counts.
    QTRY_COMPARE(answers.messageTexts(), expectedMessages);
    // The untitled editor holds either the dropped text or the contents of the first file that
    // opened into it.
    QCOMPARE(untitled->toPlainText(), opened.isEmpty() ? untitledText : readFile(expectedPaths.first()));
}

void OpeningTest::detectsAndColoursTheLanguage_data()
{
    // A language is found by extension, or, for a name without one, by the interpreter line;
    // otherwise the id is empty and the status bar shows Plain text.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("languageId");
    QTest::addColumn<QString>("languageName");

    QTest::newRow("by extension") << "main.cpp" << QByteArray("int main() {}\nreturn 0;\n") << "cpp" << "C++";
    QTest::newRow("by interpreter line") << "run" << QByteArray("#!/usr/bin/env python3\nprint(1)\n") << "python"
                                         << "Python";
    QTest::newRow("plain text") << "notes.txt" << QByteArray("just words\r\n") << "" << "Plain text";
}

void OpeningTest::detectsAndColoursTheLanguage()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, languageId);
    QFETCH(QString, languageName);

    window->openFile(writeFile(pathOf(fileName), bytes));

    Editor *editor = window->currentEditor();
    QCOMPARE(editor->syntax->languageId(), languageId);
    QCOMPARE(window->statusLabel->text(), QStringLiteral("Line 1  |  Column 1  |  %1  |  %2")
                                              .arg(languageName, endingName(editor->lineEnding)));

    // Coloured as soon as the spans come, with no second tokenising left pending.
    QVERIFY(!editor->syntax->debounceTimer->isActive());
    // Waits until the highlighter's spans for the current text have arrived.
    QVERIFY(waitForCurrentSpans(editor->syntax));
    QCOMPARE(editor->syntax->spans().isEmpty(), languageId.isEmpty());
    // Every row ends with a line break, so the last block is empty and the one before it holds the
    // last line of text, for example "return 0;" in main.cpp. It has formats only when a language
    // was detected.
    const QList<QTextLayout::FormatRange> formats = editor->document()->lastBlock().previous().layout()->formats();
    QCOMPARE(formats.isEmpty(), languageId.isEmpty());
    // Applying the spans must not restart the debounce timer.
    QVERIFY(!editor->syntax->debounceTimer->isActive());
}

TARNWICK_TEST_MAIN(OpeningTest)
#include "tst_opening.moc"
