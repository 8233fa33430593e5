/*
 * Turns an editor's state into a recovery snapshot and back. snapshotOf copies the text, file,
 * line ending, byte-order mark, language and cursor. restoreSnapshot loads them into an editor,
 * reads the file again against the snapshot's checksum to decide whether its disk bytes are still
 * known, and leaves the document marked as edited.
 */
#include "documents/EditorSnapshot.h"

#include "documents/TextFileCodec.h"
#include "editor/Editor.h"
#include "syntax/Syntax.h"

#include <QTextBlock>

RecoverySnapshot snapshotOf(const Editor *editor, const PieceText &text)
{
    // The disk checksum stays empty here; the store's writer computes it from the disk bytes
    // handed over with the snapshot.
    RecoverySnapshot snapshot;
    snapshot.text = text;
    snapshot.filePath = editor->filePath;
    snapshot.lineEnding = editor->lineEnding;
    snapshot.hasBom = editor->hasBom;
    snapshot.languageId = editor->syntax->languageId();
    const QTextCursor cursor = editor->textCursor();
    snapshot.line = cursor.blockNumber();
    snapshot.column = cursor.positionInBlock();
    return snapshot;
}

RecoverySnapshot snapshotOf(const Editor *editor)
{
    return snapshotOf(editor, editor->document()->toRawText());
}

void restoreSnapshot(Editor *editor, const RecoverySnapshot &snapshot)
{
    // The previous text's colours must not land on the new blocks.
    editor->syntax->forgetSpans();
    editor->setPlainText(snapshot.text.toString());
    editor->filePath = snapshot.filePath;
    editor->lineEnding = snapshot.lineEnding;
    editor->hasBom = snapshot.hasBom;

    QByteArray bytes;
    const bool unchanged = !snapshot.filePath.isEmpty() && readRegularFile(snapshot.filePath, &bytes)
                           && diskChecksum(bytes) == snapshot.diskChecksum;
    editor->diskBytes = unchanged ? bytes : QByteArray();
    // Only a titled snapshot whose file changed, vanished or cannot be read leaves the bytes
    // unknown.
    editor->diskBytesUnknown = !snapshot.filePath.isEmpty() && !unchanged;

    editor->syntax->setLanguage(snapshot.languageId);
    placeCursor(editor, snapshot.line, snapshot.column);
    editor->document()->setModified(true);
}

void placeCursor(Editor *editor, int line, int column)
{
    const QTextBlock block = editor->document()->findBlockByNumber(qBound(0, line, editor->blockCount() - 1));
    QTextCursor cursor(block);
    // A column past the line's end lands before the block separator: column 9 in a block "abc"
    // (length 4) gives offset 3.
    cursor.setPosition(block.position() + qBound(0, column, block.length() - 1));
    editor->setTextCursor(cursor);
}
