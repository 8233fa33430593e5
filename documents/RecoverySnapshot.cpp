#include "documents/RecoverySnapshot.h"

#include "documents/TextFileCodec.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

// A snapshot is the line below, one line of JSON with everything but the
// text, and then the text in UTF-8, so that a person can read it too.
static const QByteArray formatLine = QByteArrayLiteral("Tarnwick recovery snapshot 1\n");

// The text goes out in pieces of this many UTF-16 code units, so that a
// writer told to stop stops soon.
static constexpr qsizetype pieceLength = 1 << 20;

namespace Key {
const QString path = QStringLiteral("path");
const QString lineEnding = QStringLiteral("lineEnding");
const QString byteOrderMark = QStringLiteral("byteOrderMark");
const QString diskSha256 = QStringLiteral("diskSha256");
const QString language = QStringLiteral("language");
const QString line = QStringLiteral("line");
const QString column = QStringLiteral("column");
const QString length = QStringLiteral("length");
} // namespace Key

QByteArray diskChecksum(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

static QByteArray headerOf(const RecoverySnapshot &snapshot)
{
    // Turning U+2029 into LF keeps the length in UTF-16 code units, which a
    // reader checks to tell a whole text from one cut short.
    const QJsonObject header{
        {Key::path, snapshot.filePath},
        {Key::lineEnding, snapshot.lineEnding},
        {Key::byteOrderMark, snapshot.hasBom},
        {Key::diskSha256, QString::fromLatin1(snapshot.diskChecksum.toHex())},
        {Key::language, snapshot.languageId},
        {Key::line, snapshot.line},
        {Key::column, snapshot.column},
        {Key::length, double(snapshot.text.size())},
    };
    return formatLine + QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n';
}

// Where the piece from `start` ends: never between the two halves of a surrogate pair.
static qsizetype pieceEnd(const PieceText &text, qsizetype start)
{
    qsizetype end = qMin(text.size(), start + pieceLength);
    if (end < text.size() && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        ++end;
    return end;
}

bool writeSnapshot(QIODevice *device, const RecoverySnapshot &snapshot,
                   const std::function<bool(qint64 written)> &keepWriting)
{
    const QByteArray header = headerOf(snapshot);
    if (device->write(header) != header.size())
        return false;
    qint64 written = header.size();
    qsizetype start = 0;
    do {
        const qsizetype end = pieceEnd(snapshot.text, start);
        QByteArray piece = snapshot.text.mid(start, end - start).toUtf8();
        // UTF-8 never has these three bytes inside another character.
        piece.replace("\xE2\x80\xA9", "\n");
        if (device->write(piece) != piece.size())
            return false;
        written += piece.size();
        start = end;
        if (!keepWriting(written))
            return false;
    } while (start < snapshot.text.size());
    return true;
}

bool parseSnapshot(const QByteArray &bytes, RecoverySnapshot *snapshot)
{
    if (!bytes.startsWith(formatLine))
        return false;
    const qsizetype headerEnd = bytes.indexOf('\n', formatLine.size());
    if (headerEnd < 0)
        return false;
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(bytes.sliced(formatLine.size(), headerEnd - formatLine.size()), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject header = document.object();

    // A text may begin with U+FEFF, which is a character of the text here;
    // a character cut short at the end is an error, not one still to come.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes).sliced(headerEnd + 1));
    const QByteArray checksum = QByteArray::fromHex(header.value(Key::diskSha256).toString().toLatin1());
    const QString lineEnding = header.value(Key::lineEnding).toString();
    const bool knownLineEnding = lineEnding == QLatin1String("\n") || lineEnding == QLatin1String("\r\n")
                                 || lineEnding == QLatin1String("\r");
    if (decoder.hasError() || !knownLineEnding || header.value(Key::length).toDouble(-1) != double(text.size()))
        return false;

    snapshot->text = text;
    snapshot->filePath = header.value(Key::path).toString();
    snapshot->lineEnding = lineEnding;
    snapshot->hasBom = header.value(Key::byteOrderMark).toBool();
    snapshot->diskChecksum = checksum;
    snapshot->languageId = header.value(Key::language).toString();
    snapshot->line = qMax(0, header.value(Key::line).toInt());
    snapshot->column = qMax(0, header.value(Key::column).toInt());
    return true;
}

bool readSnapshot(const QString &path, RecoverySnapshot *snapshot)
{
    QByteArray bytes;
    return readRegularFile(path, &bytes) && parseSnapshot(bytes, snapshot);
}
