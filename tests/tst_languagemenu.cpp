/*
 * Tests the language menu of the main window: its submenus grouped by initial, choosing an entry,
 * automatic detection, importing a JSON definition and removing every custom language. The helpers
 * in the anonymous namespace build and store custom definitions, find submenus and entries by
 * their titles, and fill editor tabs with a path, text and starting language. Each test begins
 * from cleared settings, opens one or two windows and answers any file dialog or message box
 * through DialogAnswers. It then checks three things: the editors' language ids, the status label,
 * and the "customLanguages" setting.
 */
#include "TestSupport.h"

#include "app/StatusLabel.h"
#include "app/Window.h"
#include "DialogAnswers.h"
#include "editor/Editor.h"
#include "languages/Catalogue.h"
#include "languages/Languages.h"
#include "settings/Preferences.h"
#include "syntax/Syntax.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Every import that fails validation must show this exact text, under the title "Tarnwick".
const QString invalidMessage = QStringLiteral("Invalid definition. See Examples/ExampleLanguage.json for the format.");
// importReachesEveryWindow imports this file and expects the name "Example DSL" and the id
// "custom:example dsl".
const QString exampleDefinition = QStringLiteral(TARNWICK_SOURCE_DIR "/Examples/ExampleLanguage.json");

// A minimal definition with one keyword, "task". It serves both as a stored fixture and as the
// contents of an import file; importOutcome pads it with spaces to exact byte counts.
QByteArray definitionBytes(const QString &name, const QStringList &extensions)
{
    return QJsonDocument(QJsonObject{
                             {"name", name},
                             {"extensions", QJsonArray::fromStringList(extensions)},
                             {"keywords", QJsonArray{"task"}},
                         })
        .toJson(QJsonDocument::Compact);
}

QString storeDefinition(const QString &name, const QStringList &extensions)
{
    // validateDefinition returns an empty object for a rejected definition. qFatal then ends the
    // whole test process, because every later check would rest on a fixture that does not exist.
    const QJsonObject record = validateDefinition(definitionBytes(name, extensions));
    if (record.isEmpty())
        qFatal("fixture definition %s is invalid", qPrintable(name));
    storeCustomLanguage(record);
    // Tests compare this id with the editor's language id after choosing the entry.
    return record.value("id").toString();
}

// Covers both submenu titles and plain entries, in menu order, so tests can check the order as
// well as the contents.
QStringList titles(const QMenu *menu)
{
    QStringList list;
    for (const QAction *action : menu->actions())
        list.append(action->text());
    return list;
}

QMenu *initialMenu(const Window &window, const QString &initial)
{
    // Actions without a submenu, such as "Plain text", are passed over. The result is nullptr when
    // no submenu has that title.
    for (QAction *action : window.languageMenu->actions()) {
        if (action->menu() && action->text() == initial)
            return action->menu();
    }
    return nullptr;
}

QStringList entries(const Window &window, const QString &initial)
{
    const QMenu *menu = initialMenu(window, initial);
    // A missing submenu gives an empty list, so a later contains() or count() fails as a
    // comparison instead of crashing.
    return menu ? titles(menu) : QStringList();
}

QAction *languageEntry(const Window &window, const QString &name)
{
    // "Plain text" is the first top-level action and lives in no submenu.
    if (name == QLatin1String("Plain text"))
        return window.languageMenu->actions().value(0);
    // Any other entry is looked for in the submenu titled with its upper-cased first character:
    // "reStructuredText" is in "R", "umbrella" in "U". Callers that trigger the result directly
    // crash if the name is missing.
    if (QMenu *menu = initialMenu(window, name.left(1).toUpper())) {
        for (QAction *action : menu->actions()) {
            if (action->text() == name)
                return action;
        }
    }
    return nullptr;
}

// Fills the window's first tab the first time, a new tab after that.
Editor *setUpTab(Window &window, const QString &path, const QString &text, const QString &languageId)
{
    Editor *editor = window.currentEditor();
    // A new window has one editor, which the first call reuses and marks "fixture". From then on,
    // the mark or a second editor makes each call open a new tab.
    if (window.editors().size() > 1 || editor->objectName() == QLatin1String("fixture"))
        editor = window.newTab();
    editor->setObjectName(QStringLiteral("fixture"));
    editor->filePath = path;
    editor->setPlainText(text);
    editor->syntax->setLanguage(languageId);
    // Refreshing updates the status label for this editor, so tests can read it straight away.
    window.refreshStatus(editor);
    return editor;
}

QString languageOf(const Editor *editor)
{
    return editor->syntax->languageId();
}

QVariant storedCustomLanguages()
{
    // Returns the raw stored value rather than a parsed one, so a test can check that even a
    // corrupt byte array is left exactly as it was.
    return appSettings().value(QStringLiteral("customLanguages"));
}

} // namespace

class LanguageMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void builtInLayout();
    void customLayout_data();
    void customLayout();
    void sameNameKeepsLastId();
    void choosingEntry_data();
    void choosingEntry();
    void detectAutomatically_data();
    void detectAutomatically();

    void importReachesEveryWindow();
    void languageIsLookedUpWhenSet();
    void importOutcome_data();
    void importOutcome();
    void importRefusesWhatIsNotARegularFile_data();
    void importRefusesWhatIsNotARegularFile();
    void importCancelled();

    void removeWithoutCustomLanguages_data();
    void removeWithoutCustomLanguages();
    void removeAnsweredNo();
    void removeAnsweredYes();

private:
    // Holds the import files and the fifo. It is shared across rows, so each row's file name is
    // derived from its data tag or kind to keep rows apart.
    QTemporaryDir fixtures;
};

void LanguageMenuTest::init()
{
    // init runs before every test function and every data row, so custom languages stored by one
    // row never reach the next.
    TestEnvironment::clearSettings();
}

void LanguageMenuTest::builtInLayout()
{
    Window window;
    // After "Plain text" comes "6", then A to Z without U: the built-in catalogue has no name
    // starting with U, so no empty submenu may appear.
    QStringList expected = {"Plain text", "6"};
    for (char initial = 'A'; initial <= 'Z'; ++initial) {
        if (initial != 'U')
            expected.append(QString(QLatin1Char(initial)));
    }
    QCOMPARE(titles(window.languageMenu), expected);
    QVERIFY(!window.languageMenu->actions().first()->menu());

    // Upper-case letters sort before lower-case ones ("AWK" before "ActionScript"), so names with
    // a lower-case initial end up last in their submenu, as the next two checks show.
    QCOMPARE(entries(window, "A"), (QStringList{"ABAP", "ARM Assembly", "AWK", "ActionScript", "Ada", "Apache Configuration",
                                                "Apex", "AppleScript", "AsciiDoc", "Assembly (NASM)", "AutoHotkey", "AutoIt"}));
    QCOMPARE(entries(window, "6"), QStringList{"6502 Assembly"});
    QCOMPARE(entries(window, "R").mid(entries(window, "R").size() - 2), (QStringList{"Rust", "reStructuredText"}));
    QCOMPARE(entries(window, "S").mid(entries(window, "S").size() - 2), (QStringList{"Swift", "systemd"}));

    qsizetype entryCount = 0;
    for (QAction *action : window.languageMenu->actions()) {
        if (QMenu *menu = action->menu()) {
            entryCount += menu->actions().size();
            for (QAction *entry : menu->actions()) {
                QVERIFY(!entry->isCheckable());
                QVERIFY(entry->shortcut().isEmpty());
            }
        }
    }
    // The total over all submenus must equal the catalogue size, so no built-in language is
    // dropped or duplicated.
    QCOMPARE(entryCount, builtInLanguages().size());
}

void LanguageMenuTest::customLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("previousEntry");

    // Empty previousEntry means the custom entry is alone in its submenu. Lower-case and non-ASCII
    // initials give a submenu after "Z", while the digit "4" follows "Plain text", ahead of "6".
    QTest::newRow("Unicorn") << "Unicorn" << "U" << "T" << "";
    QTest::newRow("umbrella") << "umbrella" << "U" << "Z" << "";
    QTest::newRow("non-ASCII initial") << QStringLiteral("Ärger") << QStringLiteral("Ä") << "Z" << "";
    QTest::newRow("Example DSL") << "Example DSL" << "E" << "D" << "Erlang";
    QTest::newRow("lower-case among P") << "pseudo" << "P" << "O" << "Python";
    QTest::newRow("digit") << "4th Dimension" << "4" << "Plain text" << "";
}

void LanguageMenuTest::customLayout()
{
    QFETCH(QString, name);
    QFETCH(QString, initial);
    QFETCH(QString, after);
    QFETCH(QString, previousEntry);

    const QString id = storeDefinition(name, {"cust"});
    Window window;
    const QStringList menuTitles = titles(window.languageMenu);
    // Exactly one submenu for the initial, placed right after `after`. "Plain text" always comes
    // first, so indexOf(initial) - 1 never goes below zero.
    QCOMPARE(menuTitles.count(initial), 1);
    QCOMPARE(menuTitles.at(menuTitles.indexOf(initial) - 1), after);

    const QStringList inInitial = entries(window, initial);
    const qsizetype position = inInitial.indexOf(name);
    QVERIFY(position >= 0);
    // The custom entry sorts last in its submenu, after the built-in ones that share the initial.
    QCOMPARE(position, inInitial.size() - 1);
    QCOMPARE(position > 0 ? inInitial.at(position - 1) : QString(), previousEntry);

    languageEntry(window, name)->trigger();
    QCOMPARE(languageOf(window.currentEditor()), id);
    QVERIFY(window.statusLabel->text().contains(name));
}

void LanguageMenuTest::sameNameKeepsLastId()
{
    // A hand-edited setting may hold a record named like a built-in one; the
    // built-in record comes later in the catalogue, so its id is kept.
    const QJsonArray custom = {QJsonObject{{"id", "custom:python"}, {"name", "Python"}, {"grammar", "custom"}}};
    appSettings().setValue(QStringLiteral("customLanguages"), QJsonDocument(custom).toJson(QJsonDocument::Compact));

    Window window;
    // The custom and built-in records with the same name collapse into a single entry.
    QCOMPARE(entries(window, "P").count("Python"), 1);
    languageEntry(window, "Python")->trigger();
    QCOMPARE(languageOf(window.currentEditor()), QStringLiteral("python"));
}

void LanguageMenuTest::choosingEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("id");

    QTest::newRow("Python") << "Python" << "python";
    QTest::newRow("C++") << "C++" << "cpp";
    QTest::newRow("6502 Assembly") << "6502 Assembly" << "asm6502";
    QTest::newRow("reStructuredText") << "reStructuredText" << "rest";
    // "Plain text" sets the empty id.
    QTest::newRow("Plain text") << "Plain text" << "";
}

void LanguageMenuTest::choosingEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, id);

    Window window;
    Editor *other = setUpTab(window, "other.rs", "fn main() {}", "rust");
    // The starting language "ruby" deliberately disagrees with the ".cpp" path, so any change is
    // visible. The menu acts on this newest tab, while the other one must keep "rust".
    Editor *editor = setUpTab(window, "notes.cpp", "int main() {}\n", "ruby");

    QAction *action = languageEntry(window, entry);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(languageOf(editor), id);
    QCOMPARE(languageOf(other), QStringLiteral("rust"));
    QVERIFY2(window.statusLabel->text().contains(entry), qPrintable(window.statusLabel->text()));
}

void LanguageMenuTest::detectAutomatically_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("statusName");

    // Detection uses the extension, the whole file name (CMakeLists.txt) or, for an untitled tab,
    // a shebang line. With none of these it falls back to the empty id shown as "Plain text".
    QTest::newRow("C++ file") << "/src/main.cpp" << "int main() {}\n" << "cpp" << "C++";
    QTest::newRow("CMakeLists.txt") << "/src/CMakeLists.txt" << "project(x)\n" << "cmake" << "CMake";
    QTest::newRow("untitled script") << "" << "#!/usr/bin/env python3\nprint(1)\n" << "python" << "Python";
    QTest::newRow("untitled prose") << "" << "Dear diary,\n" << "" << "Plain text";
}

void LanguageMenuTest::detectAutomatically()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QString, id);
    QFETCH(QString, statusName);

    Window window;
    // Starting from "ruby" makes sure each expected id has to come from detection.
    Editor *editor = setUpTab(window, path, text, "ruby");
    QAction *detect = findAction(&window, "Detect Automatically");
    QVERIFY(detect);
    detect->trigger();
    QCOMPARE(languageOf(editor), id);
    QVERIFY2(window.statusLabel->text().contains(statusName), qPrintable(window.statusLabel->text()));
}

void LanguageMenuTest::importReachesEveryWindow()
{
    const QString keptId = storeDefinition("Kept Language", {"kept"});
    Window first;
    Window second;
    Editor *importing = setUpTab(first, "/src/main.cpp", "int main() {}\n", "cpp");
    // The second window holds one tab on an already stored custom language and one on a built-in;
    // neither may change when the first window imports.
    Editor *keeps = setUpTab(second, "a.kept", "x", keptId);
    Editor *untouched = setUpTab(second, "b.rs", "fn f() {}", "rust");

    DialogAnswers answers;
    answers.chooseFiles({exampleDefinition});
    findAction(&first, QStringLiteral("Import JSON Definition…"))->trigger();

    // Only the importing window's current editor takes the imported language.
    QCOMPARE(languageOf(importing), QStringLiteral("custom:example dsl"));
    QVERIFY2(first.statusLabel->text().contains("Example DSL"), qPrintable(first.statusLabel->text()));
    QCOMPARE(languageOf(keeps), keptId);
    QCOMPARE(languageOf(untouched), QStringLiteral("rust"));

    for (const Window *window : {&first, &second}) {
        const QStringList inE = entries(*window, "E");
        QCOMPARE(inE.value(inE.size() - 1), QStringLiteral("Example DSL"));
        QCOMPARE(inE.value(inE.size() - 2), QStringLiteral("Erlang"));
        // "Kept Language" precedes "Kotlin" because 'e' sorts before 'o'.
        QCOMPARE(entries(*window, "K"), (QStringList{"Kept Language", "Kotlin"}));
        // Rebuilding replaces the submenus instead of piling new ones up.
        QCOMPARE(window->languageMenu->findChildren<QMenu *>().size(), window->languageMenu->actions().size() - 1);
    }

    const QJsonArray stored = loadCustomLanguages();
    // The import is appended after the stored "Kept Language" and equals the file's validated
    // form.
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.last().toObject(), validateDefinition(readFile(exampleDefinition)));

    // "untouched" was the last tab set up in the second window; the new entry there applies to it.
    languageEntry(second, "Example DSL")->trigger();
    QCOMPARE(languageOf(untouched), QStringLiteral("custom:example dsl"));
}

// The status bar names the language the editor looked up when it was set,
// not one read anew from the stored definitions at every cursor move; a
// change of the custom languages reaches it when they are reloaded.
void LanguageMenuTest::languageIsLookedUpWhenSet()
{
    const QString id = storeDefinition("Example DSL", {"exampledsl"});
    Window window;
    Editor *editor = setUpTab(window, fixtures.filePath("a.exampledsl"), "task one\ntask two", id);
    QVERIFY2(window.statusLabel->text().contains("Example DSL"), qPrintable(window.statusLabel->text()));

    QJsonObject renamed = loadCustomLanguages().first().toObject();
    renamed.insert("name", "Renamed DSL");
    Preferences::setCustomLanguages(QJsonDocument(QJsonArray{renamed}).toJson(QJsonDocument::Compact));
    editor->moveCursor(QTextCursor::Down);
    QVERIFY2(window.statusLabel->text().contains("Line 2"), qPrintable(window.statusLabel->text()));
    QVERIFY2(window.statusLabel->text().contains("Example DSL"), qPrintable(window.statusLabel->text()));

    window.reloadLanguages();
    QCOMPARE(languageOf(editor), id);
    QVERIFY2(window.statusLabel->text().contains("Renamed DSL"), qPrintable(window.statusLabel->text()));
}

void LanguageMenuTest::importOutcome_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    const QByteArray valid = definitionBytes("Padded", {"pad"});
    // Pads the definition to exactly `size` bytes with trailing spaces, which leave the JSON
    // valid. For example, padded(256000) adds 256000 minus its length in spaces, and that file is
    // accepted while one byte more is refused.
    const auto padded = [&valid](qsizetype size) { return valid + QByteArray(size - valid.size(), ' '); };

    QTest::newRow("valid") << valid << "";
    QTest::newRow("256,000 bytes") << padded(256000) << "";
    QTest::newRow("256,001 bytes") << padded(256001) << invalidMessage;
    QTest::newRow("300,000 bytes") << padded(300000) << invalidMessage;
    QTest::newRow("empty object") << QByteArray("{}") << invalidMessage;
    QTest::newRow("not JSON") << QByteArray("name: Padded") << invalidMessage;
    // A definition named like a built-in language, even in lower case, is refused.
    QTest::newRow("built-in name") << definitionBytes("python", {"pad"}) << invalidMessage;
    QTest::newRow("empty file") << QByteArray() << invalidMessage;
}

void LanguageMenuTest::importOutcome()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    // The file is named after the data tag, for example "256,001 bytes.json".
    const QString path = writeFile(fixtures.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".json"), content);
    Window window;
    Editor *editor = setUpTab(window, "main.cpp", "int x;", "cpp");
    const QStringList menuBefore = entries(window, "P");

    DialogAnswers answers;
    answers.chooseFiles({path});
    // Only failing rows expect a box. With a valid import none is shown, so value(0) returns a
    // default SeenMessageBox with an empty text and title.
    if (!message.isEmpty())
        answers.press(QMessageBox::Ok);
    QVERIFY(triggerAction(&window, QStringLiteral("Import JSON Definition…")));

    const SeenMessageBox box = answers.messageBoxes().value(0);
    QCOMPARE(box.text, message);
    QCOMPARE(box.title, message.isEmpty() ? QString() : QStringLiteral("Tarnwick"));
    if (message.isEmpty()) {
        QCOMPARE(languageOf(editor), QStringLiteral("custom:padded"));
        QVERIFY(entries(window, "P").contains("Padded"));
        QCOMPARE(loadCustomLanguages().size(), 1);
    } else {
        QCOMPARE(languageOf(editor), QStringLiteral("cpp"));
        QCOMPARE(entries(window, "P"), menuBefore);
        // A failed import never creates the setting.
        QVERIFY(!appSettings().contains(QStringLiteral("customLanguages")));
    }
}

void LanguageMenuTest::importRefusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("file gone after the choice") << "gone";
    QTest::newRow("directory") << "directory";
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("device") << "device";
}

// Only a regular file is read: a pipe or a device is refused before it is
// opened, so that the import never waits for a writer or reads without end.
void LanguageMenuTest::importRefusesWhatIsNotARegularFile()
{
    QFETCH(QString, kind);

    // The "device" row reads /dev/zero, which returns zeros for ever.
    QString path = fixtures.filePath(kind + ".json");
    if (kind == QLatin1String("gone")) {
        writeFile(path, definitionBytes("Vanishing", {"van"}));
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("fifo")) {
        // A read-only open of a fifo blocks until a writer appears.
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else {
        path = QStringLiteral("/dev/zero");
    }
    // Should the pipe be opened after all, a writer that comes and goes lets
    // the open return, so that the test fails instead of waiting for ever.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread unblocker([&] {
        std::unique_lock lock(mutex);
        // wait_for with a predicate returns false only when two seconds pass with done still
        // false. Only then, and only for the fifo, does a non-blocking writer open and close.
        if (!finished.wait_for(lock, std::chrono::seconds(2), [&] { return done; }) && kind == QLatin1String("fifo")) {
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
    });

    Window window;
    Editor *editor = setUpTab(window, "main.cpp", "int x;", "cpp");
    DialogAnswers answers;
    answers
        .answer<QFileDialog>([&path, &kind](QFileDialog *dialog) {
            chooseFiles(dialog, {path});
            // The file is deleted after the dialog has chosen it but before the import reads it.
            if (kind == QLatin1String("gone"))
                QFile::remove(path);
        })
        .press(QMessageBox::Ok);
    QVERIFY(triggerAction(&window, QStringLiteral("Import JSON Definition…")));
    {
        const std::lock_guard lock(mutex);
        // done is set under the lock and the thread joined before any check. A std::thread
        // destroyed while still joinable ends the process.
        done = true;
    }
    finished.notify_one();
    unblocker.join();

    const SeenMessageBox box = answers.messageBoxes().value(0);
    QCOMPARE(box.title, QStringLiteral("Tarnwick"));
    // Each of the four kinds gets the same message, and the editor and the settings stay as they
    // were.
    QCOMPARE(box.text, QStringLiteral("Could not read the language definition."));
    QCOMPARE(languageOf(editor), QStringLiteral("cpp"));
    QVERIFY(!appSettings().contains(QStringLiteral("customLanguages")));
}

void LanguageMenuTest::importCancelled()
{
    Window window;
    Editor *editor = setUpTab(window, "main.cpp", "int x;", "cpp");
    DialogAnswers answers;
    // An empty choice stands for cancelling the file dialog.
    answers.chooseFiles({});
    QVERIFY(triggerAction(&window, QStringLiteral("Import JSON Definition…")));
    QCoreApplication::processEvents();

    // Only the file dialog was shown; cancelling brings up no message box.
    QCOMPARE(answers.shown(), 1);
    QCOMPARE(languageOf(editor), QStringLiteral("cpp"));
    QVERIFY(!appSettings().contains(QStringLiteral("customLanguages")));
}

void LanguageMenuTest::removeWithoutCustomLanguages_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("no setting") << QVariant();
    QTest::newRow("empty array") << QVariant(QByteArray("[]"));
    // A corrupt setting counts as having no custom languages and is left in place, not cleared.
    QTest::newRow("corrupt setting") << QVariant(QByteArray("[{\"id\":"));
}

void LanguageMenuTest::removeWithoutCustomLanguages()
{
    QFETCH(QVariant, stored);
    if (stored.isValid())
        appSettings().setValue(QStringLiteral("customLanguages"), stored);

    Window window;
    DialogAnswers noDialog;
    findAction(&window, "Remove All Custom Languages")->trigger();
    QCoreApplication::processEvents();

    // With nothing to remove, no confirmation is asked.
    QCOMPARE(noDialog.shown(), 0);
    QCOMPARE(storedCustomLanguages(), stored);
}

void LanguageMenuTest::removeAnsweredNo()
{
    const QString snake = storeDefinition("Snake", {"py"});
    const QVariant before = storedCustomLanguages();
    Window window;
    Editor *editor = setUpTab(window, "x.py", "print(1)\n", snake);

    DialogAnswers answers;
    // Answering No leaves the setting, the editor's language and the menu entry untouched.
    answers.press(QMessageBox::No);
    QVERIFY(triggerAction(&window, QStringLiteral("Remove All Custom Languages")));

    const SeenMessageBox box = answers.messageBoxes().value(0);
    QCOMPARE(box.title, QStringLiteral("Remove Custom Languages"));
    QCOMPARE(box.text, QStringLiteral("Remove all imported language definitions?"));
    QCOMPARE(storedCustomLanguages(), before);
    QCOMPARE(languageOf(editor), snake);
    QVERIFY(entries(window, "S").contains("Snake"));
}

void LanguageMenuTest::removeAnsweredYes()
{
    const QString snake = storeDefinition("Snake", {"py"});
    const QString other = storeDefinition("Other", {"oth"});
    Window first;
    Window second;
    Editor *python = setUpTab(first, "/src/x.py", "print(1)\n", snake);
    // Every editor set up to a custom id, including the stale "custom:long gone", is detected anew
    // after removal. Editors on "cpp" or plain text stay as they were, as the checks below show.
    Editor *script = setUpTab(first, "", "#!/bin/sh\necho\n", other);
    Editor *cpp = setUpTab(first, "/src/y.py", "", "cpp");
    Editor *plain = setUpTab(first, "/src/z.py", "", "");
    Editor *untitled = setUpTab(second, "", "just words\n", other);
    Editor *stale = setUpTab(second, "a.rs", "fn f() {}\n", "custom:long gone");
    // The current tabs decide what each status label shows after removal.
    second.tabs->setCurrentWidget(untitled);
    first.tabs->setCurrentWidget(python);

    DialogAnswers answers;
    answers.press(QMessageBox::Yes);
    // Triggered from the second window, the removal still reaches editors and menus in both.
    findAction(&second, "Remove All Custom Languages")->trigger();

    QVERIFY(!appSettings().contains(QStringLiteral("customLanguages")));
    QCOMPARE(languageOf(python), QStringLiteral("python"));
    QCOMPARE(languageOf(script), QStringLiteral("bash"));
    QCOMPARE(languageOf(cpp), QStringLiteral("cpp"));
    QCOMPARE(languageOf(plain), QString());
    QCOMPARE(languageOf(untitled), QString());
    QCOMPARE(languageOf(stale), QStringLiteral("rust"));
    QVERIFY2(first.statusLabel->text().contains("Python"), qPrintable(first.statusLabel->text()));
    QVERIFY2(second.statusLabel->text().contains("Plain text"), qPrintable(second.statusLabel->text()));
    for (const Window *window : {&first, &second}) {
        QVERIFY(!entries(*window, "S").contains("Snake"));
        QVERIFY(!entries(*window, "O").contains("Other"));
    }
}

TARNWICK_TEST_MAIN(LanguageMenuTest)
#include "tst_languagemenu.moc"
