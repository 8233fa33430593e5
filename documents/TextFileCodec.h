#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// A text file's bytes as the editor sees them: the text with LF line breaks,
// plus what is needed to write the same bytes back.
struct DecodedText
{
    bool valid = false; // UTF-8 without zero bytes, nothing the editor would change
    bool hasReservedCharacters = false; // UTF-8 text, refused for characters the document reserves
    bool hasBom = false;
    QString lineEnding = QStringLiteral("\n");
    QString text;
};

// Strips a UTF-8 byte-order mark, checks that the rest is UTF-8 text and
// normalises every line break to LF, remembering the file's own. Text with
// characters that the editor's document takes for its own is refused, since
// it could not be written back as it was.
DecodedText decodeTextFile(const QByteArray &raw);

// The text that saving writes: the document's own characters, with LF
// between its blocks. The toolkit's plain-text export would also turn every
// no-break space into a space and every line separator into a line break.
QString documentText(const QTextDocument *document);

// The bytes for a text with LF line breaks, written with the given line
// ending and, when asked, the UTF-8 byte-order mark.
QByteArray encodeTextFile(const QString &text, const QString &lineEnding, bool hasBom);

// Reads a regular file (symbolic links followed) in one piece. Directories,
// pipes and devices are refused before anything is opened, so that nothing
// blocks or reads without end.
bool readRegularFile(const QString &path, QByteArray *bytes);
