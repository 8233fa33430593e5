/*
 * Opens, reloads and saves the window's text files. Reading goes through readRegularFile and
 * decodeTextFile, and a refusal is reported in a message box. loadDocument then records the bytes
 * read, the line ending and the byte-order mark, which saving reuses to write the file back the
 * same way. Saving in place first compares the recorded bytes with the disk. It writes through
 * saveFileSafely and updates the tab's path, bytes and language only after the save succeeds. Each
 * successful read or write ends with watchFile, because a save replaces the file and the old watch
 * would no longer follow it.
 */
#include "documents/WindowDocuments.h"

#include "app/Commands.h"
#include "app/QuestionBox.h"
#include "app/Window.h"
#include "documents/DiskChange.h"
#include "documents/RecentFiles.h"
#include "documents/SafeSave.h"
#include "documents/TextFileCodec.h"
#include "documents/WindowLastTabs.h"
#include "documents/WindowRecovery.h"
#include "editor/DroppedFiles.h"
#include "editor/Editor.h"
#include "editor/Folding.h"
#include "languages/Detection.h"
#include "syntax/Syntax.h"

#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>

namespace {

// Compares paths exactly, so callers pass absolute paths, as openFile does.
Editor *editorShowing(const QList<Editor *> &editors, const QString &path)
{
    for (Editor *editor : editors) {
        if (editor->filePath == path)
            return editor;
    }
    return nullptr;
}

// The one kind of tab that an opened file may take over instead of getting a new tab.
bool isPristine(Editor *editor)
{
    return editor->filePath.isEmpty() && editor->document()->isEmpty() && !editor->document()->isModified();
}

// Fills the editor with no spans in force: colouring the new blocks with the
// previous document's spans would be undone when the new spans come.
void loadText(Editor *editor, const QString &text)
{
    editor->syntax->forgetSpans();
    loadFileText(editor, text);
}

// Reads and decodes a text file as opening does, telling the user why when
// it is refused.
bool readTextFile(QWidget *parent, const QString &path, QByteArray *raw, DecodedText *decoded)
{
    // Missing, non-regular and unreadable files all fail here, so they get one message.
    if (!readRegularFile(path, raw)) {
        QMessageBox::warning(parent, QStringLiteral("Tarnwick"), QStringLiteral("Cannot open ") + path);
        return false;
    }
    *decoded = decodeTextFile(*raw);
    // Tested before valid: refused text also has valid false and would otherwise get the UTF-8
    // message.
    if (decoded->hasReservedCharacters) {
        QMessageBox::warning(parent, QStringLiteral("Tarnwick"),
                             QStringLiteral("Cannot open a file with characters the editor reserves: ") + path);
        return false;
    }
    if (!decoded->valid) {
        QMessageBox::warning(parent, QStringLiteral("Tarnwick"),
                             QStringLiteral("Not a valid UTF-8 text file: ") + path);
        return false;
    }
    return true;
}

// The bytes read, how to write them back, and the text.
void loadDocument(Editor *editor, const QByteArray &raw, const DecodedText &decoded)
{
    // compareWithDisk checks against these bytes later, and clearing the unknown flag says the
    // tab's text is based on exactly them.
    editor->diskBytes = raw;
    editor->diskBytesUnknown = false;
    editor->hasBom = decoded.hasBom;
    editor->lineEnding = decoded.lineEnding;
    loadText(editor, decoded.text);
}

bool isOpenElsewhere(const QList<Editor *> &editors, const Editor *editor, const QString &target)
{
    // Both sides are made absolute, so a relative target still matches a stored path. The editor
    // being saved is skipped, because its own path is the in-place case.
    const QString absoluteTarget = QFileInfo(target).absoluteFilePath();
    for (const Editor *other : editors) {
        if (other != editor && !other->filePath.isEmpty()
            && QFileInfo(other->filePath).absoluteFilePath() == absoluteTarget)
            return true;
    }
    return false;
}

// Opens each file chosen in the dialog, in the dialog's order.
void openFilesFromDialog(Window *window)
{
    const QStringList paths = QFileDialog::getOpenFileNames(window, QStringLiteral("Open"));
    for (const QString &path : paths)
        window->openFile(path);
}

// Shows a file that was read and accepted in a tab of its own.
Editor *showFile(Window *window, const QString &path, const QByteArray &raw, const DecodedText &decoded)
{
    Editor *editor = tabForDocument(window);
    editor->filePath = path;
    loadDocument(editor, raw, decoded);
    editor->syntax->setLanguage(detectLanguage(path, decoded.text));
    // Loading edits the document, so it is marked unedited only after the text is in.
    editor->document()->setModified(false);

    editor->updateExtraSelections();
    window->refreshStatus(editor);
    editor->setFocus();
    // This also clears any top bar left on a reused tab.
    window->watchFile(editor);
    return editor;
}

} // namespace

// Only the single starting tab, while it is still pristine and the window allows it, is reused.
// The flag is cleared either way, so only the first document opened can take over that tab.
Editor *tabForDocument(Window *window)
{
    Editor *editor = window->currentEditor();
    if (!(window->reuseFirstTab && window->tabs->count() == 1 && isPristine(editor)))
        editor = window->newTab();
    window->reuseFirstTab = false;
    return editor;
}

void addDocumentCommands(Window *window, QMenu *fileMenu)
{
    addCommand(window, fileMenu, QStringLiteral("Open…"), standardShortcuts(QKeySequence::Open),
               [window] { openFilesFromDialog(window); });
    QMenu *recentMenu = fileMenu->addMenu(QStringLiteral("Open Recent"));
    QObject::connect(recentMenu, &QMenu::aboutToShow, window, [window, recentMenu] { window->refreshRecents(recentMenu); });
    addReopenTabsCommand(window, fileMenu);
    addEditorCommand(window, fileMenu, QStringLiteral("Save"), standardShortcuts(QKeySequence::Save),
                     [window](Editor *editor) { window->saveEditor(editor, false); });
    addEditorCommand(window, fileMenu, QStringLiteral("Save As…"), standardShortcuts(QKeySequence::SaveAs),
                     [window](Editor *editor) { window->saveEditor(editor, true); });
}

void Window::openFile(const QString &requestedPath)
{
    // An empty argument names no file; it would match every untitled tab.
    if (requestedPath.isEmpty())
        return;
    // A single absolute form serves the match against open tabs and the recent list alike.
    const QString path = QFileInfo(requestedPath).absoluteFilePath();

    // An open file is brought forward rather than read again, and it still moves to the top of the
    // recent list.
    if (Editor *open = editorShowing(editors(), path)) {
        tabs->setCurrentWidget(open);
        open->setFocus();
        addRecentFile(path);
        return;
    }

    QByteArray raw;
    DecodedText decoded;
    if (!readTextFile(this, path, &raw, &decoded))
        return;
    showFile(this, path, raw, decoded);
    addRecentFile(path);
}

// Like openFile, but silent: any refusal gives null, and nothing is added to the recent list. Text
// with reserved characters also has valid false, so it is refused here.
Editor *openFileQuietly(Window *window, const QString &requestedPath)
{
    if (requestedPath.isEmpty())
        return nullptr;
    const QString path = QFileInfo(requestedPath).absoluteFilePath();
    if (Editor *open = editorShowing(window->editors(), path)) {
        window->tabs->setCurrentWidget(open);
        return open;
    }
    QByteArray raw;
    if (!readRegularFile(path, &raw))
        return nullptr;
    const DecodedText decoded = decodeTextFile(raw);
    if (!decoded.valid)
        return nullptr;
    return showFile(window, path, raw, decoded);
}

// The language stays as the tab has it, as after a save in place.
bool Window::reloadEditor(Editor *editor)
{
    const QString name = QFileInfo(editor->filePath).fileName();
    // The box appears only for a modified tab; any answer but Discard leaves the tab as it was.
    if (editor->document()->isModified()
        && QuestionBox::ask(this, QMessageBox::Warning, QStringLiteral("Unsaved changes"),
                            QStringLiteral("Discard the unsaved changes to ") + name
                                + QStringLiteral(" and reload it from disk?"),
                            QMessageBox::Discard | QMessageBox::Cancel)
               != QMessageBox::Discard)
        return false;

    QByteArray raw;
    DecodedText decoded;
    if (!readTextFile(this, editor->filePath, &raw, &decoded))
        return false;

    // Hidden lines are never left behind a text that changed under them.
    if (editor->isReadOnly())
        unfoldAll(editor);
    // The position is kept as line and column rather than an offset, since the new text may differ
    // in length before the cursor.
    const QTextCursor cursor = editor->textCursor();
    const int line = cursor.blockNumber();
    const int column = cursor.positionInBlock();
    const int scrolled = editor->verticalScrollBar()->value();

    loadDocument(editor, raw, decoded);
    // Retokenizing keeps the tab's language, whereas setLanguage would choose it again.
    editor->syntax->retokenize();
    editor->document()->setModified(false);

    const QTextBlock block = editor->document()->findBlockByNumber(qMin(line, editor->blockCount() - 1));
    QTextCursor kept(block);
    kept.setPosition(block.position() + qMin(column, block.length() - 1));
    editor->setTextCursor(kept);
    // The scroll position is restored after the cursor is set, since setting the cursor can scroll
    // to show it.
    editor->verticalScrollBar()->setValue(scrolled);

    editor->updateExtraSelections();
    refreshStatus(editor);
    watchFile(editor);
    return true;
}

bool Window::saveEditor(Editor *editor, bool saveAs)
{
    if (!editor)
        return false;

    QString target = editor->filePath;
    // An untitled tab always asks for a name; a cancelled dialog gives an empty name and ends the
    // save.
    if (saveAs || target.isEmpty()) {
        target = QFileDialog::getSaveFileName(this, QStringLiteral("Save As"), editor->filePath);
        if (target.isEmpty())
            return false;
    }

    if (target == editor->filePath) {
        // Unknown disk bytes count as a change, so the user is asked before anything the tab never
        // read is overwritten.
        if ((editor->diskBytesUnknown || compareWithDisk(target, editor->diskBytes) != DiskChange::None)
            && QuestionBox::ask(this, QMessageBox::Question, QStringLiteral("External change"),
                                QStringLiteral("File changed or disappeared on disk. Overwrite?"),
                                QMessageBox::Yes | QMessageBox::No)
                   != QMessageBox::Yes)
            return false;
    } else if (isOpenElsewhere(editors(), editor, target)) {
        // Saving to a file that another tab shows would leave two tabs on the same file.
        QMessageBox::warning(this, QStringLiteral("Tarnwick"), QStringLiteral("That file is already open in another tab."));
        return false;
    }

    // The text is written with the line ending and mark the file was read with.
    const QByteArray bytes = encodeTextFile(documentText(editor->document()), editor->lineEnding, editor->hasBom);
    const SaveOutcome outcome = saveFileSafely(target, bytes);
    // Failed means the disk is unchanged, so the tab keeps its old path and state.
    if (outcome == SaveOutcome::Failed) {
        QMessageBox::warning(this, QStringLiteral("Tarnwick"), QStringLiteral("Could not save ") + target);
        return false;
    }

    // This is worked out before filePath is overwritten, so the old path's watch can be dropped.
    const bool moved = target != editor->filePath;
    if (moved)
        unwatchFile(editor->filePath);
    editor->filePath = target;
    editor->diskBytes = bytes;
    editor->diskBytesUnknown = false;
    addRecentFile(target);
    // Only a new name picks the language again; a save in place keeps it.
    if (moved)
        editor->syntax->setLanguage(detectLanguage(target, editor->toPlainText()));
    editor->document()->setModified(false);
    refreshStatus(editor);
    watchFile(editor);
    // The warning comes after the tab is updated, because the file was saved.
    if (outcome == SaveOutcome::SavedOwnerLost) {
        QMessageBox::warning(this, QStringLiteral("Tarnwick"),
                             QStringLiteral("Saved, but could not keep the file's owner or group: ") + target);
    }
    return true;
}

void Window::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFilePaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Window::dragMoveEvent(QDragMoveEvent *event)
{
    if (!droppedFilePaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

// The files open once the drop is over: a refusal's message box must not run
// inside the drag, whose source waits for the drop to finish.
void Window::dropEvent(QDropEvent *event)
{
    const QStringList paths = droppedFilePaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // Queued, so that openFile and its message boxes run after the drop has returned.
    QMetaObject::invokeMethod(
        this,
        [this, paths] {
            for (const QString &path : paths)
                openFile(path);
        },
        Qt::QueuedConnection);
}

void Window::refreshRecents(QMenu *menu)
{
    // The menu is rebuilt each time it opens, so it shows the current list.
    menu->clear();
    menu->setToolTipsVisible(true);
    const QStringList paths = recentFiles();
    if (paths.isEmpty())
        menu->addAction(QStringLiteral("No Recent Files"))->setEnabled(false);
    for (const QString &path : paths) {
        QAction *entry = menu->addAction(literalLabel(QFileInfo(path).fileName()));
        entry->setToolTip(QDir::toNativeSeparators(path));
        // Each action captures its own path by value.
        connect(entry, &QAction::triggered, this, [this, path] { openFile(path); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Clear Menu")), &QAction::triggered, this, [] { clearRecentFiles(); });
}
