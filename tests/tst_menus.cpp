/*
 * Tests the menus and shortcuts of Window. One test walks the menu bar into text lines and
 * compares them with a full expected table. Shortcut expectations use the platform's standard
 * bindings where it gives any and a common fallback otherwise, the same rule standardShortcuts is
 * tested against with made-up platform bindings. Other tests drive real key presses into shown,
 * active windows, check that a toggle stays in its window while updating the shared setting, that
 * no two entries share a shortcut, and what the about box displays.
 */
#include "TestSupport.h"

#include "app/Commands.h"
#include "app/Window.h"
#include "DialogAnswers.h"
#include "editor/Editor.h"
#include "settings/Preferences.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>

class MenusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Cleared settings make every toggle start unchecked and the Classic theme start selected, as
    // the expected table assumes.
    void init() { TestEnvironment::clearSettings(); }

    void menuBarMatchesTheCommandTable();
    void fileMenuOrder();
    void toggleStaysInItsWindow();
    void newTabShortcuts();
    void standardShortcutChoice_data();
    void standardShortcutChoice();
    void everyBindingOfCloseClosesATab();
    void commonKeyStandsInForAMissingBinding();
    void noTwoEntriesShareAShortcut();
    void newWindowShortcut();
    void aboutBoxShowsVersionCreditsAndLink();
};

static QString describe(const QKeySequence &keys)
{
    // PortableText gives the same spelling on every platform, so expected strings such as
    // "Ctrl+Shift+S" compare directly.
    return keys.toString(QKeySequence::PortableText);
}

static QString describe(const QList<QKeySequence> &list)
{
    // Keeps the action's binding order, joined with ", ", so the primary shortcut must come first.
    QStringList keys;
    for (const QKeySequence &keySequence : list)
        keys.append(describe(keySequence));
    return keys.join(QStringLiteral(", "));
}

// Every binding the platform gives the standard key, in its order, or the
// common key when it gives none.
static QString standard(QKeySequence::StandardKey key, const QString &common = {})
{
    // For example, on a platform with no Save As binding this yields "Ctrl+Shift+S", and on one
    // giving Close two bindings it yields both in platform order.
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    return bindings.isEmpty() ? common : describe(bindings);
}

// One line per entry: the menu path, the text, the shortcuts and the check state.
static void walk(QMenu *menu, const QString &path, QStringList &lines)
{
    // Line format is "path | text | shortcuts", plus " | [x]" or " | [ ]" when checkable and " >"
    // for a submenu. An entry with no shortcut therefore ends in "| ", and a submenu reads "|  >"
    // with two spaces.
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            lines.append(path + QStringLiteral(" | ---"));
            continue;
        }
        QString line = path + QStringLiteral(" | ") + action->text() + QStringLiteral(" | ") + describe(action->shortcuts());
        if (action->isCheckable())
            line += action->isChecked() ? QStringLiteral(" | [x]") : QStringLiteral(" | [ ]");
        if (action->menu())
            line += QStringLiteral(" >");
        lines.append(line);
        // The contents of these two submenus depend on file history and the language list, so only
        // the entry itself is compared and its children are skipped.
        const bool builtElsewhere = action->text() == QLatin1String("Open Recent") || action->text() == QLatin1String("Language");
        if (action->menu() && !builtElsewhere)
            walk(action->menu(), path + QStringLiteral(" > ") + action->text(), lines);
    }
}

void MenusTest::menuBarMatchesTheCommandTable()
{
    Window window;
    QStringList lines;
    // Top-level menus are recorded as "text >", and their entries use the menu text, ampersand
    // included, as the path.
    for (QAction *action : window.menuBar()->actions()) {
        lines.append(action->text() + QStringLiteral(" >"));
        walk(action->menu(), action->text(), lines);
    }

    // Only Classic is expected checked, because it is the theme in effect after settings are
    // cleared.
    const QStringList themes = {"Classic", "Studio", "Midnight", "Nord", "Dracula", "Monokai", "Solarized Dark",
                                "Solarized Light", "Paper", "Forest", "Ocean", "Rose", "High Contrast Dark",
                                "High Contrast Light"};
    // New Tab keeps the platform's New bindings first and appends Ctrl+T, so both reach the same
    // command.
    QStringList expected = {
        "&File >",
        "&File | New Tab | " + standard(QKeySequence::New, "Ctrl+N") + ", Ctrl+T",
        "&File | New Window | Ctrl+Shift+N",
        "&File | Open… | " + standard(QKeySequence::Open, "Ctrl+O"),
        "&File | Open Recent |  >",
        "&File | Reopen Tabs at Start |  | [ ]",
        "&File | Save | " + standard(QKeySequence::Save, "Ctrl+S"),
        "&File | Save As… | " + standard(QKeySequence::SaveAs, "Ctrl+Shift+S"),
        "&File | Close Tab | " + standard(QKeySequence::Close, "Ctrl+W"),
        "&File | Quit | " + standard(QKeySequence::Quit, "Ctrl+Q"),
        "&Edit >",
        "&Edit | Undo | " + standard(QKeySequence::Undo, "Ctrl+Z"),
        "&Edit | Redo | " + standard(QKeySequence::Redo, "Ctrl+Shift+Z"),
        "&Edit | Cut | " + standard(QKeySequence::Cut, "Ctrl+X"),
        "&Edit | Copy | " + standard(QKeySequence::Copy, "Ctrl+C"),
        "&Edit | Paste | " + standard(QKeySequence::Paste, "Ctrl+V"),
        "&Edit | Select All | " + standard(QKeySequence::SelectAll, "Ctrl+A"),
        "&Edit | Select Line | Ctrl+Shift+L",
        "&Edit | Complete Word | Ctrl+Space",
        "&Search >",
        "&Search | Find… | " + standard(QKeySequence::Find, "Ctrl+F"),
        "&Search | Replace… | " + standard(QKeySequence::Replace, "Ctrl+H"),
        "&Search | Go to Line… | Ctrl+L",
        "&Search | Go to Symbol… | Ctrl+Shift+O",
        "&View >",
        "&View | Word Wrap |  | [ ]",
        "&View | Choose Font… | ",
        "&View | Zoom In | Ctrl++",
        "&View | Zoom Out | Ctrl+-",
        "&View | Dark Editor |  | [ ]",
        "&View | ---",
        "&View | Fold Current Block | Ctrl+Alt+[",
        "&View | Fold All Blocks | Ctrl+Alt+Shift+[",
        "&View | Unfold All | Ctrl+Alt+]",
        "&View | Reset Editor Font | Ctrl+0",
        "S&yntax >",
        "S&yntax | Color Theme |  >",
    };
    for (const QString &theme : themes)
        expected.append("S&yntax > Color Theme | " + theme + " |  | " + (theme == "Classic" ? "[x]" : "[ ]"));
    expected += {"S&yntax | Customize Colors |  >", "S&yntax > Customize Colors | Syntax Token Colors |  >"};
    for (const char *kind : {"Comment", "String", "Keyword", "Number", "Markup", "Function", "Type", "Operator", "Variable"})
        expected.append("S&yntax > Customize Colors > Syntax Token Colors | " + QString(kind) + "… | ");
    expected += {
        "S&yntax > Customize Colors | Reset Custom Syntax Colors | ",
        "S&yntax > Customize Colors | Highlight Active Row |  | [x]",
        "S&yntax > Customize Colors | Active Row Color… | ",
        "S&yntax > Customize Colors | Reset Active Row Color | ",
        "S&yntax | Detect Automatically | ",
        "S&yntax | Language |  >",
        "S&yntax | Custom Languages |  >",
        "S&yntax > Custom Languages | Import JSON Definition… | ",
        "S&yntax > Custom Languages | Remove All Custom Languages | ",
        "&Window >",
        "&Window | Next Tab | Ctrl+Tab",
        "&Window | Previous Tab | Ctrl+Shift+Tab",
        "&Help >",
        "&Help | About Tarnwick | ",
    };
    QCOMPARE(lines, expected);
}

void MenusTest::fileMenuOrder()
{
    Window window;
    QStringList texts;
    // The first menu-bar entry is File; this pins its order apart from shortcuts, which vary by
    // platform.
    for (QAction *action : window.menuBar()->actions().first()->menu()->actions())
        texts.append(action->text());
    QCOMPARE(texts, (QStringList{"New Tab", "New Window", "Open…", "Open Recent", "Reopen Tabs at Start", "Save", "Save As…",
                           "Close Tab", "Quit"}));
}

void MenusTest::toggleStaysInItsWindow()
{
    Window first;
    Window second;
    // Two windows each own a Word Wrap entry, so triggering one must not touch the other's check
    // state or editor.
    QAction *firstWrap = findAction(&first, QStringLiteral("Word Wrap"));
    QAction *secondWrap = findAction(&second, QStringLiteral("Word Wrap"));
    QVERIFY(firstWrap && secondWrap);

    firstWrap->trigger();
    QVERIFY(firstWrap->isChecked());
    // The toggle also saves "wrap", which the third window reads when it is built.
    QVERIFY(appSettings().value(QStringLiteral("wrap")).toBool());
    QCOMPARE(first.currentEditor()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(!secondWrap->isChecked());
    QCOMPARE(second.currentEditor()->lineWrapMode(), QPlainTextEdit::NoWrap);

    Window third;
    QVERIFY(findAction(&third, QStringLiteral("Word Wrap"))->isChecked());
    QCOMPARE(third.currentEditor()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

void MenusTest::newTabShortcuts()
{
    Window window;
    // The window must be shown and active before key presses reach its shortcuts.
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Ctrl+T and then the platform's New binding each add one tab; the new tab is appended last
    // and is titled "Untitled".
    QTest::keyClick(window.currentEditor(), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(window.tabs->count(), 2);
    QTest::keySequence(window.currentEditor(), QKeySequence(QKeySequence::New));
    QCOMPARE(window.tabs->count(), 3);
    QCOMPARE(window.tabs->tabText(2), QStringLiteral("Untitled"));
}

static QList<QKeySequence> portableKeys(const QStringList &texts)
{
    QList<QKeySequence> list;
    for (const QString &text : texts)
        list.append(QKeySequence(text, QKeySequence::PortableText));
    return list;
}

// Rows feed made-up platform bindings to standardShortcuts. With none, the common key is used.
// With any, the platform list is used as is and in order, and the common key is not added (Replace
// given Ctrl+R yields only Ctrl+R). A key with no common fallback and no binding yields nothing.
void MenusTest::standardShortcutChoice_data()
{
    QTest::addColumn<QKeySequence::StandardKey>("key");
    QTest::addColumn<QStringList>("platformBindings");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Save As, none given") << QKeySequence::SaveAs << QStringList() << "Ctrl+Shift+S";
    QTest::newRow("Quit, none given") << QKeySequence::Quit << QStringList() << "Ctrl+Q";
    QTest::newRow("Replace, none given") << QKeySequence::Replace << QStringList() << "Ctrl+H";
    QTest::newRow("Save As, given") << QKeySequence::SaveAs << QStringList{"Ctrl+Shift+S"} << "Ctrl+Shift+S";
    QTest::newRow("Replace, another key given") << QKeySequence::Replace << QStringList{"Ctrl+R"} << "Ctrl+R";
    QTest::newRow("Close, two given") << QKeySequence::Close << QStringList{"Ctrl+F4", "Ctrl+W"} << "Ctrl+F4, Ctrl+W";
    QTest::newRow("Redo, three given") << QKeySequence::Redo
                                       << QStringList{"Ctrl+Y", "Alt+Shift+Backspace", "Ctrl+Shift+Z"}
                                       << "Ctrl+Y, Alt+Shift+Backspace, Ctrl+Shift+Z";
    QTest::newRow("no common key, none given") << QKeySequence::Print << QStringList() << "";
}

// The choice depends only on what the platform gives, so both kinds of
// platform are tried here, whatever this one gives.
void MenusTest::standardShortcutChoice()
{
    QFETCH(QKeySequence::StandardKey, key);
    QFETCH(QStringList, platformBindings);
    QFETCH(QString, expected);
    QCOMPARE(describe(standardShortcuts(key, portableKeys(platformBindings))), expected);
}

void MenusTest::everyBindingOfCloseClosesATab()
{
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(QKeySequence::Close);
    // Only meaningful when Close has several bindings; each must close the extra tab, bringing the
    // count back to one.
    if (bindings.size() < 2)
        QSKIP("This platform gives Close a single binding.");
    Window window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (const QKeySequence &binding : bindings) {
        window.newTab();
        QCOMPARE(window.tabs->count(), 2);
        QTest::keySequence(window.currentEditor(), binding);
        QVERIFY2(window.tabs->count() == 1, qPrintable(describe(binding)));
    }
}

void MenusTest::commonKeyStandsInForAMissingBinding()
{
    // Runs only where the platform gives Save As no binding, so Ctrl+Shift+S can only work through
    // the common fallback.
    if (!QKeySequence::keyBindings(QKeySequence::SaveAs).isEmpty())
        QSKIP("This platform gives Save As a binding of its own.");
    Window window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    DialogAnswers answers;
    // The file dialog is answered with an empty list, and only the number of dialogs and the title
    // are checked.
    answers.chooseFiles({});
    QTest::keyClick(window.currentEditor(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(answers.fileDialogs().size(), 1);
    QCOMPARE(answers.fileDialogs()[0].title, QStringLiteral("Save As"));
}

// A key sequence held by two entries of one window runs neither of them.
void MenusTest::noTwoEntriesShareAShortcut()
{
    Window window;
    QMap<QString, QString> owners;
    QStringList clashes;
    // Maps each portable key text to the text of the last entry holding it. Entries with the same
    // text are treated as one owner; a different text records a clash naming both.
    for (QAction *action : window.findChildren<QAction *>()) {
        for (const QKeySequence &keys : action->shortcuts()) {
            const QString owner = owners.value(describe(keys));
            if (!owner.isEmpty() && owner != action->text())
                clashes.append(describe(keys) + QStringLiteral(": ") + owner + QStringLiteral(", ") + action->text());
            owners.insert(describe(keys), action->text());
        }
    }
    QCOMPARE(clashes, QStringList());
}

static QList<Window *> openWindows()
{
    QList<Window *> windows;
    // Window::forEachWindow reports every existing window, including ones built by earlier steps
    // of the test.
    Window::forEachWindow([&windows](Window *window) { windows.append(window); });
    return windows;
}

void MenusTest::newWindowShortcut()
{
    Window window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const qsizetype before = openWindows().size();
    // Ctrl+Shift+N must add exactly one window, and the new one is whichever window is not this
    // one.
    QTest::keyClick(window.currentEditor(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    const QList<Window *> windows = openWindows();
    QCOMPARE(windows.size(), before + 1);
    Window *opened = nullptr;
    for (Window *candidate : windows) {
        if (candidate != &window)
            opened = candidate;
    }
    QVERIFY(opened);
    QVERIFY(opened->isVisible());
    // Closing deletes the new window because of this attribute, so the close at the end leaves
    // nothing behind for later tests.
    QVERIFY(opened->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(opened->tabs->count(), 1);
    QCOMPARE(opened->tabs->tabText(0), QStringLiteral("Untitled"));
    opened->close();
}

void MenusTest::aboutBoxShowsVersionCreditsAndLink()
{
    Window window;
    QString text;
    bool opensExternally = false;
    bool hasIcon = false;
    DialogAnswers answers;
    // The intercepted box records its text, whether it has an icon, and whether the label showing
    // that text opens links externally, then accepts so showAbout can return.
    answers.answer<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        hasIcon = !box->iconPixmap().isNull();
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text() == box->text())
                opensExternally = label->openExternalLinks();
        }
        box->accept();
    });
    window.showAbout();
    // The text must include the version, the credits line and an HTTPS link.
    QVERIFY(text.contains(QStringLiteral("2.1")));
    QVERIFY(text.contains(QStringLiteral("Developed by Ostravel")));
    QVERIFY(text.contains(QStringLiteral("<a href=\"https://")));
    QVERIFY(hasIcon);
    QVERIFY(opensExternally);
}

TARNWICK_TEST_MAIN(MenusTest)
#include "tst_menus.moc"
