/*
 * Redirects settings and state into temporary directories for the tests, and supplies shared
 * helpers. These find menu actions by text, split rows into shards, write fixtures, type as a user
 * and wait for syntax spans. A gate object, exposed to the script engine, blocks callers of pass
 * until the test opens it. TestEnvironment must come first: its constructor points QSettings and
 * XDG_STATE_HOME at the temporary directories, and only then creates Services.
 */
#include "TestSupport.h"

#include "app/Services.h"
#include "app/StartUp.h"
#include "app/Window.h"
#include "documents/RecoveryStore.h"
#include "editor/Editor.h"
#include "editor/MessageBar.h"
#include "settings/Preferences.h"
#include "syntax/ScriptTokenizer.h"
#include "syntax/Syntax.h"

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

TestEnvironment::TestEnvironment()
    : settingsDirectory(std::make_unique<QTemporaryDir>())
    , stateDirectory(std::make_unique<QTemporaryDir>())
{
    setApplicationIdentity();
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // Settings in the default INI format, user scope, are written under the temporary directory.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDirectory->path());
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateDirectory->path()));
    // Services is created last so that it starts with the redirected paths.
    services = std::make_unique<Services>();
}

TestEnvironment::~TestEnvironment()
{
    // Settings are flushed and Services destroyed before the directories they write into are
    // removed.
    appSettings().sync();
    services.reset();
    stateDirectory.reset();
    settingsDirectory.reset();
}

void TestEnvironment::clearSettings()
{
    appSettings().clear();
}

static QAction *findIn(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
        // Submenus are searched depth first, so the first match in menu order wins.
        if (QMenu *menu = action->menu()) {
            if (QAction *found = findIn(menu->actions(), text))
                return found;
        }
    }
    return nullptr;
}

QAction *findAction(QMainWindow *window, const QString &text)
{
    return findIn(window->menuBar()->actions(), text);
}

bool triggerAction(QMainWindow *window, const QString &text)
{
    QAction *action = findAction(window, text);
    if (action)
        action->trigger();
    // True only when an action with exactly that text was found and triggered.
    return action;
}

bool isInThisShard(qsizetype row)
{
    const QStringList shard = qEnvironmentVariable("TARNWICK_TEST_SHARD").split(QLatin1Char('/'));
    bool numbered = shard.size() == 2;
    const int number = numbered ? shard.at(0).toInt(&numbered) : 0;
    const int count = numbered ? shard.at(1).toInt(&numbered) : 0;
    // A missing or malformed TARNWICK_TEST_SHARD, or numbers out of range, puts every row in this
    // shard.
    if (!numbered || count < 1 || number < 1 || number > count)
        return true;
    // Example: shard "2/3" takes rows 1, 4, 7 and so on, those with row % 3 == 1.
    return row % count == number - 1;
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure too; qFatal ends the test process.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write test fixture %s", qPrintable(path));
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Editor *openWrittenFile(Window *window, const QString &path, const QByteArray &bytes)
{
    writeFile(path, bytes);
    window->openFile(path);
    Editor *editor = window->currentEditor();
    // Null unless the current editor ended up holding this path.
    return editor->filePath == path ? editor : nullptr;
}

QVariant evaluateInScriptEngine(const QString &source, QString *error)
{
    QVariant value;
    // Runs inside the tokenizer's engine. On a script error the returned value stays invalid, and
    // the message goes to error when one is given.
    scriptTokenizer()->withEngine([&](QJSEngine &engine) {
        const QJSValue result = engine.evaluate(source);
        if (result.isError()) {
            if (error)
                *error = result.toString();
            return;
        }
        value = result.toVariant();
    });
    return value;
}

ScriptGate::ScriptGate(ScriptTokenizer *tokenizer)
{
    installIn(tokenizer ? tokenizer : scriptTokenizer());
}

ScriptGate::~ScriptGate()
{
    openForGood();
}

void ScriptGate::installIn(ScriptTokenizer *tokenizer)
{
    tokenizer->withEngine([this](QJSEngine &engine) {
        // C++ ownership stops the engine from deleting the gate along with its script wrapper.
        QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("gate"), engine.newQObject(this));
    });
}

void ScriptGate::pass()
{
    // A caller signals its arrival, then blocks until open grants a permit. The local shared
    // pointer keeps the semaphores alive while it waits.
    const std::shared_ptr<Semaphores> kept = semaphores;
    kept->arrivals.release();
    kept->permits.acquire();
}

bool ScriptGate::waitForArrival(int milliseconds)
{
    // False when nobody reached pass within the time.
    return semaphores->arrivals.tryAcquire(1, milliseconds);
}

void ScriptGate::open()
{
    semaphores->permits.release();
}

// Releasing 1 << 20 permits lets every later pass return at once; the destructor does this so no
// caller stays blocked.
void ScriptGate::openForGood()
{
    // More than any test makes calls.
    semaphores->permits.release(1 << 20);
}

void clickBarButton(MessageBar *bar, const QString &text)
{
    // On failure QVERIFY and QFAIL return only from this helper; the caller still runs on.
    QVERIFY(bar);
    for (QPushButton *button : bar->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("the bar has no button ") + text));
}

void typeAsUser(Editor *editor, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A newline becomes a Return key click; other characters become key events that carry only
        // their text.
        if (text.at(i) == QLatin1Char('\n')) {
            QTest::keyClick(editor, Qt::Key_Return);
            continue;
        }
        QString character(text.at(i));
        // A surrogate pair goes out as one event, so a character outside the basic plane arrives
        // whole.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            character += text.at(++i);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
    }
}

bool waitForCurrentSpans(Syntax *syntax, int milliseconds)
{
    // Waits until the syntax reports its spans current and no debounce is pending that would
    // recompute them.
    return QTest::qWaitFor([syntax] { return syntax->isCurrent() && !syntax->debounceTimer->isActive(); },
                           milliseconds);
}

int endTestProcess(int status)
{
    // With tokenizer or recovery threads still running, _Exit ends the process after flushing
    // output. This skips the static destructors and exit handlers that a normal return would run.
    if (ScriptTokenizer::threadsLeftRunning() || RecoveryStore::writersLeftRunning()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
