#include "documents/TextFileCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextDocument>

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

    decoded.valid = true;
    decoded.lineEnding = lineEndingOf(text);
    if (decoded.lineEnding != QLatin1String("\n")) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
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
