#include "DialogAnswers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTest>

namespace {

// The dialog or popup menu that has the user's attention, if one is showing.
QWidget *shownDialog()
{
    QWidget *widget = QApplication::activePopupWidget();
    if (!widget)
        widget = QApplication::activeModalWidget();
    return widget && widget->isVisible() ? widget : nullptr;
}

QString describe(QWidget *widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->windowTitle().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(widget->windowTitle());
    if (auto *box = qobject_cast<QMessageBox *>(widget))
        text += QStringLiteral(" saying \"%1\"").arg(box->text());
    return text;
}

// Escape, as a user would press it; a message box without an escape button
// ignores that, so such a box is rejected directly.
void dismiss(QWidget *widget)
{
    QTest::keyClick(widget, Qt::Key_Escape);
    if (!widget->isVisible())
        return;
    if (auto *dialog = qobject_cast<QDialog *>(widget))
        dialog->reject();
    else
        widget->close();
}

int currentTabOf(QWidget *window)
{
    const auto *tabs = window ? window->findChild<QTabWidget *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return tabs ? tabs->currentIndex() : -1;
}

} // namespace

DialogAnswers::DialogAnswers()
{
    QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
    timer.start(10);
}

DialogAnswers::~DialogAnswers()
{
    timer.stop();
    if (!plan.isEmpty() && !QTest::currentTestFailed()) {
        const QString message = QStringLiteral("%1 planned answer(s) never used; the first was for a %2")
                                    .arg(plan.size())
                                    .arg(QString::fromLatin1(plan.first().kind->className()));
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    }
}

DialogAnswers &DialogAnswers::press(QMessageBox::StandardButton button)
{
    return answer<QMessageBox>([button](QMessageBox *box) {
        if (button == QMessageBox::NoButton) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        QAbstractButton *pressed = box->button(button);
        if (!pressed) {
            QTest::qFail(qPrintable(QStringLiteral("%1 lacks the planned button").arg(describe(box))), __FILE__,
                         __LINE__);
            return;
        }
        pressed->click();
    });
}

DialogAnswers &DialogAnswers::chooseFiles(const QStringList &paths)
{
    return answer<QFileDialog>([paths](QFileDialog *dialog) { ::chooseFiles(dialog, paths); });
}

DialogAnswers &DialogAnswers::chooseColor(const QColor &color)
{
    return answer<QColorDialog>([color](QColorDialog *dialog) {
        if (!color.isValid()) {
            dialog->reject();
            return;
        }
        dialog->setCurrentColor(color);
        dialog->accept();
    });
}

QStringList DialogAnswers::messageTexts() const
{
    QStringList texts;
    for (const SeenMessageBox &box : seenBoxes)
        texts.append(box.text);
    return texts;
}

// The answer runs from the event loop rather than from the timer's own
// signal: Qt does not fire a timer again while its signal is being handled,
// so an answer that opens a further dialog would otherwise wait for an answer
// that never comes. Each step leaves the plan before it runs.
void DialogAnswers::poll()
{
    // A dialog that had its turn can come back to the fore once one it opened
    // over itself has closed.
    QWidget *widget = shownDialog();
    if (!widget || seen.contains(widget))
        return;
    seen.append(widget);
    ++shownCount;
    record(widget);

    if (plan.isEmpty() || !widget->metaObject()->inherits(plan.first().kind)) {
        const QString expected =
            plan.isEmpty() ? QStringLiteral("nothing") : QString::fromLatin1(plan.first().kind->className());
        const QString message = QStringLiteral("Unexpected %1 (expected %2)").arg(describe(widget), expected);
        dismiss(widget);
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
        return;
    }

    const Step step = plan.takeFirst();
    const QPointer<QWidget> answered = widget;
    QMetaObject::invokeMethod(
        &timer,
        [step, answered] {
            if (!answered)
                return;
            step.run(answered);
            // An answer that only looks, or one that failed half-way, leaves it open.
            if (answered && answered->isVisible())
                dismiss(answered);
        },
        Qt::QueuedConnection);
}

void DialogAnswers::record(QWidget *widget)
{
    if (auto *box = qobject_cast<QMessageBox *>(widget)) {
        seenBoxes.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->parentWidget(),
                          currentTabOf(box->parentWidget())});
    } else if (auto *fileDialog = qobject_cast<QFileDialog *>(widget)) {
        seenFileDialogs.append({fileDialog->windowTitle(), fileDialog->acceptMode(), fileDialog->fileMode(),
                                fileDialog->selectedFiles(), fileDialog->parentWidget()});
    } else if (auto *colorDialog = qobject_cast<QColorDialog *>(widget)) {
        seenColorDialogs.append({colorDialog->windowTitle(), colorDialog->currentColor(), colorDialog->parentWidget()});
    }
}

void chooseFiles(QFileDialog *dialog, const QStringList &paths)
{
    if (paths.isEmpty()) {
        dialog->reject();
        return;
    }
    auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *listView = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
    if (!nameEdit || !listView) {
        QTest::qFail("the file dialog has no file name field or file list", __FILE__, __LINE__);
        dialog->reject();
        return;
    }
    // Whole paths in the name field and no row selected, so the dialog
    // returns exactly these whatever its file model has loaded so far. Its
    // completion would turn them into selected rows and bare names, hence the
    // blocked signals.
    QStringList names = paths;
    if (names.size() > 1) {
        for (QString &name : names)
            name = QLatin1Char('"') + name + QLatin1Char('"');
    }
    listView->selectionModel()->clear();
    const QSignalBlocker quiet(nameEdit);
    nameEdit->setText(names.join(QLatin1Char(' ')));
    // QDialog's own accept: the file dialog's checks would step into a
    // directory or ask before replacing a file.
    dialog->QDialog::accept();
}
