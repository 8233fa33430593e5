/*
 * Exercises how the editor window notices and handles changes made on disk to the files its tabs
 * have open. Each test runs against a fresh Window in a temporary directory that already holds a
 * sentinel tab. A test changes a file with plain writes, appends, atomic replacements or
 * deletions. It then waits for the tab's message bar, or uses the sentinel to prove that no bar is
 * coming, and clicks the bar's buttons with dialog answers queued beforehand. The checks cover the
 * bar's text and buttons, the editor's text and disk state, and the files the window's watcher
 * follows.
 */
#include "TestSupport.h"

#include "DialogAnswers.h"
#include "app/Window.h"
#include "documents/DiskChange.h"
#include "editor/Editor.h"
#include "editor/Folding.h"
#include "editor/MessageBar.h"
#include "syntax/Syntax.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>

// Bar texts for a file that differs from what the tab last read and for one that is gone; several
// tests compare against these exact strings.
const QString changedText = QStringLiteral("The file has changed on disk.");
const QString deletedText = QStringLiteral("The file has been deleted on disk.");

// Each slot is run by QtTest with init before and cleanup after, so every test starts from cleared
// settings, an empty directory and a window holding only the sentinel tab.
class DiskChangesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void comparison_data();
    void comparison();
    void barTellsWhatHappened_data();
    void barTellsWhatHappened();
    void reloadReadsAsOpeningDoes();
    void reloadLeavesNoFoldedPreview();
    void reloadAsksBeforeDroppingEdits_data();
    void reloadAsksBeforeDroppingEdits();
    void reloadRefusesWhatOpeningRefuses_data();
    void reloadRefusesWhatOpeningRefuses();
    void ignoreKeepsTheTextAndTheSaveQuestion();
    void closeOnADeletedFile_data();
    void closeOnADeletedFile();
    void deletedFileComingBack();
    void watchOutlivesAtomicSaves();
    void watchFollowsTheTab();

private:
    QString pathOf(const QString &name) const { return directory->filePath(name); }
    Editor *open(const QString &name, const QByteArray &bytes);
    void waitForEventsSoFar();

    // Owned by the test: created in init and deleted in cleanup, which removes every file written
    // during the test.
    QTemporaryDir *directory = nullptr;
    Window *window = nullptr;
    // A tab the window owns, opened first in every test; it both gives waitForEventsSoFar a file
    // to change and accounts for the second tab that tab counts expect.
    Editor *sentinel = nullptr;
};

void DiskChangesTest::init()
{
    // Settings are cleared before the window is built, so nothing saved by an earlier test shapes
    // how this one opens files.
    TestEnvironment::clearSettings();
    directory = new QTemporaryDir;
    window = new Window;
    // Opening the sentinel first means every other tab is the second, and the window watches at
    // least this one file.
    sentinel = open(QStringLiteral("sentinel.txt"), "0");
    QVERIFY(sentinel);
}

void DiskChangesTest::cleanup()
{
    // The window goes first, so its tabs and watches are gone before the directory deletes the
    // files under them.
    delete window;
    delete directory;
}

Editor *DiskChangesTest::open(const QString &name, const QByteArray &bytes)
{
    // Writes the bytes into the temporary directory and opens them in a tab; callers wrap the
    // result in QVERIFY, so a failed open stops the test there.
    return openWrittenFile(window, pathOf(name), bytes);
}

// Changes the sentinel's file and waits for its bar: by then every change
// made before has been noticed too, so the absence of a bar means something.
void DiskChangesTest::waitForEventsSoFar()
{
    // Static, so it keeps counting across tests; the first call writes "1", the next "2", and so
    // on, so each write differs from the sentinel's earlier content and from the "0" it is opened
    // with.
    static int round = 0;
    writeFile(sentinel->filePath, QByteArray::number(++round));
    QTRY_VERIFY(sentinel->topBar());
    // Removes the bar and takes the new bytes as known, leaving the sentinel as if it had been
    // reloaded, ready for the next round.
    sentinel->setTopBar(nullptr);
    sentinel->diskBytes = readFile(sentinel->filePath);
}

static MessageBar *barOf(Editor *editor)
{
    // Null both when the editor has no top bar and when its top bar is some other widget.
    return qobject_cast<MessageBar *>(editor->topBar());
}

static QStringList buttonsOf(MessageBar *bar)
{
    // Returns an empty list for a null bar, so "no bar" compares equal to an empty list of
    // expected buttons; texts come in the order findChildren yields them.
    QStringList texts;
    if (bar) {
        for (QPushButton *button : bar->findChildren<QPushButton *>())
            texts.append(button->text());
    }
    return texts;
}

// Another program's save: a new file renamed over the old one.
static void replaceAtomically(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a new file and commit renames it over the path, so the watched file is
    // replaced rather than rewritten. A failed QVERIFY here returns only from this helper, but the
    // failure is still recorded for the test.
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

static void appendTo(const QString &path, const QByteArray &bytes)
{
    // The file closes when it goes out of scope, so the bytes are on disk before the caller goes
    // on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

void DiskChangesTest::comparison_data()
{
    // Each row names a change made to a file whose known bytes are fixed, and the verdict
    // compareWithDisk must give for it.
    QTest::addColumn<QString>("change");
    QTest::addColumn<DiskChange>("expected");

    QTest::newRow("same bytes") << "none" << DiskChange::None;
    QTest::newRow("rewritten") << "rewrite" << DiskChange::Changed;
    QTest::newRow("appended to") << "append" << DiskChange::Changed;
    QTest::newRow("one byte, same length") << "one byte" << DiskChange::Changed;
    QTest::newRow("emptied") << "empty" << DiskChange::Changed;
    QTest::newRow("deleted") << "delete" << DiskChange::Deleted;
    // A directory at the path counts as changed, not deleted, while a link left pointing at
    // nothing counts as deleted.
    QTest::newRow("a directory now") << "directory" << DiskChange::Changed;
    QTest::newRow("a link whose file has gone") << "dangling link" << DiskChange::Deleted;
}

void DiskChangesTest::comparison()
{
    QFETCH(QString, change);
    QFETCH(DiskChange, expected);

    // Two lines the file starts with; compareWithDisk is always asked against these bytes.
    const QByteArray known = "line one\nline two\n";
    QString path = writeFile(pathOf(QStringLiteral("file.txt")), known);
    if (change == QLatin1String("rewrite")) {
        writeFile(path, "other\n");
    } else if (change == QLatin1String("append")) {
        appendTo(path, "more\n");
    } else if (change == QLatin1String("one byte")) {
        // Same length as the known bytes with one letter changed, so only a comparison of content,
        // not of size, reports it.
        writeFile(path, "line one\nline twO\n");
    } else if (change == QLatin1String("empty")) {
        writeFile(path, "");
    } else if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("directory")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
    } else if (change == QLatin1String("dangling link")) {
        const QString link = pathOf(QStringLiteral("link.txt"));
        // The link is made before its target is removed; path then names the link, so the
        // comparison reads through it.
        QVERIFY(QFile::link(path, link));
        QVERIFY(QFile::remove(path));
        path = link;
    }
    QCOMPARE(compareWithDisk(path, known), expected);
}

void DiskChangesTest::barTellsWhatHappened_data()
{
    // An empty bar text and button list mean no bar at all, since barOf gives null and buttonsOf
    // gives an empty list for it.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("barText");
    QTest::addColumn<QStringList>("buttons");

    const QStringList reloadOrIgnore{"Reload", "Ignore"};
    QTest::newRow("rewritten in place") << "rewrite" << changedText << reloadOrIgnore;
    QTest::newRow("appended to") << "append" << changedText << reloadOrIgnore;
    QTest::newRow("replaced by another program's save") << "replace" << changedText << reloadOrIgnore;
    QTest::newRow("deleted") << "delete" << deletedText << QStringList{"Close", "Ignore"};
    QTest::newRow("rewritten with the same bytes") << "same" << "" << QStringList();
    // A save from the tab itself changes the file too, but must not be reported as an outside
    // change.
    QTest::newRow("saved from its tab") << "save" << "" << QStringList();
}

// The file sits in a background tab; its bar waits there, and nothing reloads.
void DiskChangesTest::barTellsWhatHappened()
{
    QFETCH(QString, change);
    QFETCH(QString, barText);
    QFETCH(QStringList, buttons);

    Editor *editor = open(QStringLiteral("notes.txt"), "first\nsecond\n");
    QVERIFY(editor);
    const QString path = editor->filePath;
    // Unsaved text makes the save below write something different from what was opened.
    if (change == QLatin1String("save"))
        editor->insertPlainText(QStringLiteral("typed "));
    // Putting the sentinel in front leaves this tab in the background, where a change must raise
    // its bar but never reload or switch tabs.
    window->tabs->setCurrentWidget(sentinel);
    // Taken after any typing and before the change, to show the text was not reloaded.
    const QString textBefore = editor->toPlainText();

    if (change == QLatin1String("rewrite"))
        writeFile(path, "rewritten\n");
    else if (change == QLatin1String("append"))
        appendTo(path, "third\n");
    else if (change == QLatin1String("replace"))
        replaceAtomically(path, "replaced\n");
    else if (change == QLatin1String("delete"))
        QVERIFY(QFile::remove(path));
    else if (change == QLatin1String("same"))
        writeFile(path, "first\nsecond\n");
    else if (change == QLatin1String("save"))
        QVERIFY(window->saveEditor(editor, false));
    // Without this wait, the two rows that expect no bar would pass before the watcher had a
    // chance to report anything.
    waitForEventsSoFar();

    MessageBar *bar = barOf(editor);
    QCOMPARE(bar ? bar->text() : QString(), barText);
    QCOMPARE(buttonsOf(bar), buttons);
    QCOMPARE(editor->toPlainText(), textBefore);
    QCOMPARE(window->currentEditor(), sentinel);
    QCOMPARE(window->tabs->count(), 2);
}

void DiskChangesTest::reloadReadsAsOpeningDoes()
{
    Editor *editor = open(QStringLiteral("script.txt"), "one\ntwo\nthree\nfour\n");
    QVERIFY(editor);
    editor->syntax->setLanguage(QStringLiteral("python"));
    // The third block, two characters in; the reload must leave the cursor there.
    QTextCursor cursor(editor->document()->findBlockByNumber(2));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
    editor->setTextCursor(cursor);

    // The leading three bytes make the reload set hasBom, and CR LF breaks set lineEnding; the
    // fifth line is new, so the reload adds a block.
    const QByteArray onDisk = "\xEF\xBB\xBF" "1\r\n2\r\nTHREE!\r\n4\r\n5\r\n";
    writeFile(editor->filePath, onDisk);
    QTRY_VERIFY(barOf(editor));
    // Made before the click so that any dialog the reload might show is counted; an unmodified tab
    // must reload without asking.
    DialogAnswers noQuestions;
    clickBarButton(barOf(editor), QStringLiteral("Reload"));

    QCOMPARE(noQuestions.shown(), 0);
    // The document holds the text with LF breaks and without the leading marker bytes, which are
    // kept as hasBom and lineEnding instead.
    QCOMPARE(editor->toPlainText(), QStringLiteral("1\n2\nTHREE!\n4\n5\n"));
    QCOMPARE(editor->lineEnding, QStringLiteral("\r\n"));
    QVERIFY(editor->hasBom);
    QCOMPARE(editor->diskBytes, onDisk);
    QVERIFY(!editor->document()->isModified());
    // Block 2 still exists after the reload and is long enough, so both block number and column
    // survive.
    QCOMPARE(editor->textCursor().blockNumber(), 2);
    QCOMPARE(editor->textCursor().positionInBlock(), 2);
    QCOMPARE(editor->syntax->languageId(), QStringLiteral("python"));
    QVERIFY(!editor->topBar());
    // The tab title has no modified mark, as the document is unmodified after a reload.
    QCOMPARE(window->tabs->tabText(window->tabs->indexOf(editor)), QStringLiteral("script.txt"));

    // What saving writes back is what was reloaded, and it asks nothing.
    QVERIFY(window->saveEditor(editor, false));
    // diskBytes was set to the reloaded bytes, so saving neither asks about a change on disk nor
    // alters the marker or line breaks.
    QCOMPARE(readFile(editor->filePath), onDisk);
}

// Lines hidden under a text that changed would be left hidden in the new one.
void DiskChangesTest::reloadLeavesNoFoldedPreview()
{
    Editor *editor = open(QStringLiteral("main.cpp"), "int f() {\n    return 1;\n}\n");
    QVERIFY(editor);
    // Folding here is expected to make the editor read-only; the reload must undo both the hidden
    // lines and the read-only state.
    QVERIFY(foldBlocks(editor, true) > 0);
    QVERIFY(editor->isReadOnly());
    writeFile(editor->filePath, "int g() {\n    return 2;\n}\nint h;\n");
    QTRY_VERIFY(barOf(editor));
    clickBarButton(barOf(editor), QStringLiteral("Reload"));

    QCOMPARE(editor->toPlainText(), QStringLiteral("int g() {\n    return 2;\n}\nint h;\n"));
    QVERIFY(!editor->isReadOnly());
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next())
        QVERIFY(block.isVisible());
    // The window's unfold button is hidden once nothing is folded.
    QVERIFY(!window->unfoldButton->isVisible());
}

void DiskChangesTest::reloadAsksBeforeDroppingEdits_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");

    // Each row is the answer pressed in the question shown before an edited tab reloads.
    QTest::newRow("Discard") << QMessageBox::Discard;
    QTest::newRow("Cancel") << QMessageBox::Cancel;
    // NoButton stands for the box being dismissed without any of its buttons.
    QTest::newRow("Escape") << QMessageBox::NoButton;
}

void DiskChangesTest::reloadAsksBeforeDroppingEdits()
{
    QFETCH(QMessageBox::StandardButton, answer);

    Editor *editor = open(QStringLiteral("notes.txt"), "mine\n");
    QVERIFY(editor);
    editor->moveCursor(QTextCursor::End);
    // An unsaved edit, so clicking Reload must ask before dropping it.
    editor->insertPlainText(QStringLiteral("unsaved\n"));
    writeFile(editor->filePath, "theirs\n");
    QTRY_VERIFY(barOf(editor));

    DialogAnswers answers;
    // Queued before the click, because the question is modal and is shown during clickBarButton.
    answers.press(answer);
    clickBarButton(barOf(editor), QStringLiteral("Reload"));

    const QList<SeenMessageBox> &boxes = answers.messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Unsaved changes"));
    QCOMPARE(boxes[0].text, QStringLiteral("Discard the unsaved changes to notes.txt and reload it from disk?"));
    QCOMPARE(boxes[0].buttons, QMessageBox::Discard | QMessageBox::Cancel);
    // Only Discard reloads; Cancel and Escape keep the edits, the old diskBytes and the bar, so
    // the choice can be made again.
    const bool reloaded = answer == QMessageBox::Discard;
    QCOMPARE(editor->toPlainText(), reloaded ? QStringLiteral("theirs\n") : QStringLiteral("mine\nunsaved\n"));
    QCOMPARE(editor->document()->isModified(), !reloaded);
    QCOMPARE(editor->diskBytes, reloaded ? QByteArray("theirs\n") : QByteArray("mine\n"));
    QCOMPARE(barOf(editor) != nullptr, !reloaded);
}

void DiskChangesTest::reloadRefusesWhatOpeningRefuses_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: the file is deleted instead
    QTest::addColumn<QString>("message");

    QTest::newRow("not UTF-8") << QByteArray("caf\xE9\n") << "Not a valid UTF-8 text file: ";
    QTest::newRow("a zero byte") << QByteArray("a\0b", 3) << "Not a valid UTF-8 text file: ";
    QTest::newRow("a reserved character") << QByteArray("a\xEF\xB7\x90" "b") << "Cannot open a file with characters the editor reserves: ";
    // The empty array is the cue for the test to delete the file after the bar appears instead of
    // writing to it.
    QTest::newRow("gone by the time of the click") << QByteArray() << "Cannot open ";
}

void DiskChangesTest::reloadRefusesWhatOpeningRefuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    Editor *editor = open(QStringLiteral("notes.txt"), "kept\n");
    QVERIFY(editor);
    const QString path = editor->filePath;
    // The first write raises the bar; the bytes under test go in only after, so it is the reload
    // that reads them.
    writeFile(path, "changed\n");
    QTRY_VERIFY(barOf(editor));
    if (bytes.isEmpty())
        QVERIFY(QFile::remove(path));
    else
        writeFile(path, bytes);

    DialogAnswers answers;
    // Ok closes the error box that the refused reload shows.
    answers.press(QMessageBox::Ok);
    clickBarButton(barOf(editor), QStringLiteral("Reload"));

    // Each message ends with the file's full path.
    QCOMPARE(answers.messageTexts(), QStringList{message + path});
    // The error box's title is the application's own name.
    QCOMPARE(answers.messageBoxes()[0].title, QStringLiteral("Tarnwick"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("kept\n"));
    QCOMPARE(editor->diskBytes, QByteArray("kept\n"));
    QVERIFY(!editor->document()->isModified());
    // After a refused reload, text, diskBytes and modified state are as before, and the bar stays
    // so Reload can be tried again.
    QVERIFY(barOf(editor));
}

void DiskChangesTest::ignoreKeepsTheTextAndTheSaveQuestion()
{
    Editor *editor = open(QStringLiteral("notes.txt"), "mine\n");
    QVERIFY(editor);
    writeFile(editor->filePath, "theirs\n");
    QTRY_VERIFY(barOf(editor));
    // Ignore drops the bar but keeps diskBytes at the bytes read when opening, so the tab still
    // knows the disk differs.
    clickBarButton(barOf(editor), QStringLiteral("Ignore"));

    QVERIFY(!editor->topBar());
    QCOMPARE(editor->toPlainText(), QStringLiteral("mine\n"));
    QCOMPARE(editor->diskBytes, QByteArray("mine\n"));
    {
        DialogAnswers answers;
        answers.press(QMessageBox::No);
        // Because of that, saving asks before overwriting; answering No makes saveEditor return
        // false and leaves the other program's bytes in place.
        QVERIFY(!window->saveEditor(editor, false));
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("File changed or disappeared on disk. Overwrite?")});
    }
    QCOMPARE(readFile(editor->filePath), QByteArray("theirs\n"));

    // A later change shows the bar again.
    appendTo(editor->filePath, "more\n");
    QTRY_VERIFY(barOf(editor));
    QCOMPARE(barOf(editor)->text(), changedText);
}

void DiskChangesTest::closeOnADeletedFile_data()
{
    // Whether the tab has unsaved edits when its file is deleted.
    QTest::addColumn<bool>("modified");

    QTest::newRow("unmodified: closes at once") << false;
    QTest::newRow("modified: asks first") << true;
}

void DiskChangesTest::closeOnADeletedFile()
{
    QFETCH(bool, modified);

    Editor *editor = open(QStringLiteral("notes.txt"), "text\n");
    QVERIFY(editor);
    if (modified)
        editor->insertPlainText(QStringLiteral("edit "));
    QVERIFY(QFile::remove(editor->filePath));
    QTRY_VERIFY(barOf(editor));
    QCOMPARE(barOf(editor)->text(), deletedText);

    DialogAnswers answers;
    if (modified)
        answers.press(QMessageBox::Cancel);
    // Close on an unmodified tab closes it at once; on a modified one it asks to save first, and
    // Cancel keeps the tab.
    clickBarButton(barOf(editor), QStringLiteral("Close"));

    QCOMPARE(answers.messageTexts(),
             modified ? QStringList{QStringLiteral("Save changes to notes.txt *?")} : QStringList());
    // Counts include the sentinel: one tab left after closing, two if Cancel kept it.
    QCOMPARE(window->tabs->count(), modified ? 2 : 1);
    QCOMPARE(window->tabs->indexOf(editor) >= 0, modified);
}

// Some programs save by deleting the file and writing it anew.
void DiskChangesTest::deletedFileComingBack()
{
    Editor *editor = open(QStringLiteral("notes.txt"), "text\n");
    QVERIFY(editor);
    const QString path = editor->filePath;
    QVERIFY(QFile::remove(path));
    QTRY_VERIFY(barOf(editor));
    QCOMPARE(barOf(editor)->text(), deletedText);

    // Content unlike the known bytes turns the deleted bar into the changed bar.
    writeFile(path, "new text\n");
    QTRY_COMPARE(barOf(editor) ? barOf(editor)->text() : QString(), changedText);

    // Back as it was: nothing to tell.
    writeFile(path, "text\n");
    QTRY_VERIFY(!editor->topBar());
    // The watch is back on the file itself and no directory is left being watched.
    QVERIFY(window->fileWatcher->files().contains(path));
    QVERIFY(window->fileWatcher->directories().isEmpty());
}

// An atomic save replaces the file the watch was set on; the watch is set
// again on the new file, after each of them.
void DiskChangesTest::watchOutlivesAtomicSaves()
{
    Editor *editor = open(QStringLiteral("notes.txt"), "text\n");
    QVERIFY(editor);
    // Each round writes a different number, so each is a change: rounds 1 and 3 are ignored,
    // leaving diskBytes at "text\n", and round 2 reloads, making diskBytes "2" before "3" arrives.
    for (int round = 1; round <= 3; ++round) {
        replaceAtomically(editor->filePath, QByteArray::number(round));
        QTRY_VERIFY(barOf(editor));
        QCOMPARE(barOf(editor)->text(), changedText);
        // After every replacement the path is watched again and no directory watch lingers.
        QVERIFY(window->fileWatcher->files().contains(editor->filePath));
        QVERIFY(window->fileWatcher->directories().isEmpty());
        if (round == 2) {
            clickBarButton(barOf(editor), QStringLiteral("Reload"));
            QCOMPARE(editor->toPlainText(), QStringLiteral("2"));
        } else {
            clickBarButton(barOf(editor), QStringLiteral("Ignore"));
        }
        QVERIFY(!editor->topBar());
    }
}

// Save As moves the watch to the new file; a closed tab watches nothing.
void DiskChangesTest::watchFollowsTheTab()
{
    Editor *editor = open(QStringLiteral("old.txt"), "text\n");
    QVERIFY(editor);
    const QString oldPath = editor->filePath;
    const QString newPath = pathOf(QStringLiteral("new.txt"));
    {
        DialogAnswers answers;
        // Supplies the path the Save As file dialog returns.
        answers.chooseFiles({newPath});
        QVERIFY(window->saveEditor(editor, true));
    }
    QVERIFY(!window->fileWatcher->files().contains(oldPath));
    writeFile(oldPath, "elsewhere\n");
    // The old file was changed; only once the sentinel's later change has been seen does the
    // missing bar prove the old path is not watched.
    waitForEventsSoFar();
    QVERIFY(!editor->topBar());

    writeFile(newPath, "changed\n");
    QTRY_VERIFY(barOf(editor));

    // After closing, the watcher follows only the sentinel's file.
    window->closeTab(window->tabs->indexOf(editor));
    QVERIFY(!window->fileWatcher->files().contains(newPath));
    QCOMPARE(window->fileWatcher->files(), QStringList{sentinel->filePath});
}

TARNWICK_TEST_MAIN(DiskChangesTest)
#include "tst_diskchanges.moc"
