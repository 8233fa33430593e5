/*
 * Builds the find, go-to-line and go-to-symbol dialogs of the window. A button press in the find
 * dialog passes the current field values and a fresh BackgroundSearch to findMatch, replaceCurrent
 * or replaceAll. Those call run for the matching and advance between edits. run spins a local
 * event loop until a detached worker thread finishes or the user stops, and advance processes
 * events while an edit runs on the window's thread. The runner and its worker share a
 * reference-counted block guarded by a mutex, so the worker can finish after the runner and the
 * dialog are gone.
 */
#include "app/Window.h"

#include "editor/Editor.h"
#include "editor/Folding.h"
#include "search/FindReplace.h"
#include "search/SearchRunner.h"
#include "search/SymbolIndex.h"
#include "syntax/Syntax.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Runs the matching of one find-dialog operation on a thread of its own while
// the dialog keeps answering. Once the operation has taken half a second, a
// progress dialog shows, and its Stop button, like closing the find dialog,
// stops the operation: the window returns at once, and the thread, which
// cannot be interrupted inside the regular-expression engine, ends on its own
// and is forgotten.
class BackgroundSearch : public SearchRunner
{
public:
    // The progress dialog starts with the range 0 to 0, a busy indicator, and keeps it unless
    // advance later gives it a total.
    explicit BackgroundSearch(QDialog *dialog)
        : findDialog(dialog)
        , progress(QStringLiteral("Searching…"), QStringLiteral("Stop"), 0, 0, dialog)
    {
        progress.setWindowTitle(dialog->windowTitle());
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(showAfterMilliseconds);
        showTimer.setSingleShot(true);
        QObject::connect(&showTimer, &QTimer::timeout, &progress, &QWidget::show);
        // The single-shot timer shows the progress dialog after 500 ms whether or not a value is
        // ever set; run itself sets none.
        showTimer.start(showAfterMilliseconds);
        // Both signals set stopped, which is never cleared, so after one stop every later run and
        // advance of this runner returns false. With the progress dialog as context, these lambdas
        // are dropped when the runner, made anew for each press, is destroyed.
        QObject::connect(&progress, &QProgressDialog::canceled, &progress, [this] { stopped = true; });
        QObject::connect(findDialog, &QDialog::finished, &progress, [this] { stopped = true; });
        sinceEvents.start();
    }

    // Returns true only when the work ran to its end. Example: Stop pressed after two seconds
    // quits the loop while finished is still false, so stop is raised for the work to notice and
    // false comes back; when the thread ends later, waiting is null and it posts nothing.
    bool run(const std::function<void(const std::atomic_bool &stop)> &work) override
    {
        if (stopped)
            return false;
        QEventLoop loop;
        const QMetaObject::Connection onCancel =
            QObject::connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
        const QMetaObject::Connection onClose = QObject::connect(findDialog, &QDialog::finished, &loop, &QEventLoop::quit);

        // The thread holds this too, so the block outlives this call when the user stops first.
        auto shared = std::make_shared<Shared>();
        shared->waiting = &loop;
        std::thread([shared, work] {
            work(shared->stop);
            const std::lock_guard lock(shared->mutex);
            shared->finished = true;
            // The check and the queued quit happen under the mutex, so run cannot clear waiting
            // and destroy the loop between them. The quit is queued because the loop belongs to
            // the window's thread, not this one.
            if (shared->waiting)
                QMetaObject::invokeMethod(shared->waiting, &QEventLoop::quit, Qt::QueuedConnection);
        }).detach();
        // The dialog and the progress dialog keep handling input meanwhile; the loop quits on the
        // worker's posted quit, on Stop, or when the find dialog finishes.
        loop.exec();

        QObject::disconnect(onCancel);
        QObject::disconnect(onClose);
        // From here on the thread sees waiting as null and never touches the loop, which dies when
        // run returns.
        const std::lock_guard lock(shared->mutex);
        shared->waiting = nullptr;
        if (shared->finished)
            return true;
        shared->stop = true;
        return false;
    }

    // Called on the window's thread between edits. Example: with a total of 1200, the first call
    // after 50 ms finds the maximum still 0, so it switches the label, sets the range 0 to 1200
    // and shows done. A total of 0 keeps the busy indicator. It returns false once Stop, or
    // closing the dialog, handled inside processEvents, has set stopped.
    bool advance(qsizetype done, qsizetype total) override
    {
        // The edit runs on this thread: let the window breathe now and then.
        if (sinceEvents.elapsed() >= eventsEveryMilliseconds) {
            if (progress.maximum() != total) {
                progress.setLabelText(QStringLiteral("Replacing…"));
                progress.setRange(0, int(total));
            }
            progress.setValue(int(done));
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return !stopped;
    }

private:
    // What the thread and the waiting window share; the thread may outlive both.
    struct Shared
    {
        // Guards waiting and finished; the work reads stop, which is atomic, without it.
        std::mutex mutex;
        QEventLoop *waiting = nullptr;
        bool finished = false;
        std::atomic_bool stop = false;
    };

    static constexpr int showAfterMilliseconds = 500;
    static constexpr int eventsEveryMilliseconds = 50;

    QDialog *findDialog;
    QProgressDialog progress;
    QTimer showTimer;
    QElapsedTimer sinceEvents;
    bool stopped = false;
};

} // namespace

// Does nothing when there is no editor, or when replacing is asked for on a read-only editor. The
// Find field starts with the selected text, in which Qt separates blocks with U+2029 rather than
// line breaks.
void Window::showFindDialog(bool replace)
{
    Editor *editor = currentEditor();
    if (!editor || (replace && editor->isReadOnly()))
        return;

    QDialog dialog(this);
    dialog.setWindowTitle(replace ? QStringLiteral("Find and Replace") : QStringLiteral("Find"));
    auto *form = new QFormLayout(&dialog);

    auto *findField = new QLineEdit(editor->textCursor().selectedText(), &dialog);
    form->addRow(QStringLiteral("Find"), findField);
    QLineEdit *replaceField = nullptr;
    if (replace) {
        replaceField = new QLineEdit(&dialog);
        form->addRow(QStringLiteral("Replace"), replaceField);
    }
    auto *caseSensitiveBox = new QCheckBox(QStringLiteral("Case sensitive"), &dialog);
    form->addRow(caseSensitiveBox);
    auto *regularExpressionBox = new QCheckBox(QStringLiteral("Regular expression"), &dialog);
    form->addRow(regularExpressionBox);
    auto *resultLabel = new QLabel(&dialog);
    form->addRow(resultLabel);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    // Reads the fields when called, so each press uses what is typed and ticked at that moment.
    // The replacement is empty in the plain Find dialog.
    const auto options = [=] {
        return SearchOptions{findField->text(), replaceField ? replaceField->text() : QString(),
                             caseSensitiveBox->isChecked(), regularExpressionBox->isChecked()};
    };
    using Operation = std::function<QString(const SearchOptions &, SearchRunner &)>;
    // Capturing by reference is only for setup, since this runs before exec while the locals it
    // names are alive. The click lambda copies the pointers, the operation and options.
    const auto addAction = [&](const QString &text, const Operation &operation) {
        QPushButton *button = buttons->addButton(text, QDialogButtonBox::ActionRole);
        connect(button, &QPushButton::clicked, &dialog, [=, &dialog] {
            // The dialog keeps answering while the operation runs; its
            // buttons wait for it to end. Disabling them takes the focus
            // from a button pressed with the keyboard, which gets it back so
            // that pressing again presses it again.
            const QPointer<QWidget> focused = dialog.focusWidget();
            // While the operation's event loop runs, no press on these buttons can start a second
            // operation nested inside it.
            buttons->setEnabled(false);
            // A fresh runner per press means a stop ends only the operation it interrupted, and
            // the next press starts with stopped false and a new half-second delay.
            BackgroundSearch runner(&dialog);
            const QString status = operation(options(), runner);
            buttons->setEnabled(true);
            if (focused)
                focused->setFocus();
            // An empty status keeps the previous message in the label.
            if (!status.isEmpty())
                resultLabel->setText(status);
        });
    };
    addAction(QStringLiteral("Next"), [editor](const SearchOptions &o, SearchRunner &r) { return findMatch(editor, o, false, r); });
    addAction(QStringLiteral("Previous"), [editor](const SearchOptions &o, SearchRunner &r) { return findMatch(editor, o, true, r); });
    if (replace) {
        addAction(QStringLiteral("Replace"), [editor](const SearchOptions &o, SearchRunner &r) { return replaceCurrent(editor, o, r); });
        addAction(QStringLiteral("Replace All"), [editor](const SearchOptions &o, SearchRunner &r) { return replaceAll(editor, o, r); });
    }

    dialog.exec();
}

void Window::goToLine()
{
    Editor *editor = currentEditor();
    bool ok = false;
    const int line = QInputDialog::getInt(this, QStringLiteral("Go to Line"), QStringLiteral("Line"),
                                          editor->textCursor().blockNumber() + 1, 1, editor->blockCount(), 1, &ok);
    if (!ok)
        return;
    editor->setTextCursor(QTextCursor(editor->document()->findBlockByNumber(line - 1)));
    editor->centerCursor();
}

void Window::goToSymbol()
{
    Editor *editor = currentEditor();
    const QList<SymbolEntry> symbols = collectSymbols(editor->toPlainText(), editor->syntax->languageId());
    if (symbols.isEmpty()) {
        statusBar()->showMessage(QStringLiteral("No symbols found"), 4000);
        return;
    }

    QStringList items;
    for (const SymbolEntry &symbol : symbols) {
        // The line shown is the 1-based number of the block that holds the symbol's position.
        const int line = editor->document()->findBlock(int(symbol.position)).blockNumber() + 1;
        items.append(QStringLiteral("%1  (line %2)").arg(symbol.name, QString::number(line)));
    }

    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(this, QStringLiteral("Go to Symbol"), QStringLiteral("Symbol"), items, 0, false, &ok);
    // Identical entries, with the same name on the same line, all map to the first of them through
    // indexOf.
    const qsizetype index = items.indexOf(chosen);
    if (!ok || index < 0)
        return;

    unfoldAll(editor);
    QTextCursor cursor(editor->document());
    cursor.setPosition(int(symbols.at(index).position));
    editor->setTextCursor(cursor);
    editor->centerCursor();
    refreshStatus(editor);
}
