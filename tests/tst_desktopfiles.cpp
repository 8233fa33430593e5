#include "TestSupport.h"

#include "app/StartUp.h"
#include "languages/Catalogue.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QSet>
#include <QXmlStreamReader>

// The desktop entry and the AppStream metadata as the build wrote them, read
// the way a desktop reads them: they must name the running program, and list
// the media types of what the catalogue colours, no more and no fewer.

namespace {

QString generatedFile(const char *suffix)
{
    return QStringLiteral(TARNWICK_BINARY_DIR "/resources/") + QLatin1String(applicationId) + QLatin1String(suffix);
}

// The keys of the entry's [Desktop Entry] group; empty when it cannot be read.
QHash<QString, QString> desktopEntry()
{
    QHash<QString, QString> keys;
    const QString text = QString::fromUtf8(readFile(generatedFile(".desktop")));
    bool inGroup = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

QStringList listValue(const QString &value)
{
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

struct Metainfo
{
    QString id;
    QString launchable;
    QStringList binaries;
    QStringList mediaTypes;
};

Metainfo readMetainfo()
{
    Metainfo metainfo;
    QXmlStreamReader xml(readFile(generatedFile(".metainfo.xml")));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("id"))
            metainfo.id = xml.readElementText();
        else if (name == QLatin1String("launchable"))
            metainfo.launchable = xml.readElementText();
        else if (name == QLatin1String("binary"))
            metainfo.binaries.append(xml.readElementText());
        else if (name == QLatin1String("mediatype"))
            metainfo.mediaTypes.append(xml.readElementText());
    }
    if (xml.hasError())
        qWarning("metainfo: %s", qPrintable(xml.errorString()));
    return metainfo;
}

QSet<QString> toSet(const QStringList &list)
{
    return {list.cbegin(), list.cend()};
}

// The text types that the database's globs give for each extension and
// file name of the catalogue: what the lists must hold.
QSet<QString> catalogueTextTypes()
{
    const QMimeDatabase database;
    QStringList names;
    for (const QJsonValue &record : builtInLanguages()) {
        for (const QJsonValue &extension : record[QLatin1String("extensions")].toArray())
            names.append(QLatin1String("name.") + extension.toString());
        for (const QJsonValue &fileName : record[QLatin1String("filenames")].toArray())
            names.append(fileName.toString());
    }
    QSet<QString> types;
    for (const QString &name : names) {
        for (const QMimeType &type : database.mimeTypesForFileName(name)) {
            if (type.inherits(QStringLiteral("text/plain")))
                types.insert(type.name());
        }
    }
    return types;
}

} // namespace

class DesktopFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesAgree();
    void catalogueNames_data();
    void catalogueNames();
    void typesAreThoseOfTheCatalogue();
};

// The desktop matches windows to the entry by the desktop file name the
// program sets or, on X11, by their class, which Qt takes from the
// application name; the metadata and the icon go by the entry's name.
void DesktopFilesTest::namesAgree()
{
    QCOMPARE(QGuiApplication::desktopFileName(), QLatin1String(applicationId));

    const QHash<QString, QString> entry = desktopEntry();
    QVERIFY(!entry.isEmpty());
    QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), QCoreApplication::applicationName());
    QCOMPARE(entry.value(QStringLiteral("Icon")), QLatin1String(applicationId));
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("tarnwick %F"));
    QCOMPARE(entry.value(QStringLiteral("StartupNotify")), QStringLiteral("true"));

    const Metainfo metainfo = readMetainfo();
    QCOMPARE(metainfo.id, QLatin1String(applicationId));
    QCOMPARE(metainfo.launchable, QLatin1String(applicationId) + QLatin1String(".desktop"));
    QCOMPARE(metainfo.binaries, QStringList{QStringLiteral("tarnwick")});
}

void DesktopFilesTest::catalogueNames_data()
{
    QTest::addColumn<QString>("mediaType");
    QTest::addColumn<bool>("listed");

    QTest::newRow("*.c") << "text/x-csrc" << true;
    QTest::newRow("*.hpp") << "text/x-c++hdr" << true;
    QTest::newRow("*.json") << "application/json" << true;
    QTest::newRow("*.svg, text below an image type") << "image/svg+xml" << true;
    QTest::newRow("Makefile") << "text/x-makefile" << true;
    QTest::newRow("CMakeLists.txt, a name before its extension") << "text/x-cmake" << true;
    QTest::newRow("*.ts, not the video") << "video/mp2t" << false;
    QTest::newRow("*.vhd, not the disk image") << "application/x-vhd-disk" << false;
    QTest::newRow("plain text, which nothing colours") << "text/plain" << false;
}

void DesktopFilesTest::catalogueNames()
{
    QFETCH(QString, mediaType);
    QFETCH(bool, listed);

    QCOMPARE(listValue(desktopEntry().value(QStringLiteral("MimeType"))).contains(mediaType), listed);
    QCOMPARE(readMetainfo().mediaTypes.contains(mediaType), listed);
}

// Both lists hold exactly the text types the catalogue's names give, each
// once: none written in by hand, none gone stale.
void DesktopFilesTest::typesAreThoseOfTheCatalogue()
{
    const QSet<QString> expected = catalogueTextTypes();
    QVERIFY(expected.size() > 20);

    const QStringList entryTypes = listValue(desktopEntry().value(QStringLiteral("MimeType")));
    QCOMPARE(toSet(entryTypes).size(), entryTypes.size());
    QCOMPARE(toSet(entryTypes), expected);

    const QStringList metainfoTypes = readMetainfo().mediaTypes;
    QCOMPARE(metainfoTypes, entryTypes);
}

TARNWICK_TEST_MAIN(DesktopFilesTest)
#include "tst_desktopfiles.moc"
