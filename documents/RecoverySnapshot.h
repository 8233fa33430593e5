#pragma once

#include "syntax/PieceText.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// What a recovery snapshot keeps of a document with unsaved edits: enough
// to show it again as it was, and to save it as a save before the snapshot
// would have.
struct RecoverySnapshot
{
    // The document's text with LF between its lines, in pieces, so that
    // the GUI thread can hand it over without copying it. When written, a
    // paragraph separator (U+2029, which the text document puts between its
    // blocks) counts as LF too, so the document's raw text may be given as
    // it is; read back, the text holds LF only, in one piece.
    PieceText text;
    QString filePath; // empty for an untitled document
    QString lineEnding = QStringLiteral("\n");
    bool hasBom = false;
    // The checksum (diskChecksum()) of the bytes on disk that the text was
    // based on: read when opened, or written by the last save. Empty for an
    // untitled document.
    QByteArray diskChecksum;
    QString languageId;
    int line = 0; // the cursor's, from 0
    int column = 0;
};

// The checksum a snapshot keeps of a file's bytes.
QByteArray diskChecksum(const QByteArray &bytes);

// Writes the snapshot to the device piece by piece. After each piece it asks
// `keepWriting`, with the bytes written so far, whether to go on; the last
// question comes after the last piece. False when told to stop, or when the
// device fails.
bool writeSnapshot(QIODevice *device, const RecoverySnapshot &snapshot,
                   const std::function<bool(qint64 written)> &keepWriting);

// Reads a whole snapshot back; false for anything else: another kind of
// file, a newer format, a snapshot cut short or damaged.
bool parseSnapshot(const QByteArray &bytes, RecoverySnapshot *snapshot);
bool readSnapshot(const QString &path, RecoverySnapshot *snapshot);
