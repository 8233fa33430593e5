#pragma once

#include <QApplication>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QSemaphore>
#include <QTest>
#include <QWidget>

#include <memory>

class Editor;
class QAction;
class QMainWindow;
class QTemporaryDir;
class ScriptTokenizer;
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

// Collects what the widget is asked to paint.
class PaintedRegion : public QObject
{
public:
    explicit PaintedRegion(QWidget *watched) { watched->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// The first entry with the text in the window's menus, submenus included;
// null when there is none.
QAction *findAction(QMainWindow *window, const QString &text);
// Triggers that entry, as choosing it in the menu does; false when there is none.
bool triggerAction(QMainWindow *window, const QString &text);

// Runs JavaScript in the script engine, on the engine's thread, and gives
// its result; an error gives an invalid value and its text in `error`.
QVariant evaluateInScriptEngine(const QString &source, QString *error = nullptr);

// A gate in a script engine, the global `gate`: script that calls
// gate.pass() tells the test it has arrived and waits there until the test
// opens the gate. A native call that no interruption reaches, like one long
// regular-expression search; and a barrier: a test can act while a call is
// known to be under way, and know that every answer before an arrival has
// been sent.
class ScriptGate : public QObject
{
    Q_OBJECT

public:
    // Puts the gate into the engine in service of the tokenizer; null
    // means the process's.
    explicit ScriptGate(ScriptTokenizer *tokenizer = nullptr);
    // Opens the gate for good; a call still passing keeps what it uses.
    ~ScriptGate() override;

    void installIn(ScriptTokenizer *tokenizer);
    Q_INVOKABLE void pass();
    // Waits for the next arrival; false when none comes within the time.
    bool waitForArrival(int milliseconds = 20000);
    // Lets one waiting call through, or the next to arrive.
    void open();
    // Lets every call through from now on.
    void openForGood();

private:
    struct Semaphores
    {
        QSemaphore arrivals;
        QSemaphore permits;
    };
    std::shared_ptr<Semaphores> semaphores = std::make_shared<Semaphores>();
};

// Clicks the button with the text on a message bar; fails the test when the
// bar is missing or has no such button.
void clickBarButton(class MessageBar *bar, const QString &text);

// Types the text into the editor as a user would: one key event per
// character (a surrogate pair as one), Enter for a line break.
void typeAsUser(class Editor *editor, const QString &text);

// Waits, handling events, until the editor's spans are those of its text
// as it is; false when they are not within the time.
bool waitForCurrentSpans(class Syntax *syntax, int milliseconds = 20000);

// The status to end a test process with; ends it at once, skipping the
// destructors of static objects, when a tokenizer or a recovery store left a
// stuck thread behind.
int endTestProcess(int status);

// Whether this process runs the row with this index of a long table: with
// TARNWICK_TEST_SHARD set to "K/N" (as CTest sets it for the suites it runs
// in N processes), the rows whose index is K - 1 modulo N; otherwise all.
bool isInThisShard(qsizetype row);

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
