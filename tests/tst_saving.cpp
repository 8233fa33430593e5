/*
 * Tests how the editor window writes a tab's text back to disk: the bytes it produces, Save As,
 * the checks made before writing, and the questions asked when the window closes. Each test gets a
 * fresh temporary directory and a new Window from init, and cleanup destroys both. Files are
 * seeded through open, which writes bytes and opens them in a tab, and edits go through appendText
 * or a QTextCursor so the document's modified flag is set. DialogAnswers is created before each
 * save or close to queue file choices and button presses, and afterwards it reports which dialogs
 * were shown.
 */
#include "TestSupport.h"

#include "app/Window.h"
#include "DialogAnswers.h"
#include "documents/RecentFiles.h"
#include "documents/TextFileCodec.h"
#include "editor/Editor.h"
#include "languages/Detection.h"
#include "settings/Preferences.h"
#include "syntax/Syntax.h"

#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <sys/stat.h>
#include <unistd.h>

// Three leading bytes that rows mentioning a mark prepend; after decoding, the tab's hasBom flag
// has to carry them back into the saved bytes.
static const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");

// Data-driven QtTest suite; each slot with a _data partner runs once per row added there.
class SavingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears stored settings before the Window is built, so recent files and other preferences
    // from an earlier test cannot leak into this one.
    void init();
    // Deletes the window before the temporary directory that holds the files its tabs point at.
    void cleanup();

    void savedBytesAfterAnEdit_data();
    void savedBytesAfterAnEdit();
    void editsKeepTheFileEncoding_data();
    void editsKeepTheFileEncoding();
    void untitledGoesThroughSaveAs();
    void saveAsMovesTheTab();
    void cancelledSaveAsChangesNothing();
    void externalChange_data();
    void externalChange();
    void saveAsRefusesAPathOfAnotherTab();
    void unwritableTarget_data();
    void unwritableTarget();
    void languageAfterSaving_data();
    void languageAfterSaving();
    void closingTheWindowSavesOrStops_data();
    void closingTheWindowSavesOrStops();
    void closingWithUntitledTab_data();
    void closingWithUntitledTab();
    void savingThroughALinkKeepsTheLink_data();
    void savingThroughALinkKeepsTheLink();
    void savingKeepsOwnerAndGroup_data();
    void savingKeepsOwnerAndGroup();

private:
    QString pathOf(const QString &name) const { return directory->filePath(name); }
    // Writes bytes to name inside the test directory and opens it in the window; callers QVERIFY
    // the result because it may be null.
    Editor *open(const QString &name, const QByteArray &bytes);

    // Owned by the test and recreated for every test function by init.
    QTemporaryDir *directory = nullptr;
    Window *window = nullptr;
};

void SavingTest::init()
{
    TestEnvironment::clearSettings();
    directory = new QTemporaryDir;
    window = new Window;
}

void SavingTest::cleanup()
{
    delete window;
    delete directory;
}

Editor *SavingTest::open(const QString &name, const QByteArray &bytes)
{
    return openWrittenFile(window, pathOf(name), bytes);
}

// Inserts at the document's end through a cursor, as typing would, so the document is marked
// modified and the tab title gains its " *" suffix.
static void appendText(Editor *editor, const QString &text)
{
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

void SavingTest::savedBytesAfterAnEdit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QByteArray>("saved");

    // Each row gives file bytes, a cursor position counted in decoded characters, the text typed
    // there, and the exact bytes a save must produce.
    QTest::newRow("no-break spaces") << QByteArray("1\xC2\xA0" "000\xC2\xA0\xE2\x82\xAC ;\n") << 0 << "x"
                                     << QByteArray("x1\xC2\xA0" "000\xC2\xA0\xE2\x82\xAC ;\n");
    QTest::newRow("line separator, then a typed line break")
        << QByteArray("a\xE2\x80\xA8" "b\r\nc") << 5 << "\n" << QByteArray("a\xE2\x80\xA8" "b\r\nc\r\n");
    // Lone CR endings: the text reads as a, break, b; typing a break at position 1 gives a, break,
    // break, b, and each break is written back as CR.
    QTest::newRow("typed line break with lone CR endings") << QByteArray("a\rb") << 1 << "\n"
                                                           << QByteArray("a\r\rb");
    QTest::newRow("typed no-break space and line separator") << QByteArray("ab") << 1 << QStringLiteral("\u00A0\u2028")
                                                             << QByteArray("a\xC2\xA0\xE2\x80\xA8" "b");
    // The mark is not part of the decoded text, so position 2 falls after the form feed and the
    // replacement character, and y lands just before the next-line character.
    QTest::newRow("mark, form feed, object replacement character, next line")
        << bom + "\x0C\xEF\xBF\xBC\xC2\x85" << 2 << "y" << bom + "\x0C\xEF\xBF\xBCy\xC2\x85";
}

// The bytes saving writes for a file's text after one edit, without a window.
void SavingTest::savedBytesAfterAnEdit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, position);
    QFETCH(QString, inserted);
    QFETCH(QByteArray, saved);

    // Goes through the codec directly: decoding records the line ending and mark, and
    // encodeTextFile reapplies them to the edited text, so no window, dialog or disk is involved.
    const DecodedText decoded = decodeTextFile(bytes);
    QVERIFY(decoded.valid);
    QTextDocument document;
    document.setPlainText(decoded.text);
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    cursor.insertText(inserted);

    QCOMPARE(encodeTextFile(documentText(&document), decoded.lineEnding, decoded.hasBom), saved);
}

void SavingTest::editsKeepTheFileEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("appended");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("mark and CR LF") << bom + "int main() {\r\n}\r\n" << "// saved\n"
                                    << bom + "int main() {\r\n}\r\n// saved\r\n";
    // The file's lone-CR style wins over the typed LF breaks: "a\rb" plus "\nc\n" is saved as
    // "a\rb\rc\r".
    QTest::newRow("lone CR") << QByteArray("a\rb") << "\nc\n" << QByteArray("a\rb\rc\r");
    // Nothing is added at the end: text without a final break is saved without one.
    QTest::newRow("LF, no mark") << QByteArray("a\n") << "b" << QByteArray("a\nb");
    QTest::newRow("no-break space kept") << QByteArray("x\n") << QStringLiteral("a\u00A0b")
                                         << QByteArray("x\na\xC2\xA0" "b");
    QTest::newRow("Unicode line separator kept")
        << QByteArray("x\r\n") << QStringLiteral("a\u2028b") << QByteArray("x\r\na\xE2\x80\xA8" "b");
    QTest::newRow("no-break spaces read from the file kept")
        << QByteArray("1\xC2\xA0" "000\xC2\xA0\xE2\x82\xAC\xC2\xA0;\n") << "!"
        << QByteArray("1\xC2\xA0" "000\xC2\xA0\xE2\x82\xAC\xC2\xA0;\n!");
}

void SavingTest::editsKeepTheFileEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, appended);
    QFETCH(QByteArray, saved);

    Editor *editor = open(QStringLiteral("kept.txt"), bytes);
    QVERIFY(editor);
    appendText(editor, appended);
    QVERIFY(editor->document()->isModified());
    // The " *" suffix marks unsaved changes; a successful save must take it away again.
    QVERIFY(window->tabs->tabText(0).endsWith(QStringLiteral(" *")));

    // No answers are queued, so any message box shown during the save would appear in messageTexts
    // and fail the comparison below.
    DialogAnswers noQuestions;
    QVERIFY(window->saveEditor(editor, false));

    QCOMPARE(noQuestions.messageTexts(), QStringList());
    QCOMPARE(readFile(editor->filePath), saved);
    // diskBytes must match what was written, because the next save compares the disk against it to
    // detect outside changes.
    QCOMPARE(editor->diskBytes, saved);
    QVERIFY(!editor->document()->isModified());
    QCOMPARE(window->tabs->tabText(0), QStringLiteral("kept.txt"));

    // The next save in place finds the disk as it was left.
    QVERIFY(window->saveEditor(editor, false));
    QCOMPARE(noQuestions.messageTexts(), QStringList());
}

void SavingTest::untitledGoesThroughSaveAs()
{
    // The window's initial tab has no file path, so even a save in place has to ask for a target.
    Editor *editor = window->currentEditor();
    editor->setPlainText(QStringLiteral("first\nsecond"));
    const QString target = pathOf(QStringLiteral("notes.txt"));

    DialogAnswers dialogs;
    dialogs.chooseFiles({target});
    QVERIFY(window->saveEditor(editor, false));

    QCOMPARE(dialogs.fileDialogs().size(), 1);
    QCOMPARE(dialogs.fileDialogs()[0].title, QStringLiteral("Save As"));
    QCOMPARE(dialogs.fileDialogs()[0].acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(dialogs.fileDialogs()[0].parent, window);
    QCOMPARE(readFile(target), QByteArray("first\nsecond"));
    QCOMPARE(editor->filePath, target);
    // A file created through Save As from an untitled tab gets no mark and LF line endings.
    QVERIFY(!editor->hasBom);
    QCOMPARE(editor->lineEnding, QStringLiteral("\n"));
    QCOMPARE(window->tabs->tabText(0), QStringLiteral("notes.txt"));
    QCOMPARE(recentFiles(), QStringList{target});
    // A null editor is refused without any dialog.
    QVERIFY(!window->saveEditor(nullptr, false));
}

void SavingTest::saveAsMovesTheTab()
{
    const QByteArray original = bom + "one\r\ntwo\r\n";
    Editor *editor = open(QStringLiteral("old.txt"), original);
    QVERIFY(editor);
    const QString oldPath = editor->filePath;
    appendText(editor, QStringLiteral("three\n"));
    const QString target = pathOf(QStringLiteral("new.txt"));

    DialogAnswers dialogs;
    dialogs.chooseFiles({target});
    QVERIFY(window->saveEditor(editor, true));

    QCOMPARE(dialogs.fileDialogs().size(), 1);
    // The dialog starts out with the tab's current path selected.
    QCOMPARE(dialogs.fileDialogs()[0].initialSelection, QStringList{oldPath});
    const QByteArray expected = bom + "one\r\ntwo\r\nthree\r\n";
    QCOMPARE(readFile(target), expected);
    // Save As writes only the new path; the old file keeps its original bytes.
    QCOMPARE(readFile(oldPath), original);
    QCOMPARE(editor->filePath, target);
    QCOMPARE(editor->diskBytes, expected);
    QVERIFY(editor->hasBom);
    QCOMPARE(editor->lineEnding, QStringLiteral("\r\n"));
    QVERIFY(!editor->document()->isModified());
    QCOMPARE(window->tabs->tabText(0), QStringLiteral("new.txt"));
    // The new target is put ahead of the old path in the recent list.
    QCOMPARE(recentFiles(), (QStringList{target, oldPath}));

    // A save in place moves the path back to the top.
    window->openFile(oldPath);
    QCOMPARE(recentFiles().first(), oldPath);
    QVERIFY(window->saveEditor(editor, false));
    QCOMPARE(recentFiles(), (QStringList{target, oldPath}));
}

void SavingTest::cancelledSaveAsChangesNothing()
{
    Editor *editor = open(QStringLiteral("stay.txt"), "stay\n");
    QVERIFY(editor);
    appendText(editor, QStringLiteral("more"));
    // Emptied so the check at the end proves the cancelled save added nothing.
    appSettings().remove(QStringLiteral("recentFiles"));

    DialogAnswers dialogs;
    // An empty choice makes the file dialog end as if cancelled.
    dialogs.chooseFiles({});
    QVERIFY(!window->saveEditor(editor, true));

    QCOMPARE(dialogs.fileDialogs().size(), 1);
    QCOMPARE(editor->filePath, pathOf(QStringLiteral("stay.txt")));
    QCOMPARE(readFile(editor->filePath), QByteArray("stay\n"));
    // The edit is still marked unsaved, so closing the window would still ask about it.
    QVERIFY(editor->document()->isModified());
    QVERIFY(recentFiles().isEmpty());
}

void SavingTest::externalChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<QMessageBox::StandardButton>("answer");

    // NoButton: Enter first, which must not answer, then Escape.
    QTest::newRow("rewritten, Enter then Escape") << "rewrite" << false << QMessageBox::NoButton;
    QTest::newRow("rewritten, Yes") << "rewrite" << false << QMessageBox::Yes;
    QTest::newRow("rewritten, No") << "rewrite" << false << QMessageBox::No;
    QTest::newRow("same length, one byte differs, No") << "one byte" << false << QMessageBox::No;
    QTest::newRow("deleted, Yes") << "delete" << false << QMessageBox::Yes;
    QTest::newRow("deleted, No") << "delete" << false << QMessageBox::No;
    QTest::newRow("Save As onto its own path, No") << "rewrite" << true << QMessageBox::No;
    QTest::newRow("Save As onto its own path, Yes") << "rewrite" << true << QMessageBox::Yes;
}

void SavingTest::externalChange()
{
    QFETCH(QString, change);
    QFETCH(bool, saveAs);
    QFETCH(QMessageBox::StandardButton, answer);

    Editor *editor = open(QStringLiteral("shared.txt"), "mine\n");
    QVERIFY(editor);
    const QString path = editor->filePath;
    appendText(editor, QStringLiteral("edit\n"));
    // Emptied so that the result shows whether the save recorded the path.
    appSettings().remove(QStringLiteral("recentFiles"));

    QByteArray onDisk;
    if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(path));
    } else {
        // The "one byte" row writes the same number of bytes with one changed, so the check must
        // compare contents and not only the size.
        onDisk = change == QLatin1String("rewrite") ? QByteArray("theirs, longer\n") : QByteArray("mine!");
        writeFile(path, onDisk);
    }

    DialogAnswers answers;
    if (saveAs)
        answers.chooseFiles({path});
    bool openAfterEnter = true;
    if (answer == QMessageBox::NoButton) {
        answers.answer<QMessageBox>([&openAfterEnter](QMessageBox *box) {
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            // Records whether the box is still open after Enter; Return must not accept it, since
            // the box offers no default answer.
            openAfterEnter = box->isVisible();
        });
    } else {
        answers.press(answer);
    }
    const bool saved = window->saveEditor(editor, saveAs);

    const QList<SeenMessageBox> &boxes = answers.messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("External change"));
    QCOMPARE(boxes[0].text, QStringLiteral("File changed or disappeared on disk. Overwrite?"));
    QCOMPARE(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(boxes[0].parent, window);
    QVERIFY(openAfterEnter);
    // Only Yes saves; No, and a box dismissed with Escape, both leave the disk, diskBytes and the
    // edit as they were.
    QCOMPARE(saved, answer == QMessageBox::Yes);
    QCOMPARE(editor->filePath, path);
    if (saved) {
        QCOMPARE(readFile(path), QByteArray("mine\nedit\n"));
        QCOMPARE(editor->diskBytes, QByteArray("mine\nedit\n"));
        QVERIFY(!editor->document()->isModified());
        QCOMPARE(recentFiles(), QStringList{path});
    } else {
        // After a refused save a deleted file stays deleted and a rewritten file keeps the outside
        // bytes.
        QCOMPARE(QFile::exists(path), change != QLatin1String("delete"));
        QCOMPARE(readFile(path), onDisk);
        QCOMPARE(editor->diskBytes, QByteArray("mine\n"));
        QVERIFY(editor->document()->isModified());
        QCOMPARE(editor->toPlainText(), QStringLiteral("mine\nedit\n"));
        QVERIFY(recentFiles().isEmpty());
    }
}

void SavingTest::saveAsRefusesAPathOfAnotherTab()
{
    Editor *first = open(QStringLiteral("first.txt"), "first\n");
    Editor *second = open(QStringLiteral("second.txt"), "second\n");
    QVERIFY(first && second);
    appendText(second, QStringLiteral("edit"));

    {
        DialogAnswers answers;
        // The chosen path belongs to the first tab, so the save is refused with a warning that Ok
        // dismisses.
        answers.chooseFiles({first->filePath}).press(QMessageBox::Ok);
        QVERIFY(!window->saveEditor(second, true));

        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("That file is already open in another tab.")});
        QCOMPARE(answers.messageBoxes()[0].title, QStringLiteral("Tarnwick"));
        QCOMPARE(answers.messageBoxes()[0].icon, QMessageBox::Warning);
        // Neither file is touched: first keeps its bytes and second keeps its path and unsaved
        // edit.
        QCOMPARE(readFile(first->filePath), QByteArray("first\n"));
        QCOMPARE(second->filePath, pathOf(QStringLiteral("second.txt")));
        QVERIFY(second->document()->isModified());
    }

    // A tab of another window does not stand in the way.
    const QString elsewhere = writeFile(pathOf(QStringLiteral("elsewhere.txt")), "x");
    Window other;
    // The same path open in a separate Window is not counted as another tab.
    other.openFile(elsewhere);
    QCOMPARE(other.currentEditor()->filePath, elsewhere);
    DialogAnswers answers;
    answers.chooseFiles({elsewhere});
    QVERIFY(window->saveEditor(second, true));
    QCOMPARE(answers.messageTexts(), QStringList());
    QCOMPARE(readFile(elsewhere), QByteArray("second\nedit"));
}

void SavingTest::unwritableTarget_data()
{
    QTest::addColumn<QString>("target");

    // Three kinds of target the save cannot create: a path under missing directories, a path that
    // names an existing directory, and a path whose parent is a regular file.
    QTest::newRow("missing directory") << "missing/dir/out.txt";
    QTest::newRow("target is a directory") << "folder";
    QTest::newRow("parent is a file") << "plain.txt/out.txt";
}

void SavingTest::unwritableTarget()
{
    QFETCH(QString, target);

    QVERIFY(QDir().mkpath(pathOf(QStringLiteral("folder"))));
    writeFile(pathOf(QStringLiteral("plain.txt")), "plain\n");
    Editor *editor = open(QStringLiteral("source.cpp"), "int x;\n");
    QVERIFY(editor);
    const QString source = editor->filePath;
    // Taken before the save so the check afterwards shows that a failed Save As does not change
    // the detected language.
    const QString language = editor->syntax->languageId();
    appendText(editor, QStringLiteral("int y;\n"));
    appSettings().remove(QStringLiteral("recentFiles"));
    // Snapshot of the directory, hidden entries included, so that any temporary file left behind
    // by the failed save shows up as a difference.
    const QStringList before = QDir(directory->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const QString targetPath = pathOf(target);
    DialogAnswers answers;
    answers.chooseFiles({targetPath}).press(QMessageBox::Ok);
    QVERIFY(!window->saveEditor(editor, true));

    // The warning names the full target path that could not be written.
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("Could not save ") + targetPath});
    QCOMPARE(answers.messageBoxes()[0].title, QStringLiteral("Tarnwick"));
    QCOMPARE(answers.messageBoxes()[0].icon, QMessageBox::Warning);
    QCOMPARE(editor->filePath, source);
    QCOMPARE(editor->diskBytes, QByteArray("int x;\n"));
    QCOMPARE(editor->syntax->languageId(), language);
    QVERIFY(editor->document()->isModified());
    // The tab keeps its original path, and its bytes on disk, its disk copy and its unsaved edit
    // stay as before.
    QCOMPARE(readFile(source), QByteArray("int x;\n"));
    QCOMPARE(readFile(pathOf(QStringLiteral("plain.txt"))), QByteArray("plain\n"));
    QVERIFY(QFileInfo(pathOf(QStringLiteral("folder"))).isDir());
    QCOMPARE(QDir(directory->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QVERIFY(recentFiles().isEmpty());
}

void SavingTest::languageAfterSaving_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("languageId");

    // An empty opened name uses the untitled tab; an empty chosen name leaves the detected
    // language alone.
    QTest::newRow("untitled Save As to .json") << "" << "" << "data.json" << "json";
    QTest::newRow("Save As from .txt to .py") << "script.txt" << "" << "script.py" << "python";
    // Save As detects the language from the new name again, replacing the one chosen by hand.
    QTest::newRow("Save As drops a chosen language") << "notes.txt" << "cpp" << "notes.md" << "markdown";
    QTest::newRow("save in place keeps a chosen language") << "config.json" << "yaml" << "config.json" << "yaml";
    QTest::newRow("save in place keeps the detected language") << "main.cpp" << "" << "main.cpp" << "cpp";
}

void SavingTest::languageAfterSaving()
{
    QFETCH(QString, opened);
    QFETCH(QString, chosen);
    QFETCH(QString, target);
    QFETCH(QString, languageId);

    // Every opened file holds the same "{}\n", so only the file name and any chosen language
    // affect the result.
    Editor *editor = opened.isEmpty() ? window->currentEditor() : open(opened, "{}\n");
    QVERIFY(editor);
    if (!chosen.isEmpty())
        editor->syntax->setLanguage(chosen);

    const QString targetPath = pathOf(target);
    // Only a target equal to the tab's current path counts as in place; the untitled tab has no
    // path, so it always goes through Save As.
    const bool inPlace = targetPath == editor->filePath;
    DialogAnswers dialogs;
    if (!inPlace)
        dialogs.chooseFiles({targetPath});
    QVERIFY(window->saveEditor(editor, !inPlace));

    QCOMPARE(editor->filePath, targetPath);
    QCOMPARE(editor->syntax->languageId(), languageId);
}

void SavingTest::closingTheWindowSavesOrStops_data()
{
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QList<bool>>("written");

    using B = QMessageBox;
    // Rows give the buttons pressed in order, whether close() succeeds, how many questions appear
    // and which of the three files get written.
    QTest::newRow("Save, then Cancel at the second") << QList<B::StandardButton>{B::Save, B::Cancel} << false << 2
                                                     << QList<bool>{true, false, false};
    QTest::newRow("Save all") << QList<B::StandardButton>{B::Save, B::Save, B::Save} << true << 3
                              << QList<bool>{true, true, true};
    QTest::newRow("Discard, Save, Discard") << QList<B::StandardButton>{B::Discard, B::Save, B::Discard} << true << 3
                                            << QList<bool>{false, true, false};
    // NoButton dismisses the first box with Escape, which stops the close just as Cancel does.
    QTest::newRow("box closed with Escape at the first") << QList<B::StandardButton>{B::NoButton} << false << 1
                                                         << QList<bool>{false, false, false};
}

void SavingTest::closingTheWindowSavesOrStops()
{
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(bool, closed);
    QFETCH(int, questions);
    QFETCH(QList<bool>, written);

    QStringList names;
    // Three files, each with an unsaved edit, so closing asks once for each tab in turn.
    for (int i = 0; i < 3; ++i) {
        names.append(QStringLiteral("file%1.txt").arg(i));
        Editor *editor = open(names.last(), "old\n");
        QVERIFY(editor);
        appendText(editor, QStringLiteral("new %1\n").arg(i));
    }
    // Shown so that the visibility check at the end can tell whether the window really closed.
    window->show();

    DialogAnswers dialogs;
    for (QMessageBox::StandardButton button : std::as_const(answers))
        dialogs.press(button);
    QCOMPARE(window->close(), closed);

    const QList<SeenMessageBox> &boxes = dialogs.messageBoxes();
    QCOMPARE(boxes.size(), questions);
    for (int i = 0; i < questions; ++i) {
        QCOMPARE(boxes[i].title, QStringLiteral("Unsaved changes"));
        QCOMPARE(boxes[i].text, QStringLiteral("Save changes to %1 *?").arg(names[i]));
        // Before each question the window switches to that tab, so the box's currentTab is the
        // tab's index.
        QCOMPARE(boxes[i].currentTab, i);
    }
    for (int i = 0; i < 3; ++i) {
        const QByteArray expected = written[i] ? QStringLiteral("old\nnew %1\n").arg(i).toUtf8() : QByteArray("old\n");
        QCOMPARE(readFile(pathOf(names[i])), expected);
        // A tab answered with Discard, or never asked about, stays marked modified.
        QCOMPARE(window->editors()[i]->document()->isModified(), !written[i]);
    }
    QCOMPARE(window->isVisible(), !closed);
    if (!closed)
        QCOMPARE(window->tabs->currentIndex(), questions - 1);
}

void SavingTest::closingWithUntitledTab_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("closed");

    QTest::newRow("Save As cancelled") << "" << false;
    QTest::newRow("Save As into a missing directory") << "missing/out.txt" << false;
    QTest::newRow("Save As completed") << "out.txt" << true;
}

void SavingTest::closingWithUntitledTab()
{
    QFETCH(QString, chosen);
    QFETCH(bool, closed);

    window->show();
    window->currentEditor()->insertPlainText(QStringLiteral("draft"));
    const QString target = chosen.isEmpty() ? QString() : pathOf(chosen);

    // Only a chosen target that cannot be written makes the close fail with an error box, which
    // then needs Ok.
    const bool fails = !target.isEmpty() && !closed;
    DialogAnswers answers;
    // Save is pressed at the first question; that opens Save As, which gets the target or an empty
    // choice meaning cancel.
    answers.press(QMessageBox::Save).chooseFiles(target.isEmpty() ? QStringList() : QStringList{target});
    if (fails)
        answers.press(QMessageBox::Ok);
    QCOMPARE(window->close(), closed);

    QCOMPARE(answers.fileDialogs().size(), 1);
    QCOMPARE(answers.messageBoxes().size(), fails ? 2 : 1);
    QCOMPARE(answers.messageBoxes()[0].text, QStringLiteral("Save changes to Untitled *?"));
    if (fails)
        QCOMPARE(answers.messageBoxes()[1].text, QStringLiteral("Could not save ") + target);
    QCOMPARE(window->isVisible(), !closed);
    // The untitled tab is still there in every row, whether or not the window closed.
    QCOMPARE(window->tabs->count(), 1);
    if (closed)
        QCOMPARE(readFile(target), QByteArray("draft"));
    else
        QVERIFY(window->currentEditor()->document()->isModified());
}

void SavingTest::savingThroughALinkKeepsTheLink_data()
{
    QTest::addColumn<QString>("linkTarget"); // as the link spells it; %1 is the test directory
    QTest::addColumn<QString>("file"); // the file the link leads to, in the test directory

    QTest::newRow("relative link") << "real.txt" << "real.txt";
    QTest::newRow("absolute link") << "%1/real.txt" << "real.txt";
    QTest::newRow("link into a subdirectory") << "sub/real.txt" << "sub/real.txt";
    QTest::newRow("link to a link") << "hop.txt" << "real.txt";
}

// The tab keeps the link's path; the file it leads to gets the new bytes,
// with its permissions, and the link stays a link.
void SavingTest::savingThroughALinkKeepsTheLink()
{
    QFETCH(QString, linkTarget);
    QFETCH(QString, file);

    // The file's mode is set to 0640 so the check after the save can show that the permissions
    // were carried over.
    const QByteArray filePath = QFile::encodeName(writeFile(pathOf(file), "old\n"));
    QCOMPARE(::chmod(filePath.constData(), 0640), 0);
    // hop.txt links to real.txt in every row but is the link's target only in the "link to a link"
    // row.
    QVERIFY(QFile::link(QStringLiteral("real.txt"), pathOf(QStringLiteral("hop.txt"))));
    const QString link = pathOf(QStringLiteral("link.txt"));
    // In the absolute row, %1 is replaced by the test directory so the link holds a full path.
    QVERIFY(QFile::link(QString(linkTarget).replace(QLatin1String("%1"), directory->path()), link));
    // Recorded before the save so that afterwards the link can be shown to lead to the same place.
    const QString leadsTo = QFileInfo(link).symLinkTarget();

    window->openFile(link);
    Editor *editor = window->currentEditor();
    QCOMPARE(editor->filePath, link);
    appendText(editor, QStringLiteral("new\n"));
    QVERIFY(window->saveEditor(editor, false));

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), leadsTo);
    QCOMPARE(readFile(pathOf(file)), QByteArray("old\nnew\n"));
    // The file reached through the link gets the new bytes and stays a regular file rather than
    // being replaced by a link.
    QVERIFY(!QFileInfo(pathOf(file)).isSymLink());
    struct stat after;
    QCOMPARE(::stat(filePath.constData(), &after), 0);
    QCOMPARE(after.st_mode & 07777, mode_t(0640));
    QCOMPARE(editor->filePath, link);
    QVERIFY(!editor->document()->isModified());
}

void SavingTest::savingKeepsOwnerAndGroup_data()
{
    QTest::addColumn<bool>("asAnotherUser");

    QTest::newRow("root saves a user's file") << false;
    QTest::newRow("a user saves a file that is not theirs") << true;
}

// A save makes a new file, which belongs to whoever saves. Root gives it
// back to the old owner and group; a user who may not is told, and the
// save stands.
void SavingTest::savingKeepsOwnerAndGroup()
{
    QFETCH(bool, asAnotherUser);
    // Both rows need root, one to chown the file and one to switch the effective user.
    if (::geteuid() != 0)
        QSKIP("Changing a file's owner needs root.");

    const uid_t nobody = 65534;
    const uid_t daemonUser = 1;
    const QString path = writeFile(pathOf(QStringLiteral("owned.txt")), "old\n");
    const QByteArray nativePath = QFile::encodeName(path);
    const uid_t owner = asAnotherUser ? daemonUser : nobody;
    // The group id is set to the same number as the user id.
    QCOMPARE(::chown(nativePath.constData(), owner, gid_t(owner)), 0);
    // The file is made writable by anyone and the directory open to anyone, so that nobody can
    // write the file and create new files beside it.
    QCOMPARE(::chmod(nativePath.constData(), 0666), 0);
    QCOMPARE(::chmod(QFile::encodeName(directory->path()).constData(), 0777), 0);

    window->openFile(path);
    Editor *editor = window->currentEditor();
    QCOMPARE(editor->filePath, path);
    appendText(editor, QStringLiteral("new\n"));

    DialogAnswers answers;
    if (asAnotherUser)
        answers.press(QMessageBox::Ok);
    bool saved = false;
    if (asAnotherUser) {
        // The save runs as nobody, and root is restored right after it so the checks and cleanup
        // run with full rights again.
        QCOMPARE(::seteuid(nobody), 0);
        saved = window->saveEditor(editor, false);
        QCOMPARE(::seteuid(0), 0);
    } else {
        saved = window->saveEditor(editor, false);
    }

    QVERIFY(saved);
    QCOMPARE(readFile(path), QByteArray("old\nnew\n"));
    QVERIFY(!editor->document()->isModified());
    struct stat after;
    QCOMPARE(::stat(nativePath.constData(), &after), 0);
    // The mode is kept in both rows, even where the owner could not be restored.
    QCOMPARE(after.st_mode & 07777, mode_t(0666));
    if (asAnotherUser) {
        QCOMPARE(answers.messageTexts(),
                 QStringList{QStringLiteral("Saved, but could not keep the file's owner or group: ") + path});
        QCOMPARE(answers.messageBoxes()[0].title, QStringLiteral("Tarnwick"));
        // The new file belongs to nobody, who saved it, and not to daemonUser, who owned the old
        // one.
        QCOMPARE(after.st_uid, nobody);
    } else {
        QCOMPARE(answers.messageTexts(), QStringList());
        // Root hands the new file back to the old owner and group.
        QCOMPARE(after.st_uid, nobody);
        QCOMPARE(after.st_gid, gid_t(nobody));
    }
}

TARNWICK_TEST_MAIN(SavingTest)
#include "tst_saving.moc"
