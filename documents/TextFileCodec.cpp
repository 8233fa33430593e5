#include "documents/TextFileCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextDocument>

#include <algorithm>

static const QByteArray utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

static bool isUtf8Text(const QByteArray &body, QString *text)
{
    if (body.contains('\0'))
        return false;
    // A second mark right after the first belongs to the text, so keep it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    *text = decoder.decode(body);
    // Malformed input decodes to replacement characters, which encode differently.
    return text->toUtf8() == body;
}

// The text document takes these for its own: U+2029 separates its blocks,
// and the frame markers U+FDD0 and U+FDD1 become block breaks when text is
// loaded. A file holding any of them would be saved with line breaks instead.
static bool hasReservedCharacters(QStringView text)
{
    static constexpr char16_t reserved[] = {u'\u2029', u'\uFDD0', u'\uFDD1'};
    return std::any_of(std::begin(reserved), std::end(reserved), [text](char16_t c) { return text.contains(QChar(c)); });
}

static QString lineEndingOf(const QString &text)
{
    if (text.contains(QLatin1String("\r\n")))
        return QStringLiteral("\r\n");
    if (text.contains(QLatin1Char('\r')))
        return QStringLiteral("\r");
    return QStringLiteral("\n");
}

DecodedText decodeTextFile(const QByteArray &raw)
{
    DecodedText decoded;
    decoded.hasBom = raw.startsWith(utf8Bom);
    const QByteArray body = decoded.hasBom ? raw.mid(utf8Bom.size()) : raw;
    QString text;
    if (!isUtf8Text(body, &text))
        return decoded;
    if (hasReservedCharacters(text)) {
        decoded.hasReservedCharacters = true;
        return decoded;
    }

    decoded.valid = true;
    decoded.lineEnding = lineEndingOf(text);
    if (decoded.lineEnding != QLatin1String("\n")) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    // The editor's copy for recovery snapshots keeps the text as long as
    // the document is open: give back what decoding set aside for
    // characters of more than one byte and for CR LF.
    text.squeeze();
    decoded.text = text;
    return decoded;
}

QString documentText(const QTextDocument *document)
{
    return document->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

QByteArray encodeTextFile(const QString &text, const QString &lineEnding, bool hasBom)
{
    QByteArray bytes;
    if (hasBom)
        bytes = utf8Bom;
    if (lineEnding == QLatin1String("\n"))
        bytes += text.toUtf8();
    else
        bytes += QString(text).replace(QLatin1Char('\n'), lineEnding).toUtf8();
    return bytes;
}

bool readRegularFile(const QString &path, QByteArray *bytes)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}
