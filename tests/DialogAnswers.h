#pragma once

#include <QColor>
#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

// What a message box showed when it came up.
struct SeenMessageBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QWidget *parent = nullptr;
    int currentTab = -1; // the current page of the parent window's tab strip
};

// What a file dialog showed when it came up.
struct SeenFileDialog
{
    QString title;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QStringList initialSelection;
    QWidget *parent = nullptr;
};

// What a colour dialog showed when it came up.
struct SeenColorDialog
{
    QString title;
    QColor initial;
    QWidget *parent = nullptr;
};

// Answers the modal dialogs and popup menus that the code under test opens
// while this object lives, one planned answer each, in order, and records
// what they showed. A dialog or popup that was not planned (one more than
// planned, or of another kind than the next answer expects) is closed with
// Escape and fails the test at once, so a surprise fails a test instead of
// hanging it; planned answers still unused when the object goes fail the test
// too. Keep it on the test's stack, declared after anything its answers
// refer to: its timer is its own and stops with it.
class DialogAnswers
{
public:
    DialogAnswers();
    ~DialogAnswers();

    DialogAnswers(const DialogAnswers &) = delete;
    DialogAnswers &operator=(const DialogAnswers &) = delete;

    // The next dialog must be a Dialog (for a popup menu, a QMenu), and the
    // handler answers it. One that the handler leaves open is closed after it.
    template <typename Dialog>
    DialogAnswers &answer(const std::function<void(Dialog *)> &handler)
    {
        plan.append({&Dialog::staticMetaObject, [handler](QWidget *widget) { handler(static_cast<Dialog *>(widget)); }});
        return *this;
    }

    // Presses the button in the next message box; NoButton presses Escape.
    DialogAnswers &press(QMessageBox::StandardButton button);
    // Chooses the files in the next file dialog; no files cancels it.
    DialogAnswers &chooseFiles(const QStringList &paths);
    // Picks the colour in the next colour dialog; an invalid colour cancels it.
    DialogAnswers &chooseColor(const QColor &color);

    // Every dialog and popup that came up, the unplanned ones included.
    int shown() const { return shownCount; }
    const QList<SeenMessageBox> &messageBoxes() const { return seenBoxes; }
    QStringList messageTexts() const;
    const QList<SeenFileDialog> &fileDialogs() const { return seenFileDialogs; }
    const QList<SeenColorDialog> &colorDialogs() const { return seenColorDialogs; }

private:
    struct Step
    {
        const QMetaObject *kind;
        std::function<void(QWidget *)> run;
    };

    void poll();
    void record(QWidget *widget);

    QTimer timer;
    QList<Step> plan;
    QList<QPointer<QWidget>> seen;
    int shownCount = 0;
    QList<SeenMessageBox> seenBoxes;
    QList<SeenFileDialog> seenFileDialogs;
    QList<SeenColorDialog> seenColorDialogs;
};

// Accepts the file dialog with exactly these paths chosen, or cancels it for none.
void chooseFiles(QFileDialog *dialog, const QStringList &paths);
