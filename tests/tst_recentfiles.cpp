/*
 * Tests the recent-files list, where newer paths go first, a path recorded again moves to the
 * front instead of appearing twice, and at most twelve paths are kept. A path is recorded only
 * when an open or save succeeds. The "Open Recent" submenu is rebuilt from the stored list each
 * time it is about to show, its entries open files or clear the list, and nothing is recorded
 * while the application runs under the self-test name. init clears the settings before every test,
 * so each one starts with no stored list.
 */
#include "TestSupport.h"

#include "app/Window.h"
#include "DialogAnswers.h"
#include "documents/RecentFiles.h"
#include "editor/Editor.h"
#include "settings/Preferences.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

class RecentFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TestEnvironment::clearSettings(); }

    void recordsNewestFirst_data();
    void recordsNewestFirst();
    void openingAndSavingRecord();
    void menuEntries_data();
    void menuEntries();
    void menuEntriesOpenAndClear();
    void selfTestModeRecordsNothing();
};

void RecentFilesTest::recordsNewestFirst_data()
{
    QTest::addColumn<QStringList>("recorded");
    QTest::addColumn<QStringList>("expected");

    // Recording a path that is already listed moves it to the front, so a, b, a ends as a then b,
    // not as three entries.
    QTest::newRow("a, b, a") << QStringList{"/d/a", "/d/b", "/d/a"} << QStringList{"/d/a", "/d/b"};
    QTest::newRow("same path twice") << QStringList{"/d/a", "/d/a"} << QStringList{"/d/a"};
    // Paths are compared with case, so both spellings stay, and the later one is first.
    QTest::newRow("case matters") << QStringList{"/d/A.txt", "/d/a.txt"} << QStringList{"/d/a.txt", "/d/A.txt"};

    QStringList thirteen;
    for (int i = 1; i <= 13; ++i)
        thirteen.append(QStringLiteral("/d/file%1").arg(i));
    QStringList newestTwelve;
    for (int i = 13; i >= 2; --i)
        newestTwelve.append(QStringLiteral("/d/file%1").arg(i));
    // Thirteen recorded paths leave file13 down to file2: the list stops at twelve, and the
    // oldest, file1, falls off the end.
    QTest::newRow("thirteen keep the twelve newest") << thirteen << newestTwelve;

    QStringList again = thirteen;
    again.append(QStringLiteral("/d/file1"));
    QStringList withFirstBack = newestTwelve;
    withFirstBack.prepend(QStringLiteral("/d/file1"));
    withFirstBack.removeLast();
    // file1 comes back on top and pushes out file2, the oldest at that point, so the list is
    // file1, file13 … file3, still twelve long.
    QTest::newRow("a dropped path comes back on top") << again << withFirstBack;
}

void RecentFilesTest::recordsNewestFirst()
{
    QFETCH(QStringList, recorded);
    QFETCH(QStringList, expected);

    for (const QString &path : recorded)
        addRecentFile(path);
    QCOMPARE(recentFiles(), expected);
    // The same list is stored under the "recentFiles" settings key, so the check reads it back
    // both ways.
    QCOMPARE(appSettings().value(QStringLiteral("recentFiles")).toStringList(), expected);
}

void RecentFilesTest::openingAndSavingRecord()
{
    QTemporaryDir directory;
    const QString a = writeFile(directory.filePath(QStringLiteral("a.txt")), "a");
    const QString b = writeFile(directory.filePath(QStringLiteral("b.txt")), "b");
    // A lone 0xFF byte is never valid UTF-8, so opening it fails with a message, as does the
    // missing gone.txt. Neither failure is recorded.
    const QString bad = writeFile(directory.filePath(QStringLiteral("bad.txt")), "\xFF");
    Window window;

    window.openFile(a);
    window.openFile(b);
    // Opening a while it is already open still records it again, which is why a ends up ahead of
    // b.
    window.openFile(a);
    QCOMPARE(recentFiles(), (QStringList{a, b}));

    {
        DialogAnswers answers;
        // Each of the two failed opens shows one message box, and each gets one Ok in turn.
        answers.press(QMessageBox::Ok).press(QMessageBox::Ok);
        window.openFile(bad);
        window.openFile(directory.filePath(QStringLiteral("gone.txt")));
        QCOMPARE(answers.messageBoxes().size(), 2);
    }
    QCOMPARE(recentFiles(), (QStringList{a, b}));

    // Tab 1 holds b, so a plain save records b in front of a.
    window.tabs->setCurrentIndex(1);
    QVERIFY(window.saveEditor(window.currentEditor(), false));
    QCOMPARE(recentFiles(), (QStringList{b, a}));

    const QString c = directory.filePath(QStringLiteral("c.txt"));
    DialogAnswers answers;
    answers.chooseFiles({c});
    // Save As with c chosen in the file dialog records the new path c, not the old one.
    QVERIFY(window.saveEditor(window.currentEditor(), true));
    QCOMPARE(recentFiles(), (QStringList{c, b, a}));
}

struct MenuEntry
{
    QString text;
    bool enabled = true;
    QString toolTip;
};

// Looks through every menu under the menu bar and matches the title exactly; returns null if no
// menu has this title.
static QMenu *openRecentMenu(Window &window)
{
    for (QMenu *menu : window.menuBar()->findChildren<QMenu *>()) {
        if (menu->title() == QLatin1String("Open Recent"))
            return menu;
    }
    return nullptr;
}

// Shows the submenu's entries as the user would find them when it opens.
static QList<QAction *> entriesOf(QMenu *menu)
{
    // Emitting aboutToShow runs whatever fills the submenu when it opens, without any window being
    // shown.
    Q_EMIT menu->aboutToShow();
    return menu->actions();
}

void RecentFilesTest::menuEntries_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("toolTips");

    // With nothing stored, a single disabled placeholder stands in for the files; its tool tip is
    // not checked.
    QTest::newRow("empty") << QStringList() << QStringList{"No Recent Files"} << QStringList{""};
    // Menu text reads & as a mnemonic marker, so the name shows it doubled; the tool tip keeps the
    // full path unchanged.
    QTest::newRow("ampersand doubled") << QStringList{"/work/R&D notes.txt"} << QStringList{"R&&D notes.txt"}
                                       << QStringList{"/work/R&D notes.txt"};
    // Entries show only the file name, so two paths with the same name look alike; only the tool
    // tips tell them apart.
    QTest::newRow("same name in two directories")
        << QStringList{"/one/main.cpp", "/two/main.cpp"} << QStringList{"main.cpp", "main.cpp"}
        << QStringList{"/one/main.cpp", "/two/main.cpp"};

    QStringList fifteen;
    QStringList names;
    for (int i = 0; i < 15; ++i) {
        fifteen.append(QStringLiteral("/d/f%1.txt").arg(i));
        names.append(QStringLiteral("f%1.txt").arg(i));
    }
    // All fifteen stored paths are listed, more than recording keeps, because the menu shows
    // whatever the settings hold.
    QTest::newRow("all stored entries are listed") << fifteen << names << fifteen;
}

void RecentFilesTest::menuEntries()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, toolTips);

    if (!stored.isEmpty())
        appSettings().setValue(QStringLiteral("recentFiles"), stored);
    Window window;
    QMenu *menu = openRecentMenu(window);
    QVERIFY(menu);

    // Shown twice: the second time must not add to the first.
    entriesOf(menu);
    const QList<QAction *> actions = entriesOf(menu);

    // The file entries come first, then a separator, then Clear Menu.
    QCOMPARE(actions.size(), texts.size() + 2);
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(actions[i]->text(), texts[i]);
        // File entries are enabled only when paths are stored; the placeholder is disabled.
        QCOMPARE(actions[i]->isEnabled(), !stored.isEmpty());
        QVERIFY(actions[i]->shortcut().isEmpty());
        if (!stored.isEmpty())
            QCOMPARE(actions[i]->toolTip(), QDir::toNativeSeparators(toolTips[i]));
    }
    QVERIFY(actions[texts.size()]->isSeparator());
    QCOMPARE(actions.last()->text(), QStringLiteral("Clear Menu"));
    QVERIFY(actions.last()->isEnabled());
    QVERIFY(actions.last()->shortcut().isEmpty());
}

void RecentFilesTest::menuEntriesOpenAndClear()
{
    QTemporaryDir directory;
    const QString present = writeFile(directory.filePath(QStringLiteral("present.txt")), "here\n");
    const QString vanished = directory.filePath(QStringLiteral("vanished.txt"));
    // vanished.txt is never written; it exists only as the first path in the stored list.
    appSettings().setValue(QStringLiteral("recentFiles"), QStringList{vanished, present});
    Window window;
    QMenu *menu = openRecentMenu(window);
    QVERIFY(menu);

    // Entry 1 is present.txt; opening it from the menu records it, so it moves in front of
    // vanished.
    entriesOf(menu).at(1)->trigger();
    QCOMPARE(window.currentEditor()->filePath, present);
    QCOMPARE(recentFiles(), (QStringList{present, vanished}));

    {
        DialogAnswers answers;
        answers.press(QMessageBox::Ok);
        // Entry 1 is now vanished.txt; the failed open reports "Cannot open" and leaves the list
        // as it was.
        entriesOf(menu).at(1)->trigger();
        QCOMPARE(answers.messageTexts(), QStringList{QStringLiteral("Cannot open ") + vanished});
    }
    QCOMPARE(recentFiles(), (QStringList{present, vanished}));

    // The last entry, Clear Menu, removes the settings key outright, and the next showing falls
    // back to the placeholder.
    entriesOf(menu).last()->trigger();
    QVERIFY(!appSettings().contains(QStringLiteral("recentFiles")));
    QCOMPARE(entriesOf(menu).first()->text(), QStringLiteral("No Recent Files"));
}

void RecentFilesTest::selfTestModeRecordsNothing()
{
    QTemporaryDir directory;
    const QString path = writeFile(directory.filePath(QStringLiteral("quiet.txt")), "quiet\n");
    appSettings().setValue(QStringLiteral("recentFiles"), QStringList{QStringLiteral("/before")});
    const QString applicationName = QCoreApplication::applicationName();
    // Under the self-test name, no recording happens, whether through addRecentFile, opening or
    // saving. The name is restored before the checks, so a failing check cannot leave it set.
    QCoreApplication::setApplicationName(QLatin1String(selfTestApplicationName));

    Window window;
    addRecentFile(QStringLiteral("/direct"));
    window.openFile(path);
    const bool saved = window.saveEditor(window.currentEditor(), false);
    QCoreApplication::setApplicationName(applicationName);

    QVERIFY(saved);
    QCOMPARE(window.currentEditor()->filePath, path);
    QCOMPARE(recentFiles(), QStringList{QStringLiteral("/before")});
    // With the name back, recording works again, on top of the untouched list.
    addRecentFile(path);
    QCOMPARE(recentFiles(), (QStringList{path, QStringLiteral("/before")}));
}

TARNWICK_TEST_MAIN(RecentFilesTest)
#include "tst_recentfiles.moc"
