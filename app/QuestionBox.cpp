#include "app/QuestionBox.h"

#include <QPushButton>

QuestionBox::QuestionBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons,
                         QWidget *parent)
    : QMessageBox(icon, title, text, buttons, parent)
{
    // An auto-default button becomes the default when it has focus, and a
    // dialog without a default makes its first auto-default button one as it
    // shows; without the property neither happens, and Enter on a focused
    // button no longer clicks it.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
}

QuestionBox::~QuestionBox() = default;

QMessageBox::StandardButton QuestionBox::ask(QWidget *parent, Icon icon, const QString &title, const QString &text,
                                             StandardButtons buttons)
{
    QuestionBox box(icon, title, text, buttons, parent);
    return StandardButton(box.exec());
}

// The button box makes its first accept-role button (Save) the default when
// it is shown, whatever the buttons' auto-default property says; it is shown
// before the dialog receives its own show event, so this undoes that.
void QuestionBox::showEvent(QShowEvent *event)
{
    QMessageBox::showEvent(event);
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setDefault(false);
}
