#include "documents/WindowDiskChanges.h"

#include "app/Window.h"
#include "documents/DiskChange.h"
#include "editor/Editor.h"
#include "editor/MessageBar.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTabWidget>

namespace {

Editor *editorShowing(Window *window, const QString &path)
{
    for (Editor *editor : window->editors()) {
        if (editor->filePath == path)
            return editor;
    }
    return nullptr;
}

// A file that is gone cannot be watched; its directory is, so that the file
// is noticed when it comes back (some programs save by deleting and writing
// anew). Directories nobody waits for are let go.
void updateDirectoryWatches(Window *window)
{
    QFileSystemWatcher *watcher = window->fileWatcher;
    const QStringList watchedFiles = watcher->files();
    QSet<QString> needed;
    for (Editor *editor : window->editors()) {
        if (!editor->filePath.isEmpty() && !watchedFiles.contains(editor->filePath))
            needed.insert(QFileInfo(editor->filePath).absolutePath());
    }
    const QStringList watchedDirectories = watcher->directories();
    for (const QString &directory : watchedDirectories) {
        if (!needed.contains(directory))
            watcher->removePath(directory);
    }
    for (const QString &directory : std::as_const(needed)) {
        if (!watchedDirectories.contains(directory) && QFileInfo(directory).isDir())
            watcher->addPath(directory);
    }
}

void checkFilesIn(Window *window, const QString &directory)
{
    const QStringList watchedFiles = window->fileWatcher->files();
    for (Editor *editor : window->editors()) {
        const QString path = editor->filePath;
        if (!path.isEmpty() && !watchedFiles.contains(path) && QFileInfo(path).absolutePath() == directory
            && QFileInfo::exists(path))
            window->checkFileOnDisk(path);
    }
}

// Another notice of the same change leaves the bar as it is.
bool showsBar(Editor *editor, const QString &text)
{
    const auto *bar = qobject_cast<const MessageBar *>(editor->topBar());
    return bar && bar->text() == text;
}

void showChangedBar(Window *window, Editor *editor)
{
    const QString text = QStringLiteral("The file has changed on disk.");
    if (showsBar(editor, text))
        return;
    auto *bar = new MessageBar(text);
    bar->addButton(QStringLiteral("Reload"), [window, editor] {
        window->reloadEditor(editor);
        editor->setFocus();
    });
    bar->addButton(QStringLiteral("Ignore"), [editor] {
        editor->setTopBar(nullptr);
        editor->setFocus();
    });
    editor->setTopBar(bar);
}

void showDeletedBar(Window *window, Editor *editor)
{
    const QString text = QStringLiteral("The file has been deleted on disk.");
    if (showsBar(editor, text))
        return;
    auto *bar = new MessageBar(text);
    bar->addButton(QStringLiteral("Close"), [window, editor] { window->closeTab(window->tabs->indexOf(editor)); });
    bar->addButton(QStringLiteral("Ignore"), [editor] {
        editor->setTopBar(nullptr);
        editor->setFocus();
    });
    editor->setTopBar(bar);
}

} // namespace

QFileSystemWatcher *createFileWatcher(Window *window)
{
    auto *watcher = new QFileSystemWatcher(window);
    QObject::connect(watcher, &QFileSystemWatcher::fileChanged, window,
                     [window](const QString &path) { window->checkFileOnDisk(path); });
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, window,
                     [window](const QString &directory) { checkFilesIn(window, directory); });
    return watcher;
}

void Window::watchFile(Editor *editor)
{
    editor->setTopBar(nullptr);
    if (editor->filePath.isEmpty())
        return;
    // A save replaces the file, and a watch follows the file it was set on,
    // not the path: every fresh read or write sets it afresh.
    fileWatcher->removePath(editor->filePath);
    if (QFileInfo::exists(editor->filePath))
        fileWatcher->addPath(editor->filePath);
    updateDirectoryWatches(this);
}

void Window::unwatchFile(const QString &path)
{
    if (!path.isEmpty() && fileWatcher->files().contains(path))
        fileWatcher->removePath(path);
    updateDirectoryWatches(this);
}

// Nothing reloads here: the bar offers it, and saving still asks before it
// overwrites a file that changed.
void Window::checkFileOnDisk(const QString &path)
{
    Editor *editor = editorShowing(this, path);
    if (!editor) {
        unwatchFile(path);
        return;
    }
    DiskChange change = compareWithDisk(path, editor->diskBytes);
    // Whatever the disk holds, it is not known to be what the tab's text was based on.
    if (change == DiskChange::None && editor->diskBytesUnknown)
        change = DiskChange::Changed;
    // Another program's atomic save replaced the file, which ended the watch.
    if (change != DiskChange::Deleted && !fileWatcher->files().contains(path))
        fileWatcher->addPath(path);
    switch (change) {
    case DiskChange::None:
        editor->setTopBar(nullptr);
        break;
    case DiskChange::Changed:
        showChangedBar(this, editor);
        break;
    case DiskChange::Deleted:
        showDeletedBar(this, editor);
        break;
    }
    updateDirectoryWatches(this);
}
