#pragma once

#include "documents/RecoverySnapshot.h"

class Editor;

// The recovery snapshot of the editor's document as it is now, with its
// text as given: a copy that follows the document (DocumentMirror) costs
// the GUI thread the same for a document of any length. What else costs
// time (turning block separators into LF, encoding, the checksum of the
// disk bytes) is left to the writer.
RecoverySnapshot snapshotOf(const Editor *editor, const PieceText &text);
// The same with the document's raw text read whole: a copy as long as the
// document, what a copy that follows it saves.
RecoverySnapshot snapshotOf(const Editor *editor);

// Shows the snapshot in the editor as a document with unsaved edits: its
// text, file, line ending, byte-order mark, language and cursor. The file is
// read again: when it still holds the bytes the snapshot was based on, they
// become the editor's disk bytes, and saving in place writes without asking;
// otherwise the editor does not know them, and saving in place asks first.
void restoreSnapshot(Editor *editor, const RecoverySnapshot &snapshot);

// Puts the cursor on the line and column (both from 0), or as near as the
// text allows.
void placeCursor(Editor *editor, int line, int column);
