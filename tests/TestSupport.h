#pragma once

#include <QApplication>
#include <QObject>
#include <QSemaphore>
#include <QTest>

#include <memory>

class Editor;
class QAction;
class QMainWindow;
class QTemporaryDir;
class Services;
class Window;

// Everything a test process needs before its first test: a headless
// application identity, settings in a throw-away INI directory, a
// throw-away state directory for the recovery snapshots, the built-in
// catalogue and the script engine with the highlighting script.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    // Forgets every stored setting.
    static void clearSettings();

private:
    std::unique_ptr<QTemporaryDir> settingsDirectory;
    std::unique_ptr<QTemporaryDir> stateDirectory;
    std::unique_ptr<Services> services;
};

// The first entry with the text in the window's menus, submenus included;
// null when there is none.
QAction *findAction(QMainWindow *window, const QString &text);
// Triggers that entry, as choosing it in the menu does; false when there is none.
bool triggerAction(QMainWindow *window, const QString &text);

// Runs JavaScript in the script engine, on the engine's thread, and gives
// its result; an error gives an invalid value and its text in `error`.
QVariant evaluateInScriptEngine(const QString &source, QString *error = nullptr);

// A gate in the script engine, the global `gate`: script that calls
// gate.pass() tells the test it has arrived and waits there until the test
// opens the gate. A test can thus act while a tokenising is known to be
// under way, and know that every answer before an arrival has been sent.
class ScriptGate : public QObject
{
    Q_OBJECT

public:
    ScriptGate();
    // Opens the gate for good and takes it out of the engine.
    ~ScriptGate() override;

    Q_INVOKABLE void pass();
    // Waits for the next arrival; false when none comes within the time.
    bool waitForArrival(int milliseconds = 20000);
    // Lets one waiting call through, or the next to arrive.
    void open();
    // Lets every call through from now on.
    void openForGood();

private:
    QSemaphore arrivals;
    QSemaphore permits;
};

// Waits, handling events, until the editor's spans are those of its text
// as it is; false when they are not within the time.
bool waitForCurrentSpans(class Syntax *syntax, int milliseconds = 20000);

// The status to end a test process with; ends it at once, skipping the
// destructors of static objects, when a tokenizer or a recovery store left a
// stuck thread behind.
int endTestProcess(int status);

// Writes a fixture file (creating its directory) and reads one back.
QString writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// Writes the file and opens it in the window: the editor that shows it, or
// null when opening refused it.
Editor *openWrittenFile(Window *window, const QString &path, const QByteArray &bytes);

#define TARNWICK_TEST_MAIN(TestClass)                                                                        \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                 \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                         \
        QApplication application(argc, argv);                                                                \
        int status = 0;                                                                                      \
        {                                                                                                    \
            TestEnvironment environment;                                                                     \
            TestClass test;                                                                                  \
            status = QTest::qExec(&test, argc, argv);                                                        \
        }                                                                                                    \
        return endTestProcess(status);                                                                       \
    }
