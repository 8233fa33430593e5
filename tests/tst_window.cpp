/*
 * Qt Test cases that drive the main Window directly and check what the user sees: tab titles, the
 * status line, close questions, focus, and saved geometry. Most tests build a Window, act on its
 * current Editor or call its public members (newTab, openFile, closeTab, refreshStatus), then
 * compare the tab strip, the status label and files on disk. Dialogs are answered ahead of time
 * through DialogAnswers, which also records each message box shown. Repaint and layout tests count
 * events through EventCounter or collect painted areas with PaintedRegion, so they show the window
 * and wait for it to be exposed first. Settings are cleared before every test, so geometry saved
 * by one test does not reach the next.
 */
#include "TestSupport.h"

#include "app/StatusLabel.h"
#include "app/Window.h"
#include "DialogAnswers.h"
#include "editor/Editor.h"
#include "settings/Preferences.h"
#include "syntax/Syntax.h"

#include <QTabBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

class WindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so a geometry stored when one test closes a window cannot
    // change the size of the next test's windows.
    void init() { TestEnvironment::clearSettings(); }

    void newWindowHasOneUntitledTab();
    void statusText_data();
    void statusText();
    void statusOnlyDescribesCurrentTab();
    void modifiedMarkerFollowsUndo();
    void typingLeavesTheTabStripAlone();
    void modifiedMarkRepaintsOnlyTheTabStrip();
    void typingLeavesTheStatusBarsLayoutAlone();
    void statusTextAlwaysFits();
    void statusRepaintsWhatChanged_data();
    void statusRepaintsWhatChanged();
    void tabTitleShowsTheNameLiterally_data();
    void tabTitleShowsTheNameLiterally();
    void closeQuestionForTab_data();
    void closeQuestionForTab();
    void enterAnswersNoCloseQuestion_data();
    void enterAnswersNoCloseQuestion();
    void closingLastTabLeavesFreshUntitled();
    void closingWindowAsksForEachModifiedTab();
    void closingWindowStopsAtCancel();
    void closingWindowWithFailedSaveStaysOpen();
    void geometryIsRestored();
    void nextAndPreviousTabWrap();
    void unfoldButtonFollowsReadOnly();
    void focusGoesToTheCurrentEditor_data();
    void focusGoesToTheCurrentEditor();
};

void WindowTest::newWindowHasOneUntitledTab()
{
    Window window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Tarnwick 2.1"));
    QCOMPARE(window.tabs->count(), 1);
    QCOMPARE(window.tabs->tabText(0), QStringLiteral("Untitled"));
    QVERIFY(window.reuseFirstTab);
    QCOMPARE(window.statusLabel->text(), QStringLiteral("Line 1  |  Column 1  |  Plain text  |  LF"));
    // The icon is read on a thread of its own and comes a moment later.
    QTRY_VERIFY(!window.windowIcon().isNull());
    QCOMPARE(window.windowIcon().availableSizes(), QList<QSize>{QSize(1254, 1254)});
}

void WindowTest::statusText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lineEnding");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");

    const QString threeLines = QStringLiteral("first line\nsecond line\nthird line of text\n");
    QTest::newRow("start") << threeLines << "\n" << 0 << 0
                           << "Line 1  |  Column 1  |  Plain text  |  LF";
    QTest::newRow("line 3 column 5") << threeLines << "\n" << 27 << 27
                                     << "Line 3  |  Column 5  |  Plain text  |  LF";
    // The text keeps "\n" while the editor's lineEnding is "\r\n": the status names the editor's
    // setting, not what the text contains. The anchor at 15 and position at 27 select 12
    // characters.
    QTest::newRow("crlf with selection") << threeLines << "\r\n" << 15 << 27
                                         << "Line 3  |  Column 5  |  Plain text  |  CRLF  |  12 selected";
    QTest::newRow("backward selection") << threeLines << "\r" << 27 << 15
                                        << "Line 2  |  Column 5  |  Plain text  |  CR  |  12 selected";
    // Each tab is one character, so two tabs put position 2 at column 3, with no expansion to tab
    // stops.
    QTest::newRow("tab counts once") << QStringLiteral("\t\tx") << "\n" << 2 << 2
                                     << "Line 1  |  Column 3  |  Plain text  |  LF";
    // The emoji is two UTF-16 code units, so position 2 lies after it and the column is 3: columns
    // count code units, not characters.
    QTest::newRow("surrogate pair counts twice") << QStringLiteral("\U0001F600x") << "\n" << 2 << 2
                                                 << "Line 1  |  Column 3  |  Plain text  |  LF";
}

void WindowTest::statusText()
{
    QFETCH(QString, text);
    QFETCH(QString, lineEnding);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, expected);

    Window window;
    Editor *editor = window.currentEditor();
    editor->lineEnding = lineEnding;
    editor->setPlainText(text);
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    // Setting the cursor directly does not update the status here, so refreshStatus is called
    // before the label is read.
    window.refreshStatus(editor);
    QCOMPARE(window.statusLabel->text(), expected);
}

void WindowTest::statusOnlyDescribesCurrentTab()
{
    Window window;
    Editor *first = window.currentEditor();
    // newTab makes the new editor current, and after it the first tab is no longer reused by the
    // next openFile.
    Editor *second = window.newTab();
    QCOMPARE(window.tabs->count(), 2);
    QVERIFY(!window.reuseFirstTab);

    first->lineEnding = QStringLiteral("\r\n");
    first->insertPlainText(QStringLiteral("abc"));
    // Editing a tab that is not current still marks its title as modified...
    QCOMPARE(window.tabs->tabText(0), QStringLiteral("Untitled *"));
    // ...but the status keeps describing the current, second tab, which is still empty and uses
    // LF.
    QCOMPARE(window.statusLabel->text(), QStringLiteral("Line 1  |  Column 1  |  Plain text  |  LF"));

    window.tabs->setCurrentWidget(first);
    // After "abc" the cursor in the first editor sits at offset 3, column 4, and the first
    // editor's CRLF setting now shows.
    QCOMPARE(window.statusLabel->text(), QStringLiteral("Line 1  |  Column 4  |  Plain text  |  CRLF"));
    Q_UNUSED(second);
}

void WindowTest::modifiedMarkerFollowsUndo()
{
    Window window;
    Editor *editor = window.currentEditor();
    // filePath is assigned directly and no signal follows, so the tab title only changes once
    // refreshStatus runs.
    editor->filePath = QStringLiteral("/tmp/notes.txt");
    window.refreshStatus(editor);
    QCOMPARE(window.tabs->tabText(0), QStringLiteral("notes.txt"));

    QTest::keyClicks(editor, QStringLiteral("hello"));
    QCOMPARE(window.tabs->tabText(0), QStringLiteral("notes.txt *"));
    // Undoing back to the saved state clears the document's modified flag, and the " *" goes with
    // it.
    editor->undo();
    QVERIFY(!editor->document()->isModified());
    QCOMPARE(window.tabs->tabText(0), QStringLiteral("notes.txt"));
}

// Counts the events of one type that reach a widget.
class EventCounter : public QObject
{
public:
    // The filter is installed on the watched widget at construction. The int pointed to must
    // outlive the counter, and Qt removes the filter when the counter is destroyed.
    EventCounter(QWidget *watched, QEvent::Type counted, int *count)
        : type(counted)
        , counter(count)
    {
        watched->installEventFilter(this);
    }

protected:
    // Returning false lets every event go on to the widget, so counting changes nothing about how
    // it behaves.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type)
            ++*counter;
        return false;
    }

private:
    QEvent::Type type;
    int *counter;
};

// Shows the window and types "a" into its editor: the tab is then marked
// modified, and what that first edit changes is done.
static bool showAndTypeOneKey(Window &window)
{
    window.show();
    // Returns false when the window never becomes exposed, and the caller then fails the test.
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QTest::keyClick(window.currentEditor(), Qt::Key_A);
    // Flushes the repaints and layouts caused by the first edit, so counters installed afterwards
    // only see the edits that follow.
    QCoreApplication::processEvents();
    return true;
}

// Setting a tab's text lays the tab strip out and repaints it, even when the
// text stays the same.
void WindowTest::typingLeavesTheTabStripAlone()
{
    Window window;
    QVERIFY(showAndTypeOneKey(window));
    Editor *editor = window.currentEditor();
    // The title already carries the mark from the first key, so typing "bcd" gives it the same
    // text again.
    QCOMPARE(window.tabs->tabText(0), QStringLiteral("Untitled *"));

    int tabStripPaints = 0;
    // The counter is installed only after the first edit, so it counts repaints from "bcd" and
    // nothing earlier.
    EventCounter counter(window.tabs->tabBar(), QEvent::Paint, &tabStripPaints);
    QTest::keyClicks(editor, QStringLiteral("bcd"));
    QCoreApplication::processEvents();
    QCOMPARE(editor->toPlainText(), QStringLiteral("abcd"));
    QCOMPARE(tabStripPaints, 0);
    QCOMPARE(window.tabs->tabText(0), QStringLiteral("Untitled *"));
}

// The first edit after opening widens the tab's title. The tab strip takes
// the width it needs, and only the strip is repainted: not the editor's
// frame and scroll bars, which are not opaque and so repaint with whatever
// their parents repaint.
void WindowTest::modifiedMarkRepaintsOnlyTheTabStrip()
{
    QTemporaryDir directory;
    Window window;
    // Two hundred lines are more than the window can show, so the vertical scroll bar is visible
    // and can be watched for repaints.
    window.openFile(writeFile(directory.filePath(QStringLiteral("notes.txt")), QByteArray("line\n").repeated(200)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Editor *editor = window.currentEditor();
    QVERIFY(editor->verticalScrollBar()->isVisible());
    QTabBar *strip = window.tabs->tabBar();
    // The width before the edit, compared below to prove that the tab grew to hold " *".
    const int titleWidth = strip->tabRect(0).width();
    // Where the page area sits before the edit; neither the edit nor the later relayout may move
    // it.
    const QRect pages = editor->parentWidget()->geometry();

    int stripPaints = 0;
    EventCounter stripCounter(strip, QEvent::Paint, &stripPaints);
    int scrollBarPaints = 0;
    EventCounter scrollBarCounter(editor->verticalScrollBar(), QEvent::Paint, &scrollBarPaints);
    PaintedRegion tabsPainted(window.tabs);
    QTest::keyClick(editor, Qt::Key_A);
    QCOMPARE(window.tabs->tabText(0), QStringLiteral("notes.txt *"));
    // The strip is painted with the new title in the same pass as the rest.
    QTRY_VERIFY(stripPaints > 0 && strip->tabRect(0).width() > titleWidth);
    // The scroll bar is a child of the page area; no paint reaching it means nothing below the
    // strip was repainted.
    QCOMPARE(scrollBarPaints, 0);
    // Everything painted in the tab widget lies at or above the strip's bottom edge, so the
    // editor's frame was not repainted.
    QVERIFY2(tabsPainted.region.boundingRect().bottom() <= strip->geometry().bottom(),
             qPrintable(QStringLiteral("painted down to %1, the strip ends at %2")
                            .arg(tabsPainted.region.boundingRect().bottom())
                            .arg(strip->geometry().bottom())));
    QCOMPARE(editor->parentWidget()->geometry(), pages);

    // QTabWidget's own layout puts everything where it already is.
    const QRect placedStrip = strip->geometry();
    QEvent styleChange(QEvent::StyleChange);
    // A style change makes QTabWidget place its strip and pages again; the geometry must come out
    // the same as the incremental update left it.
    QCoreApplication::sendEvent(window.tabs, &styleChange);
    QCOMPARE(strip->geometry(), placedStrip);
    QCOMPARE(editor->parentWidget()->geometry(), pages);
}

// The status line changes on every keystroke; the status bar keeps its
// layout while the text still fits.
void WindowTest::typingLeavesTheStatusBarsLayoutAlone()
{
    Window window;
    QVERIFY(showAndTypeOneKey(window));
    Editor *editor = window.currentEditor();

    int layouts = 0;
    // LayoutRequest events on the status bar show that it recomputed its layout; none should come
    // while the label's text still fits.
    EventCounter counter(window.statusBar(), QEvent::LayoutRequest, &layouts);
    int labelPaints = 0;
    EventCounter painted(window.statusLabel, QEvent::Paint, &labelPaints);
    QTest::keyClicks(editor, QStringLiteral("bcd"));
    // After "abcd" the cursor is at offset 4, column 5.
    QCOMPARE(window.statusLabel->text(), QStringLiteral("Line 1  |  Column 5  |  Plain text  |  LF"));
    // Waits until the label has been repainted with the new column before checking that no layout
    // happened.
    QTRY_VERIFY(labelPaints > 0);
    QCOMPARE(layouts, 0);
}

// However the status line grows and shrinks, the status bar shows all of it,
// and gives back the room a much shorter text no longer needs.
void WindowTest::statusTextAlwaysFits()
{
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Editor *editor = window.currentEditor();
    // The label counts as fitting when it is at least as wide as its text and is shown, not hidden
    // for lack of room.
    const auto fits = [&] {
        const int needed = window.statusLabel->fontMetrics().horizontalAdvance(window.statusLabel->text());
        return window.statusLabel->width() >= needed && window.statusLabel->isVisible();
    };
    QVERIFY(fits());
    // The width for the shortest status, used below as the lower mark.
    const int plainWidth = window.statusLabel->width();

    editor->setPlainText(QString(120, QLatin1Char('x')));
    // With the cursor at the end of 120 characters the column becomes 121, one digit wider than
    // before.
    editor->moveCursor(QTextCursor::End);
    QTRY_VERIFY(fits());
    editor->selectAll();
    // Selecting everything appends a field of the form "  |  120 selected", which needs more room
    // still.
    QVERIFY(window.statusLabel->text().endsWith(QStringLiteral("120 selected")));
    QTRY_VERIFY(fits());
    const int selectionWidth = window.statusLabel->width();
    QVERIFY(selectionWidth > plainWidth);

    editor->moveCursor(QTextCursor::Start);
    QCOMPARE(window.statusLabel->text(), QStringLiteral("Line 1  |  Column 1  |  Plain text  |  LF"));
    // Back at column 1 with no selection the label must shrink again, not keep the widest width it
    // has had.
    QTRY_VERIFY(window.statusLabel->width() < selectionWidth);
    QVERIFY(fits());
}

void WindowTest::statusRepaintsWhatChanged_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("lineFieldRepainted");

    QTest::newRow("the column, as wide as before") << 2 << "Right" << false;
    // Column 9 to 10 gains a digit; the text is measured from the right edge below, so the fields
    // to the left of the column move and must be repainted.
    QTest::newRow("the column gains a digit") << 9 << "Right" << true;
    QTest::newRow("the column loses a digit") << 10 << "Left" << true;
    // The selection adds a field at the end, which moves the whole text and so the line field too.
    QTest::newRow("a selection comes") << 2 << "Shift+Right" << true;
}

// A keystroke repaints the column's field, and whatever moved with it; the
// label then shows what a repaint of all of it shows.
void WindowTest::statusRepaintsWhatChanged()
{
    QFETCH(int, column);
    QFETCH(QString, key);
    QFETCH(bool, lineFieldRepainted);

    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Editor *editor = window.currentEditor();
    editor->setPlainText(QStringLiteral("0123456789abcdef"));
    QTextCursor cursor = editor->textCursor();
    // Columns are 1-based and positions 0-based, so column N is position N - 1 on this single
    // line.
    cursor.setPosition(column - 1);
    editor->setTextCursor(cursor);
    StatusLabel *label = window.statusLabel;
    QTRY_VERIFY(label->text().startsWith(QStringLiteral("Line 1  |  Column %1  |").arg(column)));
    // Lets the repaints for the setup finish so the painted region below only holds what the
    // keystroke causes.
    QCoreApplication::processEvents();

    PaintedRegion painted(label);
    QTest::keySequence(editor, QKeySequence(key));
    QTRY_VERIFY(!painted.region.isEmpty());
    const QFontMetrics metrics = label->fontMetrics();
    // The text is taken to end at the label's right edge, so its left edge is the width minus the
    // text's advance.
    const int textLeft = label->width() - metrics.horizontalAdvance(label->text());
    const QRect lineField(textLeft + 1, 0, metrics.horizontalAdvance(QStringLiteral("Line 1")) - 2, label->height());
    QCOMPARE(painted.region.intersects(lineField), lineFieldRepainted);

    const QRect shownArea(label->mapTo(&window, QPoint(0, 0)), label->size());
    QScreen *screen = window.screen();
    // Grabs what is on screen now, after the partial repaint, so it can be compared with a full
    // repaint of the label.
    const QImage shown = screen->grabWindow(window.winId()).toImage().copy(shownArea);
    label->repaint();
    const QImage repainted = screen->grabWindow(window.winId()).toImage().copy(shownArea);
    QVERIFY(!shown.isNull());
    // Equal images mean the partial repaint left no stale pixels behind.
    QVERIFY(shown == repainted);
}

void WindowTest::tabTitleShowsTheNameLiterally_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("tabText");

    // The tab strip would read "&D" as a mnemonic, so each "&" in the name is doubled in the tab
    // text.
    QTest::newRow("ampersand") << "R&D.txt" << "R&&D.txt";
    // Every ampersand is doubled separately: two become four.
    QTest::newRow("doubled ampersand") << "a&&b.txt" << "a&&&&b.txt";
    QTest::newRow("leading ampersand") << "&notes" << "&&notes";
    QTest::newRow("none") << "notes.txt" << "notes.txt";
}

// The tab strip takes "&" as the mark of a mnemonic; the name must show as
// it is, and the close question names the file as the user reads it.
void WindowTest::tabTitleShowsTheNameLiterally()
{
    QFETCH(QString, fileName);
    QFETCH(QString, tabText);

    QTemporaryDir directory;
    Window window;
    window.openFile(writeFile(directory.filePath(fileName), "text\n"));
    QCOMPARE(window.tabs->tabText(0), tabText);
    // No mnemonic remains after the doubling, so no letter of the title is turned into a shortcut.
    QVERIFY(QKeySequence::mnemonic(window.tabs->tabText(0)).isEmpty());

    window.currentEditor()->insertPlainText(QStringLiteral("more "));
    QCOMPARE(window.tabs->tabText(0), tabText + QStringLiteral(" *"));
    DialogAnswers answers;
    // Cancel leaves the tab open; the test only needs the text of the question.
    answers.press(QMessageBox::Cancel);
    window.closeTab(0);
    // The question names the file with single ampersands, as it was opened, and still carries the
    // " *" of the title.
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("Save changes to ") + fileName + QStringLiteral(" *?")});
}

void WindowTest::closeQuestionForTab_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("savedToDisk");

    QTest::newRow("save") << int(QMessageBox::Save) << true << true;
    QTest::newRow("discard") << int(QMessageBox::Discard) << true << false;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
}

void WindowTest::closeQuestionForTab()
{
    QFETCH(int, button);
    QFETCH(bool, closes);
    QFETCH(bool, savedToDisk);

    QTemporaryDir directory;
    const QString path = writeFile(directory.filePath(QStringLiteral("notes.txt")), "old\n");
    Window window;
    // After newTab the first tab is no longer reused, so openFile adds the file in a tab of its
    // own beside the two untitled ones.
    window.newTab();
    window.openFile(path);
    Editor *editor = window.currentEditor();
    QCOMPARE(editor->filePath, path);
    const int tabsBefore = window.tabs->count();
    editor->selectAll();
    editor->insertPlainText(QStringLiteral("new\n"));

    DialogAnswers answers;
    // The button comes through the data table as an int and is cast back to the StandardButton
    // that is expected to be pressed.
    answers.press(QMessageBox::StandardButton(button));
    window.closeTab(window.tabs->indexOf(editor));
    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("Save changes to notes.txt *?")});
    // Save and Discard close the tab; Cancel leaves both the tab count and the tab's place
    // unchanged.
    QCOMPARE(window.tabs->count(), closes ? tabsBefore - 1 : tabsBefore);
    QCOMPARE(window.tabs->indexOf(editor) >= 0, !closes);
    // Only Save writes "new\n"; Discard and Cancel leave the file as it was written.
    QCOMPARE(readFile(path), savedToDisk ? QByteArray("new\n") : QByteArray("old\n"));
}

void WindowTest::enterAnswersNoCloseQuestion_data()
{
    QTest::addColumn<bool>("wholeWindow");
    QTest::addColumn<Qt::Key>("key");

    QTest::newRow("tab, Return") << false << Qt::Key_Return;
    QTest::newRow("tab, keypad Enter") << false << Qt::Key_Enter;
    QTest::newRow("window, Return") << true << Qt::Key_Return;
    QTest::newRow("window, keypad Enter") << true << Qt::Key_Enter;
}

// Enter, pressed where the keyboard focus is, neither saves nor discards:
// the question stays until Escape cancels it.
void WindowTest::enterAnswersNoCloseQuestion()
{
    QFETCH(bool, wholeWindow);
    QFETCH(Qt::Key, key);

    QTemporaryDir directory;
    const QString path = writeFile(directory.filePath(QStringLiteral("notes.txt")), "old\n");
    Window window;
    window.show();
    window.openFile(path);
    Editor *editor = window.currentEditor();
    editor->selectAll();
    editor->insertPlainText(QStringLiteral("new\n"));

    bool openAfterEnter = false;
    QStringList defaultButtons;
    DialogAnswers answers;
    // Runs while the question is open: the key goes to the focused button or to the box, and both
    // its visibility and its default buttons are recorded right after.
    answers.answer<QMessageBox>([&](QMessageBox *box) {
        // Falls back to the box itself when no child of it has focus, so the key is delivered in
        // either case.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key);
        openAfterEnter = box->isVisible();
        for (QPushButton *button : box->findChildren<QPushButton *>()) {
            if (button->isDefault())
                defaultButtons.append(button->text());
        }
    });
    if (wholeWindow)
        QVERIFY(!window.close());
    else
        window.closeTab(window.tabs->indexOf(editor));

    QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("Save changes to notes.txt *?")});
    QCOMPARE(answers.messageBoxes()[0].title, QStringLiteral("Unsaved changes"));
    QCOMPARE(answers.messageBoxes()[0].icon, QMessageBox::Warning);
    QCOMPARE(answers.messageBoxes()[0].buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QVERIFY(openAfterEnter);
    // With no default button, Enter has nothing to activate, which is why the box stays open.
    QCOMPARE(defaultButtons, QStringList());
    QCOMPARE(readFile(path), QByteArray("old\n"));
    QVERIFY(window.isVisible());
    QCOMPARE(window.tabs->indexOf(editor), 0);
    // The tab keeps its unsaved edit, and the file on disk still reads "old\n".
    QVERIFY(editor->document()->isModified());
}

void WindowTest::closingLastTabLeavesFreshUntitled()
{
    Window window;
    Editor *first = window.currentEditor();
    // Closing the only tab replaces it with a fresh untitled editor instead of leaving the window
    // empty.
    window.closeTab(0);
    QCOMPARE(window.tabs->count(), 1);
    QVERIFY(window.currentEditor() != first);
    QCOMPARE(window.tabs->tabText(0), QStringLiteral("Untitled"));
    // The replacement tab is not reused, so the file opened next goes into a second tab.
    QVERIFY(!window.reuseFirstTab);

    QTemporaryDir directory;
    window.openFile(writeFile(directory.filePath(QStringLiteral("a.txt")), "a\n"));
    QCOMPARE(window.tabs->count(), 2);
}

// The caller owns the returned window. The first file goes into the initial untitled tab, so count
// files give count tabs, each holding "new i\n" against "old\n" on disk.
static Window *windowWithModifiedTabs(const QTemporaryDir &directory, int count)
{
    auto *window = new Window;
    for (int i = 0; i < count; ++i) {
        const QString path = writeFile(directory.filePath(QStringLiteral("file%1.txt").arg(i)), "old\n");
        window->openFile(path);
        window->currentEditor()->selectAll();
        window->currentEditor()->insertPlainText(QStringLiteral("new %1\n").arg(i));
    }
    return window;
}

void WindowTest::closingWindowAsksForEachModifiedTab()
{
    QTemporaryDir directory;
    std::unique_ptr<Window> window(windowWithModifiedTabs(directory, 3));
    window->show();
    QCOMPARE(window->tabs->count(), 3);

    DialogAnswers answers;
    // One Discard for each of the three modified tabs; the answers are used in order.
    answers.press(QMessageBox::Discard).press(QMessageBox::Discard).press(QMessageBox::Discard);
    QVERIFY(window->close());
    QStringList questions;
    QList<int> currentIndexes;
    for (const SeenMessageBox &box : answers.messageBoxes()) {
        questions.append(box.text);
        currentIndexes.append(box.currentTab);
    }
    QCOMPARE(questions, (QStringList{"Save changes to file0.txt *?", "Save changes to file1.txt *?",
                                     "Save changes to file2.txt *?"}));
    // Each tab is made current before its question is asked, so the user sees the text being asked
    // about.
    QCOMPARE(currentIndexes, (QList<int>{0, 1, 2}));
    // A close that goes through stores the window geometry in the settings.
    QVERIFY(appSettings().contains(QStringLiteral("geometry")));
}

void WindowTest::closingWindowStopsAtCancel()
{
    QTemporaryDir directory;
    std::unique_ptr<Window> window(windowWithModifiedTabs(directory, 3));
    window->show();

    DialogAnswers answers;
    // file0 is saved; at the question for file1 Cancel stops the close, so file2 is never asked
    // about.
    answers.press(QMessageBox::Save).press(QMessageBox::Cancel);
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    // The tab whose question was cancelled stays current.
    QCOMPARE(window->tabs->currentIndex(), 1);
    QCOMPARE(readFile(directory.filePath(QStringLiteral("file0.txt"))), QByteArray("new 0\n"));
    QCOMPARE(readFile(directory.filePath(QStringLiteral("file1.txt"))), QByteArray("old\n"));
    // A cancelled close stores no geometry.
    QVERIFY(!appSettings().contains(QStringLiteral("geometry")));
}

void WindowTest::closingWindowWithFailedSaveStaysOpen()
{
    Window window;
    window.show();
    window.currentEditor()->insertPlainText(QStringLiteral("draft"));

    DialogAnswers answers;
    // The untitled tab has no path, so Save asks for a file name; an empty choice means no file,
    // the save fails and the close stops.
    answers.press(QMessageBox::Save).chooseFiles({});
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(window.tabs->count(), 1);
}

void WindowTest::geometryIsRestored()
{
    QRect stored;
    {
        Window window;
        window.show();
        window.setGeometry(120, 140, 640, 480);
        QVERIFY(window.close());
        // Read after close, since a close that goes through is what stores the geometry.
        stored = window.geometry();
    }
    Window next;
    // Only the size is compared; where the window lands is left to the window system.
    QCOMPARE(next.size(), stored.size());

    // Without stored geometry a new window takes the default size checked below.
    TestEnvironment::clearSettings();
    Window plain;
    QCOMPARE(plain.size(), QSize(1000, 700));
}

void WindowTest::nextAndPreviousTabWrap()
{
    Window window;
    window.newTab();
    window.newTab();
    window.tabs->setCurrentIndex(2);
    // From the last of three tabs, Next Tab wraps round to the first.
    QVERIFY(triggerAction(&window, QStringLiteral("Next Tab")));
    QCOMPARE(window.tabs->currentIndex(), 0);
    // From the first tab, Previous Tab wraps round to the last.
    QVERIFY(triggerAction(&window, QStringLiteral("Previous Tab")));
    QCOMPARE(window.tabs->currentIndex(), 2);
    QVERIFY(triggerAction(&window, QStringLiteral("Previous Tab")));
    QCOMPARE(window.tabs->currentIndex(), 1);
}

void WindowTest::unfoldButtonFollowsReadOnly()
{
    Window window;
    window.show();
    // The button is hidden while the current editor can be edited.
    QVERIFY(!window.unfoldButton->isVisible());
    QCOMPARE(window.unfoldButton->text(), QStringLiteral("Unfold and Edit"));
    window.currentEditor()->setReadOnly(true);
    // setReadOnly does not update the window, so refreshStatus is called to bring the button in.
    window.refreshStatus(window.currentEditor());
    QVERIFY(window.unfoldButton->isVisible());
}

void WindowTest::focusGoesToTheCurrentEditor_data()
{
    QTest::addColumn<QString>("event");

    QTest::newRow("window opens") << "show";
    QTest::newRow("new tab") << "new tab";
    QTest::newRow("file opened into the first tab") << "open";
    QTest::newRow("file opened into a new tab") << "open beside";
    QTest::newRow("open file brought forward") << "open again";
    QTest::newRow("current tab closed") << "close current";
    QTest::newRow("other tab closed") << "close other";
    QTest::newRow("last tab closed") << "close last";
    QTest::newRow("next tab") << "next tab";
}

// Keys typed after each of these land in the text, without a click first.
void WindowTest::focusGoesToTheCurrentEditor()
{
    QFETCH(QString, event);

    QTemporaryDir directory;
    const QString first = writeFile(directory.filePath(QStringLiteral("first.txt")), "first\n");
    const QString second = writeFile(directory.filePath(QStringLiteral("second.txt")), "second\n");
    Window window;
    // These cases need two tabs open before the window is shown: first.txt and second.txt, with
    // second.txt current.
    if (event == QLatin1String("open beside") || event == QLatin1String("open again")
        || event == QLatin1String("close current") || event == QLatin1String("close other")
        || event == QLatin1String("next tab")) {
        window.openFile(first);
        window.openFile(second);
    }
    window.show();
    // Focus only goes to a widget in an active window, so the test waits for activation before
    // checking it.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (event != QLatin1String("show")) {
        // Somewhere else first, as after a click on the tab strip.
        window.tabs->tabBar()->setFocus();
        QCOMPARE(QApplication::focusWidget(), window.tabs->tabBar());
    }

    if (event == QLatin1String("new tab"))
        window.newTab();
    else if (event == QLatin1String("open"))
        window.openFile(first);
    else if (event == QLatin1String("open beside"))
        window.openFile(writeFile(directory.filePath(QStringLiteral("third.txt")), "third\n"));
    else if (event == QLatin1String("open again"))
        window.openFile(first);
    else if (event == QLatin1String("close current"))
        window.closeTab(window.tabs->currentIndex());
    else if (event == QLatin1String("close other"))
        window.closeTab(0);
    else if (event == QLatin1String("close last"))
        window.closeTab(0);
    else if (event == QLatin1String("next tab"))
        QVERIFY(triggerAction(&window, QStringLiteral("Next Tab")));

    // The focus may arrive through posted events, so this waits for it instead of reading it at
    // once.
    QTRY_COMPARE(QApplication::focusWidget(), window.currentEditor());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
    // The caret sits at the start of the text in each case, so the typed word comes first in it.
    QVERIFY(window.currentEditor()->toPlainText().startsWith(QStringLiteral("typed")));
}

TARNWICK_TEST_MAIN(WindowTest)
#include "tst_window.moc"
