/*
 * Saves an editor's text to its own file or to a new one. saveEditor picks the target, asking for
 * one on Save As or for an untitled tab. Saving in place first checks that the disk still holds
 * the bytes last read or written, and asks before overwriting. Saving elsewhere refuses a file
 * open in another tab. The text is encoded with the editor's line ending and byte-order mark and
 * written through a save file, so a failed write leaves the old file whole; on success the editor
 * records the new path and bytes.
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
#include <QSaveFile>

static bool changedOnDisk(const QString &path, const QByteArray &lastKnownBytes)
{
    QByteArray bytes;
    // A file that cannot be read counts as changed, so a deleted file also asks before it is
    // written again.
    return !readRegularFile(path, &bytes) || bytes != lastKnownBytes;
}

static bool isOpenElsewhere(const QList<Editor *> &editors, const Editor *editor, const QString &target)
{
    const QString absoluteTarget = QFileInfo(target).absoluteFilePath();
    for (const Editor *other : editors) {
        // Both paths are made absolute before comparing; an untitled tab never matches.
        if (other != editor && !other->filePath.isEmpty()
            && QFileInfo(other->filePath).absoluteFilePath() == absoluteTarget)
            return true;
    }
    return false;
}

static bool writeSafely(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool Window::saveEditor(Editor *editor, bool saveAs)
{
    if (!editor)
        return false;

    QString target = editor->filePath;
    if (saveAs || target.isEmpty()) {
        target = QFileDialog::getSaveFileName(this, QStringLiteral("Save As"), editor->filePath);
        if (target.isEmpty())
            return false;
    }

    if (target == editor->filePath) {
        if (changedOnDisk(target, editor->diskBytes)
            && QMessageBox::question(this, QStringLiteral("External change"),
                                     QStringLiteral("File changed or disappeared on disk. Overwrite?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
                   != QMessageBox::Yes)
            return false;
    } else if (isOpenElsewhere(editors(), editor, target)) {
        QMessageBox::warning(this, QStringLiteral("Tarnwick"), QStringLiteral("That file is already open in another tab."));
        return false;
    }

    const QByteArray bytes = encodeTextFile(documentText(editor->document()), editor->lineEnding, editor->hasBom);
    if (!writeSafely(target, bytes)) {
        QMessageBox::warning(this, QStringLiteral("Tarnwick"), QStringLiteral("Could not save ") + target);
        return false;
    }

    // A new path may mean a new language, so detection and recolouring run only when the file
    // moved.
    const bool moved = target != editor->filePath;
    editor->filePath = target;
    editor->diskBytes = bytes;
    addRecentFile(target);
    if (moved) {
        editor->syntax->languageId = detectLanguage(target, editor->toPlainText());
        editor->syntax->retokenize();
    }
    editor->document()->setModified(false);
    refreshStatus(editor);
    return true;
}
