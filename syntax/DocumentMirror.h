#pragma once

#include "syntax/PieceText.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QTextDocument;

// A copy of a text document's text that follows every change of it, with
// LF where the document separates its blocks by U+2029, as saving writes
// it. Taking the copy costs a copy of its list of pieces, whatever the
// length of the document, and the copy taken may be read on another thread
// while the document goes on changing (see PieceText).
//
// Each change is followed by reading the characters the document reports
// as added. A report may cover more than what changed: an undo of several
// edits reports the whole stretch they span, and a report at the end counts
// the position after the last character, which is not text. So the copy
// keeps only what lies before the report's start and after the end of its
// removed and of its added stretch, each taken as far as it reaches into
// the text, and reads everything between from the document. The document
// does not report a change made while it reports another, so no receiver
// of contentsChange may edit the text.
class DocumentMirror : public QObject
{
    Q_OBJECT

public:
    // Starts from the document's text as it is, read once.
    explicit DocumentMirror(QTextDocument *document, QObject *parent = nullptr);

    // Gives the document a whole new text by calling `setText`, and takes
    // `text` as the copy, shared rather than read back. It must be the text
    // the document then holds: LF line breaks and none of the characters
    // the document turns into block breaks (CR, U+2029, U+FDD0, U+FDD1), as
    // decodeTextFile() gives it. A text of another length is read back.
    void load(const QString &text, const std::function<void()> &setText);

    // The document's text as it is now.
    const PieceText &text() const { return copy; }

private:
    void follow(int position, int removed, int added);
    QString read(qsizetype from, qsizetype to) const;
    qsizetype documentLength() const;

    QPointer<QTextDocument> document;
    PieceText copy;
    bool loading = false;
};
