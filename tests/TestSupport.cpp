#include "TestSupport.h"

#include "app/Services.h"
#include "app/StartUp.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

TestEnvironment::TestEnvironment()
    : settingsDirectory(new QTemporaryDir)
{
    setApplicationIdentity();
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDirectory->path());
    loadBuiltInLanguages();
    startScriptEngine();
}

TestEnvironment::~TestEnvironment()
{
    appSettings().sync();
    setScriptEngine(nullptr);
    delete settingsDirectory;
}

void TestEnvironment::clearSettings()
{
    appSettings().clear();
}

void onNextModal(const std::function<void(QWidget *)> &handler, int timeoutMilliseconds)
{
    auto *timer = new QTimer(qApp);
    auto *elapsed = new int(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, handler, timeoutMilliseconds] {
        *elapsed += timer->interval();
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            delete elapsed;
            handler(modal);
        } else if (*elapsed > timeoutMilliseconds) {
            timer->stop();
            timer->deleteLater();
            delete elapsed;
            qWarning("onNextModal: no modal widget appeared");
        }
    });
    timer->start();
}

void answerNextMessageBox(QMessageBox::StandardButton button, QString *text)
{
    onNextModal([button, text](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box) {
            qWarning("answerNextMessageBox: the modal widget is not a message box");
            widget->close();
            return;
        }
        if (text)
            *text = box->text();
        box->button(button)->click();
    });
}

void answerNextFileDialog(const QString &path)
{
    onNextModal([path](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        if (!dialog) {
            qWarning("answerNextFileDialog: the modal widget is not a file dialog");
            widget->close();
            return;
        }
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        chooseInFileDialog(dialog, path);
    });
}

void chooseInFileDialog(QFileDialog *dialog, const QString &path)
{
    // Typing the path is reliable; selectFile() depends on the dialog's
    // file-system model, which learns about files made a moment ago only later.
    auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!nameField)
        qFatal("chooseInFileDialog: the file dialog has no file name field");
    nameField->setText(path);
    static_cast<QDialog *>(dialog)->accept();
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write test fixture %s", qPrintable(path));
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
