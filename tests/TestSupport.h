#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

class QTemporaryDir;

// Everything a test process needs before its first test: a headless
// application identity, settings in a throw-away INI directory, the built-in
// catalogue and the script engine with the highlighting script.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    // Forgets every stored setting.
    static void clearSettings();

private:
    QTemporaryDir *settingsDirectory;
};

// Closes any modal widget that shows up while it lives, and tells whether one did.
class ModalCloser
{
public:
    ModalCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                appeared = true;
                modal->close();
            }
        });
        timer.start(10);
    }

    QTimer timer;
    bool appeared = false;
};

// Calls the handler with the next modal widget that shows up. Used to answer
// message boxes and dialogs that a command opens with exec().
void onNextModal(const std::function<void(QWidget *)> &handler, int timeoutMilliseconds = 10000);

// Presses the button on the next message box and records the box's text.
void answerNextMessageBox(QMessageBox::StandardButton button, QString *text = nullptr);

class QFileDialog;

// Picks the path in the next file dialog (or cancels it when the path is empty).
void answerNextFileDialog(const QString &path);
// Types the path into an open file dialog and accepts it.
void chooseInFileDialog(QFileDialog *dialog, const QString &path);

// Writes a fixture file (creating its directory) and reads one back.
QString writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

#define TARNWICK_TEST_MAIN(TestClass)                                                                        \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                 \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                         \
        QApplication application(argc, argv);                                                                \
        TestEnvironment environment;                                                                         \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
