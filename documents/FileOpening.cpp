/*
 * Opens files into tabs for the window. openFile makes the path absolute and switches to a tab
 * already showing it. Otherwise it reads and decodes the file, refusing one that cannot be read,
 * holds reserved characters or is not valid UTF-8. It then fills a reused or new editor, detects
 * the language, recolours and marks the document unmodified. Each successful open, a switch to an
 * existing tab included, moves the path to the front of the recent files.
 */
#include "app/Window.h"

#include "documents/RecentFiles.h"
#include "documents/TextFileCodec.h"
#include "editor/Editor.h"
#include "languages/Detection.h"
#include "syntax/Syntax.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTabWidget>

// Paths are matched exactly, so the caller passes the absolute path that openFile stores.
static Editor *editorShowing(const QList<Editor *> &editors, const QString &path)
{
    for (Editor *editor : editors) {
        if (editor->filePath == path)
            return editor;
    }
    return nullptr;
}

static bool isPristine(Editor *editor)
{
    // An untitled, empty tab that was never edited; only such a tab is replaced by an opened file.
    return editor->filePath.isEmpty() && editor->document()->isEmpty() && !editor->document()->isModified();
}

// Fills the editor while its highlighter sits out: colouring every block with
// the previous document's spans would be undone by the retokenize that follows.
static void loadText(Editor *editor, const QString &text)
{
    editor->syntax->setDocument(nullptr);
    editor->setPlainText(text);
    editor->syntax->setDocument(editor->document());
}

void Window::openFile(const QString &requestedPath)
{
    const QString path = QFileInfo(requestedPath).absoluteFilePath();

    if (Editor *open = editorShowing(editors(), path)) {
        tabs->setCurrentWidget(open);
        addRecentFile(path);
        return;
    }

    QByteArray raw;
    if (!readRegularFile(path, &raw)) {
        QMessageBox::warning(this, QStringLiteral("Tarnwick"), QStringLiteral("Cannot open ") + path);
        return;
    }
    const DecodedText decoded = decodeTextFile(raw);
    if (decoded.hasReservedCharacters) {
        QMessageBox::warning(this, QStringLiteral("Tarnwick"),
                             QStringLiteral("Cannot open a file with characters the editor reserves: ") + path);
        return;
    }
    if (!decoded.valid) {
        QMessageBox::warning(this, QStringLiteral("Tarnwick"), QStringLiteral("Not a valid UTF-8 text file: ") + path);
        return;
    }

    Editor *editor = currentEditor();
    // The sole tab is reused only while reuseFirstTab holds and the tab is pristine; the flag is
    // cleared by any open that gets this far, whichever tab it used.
    if (!(reuseFirstTab && tabs->count() == 1 && isPristine(editor)))
        editor = newTab();
    reuseFirstTab = false;

    editor->filePath = path;
    editor->diskBytes = raw;
    editor->hasBom = decoded.hasBom;
    editor->lineEnding = decoded.lineEnding;
    loadText(editor, decoded.text);

    editor->syntax->languageId = detectLanguage(path, decoded.text);
    editor->syntax->retokenize();
    // Marked unmodified last, after loading and retokenizing, so the tab starts with no unsaved
    // edits.
    editor->document()->setModified(false);

    editor->updateExtraSelections();
    refreshStatus(editor);
    addRecentFile(path);
}

void Window::openFilesFromDialog()
{
    const QStringList paths = QFileDialog::getOpenFileNames(this, QStringLiteral("Open"));
    for (const QString &path : paths)
        openFile(path);
}
