#pragma once

#include <QMessageBox>

// A message box that Enter cannot answer: none of its buttons is a default
// button, so a question whose answers change files waits for a deliberate
// choice. Escape still picks the escape button (Cancel or No).
class QuestionBox : public QMessageBox
{
    Q_OBJECT

public:
    QuestionBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons, QWidget *parent);
    ~QuestionBox() override;

    // Shows the question modally and returns the button chosen; Escape or
    // closing the box gives the escape button.
    static StandardButton ask(QWidget *parent, Icon icon, const QString &title, const QString &text,
                              StandardButtons buttons);

protected:
    void showEvent(QShowEvent *event) override;
};
