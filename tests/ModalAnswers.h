#pragma once

// Answers the modal dialogs that file and editing commands open, in turn,
// and records what each one showed. A dialog that turns up after the planned
// answers are used up is recorded and dismissed with Escape, so an unexpected
// question makes a test fail instead of hang.

#include "app/Window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

template <typename Dialog>
class ModalAnswers
{
public:
    using Answer = std::function<void(Dialog *)>;

    explicit ModalAnswers(QList<Answer> answers, Answer recorder = {})
        : pending(std::move(answers))
        , record(std::move(recorder))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start(10);
    }

    int shown = 0;

private:
    void poll()
    {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == lastDialog)
            return;
        lastDialog = dialog;
        ++shown;
        if (record)
            record(dialog);
        if (pending.isEmpty())
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            pending.takeFirst()(dialog);
    }

    QTimer timer;
    QList<Answer> pending;
    Answer record;
    QPointer<Dialog> lastDialog;
};

struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QWidget *parent = nullptr;
    int currentTab = -1;
};

// Presses the given buttons on the message boxes that follow, one each.
class MessageBoxes
{
public:
    explicit MessageBoxes(const QList<QMessageBox::StandardButton> &buttons = {})
        : answers(pressing(buttons), [this](QMessageBox *box) { record(box); })
    {
    }

    QList<SeenBox> seen;

    QStringList texts() const
    {
        QStringList list;
        for (const SeenBox &box : seen)
            list.append(box.text);
        return list;
    }

private:
    static QList<ModalAnswers<QMessageBox>::Answer> pressing(const QList<QMessageBox::StandardButton> &buttons)
    {
        QList<ModalAnswers<QMessageBox>::Answer> list;
        for (QMessageBox::StandardButton button : buttons) {
            list.append([button](QMessageBox *box) {
                if (QAbstractButton *pressed = box->button(button))
                    pressed->click();
                else
                    QTest::keyClick(box, Qt::Key_Escape);
            });
        }
        return list;
    }

    void record(QMessageBox *box)
    {
        SeenBox entry{box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->parentWidget()};
        if (auto *window = qobject_cast<Window *>(box->parentWidget()))
            entry.currentTab = window->tabs->currentIndex();
        seen.append(entry);
    }

    ModalAnswers<QMessageBox> answers;
};

struct SeenFileDialog
{
    QString title;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QStringList initialSelection;
    QWidget *parent = nullptr;
};

// Chooses the given files in the file dialogs that follow, one list each;
// an empty list cancels that dialog.
class FileDialogs
{
public:
    explicit FileDialogs(const QList<QStringList> &choices = {})
        : answers(choosing(choices), [this](QFileDialog *dialog) { record(dialog); })
    {
    }

    QList<SeenFileDialog> seen;

private:
    static QList<ModalAnswers<QFileDialog>::Answer> choosing(const QList<QStringList> &choices)
    {
        QList<ModalAnswers<QFileDialog>::Answer> list;
        for (const QStringList &paths : choices) {
            list.append([paths](QFileDialog *dialog) {
                auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                auto *listView = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
                if (paths.isEmpty() || !nameEdit || !listView) {
                    dialog->reject();
                    return;
                }
                // Whole paths in the name field and no row selected, so the
                // dialog returns exactly these whatever its file model has
                // loaded so far. Its completion would turn them into
                // selected rows and bare names, hence the blocked signals.
                QStringList names = paths;
                if (names.size() > 1) {
                    for (QString &name : names)
                        name = QLatin1Char('"') + name + QLatin1Char('"');
                }
                listView->selectionModel()->clear();
                const QSignalBlocker quiet(nameEdit);
                nameEdit->setText(names.join(QLatin1Char(' ')));
                // QDialog's own accept: the file dialog's checks would step
                // into a directory or ask before replacing a file.
                dialog->QDialog::accept();
            });
        }
        return list;
    }

    void record(QFileDialog *dialog)
    {
        seen.append({dialog->windowTitle(), dialog->acceptMode(), dialog->fileMode(), dialog->selectedFiles(),
                     dialog->parentWidget()});
    }

    ModalAnswers<QFileDialog> answers;
};
